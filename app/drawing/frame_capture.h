#pragma once

#include <cstddef>
#include <cstdint>

namespace Vudad::PRendering {
class PRenderer;
}

// The frame on the screen as an 8-bit RGB image, and that image as a PNG in memory: the preview of
// a level published to the Workshop.
//
// An image is w x h pixels of R, G, B bytes, rows of exactly 3 x w bytes with no padding, the
// bottom row of the screen first, in a block of the engine's (Vudad::engineFree) of rows rounded
// to 4 bytes, so at least as large as the pixels.

// The window's back buffer once everything drawn so far has reached it: the sprite batch flushed,
// pending buffer unmaps finished and the render thread idle. Null when the size query, the
// allocation or the read-back fails.
uint8_t* captureFramebuffer(uint32_t* width, uint32_t* height);

// The read-back of captureFramebuffer alone: waits for the renderer to finish, then reads under
// the render-context lock.
uint8_t* readBackBufferImage(Vudad::PRendering::PRenderer& renderer, uint32_t* width, uint32_t* height);

// The image as a PNG (8-bit RGB, not interlaced, top row first, default compression) into
// buffer; *size is set to its length. 0 on success; 1 when libpng cannot make its structures (a
// line on the standard error stream) or fails: a PNG that does not fit capacity, an empty image.
// Nothing is written past capacity; on failure *size is left alone.
int encodePngToMemory(uint8_t* buffer, size_t capacity, size_t* size, uint32_t width, uint32_t height,
                      const uint8_t* image);
