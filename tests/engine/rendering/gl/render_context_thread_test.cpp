/*
 * Checks that the device's GL context can be lent to a second thread: both threads clear and read
 * back under the render-context lock, and the two images must match. The render mutex has to exist
 * before the first lock is taken and outlive the last one.
 */
#include "engine/core/render_context_lock.h"
#include "engine/rendering/gl/render_interface.h"
#include "gl_test_support.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

using RenderContextLock = vtest::GLWindowTest;

std::vector<uint8_t> clearAndReadUnderLock(const PRenderInterface& device)
{
    PRenderContextLock lock;
    std::vector<uint8_t> pixels = vtest::clearAndReadBack(device);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return pixels;
}

} // namespace

TEST_F(RenderContextLock, AnotherThreadDrawsOnTheDeviceContextThroughTheLock)
{
    ASSERT_EQ(initializeRenderMutex(), 0u);
    PRenderInterface& device = PRenderInterface::getInstance();
    EXPECT_EQ(&device, &PRenderInterface::getInstance());
    const PWindowContext context = windowContext();
    {
        PRenderContextLock lock;
        ASSERT_EQ(device.initializeGLDevice(&context), 0u);
    }

    std::vector<uint8_t> fromThread;
    std::thread renderThread([&] { fromThread = clearAndReadUnderLock(device); });
    renderThread.join();
    // 64 pixels of 3 bytes make a 192-byte row, already a multiple of four, so 48 rows give 9216
    // bytes.
    ASSERT_EQ(fromThread.size(), static_cast<size_t>(192 * 48));
    vtest::expectClearColour(&fromThread[0]);

    // The context came back to this thread.
    EXPECT_EQ(clearAndReadUnderLock(device), fromThread);

    {
        PRenderContextLock lock;
        device.terminate();
    }
    Platform::deleteGLContext(device.m_hglrc);
    device.m_hglrc = nullptr;
    device.m_hwnd = nullptr;
    EXPECT_EQ(terminateRenderMutex(), 0u);
}
