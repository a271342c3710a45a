#pragma once

#include <cstddef>
#include <cstdint>

namespace Vudad::PRendering {
class PRenderer;
class PTexture2D;
} // namespace Vudad::PRendering

namespace shell {

// The frame on the screen as an 8-bit RGB image, and that image as a PNG in memory: the preview of
// a level published to the Workshop.
//
// An image is w x h pixels of R, G, B bytes, rows of exactly 3 x w bytes with no padding, the
// bottom row of the screen first, in a block of the engine's (Vudad::engineFree) of rows rounded
// to 4 bytes, so at least as large as the pixels.

// The window's back buffer as it stands: waits for the renderer to finish, then reads under the
// render-context lock (the application's CaptureFrame flushes what waits first).
uint8_t* readBackBufferImage(Vudad::PRendering::PRenderer& renderer, uint32_t* width, uint32_t* height);

// The texture, as the frames drawn into it so far left it, written to the file as a 24-bit BMP:
// waits for the renderer to finish, then reads under the render-context lock. Nothing is written
// when the file cannot be opened.
void saveTextureBmp(Vudad::PRendering::PRenderer& renderer, const Vudad::PRendering::PTexture2D& texture,
                    const char* name);
// The window's back buffer as it stands (readBackBufferImage), written the same way; nothing when
// it cannot be read.
void saveBackBufferBmp(Vudad::PRendering::PRenderer& renderer, const char* name);
// An image as readBackBufferImage gives it, written the same way.
void saveImageBmp(const uint8_t* image, uint32_t width, uint32_t height, const char* name);

// The image as a PNG (8-bit RGB, not interlaced, top row first, default compression) into
// buffer; *size is set to its length. 0 on success; 1 when libpng cannot make its structures (a
// line on the standard error stream) or fails: a PNG that does not fit capacity, an empty image.
// Nothing is written past capacity; on failure *size is left alone.
int encodePngToMemory(uint8_t* buffer, size_t capacity, size_t* size, uint32_t width, uint32_t height,
                      const uint8_t* image);

} // namespace shell
