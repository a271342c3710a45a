/*
 * Clears a small window to two colours, reads it back as packed RGB and takes it through the PNG
 * encoder and decoder, checking the bytes at each stage. The readback holds the bottom row first
 * while the decoded picture holds the top row first, so the test also pins down that encoding
 * turns the rows over.
 */
#include <vector>

#include <gtest/gtest.h>

#include "app/drawing/frame_capture.h"
#include "engine/core/memory.h"
#include "engine/core/render_context_lock.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/render_interface.h"
#include "tests/engine/rendering/gl/gl_test_support.h"
#include "tools/data_kit/png_image.h"

namespace {

using Vudad::PRendering::gl;

// The device on a hidden 3 x 2 window with the render thread running.
class FrameCaptureTest : public vtest::RenderThreadTest
{
protected:
    FrameCaptureTest()
    {
        width = 3;
        height = 2;
    }
};

TEST_F(FrameCaptureTest, AThreeByTwoWindowGivesEighteenBytesInATwentyFourByteBlockTheTopRowLast)
{
    {
        // The frame: black, its top row red (GL counts rows from the bottom).
        Vudad::PRenderContextLock lock;
        gl().glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl().glScissor(0, 0, 3, 2);
        gl().glClear(GL_COLOR_BUFFER_BIT);
        gl().glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        gl().glScissor(0, 1, 3, 1);
        gl().glClear(GL_COLOR_BUFFER_BIT);
        gl().glScissor(0, 0, 3, 2);
    }
    uint32_t w = 0, h = 0, pitch = 0;
    uint8_t* image = shell::readBackBufferImage(renderer, &w, &h);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(w, 3u);
    ASSERT_EQ(h, 2u);
    ASSERT_EQ(device.getBackBufferSize(&w, &h, &pitch), 0u);
    // Three pixels of 3 bytes make a row of 9, yet the pitch is 12: the block is sized by the
    // pitch, 2 x 12, while the rows lie packed in it, 2 x 9.
    EXPECT_EQ(pitch * h, 24u); // the block ASan guards; the pixels are its first 18 bytes
    const std::vector<uint8_t> pixels(image, image + 18);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0}));

    std::vector<uint8_t> png(1024);
    size_t size = 0;
    ASSERT_EQ(shell::encodePngToMemory(png.data(), png.size(), &size, w, h, image), 0);
    png.resize(size);
    // The caller owns the block the readback returned, and may free it only once the encoder has
    // read it.
    Vudad::engineFree(image);
    Vellmark::DataKit::RgbaImage decoded;
    ASSERT_EQ(Vellmark::DataKit::decodePng(png, "capture", decoded), 0u);
    EXPECT_EQ(decoded.pixel(0, 0)[0], 255);
    EXPECT_EQ(decoded.pixel(2, 0)[0], 255);
    EXPECT_EQ(decoded.pixel(0, 1)[0], 0);
}

} // namespace
