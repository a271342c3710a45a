#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/framework/bmp_image.h"

using namespace Vudad::PFramework;

// Widths whose rows are not a multiple of 4 bytes must be widened row by row, not read as if
// the packed rows already had the file's pitch.
TEST(BmpImage, PackedRowsAreWidenedToThePitchAndTurnedToBgrBehindAHeaderWithTheFileSize)
{
    for (uint32_t width : {1366u, 5u, 4u, 1u}) {
        const uint32_t height = 3;
        const uint32_t pitch = (width * 3 + 3) & ~3u;
        std::vector<uint8_t> image(kBmpHeaderSize + pitch * height, 0xEE);
        uint8_t* packed = image.data() + kBmpHeaderSize;
        for (uint32_t row = 0; row < height; ++row) {
            for (uint32_t x = 0; x < width; ++x) {
                uint8_t* pixel = packed + (row * width + x) * 3;
                pixel[0] = static_cast<uint8_t>(row); // red
                pixel[1] = static_cast<uint8_t>(x);   // green
                pixel[2] = static_cast<uint8_t>(x >> 8);
            }
        }
        completeBmpImage(image.data(), width, height, pitch);
        EXPECT_EQ(image[0], 'B');
        EXPECT_EQ(image[1], 'M');
        // The size field holds the whole file's size (a reader refuses 0).
        const uint32_t fileSize = image[2] | image[3] << 8 | image[4] << 16 | uint32_t(image[5]) << 24;
        EXPECT_EQ(fileSize, image.size()) << width;
        for (uint32_t row = 0; row < height; ++row) {
            const uint8_t* line = image.data() + kBmpHeaderSize + row * pitch;
            for (uint32_t x = 0; x < width; ++x) {
                ASSERT_EQ(line[x * 3 + 0], static_cast<uint8_t>(x >> 8)) << width << " " << row << " " << x;
                ASSERT_EQ(line[x * 3 + 1], static_cast<uint8_t>(x)) << width << " " << row << " " << x;
                ASSERT_EQ(line[x * 3 + 2], static_cast<uint8_t>(row)) << width << " " << row << " " << x;
            }
            for (uint32_t pad = width * 3; pad < pitch; ++pad)
                ASSERT_EQ(line[pad], 0) << width << " " << row;
        }
    }
}
