#include <dlfcn.h>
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

// The back end keeps the entry points it looked up with the first window: once that window and
// the video subsystem are gone, GL's code must still be mapped where they point, for the next.
TEST(GLWindow, EntryPointsOfTheFirstWindowStayValidAfterIt)
{
    ASSERT_TRUE(initializeVideo()) << getLastError();
    Window* window = createWindow("test", 64, 48, WindowHidden, GLAttributes{});
    ASSERT_NE(window, nullptr) << getLastError();
    GLContext* context = createGLContext(window);
    ASSERT_NE(context, nullptr) << getLastError();
    void* entry = getGLProcAddress("glGetString");
    ASSERT_NE(entry, nullptr);
    deleteGLContext(context);
    destroyWindow(window);
    terminateVideo();
    Dl_info mapped{};
    EXPECT_NE(dladdr(entry, &mapped), 0) << "glGetString's code was unmapped with the window";
}
