#include "engine/rendering/gl/frame_fence_gl.h"
#include "gl_test_support.h"

#include <gtest/gtest.h>

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

using FrameFences = vtest::GLWindowTest;

} // namespace

// A fence names an object of the context that made it: waited for or deleted under another
// context, it would leave an error for whatever GL call is checked next.
TEST_F(FrameFences, AFenceOfAnEarlierContextIsForgottenWithoutAGLError)
{
    fenceFrameAndWaitForPrevious();
    fenceFrameAndWaitForPrevious(); // waits for the first
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    Platform::GLContext* second = Platform::createGLContext(window);
    ASSERT_NE(second, nullptr);
    fenceFrameAndWaitForPrevious();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_TRUE(Platform::makeGLContextCurrent(window, frameworkContext));
    dropFrameFences(); // the fence left is the second context's
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Platform::deleteGLContext(second);
}
