#include "engine/framework/bmp_image.h"

#include <cstring>

namespace Vudad::PFramework {

namespace {

void putLittleEndian(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void writeHeader(uint8_t* image, uint32_t width, uint32_t height, uint32_t pitch)
{
    std::memset(image, 0, kBmpHeaderSize);
    image[0] = 'B';
    image[1] = 'M';
    // The file size: readers such as ImageMagick refuse a BMP whose size field is 0.
    putLittleEndian(image + 2, kBmpHeaderSize + pitch * height, 4);
    putLittleEndian(image + 10, kBmpHeaderSize, 4); // reserved (6) stays 0
    putLittleEndian(image + 14, 40, 4);
    putLittleEndian(image + 18, width, 4);
    putLittleEndian(image + 22, height, 4); // positive: rows bottom-up, as read back
    putLittleEndian(image + 26, 1, 2);
    putLittleEndian(image + 28, 24, 2);
}

} // namespace

void completeBmpImage(uint8_t* image, uint32_t width, uint32_t height, uint32_t pitch)
{
    uint8_t* pixels = image + kBmpHeaderSize;
    const uint32_t packedRow = width * 3;
    // From the last row back, so that no row is overwritten before it has moved.
    for (uint32_t row = height; row-- > 0;) {
        uint8_t* target = pixels + static_cast<size_t>(row) * pitch;
        std::memmove(target, pixels + static_cast<size_t>(row) * packedRow, packedRow);
        std::memset(target + packedRow, 0, pitch - packedRow);
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* pixel = target + x * 3;
            const uint8_t red = pixel[0];
            pixel[0] = pixel[2];
            pixel[2] = red;
        }
    }
    writeHeader(image, width, height, pitch);
}

} // namespace Vudad::PFramework
