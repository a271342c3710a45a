/*
 * Encodes small images to PNG in memory and checks the bytes by decoding them again with the data
 * kit's own decoder. The failure test passes buffers that are too small and images without pixels.
 * There the encoder has to return 1, log one line and leave both the size and the memory past the
 * capacity as they were.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "app/drawing/frame_capture.h"
#include "tests/support/log_capture.h"
#include "tools/data_kit/png_image.h"

namespace {

// A 3 x 2 image stored bottom row first: the top row red, green, blue, the bottom row black,
// white, grey.
const uint8_t kImage[18] = {0, 0, 0, 255, 255, 255, 128, 128, 128, 255, 0, 0, 0, 255, 0, 0, 0, 255};

// The buffer is far larger than these tiny images need; the encoder reports the length it used and
// the rest is cut off.
std::vector<uint8_t> encode(const uint8_t* image, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> png(4096);
    size_t size = 0;
    EXPECT_EQ(shell::encodePngToMemory(png.data(), png.size(), &size, width, height, image), 0);
    png.resize(size);
    return png;
}

TEST(PngEncoding, AnImageStoredBottomRowFirstDecodesTopRowFirstAndEncodesAlike)
{
    const std::vector<uint8_t> png = encode(kImage, 3, 2);
    EXPECT_EQ(encode(kImage, 3, 2), png);
    Vellmark::DataKit::RgbaImage decoded;
    ASSERT_EQ(Vellmark::DataKit::decodePng(png, "preview", decoded), 0u);
    ASSERT_EQ(decoded.m_width, 3u);
    ASSERT_EQ(decoded.m_height, 2u);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 3; ++x) {
            // The rows swap places: for x = 1, y = 0 this is ((1 - 0) * 3 + 1) * 3 = 12, the green
            // pixel of the stored top row. The source has no alpha, so the decoder has to give
            // 255.
            const uint8_t* stored = &kImage[((1 - y) * 3 + x) * 3];
            const uint8_t* pixel = decoded.pixel(x, y);
            EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4),
                      std::vector<uint8_t>({stored[0], stored[1], stored[2], 255}))
                << x << ", " << y;
        }
    }
}

// libpng's errors come back as 1 with its structures gone (ASan sees leaks and overruns), and
// the output never passes its capacity.
TEST(PngEncoding, APngThatDoesNotFitOrAnEmptyImageFailsWithALineAndWritesNothingPastTheCapacity)
{
    struct Case
    {
        size_t capacity;
        uint32_t width;
        uint32_t height;
    };
    // 24 bytes end inside the PNG header, which takes 33 with the signature. The last two cases
    // have ample room but no pixels.
    const Case cases[] = {{24, 3, 2}, {0, 3, 2}, {4096, 0, 2}, {4096, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " bytes for " << c.width << " x " << c.height);
        vtest::LogCapture log;
        // 64 guard bytes follow the capacity; with a capacity of 0 the whole buffer is guard.
        std::vector<uint8_t> buffer(c.capacity + 64, 0xA5);
        // A value no encoding here would report, so a size written on failure shows.
        size_t size = 12345;
        EXPECT_EQ(shell::encodePngToMemory(buffer.data(), c.capacity, &size, c.width, c.height, kImage), 1);
        EXPECT_EQ(size, 12345u);
        for (size_t at = c.capacity; at < buffer.size(); ++at)
            ASSERT_EQ(buffer[at], 0xA5) << at;
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, 1);
        EXPECT_NE(log.lines[0].second.find("PNG encoding of a"), std::string::npos);
    }
}

} // namespace
