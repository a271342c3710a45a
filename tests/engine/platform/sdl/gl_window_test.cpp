#include <gtest/gtest.h>

#include "engine/platform/sdl/gl_window.h"

using namespace Vudad::Platform;

TEST(GLWindow, HiddenWindowGetsACurrentCompatibilityContext)
{
    ASSERT_TRUE(initializeVideo()) << getLastError();
    Window* window = createWindow("test", 64, 48, WindowHidden, GLAttributes{});
    ASSERT_NE(window, nullptr) << getLastError();
    GLContext* context = createGLContext(window);
    ASSERT_NE(context, nullptr) << getLastError();
    EXPECT_NE(getGLProcAddress("glClear"), nullptr);
    int width = 0, height = 0;
    getDrawableSize(window, &width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_TRUE(makeGLContextCurrent(window, nullptr));
    EXPECT_TRUE(makeGLContextCurrent(window, context));
    deleteGLContext(context);
    destroyWindow(window);
    terminateVideo();
}
