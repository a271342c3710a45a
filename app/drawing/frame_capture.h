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

// The frame as drawn so far: the sprite batch flushed, pending buffer unmaps finished, what the
// renderer recorded sent and executed, then the whole frame read from the target the frame draws
// into (the frame texture during a game frame, else the window's back buffer). Null when the
// size query, the allocation or the read-back fails.
uint8_t* captureFramebuffer(uint32_t* width, uint32_t* height);

// The viewport's rectangle of the target bound on the render thread, once the renderer has
// finished what was sent to it (what is recorded and not sent is not in it), read under the
// render-context lock.
uint8_t* readBackBufferImage(Vudad::PRendering::PRenderer& renderer, uint32_t* width, uint32_t* height);

// The image as a PNG (8-bit RGB, not interlaced, top row first, default compression) into
// buffer; *size is set to its length. 0 on success; 1 when libpng cannot make its structures (a
// line on the standard error stream) or fails: a PNG that does not fit capacity, an empty image.
// Nothing is written past capacity; on failure *size is left alone.
int encodePngToMemory(uint8_t* buffer, size_t capacity, size_t* size, uint32_t width, uint32_t height,
                      const uint8_t* image);
