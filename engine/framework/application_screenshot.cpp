/*
 * Saves the back buffer as a BMP file. The public call cuts the file name out of its parameter
 * text and passes on a terminated copy. The writer then submits and finishes the renderer's work,
 * asks for the buffer's size, reads the pixels into one block behind room for the header,
 * completes the header and writes the block in a single call.
 */
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_context_lock.h"
#include "engine/framework/application.h"
#include "engine/framework/bmp_image.h"
#include "engine/platform/thread.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/serialization/stream_file.h"

namespace Vudad::PFramework {

namespace {

// The pixels start 2 bytes into the block, so that the header's 4-byte fields after its 2-byte
// signature are aligned.
constexpr uint32_t kImageOffset = 2;

PResult writeFile(const char* fileName, const uint8_t* image, uint32_t size)
{
    PSerialization::PStreamWriterFile writer(fileName);
    // A file that did not open gives the writer's own status, so the message can say why.
    PResult result = writer.isOpen() ? writer.write(image, size) : writer.getStatus();
    writer.close();
    if (result != Result::Ok)
        printMessage(MessageError, "The screenshot %s cannot be written: %s\n", fileName, describeResult(result));
    return result;
}

} // namespace

PResult PApplication::screenshot(const char* fileName)
{
    VUDAD_ASSERT_MAIN_THREAD();
    // The name ends at its first comma, unless that comma comes first.
    const char* comma = std::strchr(fileName[0] ? fileName + 1 : fileName, ',');
    // For "shot.bmp,5" the comma stands at 8, which is the length; for ",a" the search starts
    // after the first character, so both characters are kept.
    const size_t length = comma ? static_cast<size_t>(comma - fileName) : std::strlen(fileName);
    char* name = static_cast<char*>(engineAllocate(static_cast<uint32_t>(length + 1), 1));
    if (!name)
        return Result::OutOfMemory;
    std::memcpy(name, fileName, length);
    name[length] = '\0';
    const PResult result = writeScreenshot(name);
    engineFree(name);
    return result;
}

PResult PApplication::writeScreenshot(const char* fileName)
{
    printMessage(MessageInfo, "PApplication::screenshot: %s \n", fileName);
    m_renderer.submit();
    m_renderer.finish();

    PRendering::PRenderInterface& renderInterface = PRendering::PRenderInterface::getInstance();
    uint32_t width = 0, height = 0, pitch = 0;
    {
        // Held for the size query alone and taken again for the read, so the allocation between
        // them runs without the lock.
        PRenderContextLock lock;
        if (PResult result = renderInterface.getBackBufferSize(&width, &height, &pitch))
            return result;
    }
    const uint32_t imageSize = kBmpHeaderSize + pitch * height;
    auto* block = static_cast<uint8_t*>(engineAllocate(imageSize + kImageOffset, 16));
    if (!block)
        return Result::OutOfMemory;
    uint8_t* image = block + kImageOffset;
    PResult result = Result::Ok;
    {
        PRenderContextLock lock;
        result = renderInterface.readBackBufferPixels(image + kBmpHeaderSize);
    }
    if (result == Result::Ok) {
        completeBmpImage(image, width, height, pitch);
        result = writeFile(fileName, image, imageSize);
    }
    // The allocation's own address must be freed; image lies 2 bytes inside it.
    engineFree(block);
    return result;
}

} // namespace Vudad::PFramework
