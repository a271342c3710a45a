#include "app/drawing/frame_capture.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "app/drawing/sprite_manager.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_context_lock.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/renderer.h"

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
    if (length > output->capacity - output->written)
        png_error(png, "the PNG does not fit its buffer");
    std::memcpy(output->buffer + output->written, data, length);
    output->written += length;
}

[[noreturn]] void onPngError(png_structp png, png_const_charp message)
{
    auto* output = static_cast<PngOutput*>(png_get_error_ptr(png));
    std::snprintf(output->error, sizeof(output->error), "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// The jump point for libpng's errors. Nothing here has a destructor, so the longjmp out of any
// libpng call skips none; the caller destroys the structures either way.
int writePng(png_structp png, png_infop info, PngOutput* output, uint32_t width, uint32_t height,
             const uint8_t* image)
{
    if (setjmp(png_jmpbuf(png)))
        return 1;
    png_set_write_fn(png, output, writeToMemory, nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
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
    auto* image = static_cast<uint8_t*>(Vudad::engineAllocate(static_cast<size_t>(pitch) * h, 4));
    if (!image)
        return nullptr;
    Vudad::PResult result;
    {
        Vudad::PRenderContextLock lock;
        result = PRenderInterface::getInstance().readBackBufferPixels(image);
    }
    if (result != Vudad::Result::Ok) {
        Vudad::engineFree(image);
        return nullptr;
    }
    *width = w;
    *height = h;
    return image;
}

uint8_t* captureFramebuffer(uint32_t* width, uint32_t* height)
{
    Application* application = Application::GetInstance();
    if (SpriteManager* sprites = application->GetSpriteManager())
        sprites->Flush();
    application->FlushPendingUnmaps();
    return readBackBufferImage(application->getRenderer(), width, height);
}

int encodePngToMemory(uint8_t* buffer, size_t capacity, size_t* size, uint32_t width, uint32_t height,
                      const uint8_t* image)
{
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
    if (result != 0) {
        Vudad::printMessage(Vudad::MessageWarning, "PNG encoding of a %ux%u image failed: %s\n", width, height,
                            output.error);
        return 1;
    }
    *size = output.written;
    return 0;
}
