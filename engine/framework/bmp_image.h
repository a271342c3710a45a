#pragma once

#include <cstdint>

namespace Vudad::PFramework {

constexpr uint32_t kBmpHeaderSize = 54;

// Turns an image block, whose pixel area (at kBmpHeaderSize) holds tightly packed RGB rows bottom
// row first, into a whole BMP file image in place: BGR rows widened to the BMP pitch, then the
// header in front. The pitch is 3 x width rounded up to 4 bytes; the block holds
// kBmpHeaderSize + pitch x height bytes.
void completeBmpImage(uint8_t* image, uint32_t width, uint32_t height, uint32_t pitch);

} // namespace Vudad::PFramework
