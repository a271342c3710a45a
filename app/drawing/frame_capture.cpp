/*
 * Copies the window's back buffer or a texture into memory, then stores the pixels as a BMP file
 * or encodes them as a PNG in memory. Both readers let the renderer finish before they take the
 * render-context lock. Pixels travel bottom row first; the PNG encoder alone reverses them. The
 * block from readBackBufferImage belongs to its caller, and saveBackBufferBmp shows the whole
 * path: read, write, free. Calls share no state, since libpng's callbacks work on a PngOutput on
 * the encoder's stack.
 */
#include "app/drawing/frame_capture.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_context_lock.h"
#include "engine/framework/bmp_image.h"
#include "engine/platform/sdl/gl_window.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/renderer.h"

namespace shell {

namespace {

// What libpng's callbacks share with the encoder: plain C data only, since an error leaves the
// writing function by longjmp.
struct PngOutput
{
    uint8_t* buffer;
    size_t capacity;
    size_t written;
    char error[160];
};

void writeToMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    // written never exceeds capacity, so the subtraction cannot wrap. With capacity 100 and 90
    // written, 10 more bytes fit and 11 raise the error before any is copied; png_error does not
    // return.
    if (length > output->capacity - output->written)
        png_error(png, "the PNG does not fit its buffer");
    std::memcpy(output->buffer + output->written, data, length);
    output->written += length;
}

[[noreturn]] void onPngError(png_structp png, png_const_charp message)
{
    auto* output = static_cast<PngOutput*>(png_get_error_ptr(png));
    // Copied because the jump abandons the stack frames the message may live in; longer text is
    // cut to 159 characters and a terminator.
    std::snprintf(output->error, sizeof(output->error), "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// The jump point for libpng's errors. Nothing here has a destructor, so the longjmp out of any
// libpng call skips none; the caller destroys the structures either way.
int writePng(png_structp png, png_infop info, PngOutput* output, uint32_t width, uint32_t height,
             const uint8_t* image)
{
    // Returns 0 when first called and non-zero when onPngError jumps back, so it has to precede
    // the libpng calls below.
    if (setjmp(png_jmpbuf(png)))
        return 1;
    png_set_write_fn(png, output, writeToMemory, nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // Testing before decrementing ends the loop at 0 without unsigned wrap: height 3 writes rows
    // 2, 1, 0.
    for (uint32_t row = height; row-- > 0;)
        png_write_row(png, image + row * rowBytes);
    png_write_end(png, nullptr);
    return 0;
}

} // namespace

uint8_t* readBackBufferImage(Vudad::PRendering::PRenderer& renderer, uint32_t* width, uint32_t* height)
{
    using Vudad::PRendering::PRenderInterface;
    renderer.finish();
    uint32_t w = 0, h = 0, pitch = 0;
    {
        Vudad::PRenderContextLock lock;
        if (PRenderInterface::getInstance().getBackBufferSize(&w, &h, &pitch) != Vudad::Result::Ok)
            return nullptr;
    }
    // The cast makes the product size_t, so a large frame does not overflow 32 bits.
    auto* image = static_cast<uint8_t*>(Vudad::engineAllocate(static_cast<size_t>(pitch) * h, 4));
    if (!image)
        return nullptr;
    Vudad::PResult result;
    {
        Vudad::PRenderContextLock lock;
        result = PRenderInterface::getInstance().readBackBufferPixels(image);
    }
    // The block is still owned here, so a failed read frees it; the caller's width and height are
    // set only after this.
    if (result != Vudad::Result::Ok) {
        Vudad::engineFree(image);
        return nullptr;
    }
    *width = w;
    *height = h;
    return image;
}

namespace {

// A BMP file of width x height RGB pixels, packed rows bottom first, which fill writes into the
// block it is given.
template <typename Fill> void writeBmp(uint32_t width, uint32_t height, const char* name, Fill fill)
{
    // Rounds a row up to 4 bytes: width 5 needs 15 and gets 16, width 4 stays at 12. The packed
    // rows from fill therefore always fit.
    const uint32_t pitch = (width * 3 + 3) & ~3u;
    std::vector<uint8_t> image(Vudad::PFramework::kBmpHeaderSize + size_t(pitch) * height);
    fill(image.data() + Vudad::PFramework::kBmpHeaderSize);
    Vudad::PFramework::completeBmpImage(image.data(), width, height, pitch);
    if (std::FILE* file = std::fopen(name, "wb")) {
        std::fwrite(image.data(), 1, image.size(), file);
        std::fclose(file);
    }
}

} // namespace

void saveTextureBmp(Vudad::PRendering::PRenderer& renderer, const Vudad::PRendering::PTexture2D& texture,
                    const char* name)
{
    renderer.finish();
    const uint32_t width = texture.m_width, height = texture.m_height;
    writeBmp(width, height, name, [&](uint8_t* pixels) {
        // Local to the lambda, so the lock is released before writeBmp touches the file.
        Vudad::PRenderContextLock lock;
        using GetTextureImage = void (*)(unsigned, int, unsigned, unsigned, int, void*);
        auto getTextureImage =
            reinterpret_cast<GetTextureImage>(Vudad::Platform::getGLProcAddress("glGetTextureImage"));
        constexpr unsigned kRgb = 0x1907, kUnsignedByte = 0x1401; // packed rows: the pack alignment is 1
        // The size argument bounds what GL may write: 5 x 2 pixels give 30 bytes.
        getTextureImage(texture.currentGLName(), 0, kRgb, kUnsignedByte, int(width * 3 * height), pixels);
    });
}

void saveImageBmp(const uint8_t* image, uint32_t width, uint32_t height, const char* name)
{
    writeBmp(width, height, name, [&](uint8_t* to) { std::memcpy(to, image, size_t(width) * 3 * height); });
}

void saveBackBufferBmp(Vudad::PRendering::PRenderer& renderer, const char* name)
{
    uint32_t width = 0, height = 0;
    uint8_t* pixels = readBackBufferImage(renderer, &width, &height);
    if (!pixels)
        return;
    saveImageBmp(pixels, width, height, name);
    Vudad::engineFree(pixels);
}

int encodePngToMemory(uint8_t* buffer, size_t capacity, size_t* size, uint32_t width, uint32_t height,
                      const uint8_t* image)
{
    // Must outlive the libpng structures, which keep its address for both the error and the write
    // callbacks.
    PngOutput output{buffer, capacity, 0, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, onPngError, onPngWarning);
    if (!png) {
        std::fputs("Could not allocate write struct\n", stderr);
        return 1;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        std::fputs("Could not allocate info struct\n", stderr);
        png_destroy_write_struct(&png, nullptr);
        return 1;
    }
    const int result = writePng(png, info, &output, width, height, image);
    png_free_data(png, info, PNG_FREE_ALL, -1);
    png_destroy_write_struct(&png, &info);
    // Tested only after the structures are destroyed, so both outcomes release them; the message
    // survives because it lies in output.
    if (result != 0) {
        Vudad::printMessage(Vudad::MessageWarning, "PNG encoding of a %ux%u image failed: %s\n", width, height,
                            output.error);
        return 1;
    }
    *size = output.written;
    return 0;
}

} // namespace shell
