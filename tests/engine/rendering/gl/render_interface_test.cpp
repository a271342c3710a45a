/*
 * Checks PRenderInterface against a live GL context: start-up and its failures, back buffer size
 * and read-back, making the context current, the streaming buffers, the binding cache and
 * termination. Most fixture tests take a windowContext(), pass it to initializeGLDevice() and then
 * compare the device's fields with what GL itself reports. Where a failure has to be provoked or a
 * call counted, the test holds a local TestDispatch and sets or reads its static members after
 * constructing it. The plain TEST cases use a device that was not initialized. A result of 0 means
 * success.
 */
#include "engine/rendering/gl/cg/cg.h"
#include "engine/rendering/gl/gl_capabilities.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/gl/stencil_routine.h"
#include "gl_test_support.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;
using vtest::glInteger;
using vtest::LogCapture;
using vtest::TestDispatch;

namespace {

// A device of its own per test, its context deleted at the end.
class RenderInterface : public vtest::GLWindowTest
{
protected:
    void TearDown() override
    {
        // The context is released before it is deleted, and both happen before the base class
        // tears down, since the window is still needed here. m_hglrc can be null at this point, as
        // it is after the tests whose initialization fails.
        Platform::makeGLContextCurrent(window, nullptr);
        Platform::deleteGLContext(device.m_hglrc);
        vtest::GLWindowTest::TearDown();
    }

    PRenderInterface device;
};

// The size is set in the constructor because gtest runs SetUp() only after construction. A width
// of 101 makes a row of 303 bytes, which is not a multiple of four, so pitch and tight row length
// differ.
class RenderInterfaceOn101PixelWindow : public RenderInterface
{
protected:
    RenderInterfaceOn101PixelWindow()
    {
        width = 101;
        height = 7;
    }
};

} // namespace

TEST_F(RenderInterface, InitializesOnLlvmpipeAndAClearedFrameReadsBackTheClearColour)
{
    // A device starts with 0.5 in its clear colour. Initialization replaces red, green and blue
    // but leaves alpha at 0.5, so the checks further down tell the two stages apart.
    EXPECT_EQ(device.m_clearColor.r, 0.5f);
    EXPECT_EQ(device.m_clearColor.a, 0.5f);
    const PWindowContext context = windowContext();
    LogCapture log;
    ASSERT_EQ(device.initializeGLDevice(&context), 0u);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(g_glExtensionsLoaded);
    EXPECT_EQ(device.m_hwnd, window);
    ASSERT_NE(device.m_hglrc, nullptr);
    // The device has to create a context of its own rather than adopt the one the fixture already
    // holds.
    EXPECT_NE(device.m_hglrc, frameworkContext);

    EXPECT_EQ(device.m_clearColor.r, 0.1f);
    EXPECT_EQ(device.m_clearColor.g, 0.1f);
    EXPECT_EQ(device.m_clearColor.b, 0.8f);
    EXPECT_EQ(device.m_clearColor.a, 0.5f);
    // The clear goes through GL and back, so this shows that the new context can really draw, not
    // just that the fields were filled in. Pixels are three bytes each, with no gap between rows.
    const std::vector<uint8_t> pixels = vtest::clearAndReadBack(device);
    for (int i = 0; i < width * height; ++i)
        vtest::expectClearColour(&pixels[i * 3]);
}

TEST_F(RenderInterface, InitializationSetsViewportSurfacesAndDefaultState)
{
    const PWindowContext context = windowContext();
    ASSERT_EQ(device.initializeGLDevice(&context), 0u);

    EXPECT_EQ(device.m_viewport, (PRectangle{0, 0, width, height}));
    EXPECT_EQ(device.m_scissor, (PRectangle{0, 0, width, height}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[2], width);
    EXPECT_EQ(box[3], height);
    // Both surfaces follow the window's size, though they get different formats: RGBA8 for colour
    // and DEPTH24S8 for depth and stencil.
    for (const PBackBufferSurface* surface :
         {&device.m_backBufferColorSurface, &device.m_backBufferDepthSurface}) {
        EXPECT_EQ(surface->m_width, static_cast<uint32_t>(width));
        EXPECT_EQ(surface->m_height, static_cast<uint32_t>(height));
    }
    EXPECT_EQ(device.m_backBufferColorSurface.m_format, getTextureFormatRecord(TextureFormatId::RGBA8));
    EXPECT_EQ(device.m_backBufferDepthSurface.m_format, getTextureFormatRecord(TextureFormatId::DEPTH24S8));

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glInteger(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(glInteger(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(glInteger(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
    EXPECT_EQ(glInteger(GL_PACK_ALIGNMENT), 1);
    EXPECT_EQ(glInteger(GL_UNPACK_ALIGNMENT), 1);
    // The cached render state stores the engine's own index, here 3, while GL holds GL_LEQUAL.
    // Cache and GL have to agree from the start, because later state changes are judged against
    // the cache.
    EXPECT_EQ(g_currentRenderState.m_depthTestFunc, 3);
    EXPECT_TRUE(g_currentRenderState.m_flags & RenderFlagDepthTest);

    EXPECT_EQ(g_stencilRoutineKind, StencilRoutineSeparate);
    EXPECT_EQ(g_glMaxAnisotropy, 16.0f);
    EXPECT_GE(g_glPointSizeRange[1], g_glPointSizeRange[0]);
    EXPECT_GT(g_glLineWidthRange[1], 1.0f);
    EXPECT_GE(g_glMaxTextureSize, 1024);

    EXPECT_NE(device.m_targetFramebuffer, 0u);
    EXPECT_NE(device.m_readFramebuffer, device.m_targetFramebuffer);
    EXPECT_NE(device.m_drawFramebuffer, device.m_readFramebuffer);
    // A vertex buffer gets exactly its configured size, 0x100000 or 1048576 bytes. An index buffer
    // gets 16 bytes more, 0x40000 + 16 = 262160, which leaves room to move the mapped pointer up
    // to a 16-byte boundary. GL buffers are not tied to one target, so index buffers can be
    // measured through GL_ARRAY_BUFFER too.
    for (GLuint buffer : device.m_streamVertexBuffers)
        EXPECT_EQ(vtest::glBufferSize(buffer, GL_ARRAY_BUFFER), 0x100000);
    for (GLuint buffer : device.m_streamIndexBuffers)
        EXPECT_EQ(vtest::glBufferSize(buffer, GL_ARRAY_BUFFER), 0x40000 + 16);
}

TEST_F(RenderInterface, StreamingBuffersTakeTheSizesTheFrameworkSets)
{
    // The sizes are read while the buffers are created, so they have to be set before
    // initializeGLDevice(). The 1000 index bytes become 1016 with the alignment reserve; the
    // vertex size is used as it stands.
    device.m_dynamicVertexBufferSize = 4096;
    device.m_dynamicIndexBufferSize = 1000;
    const PWindowContext context = windowContext();
    ASSERT_EQ(device.initializeGLDevice(&context), 0u);
    EXPECT_EQ(vtest::glBufferSize(device.m_streamVertexBuffers[1], GL_ARRAY_BUFFER), 4096);
    EXPECT_EQ(vtest::glBufferSize(device.m_streamIndexBuffers[1], GL_ARRAY_BUFFER), 1016);
}

TEST_F(RenderInterfaceOn101PixelWindow, PitchIsRoundedToFourButReadBackRowsAreTight)
{
    const PWindowContext context = windowContext();
    ASSERT_EQ(device.initializeGLDevice(&context), 0u);
    uint32_t w = 0, h = 0, pitch = 0;
    EXPECT_EQ(device.getBackBufferSize(&w, &h, &pitch), 0u);
    EXPECT_EQ(w, 101u);
    EXPECT_EQ(h, 7u);
    // 101 pixels take 303 bytes, rounded up to 304.
    EXPECT_EQ(pitch, 304u);

    const std::vector<uint8_t> pixels = vtest::clearAndReadBack(device);
    // The buffer is sized by pitch, 304 * 7 = 2128 bytes, but GL packs rows with an alignment of 1
    // and fills only 101 * 7 * 3 = 2121. Pixel i is therefore at i * 3 without regard to rows, and
    // the last seven bytes must still hold the 0xEE filler.
    ASSERT_EQ(pixels.size(), pitch * h);
    for (uint32_t i = 0; i < w * h; ++i)
        vtest::expectClearColour(&pixels[i * 3]);
    for (size_t i = w * h * 3; i < pixels.size(); ++i)
        EXPECT_EQ(pixels[i], 0xEE) << i;
}

TEST(RenderInterfaceBackBufferSize, PitchIsThreeBytesAPixelRoundedDownAfterAddingThree)
{
    struct Case
    {
        int32_t width;
        uint32_t pitch;
    };
    // The pitch is (width * 3 + 3) with the low two bits cleared. Width 1 gives 6, cut to 4; width
    // 4 gives 15, cut to 12, so a row that already fits is not padded; width 5 gives 18, cut to
    // 16.
    for (const Case& c :
         {Case{0, 0}, Case{1, 4}, Case{4, 12}, Case{5, 16}, Case{101, 304}, Case{1280, 3840}}) {
        PRenderInterface device;
        // The reported size comes from the viewport, so setting this field is enough and no GL
        // context is needed.
        device.m_viewport = {0, 0, c.width, 9};
        uint32_t w = 0, h = 0, pitch = 0;
        EXPECT_EQ(device.getBackBufferSize(&w, &h, &pitch), 0u);
        EXPECT_EQ(w, static_cast<uint32_t>(c.width));
        EXPECT_EQ(h, 9u);
        EXPECT_EQ(pitch, c.pitch) << c.width;
    }
}

TEST(RenderInterfaceBackBufferSize, ResizingChangesTheSurfacesButNotTheViewport)
{
    PRenderInterface device;
    EXPECT_STREQ(device.m_backBufferColorSurface.m_format->m_name, "UNKNOWN");
    EXPECT_EQ(device.m_backBufferDepthSurface.m_format, getTextureFormatRecord(TextureFormatId::Unknown));
    // The viewport gets a size unlike the new back buffer, so that a resize which also touched it
    // would show. Callers of setBackBufferSize() have to update the viewport themselves, and
    // getBackBufferSize() goes on reporting the old one until they do.
    device.m_viewport = {0, 0, 64, 48};
    device.setBackBufferSize(800, 600);
    EXPECT_EQ(device.m_backBufferColorSurface.m_width, 800u);
    EXPECT_EQ(device.m_backBufferDepthSurface.m_height, 600u);
    EXPECT_EQ(device.m_backBufferColorSurface.m_format, getTextureFormatRecord(TextureFormatId::RGBA8));
    EXPECT_EQ(device.m_backBufferDepthSurface.m_format, getTextureFormatRecord(TextureFormatId::DEPTH24S8));
    EXPECT_EQ(device.m_viewport, (PRectangle{0, 0, 64, 48}));
}

TEST(RenderInterfaceReadBack, ANullBufferGives1AndReadsNothing)
{
    // No context is set up for this test, so the null check has to come before the device turns to
    // GL.
    PRenderInterface device;
    EXPECT_EQ(device.readBackBufferPixels(nullptr), 1u);
}

TEST_F(RenderInterface, AZeroClientAreaMakesNoViewportOrScissorCall)
{
    // Only the reported client area becomes zero, because the window was already created by
    // SetUp(). GL sets a context's first viewport from its window when the context is first made
    // current, so finding 64 below shows that no zero-sized glViewport call followed.
    width = height = 0;
    const PWindowContext context = windowContext();
    ASSERT_EQ(device.initializeGLDevice(&context), 0u);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64); // the new context's own
    EXPECT_EQ(device.m_backBufferColorSurface.m_width, 0u);
}

TEST_F(RenderInterface, WithoutAWindowTheSetUpRunsOnTheCurrentContext)
{
    TestDispatch dispatch;
    // With a null window context the device creates no context and stores none, yet it still makes
    // its framebuffers and streaming buffers in whichever context is current, here the fixture's.
    // The caller must therefore have one current beforehand.
    ASSERT_EQ(device.initializeGLDevice(nullptr), 0u);
    EXPECT_EQ(TestDispatch::createContextCalls, 0);
    EXPECT_EQ(device.m_hwnd, nullptr);
    EXPECT_EQ(device.m_hglrc, nullptr);
    EXPECT_NE(device.m_targetFramebuffer, 0u);
    EXPECT_NE(device.m_streamIndexBuffers[1], 0u);
    EXPECT_EQ(device.m_viewport, PRectangle{});
    EXPECT_EQ(device.m_backBufferColorSurface.m_width, 0u);
    // Without a stored context there is nothing to bind, which counts as success and reaches no
    // platform call.
    EXPECT_EQ(device.makeContextCurrent(), 0u);
    EXPECT_EQ(TestDispatch::makeCurrentCalls, 0);
}

TEST_F(RenderInterface, AMissingExtensionFailsBeforeAnyContextOrObjectIsCreated)
{
    TestDispatch dispatch;
    // Withholding one required entry makes the extension check fail. That check runs first, so the
    // device returns 23 with no context to clean up and no buffer names stored.
    TestDispatch::withheldEntries = {"glGenFramebuffersEXT"};
    const PWindowContext context = windowContext();
    LogCapture log;
    EXPECT_EQ(device.initializeGLDevice(&context), 23u);
    EXPECT_FALSE(g_glExtensionsLoaded);
    EXPECT_EQ(TestDispatch::createContextCalls, 0);
    EXPECT_EQ(device.m_hglrc, nullptr);
    EXPECT_EQ(device.m_streamVertexBuffers[0], 0u);
    ASSERT_EQ(log.lines.size(), 1u);
    // rfind() with position 0 can match only at the very start, so comparing it with 0 tests for a
    // prefix. The rest of the message is left unchecked.
    EXPECT_EQ(log.lines[0].second.rfind("FBOs are not supported.\n", 0), 0u);
}

TEST_F(RenderInterface, AContextThatCannotBeCreatedFailsWith9)
{
    TestDispatch dispatch;
    TestDispatch::createContextFails = true;
    const PWindowContext context = windowContext();
    LogCapture log;
    EXPECT_EQ(device.initializeGLDevice(&context), 9u);
    EXPECT_EQ(device.m_hglrc, nullptr);
    // The set-up stops at the failed context: going on would create the framebuffers in whatever
    // context happened to be current.
    EXPECT_EQ(device.m_targetFramebuffer, 0u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, 3);
    EXPECT_EQ(log.lines[0].second.rfind("Unable to create the OpenGL context of the render interface: ", 0),
              0u);
}

TEST_F(RenderInterface, AContextThatCannotBeMadeCurrentFailsWith9AndIsDeleted)
{
    TestDispatch dispatch;
    // A negative count makes each attempt fail, whereas a positive one lets attempts succeed once
    // it is used up.
    TestDispatch::makeCurrentFailuresLeft = -1;
    const PWindowContext context = windowContext();
    LogCapture log;
    EXPECT_EQ(device.initializeGLDevice(&context), 9u);
    // The context was created before binding it failed, so initialization has to delete it and
    // clear m_hglrc. Otherwise it would leak, or TearDown() would delete it a second time.
    EXPECT_EQ(TestDispatch::deleteContextCalls, 1);
    EXPECT_EQ(device.m_hglrc, nullptr);
    EXPECT_EQ(device.m_targetFramebuffer, 0u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, 3);
    EXPECT_EQ(
        log.lines[0].second.rfind("Unable to make the OpenGL context of the render interface current: ", 0),
        0u);
    EXPECT_EQ(device.makeContextCurrent(), 0u); // no context: nothing to do
}

TEST_F(RenderInterface, MakeContextCurrentBeforeInitializationCallsNothing)
{
    TestDispatch dispatch;
    EXPECT_EQ(device.makeContextCurrent(), 0u);
    EXPECT_EQ(TestDispatch::makeCurrentCalls, 0);
}

TEST_F(RenderInterface, MakeContextCurrentRetriesThroughPassingFailures)
{
    const PWindowContext context = windowContext();
    ASSERT_EQ(device.initializeGLDevice(&context), 0u);
    // The dispatch is installed only after initialization, so the calls counted below come from
    // makeContextCurrent() alone.
    TestDispatch dispatch;
    TestDispatch::makeCurrentFailuresLeft = 2;
    LogCapture log;
    EXPECT_EQ(device.makeContextCurrent(), 0u);
    // Two failures and then one success make three calls. Failures that pass are not logged.
    EXPECT_EQ(TestDispatch::makeCurrentCalls, 3);
    EXPECT_EQ(TestDispatch::lastMadeCurrent, device.m_hglrc);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(RenderInterface, MakeContextCurrentGivesUpAfterItsAttemptsWithAnError)
{
    const PWindowContext context = windowContext();
    ASSERT_EQ(device.initializeGLDevice(&context), 0u);
    TestDispatch dispatch;
    TestDispatch::makeCurrentFailuresLeft = -1;
    LogCapture log;
    EXPECT_EQ(device.makeContextCurrent(), 9u);
    // The loop is bounded by kMakeCurrentAttempts, which the message gives as 50. One error is
    // logged for the whole series, not one for each attempt.
    EXPECT_EQ(TestDispatch::makeCurrentCalls, static_cast<int>(PRenderInterface::kMakeCurrentAttempts));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, 3);
    EXPECT_EQ(log.lines[0].second.rfind("Unable to make the OpenGL context current after 50 attempts: ", 0),
              0u);
}

TEST_F(RenderInterface, StreamPairsMapForWritingWithTheIndexDataOn16Bytes)
{
    const PWindowContext context = windowContext();
    ASSERT_EQ(device.initializeGLDevice(&context), 0u);
    for (uint32_t pair : {1u, 0u}) {
        // Stale offsets are planted so that the reset is visible: mapping a pair has to restart
        // writing at its beginning.
        device.m_dynamicVertexOffset = 40;
        device.m_dynamicIndexOffset = 12;
        ASSERT_EQ(device.mapStreamBuffers(pair), 0u);
        EXPECT_EQ(device.m_currentStreamPair, pair);
        EXPECT_EQ(device.m_dynamicVertexOffset, 0u);
        EXPECT_EQ(device.m_dynamicIndexOffset, 0u);
        ASSERT_NE(device.m_mappedStreamVertexData, nullptr);
        ASSERT_NE(device.m_mappedStreamIndexData, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(device.m_mappedStreamIndexData) % 16, 0u);
        EXPECT_EQ(device.m_boundArrayBuffer, device.m_streamVertexBuffers[pair]);
        EXPECT_EQ(device.m_boundElementArrayBuffer, device.m_streamIndexBuffers[pair]);
        EXPECT_EQ(glInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING),
                  static_cast<GLint>(device.m_streamIndexBuffers[pair]));
        // Writing the full configured size checks that the aligned index pointer still has that
        // many bytes behind it. The pointer moves up by at most 15 bytes, and the 16 spare bytes
        // cover that.
        std::memset(device.m_mappedStreamVertexData, 1, device.m_dynamicVertexBufferSize);
        std::memset(device.m_mappedStreamIndexData, 2, device.m_dynamicIndexBufferSize);

        EXPECT_EQ(device.unmapStreamBuffers(pair), 0u);
        EXPECT_FALSE(vtest::glBufferMapped(device.m_streamVertexBuffers[pair], GL_ARRAY_BUFFER));
        EXPECT_FALSE(vtest::glBufferMapped(device.m_streamIndexBuffers[pair], GL_ELEMENT_ARRAY_BUFFER));
        device.m_boundArrayBuffer = device.m_streamVertexBuffers[pair]; // the helpers bound behind the cache
    }
}

TEST_F(RenderInterface, BindingThroughTheCacheCallsGLOnlyForANewName)
{
    const PWindowContext context = windowContext();
    ASSERT_EQ(device.initializeGLDevice(&context), 0u);
    EXPECT_EQ(glInteger(GL_ARRAY_BUFFER_BINDING), 0);
    device.bindArrayBuffer(device.m_streamVertexBuffers[0]);
    EXPECT_EQ(glInteger(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(device.m_streamVertexBuffers[0]));
    // GL's binding is changed without telling the device. The next bindArrayBuffer() finds the
    // same name in its cache and makes no GL call, so the binding stays 0. Code that binds
    // directly must bring m_boundArrayBuffer up to date itself.
    g_glExtensions.m_glBindBuffer(GL_ARRAY_BUFFER, 0); // behind the cache's back
    device.bindArrayBuffer(device.m_streamVertexBuffers[0]);
    EXPECT_EQ(glInteger(GL_ARRAY_BUFFER_BINDING), 0);
}

TEST_F(RenderInterface, TerminateDeletesTheStreamingBuffersAndDetachesTheContext)
{
    const PWindowContext context = windowContext();
    ASSERT_EQ(device.initializeGLDevice(&context), 0u);
    const GLuint vertexBuffer = device.m_streamVertexBuffers[0];
    const GLuint indexBuffer = device.m_streamIndexBuffers[1];
    device.bindArrayBuffer(vertexBuffer);
    // The entry is fetched and tried while the device's context is current. glIsBuffer answers for
    // the current context only, which is why the context is bound again at the end of the test.
    auto isBuffer = vtest::glFunction<PFNGLISBUFFERPROC>("glIsBuffer");
    ASSERT_TRUE(isBuffer(vertexBuffer));

    TestDispatch dispatch;
    // A value other than null is put in first, so that finding null afterwards proves terminate()
    // released the context.
    TestDispatch::lastMadeCurrent = device.m_hglrc;
    device.terminate();
    EXPECT_EQ(TestDispatch::makeCurrentCalls, 1);
    EXPECT_EQ(TestDispatch::lastMadeCurrent, nullptr);
    EXPECT_EQ(device.m_boundArrayBuffer, 0u);
    EXPECT_EQ(device.m_streamVertexBuffers[0], 0u);
    EXPECT_EQ(device.m_streamIndexBuffers[1], 0u);
    EXPECT_NE(device.m_hglrc, nullptr); // left to the process's end
    EXPECT_EQ(device.m_hwnd, nullptr);  // the window is no longer ours to bind
    EXPECT_EQ(device.makeContextCurrent(), 0u);
    EXPECT_EQ(TestDispatch::makeCurrentCalls, 1);

    ASSERT_TRUE(Platform::makeGLContextCurrent(window, device.m_hglrc));
    EXPECT_FALSE(isBuffer(vertexBuffer));
    EXPECT_FALSE(isBuffer(indexBuffer));
}

TEST_F(RenderInterface, TheCgContextIsCreatedOnceWithDeferredSettingAndDestroyedOnceAtTerminate)
{
    // Live contexts are counted relative to this starting number, so Cg contexts that exist
    // already do not disturb the test.
    const int live = cgLiveContextCount();
    const PWindowContext context = windowContext();
    ASSERT_EQ(device.initializeGLDevice(&context), 0u);
    const CGcontext cgContext = device.m_cgContext;
    ASSERT_NE(cgContext, nullptr);
    EXPECT_EQ(cgGetParameterSettingMode(cgContext), CG_DEFERRED_PARAMETER_SETTING);
    EXPECT_EQ(cgLiveContextCount(), live + 1);
    device.terminate();
    EXPECT_EQ(cgLiveContextCount(), live);
    // The second call must find the handle already cleared. Destroying the same Cg context twice
    // would leave an error for cgGetError() to report.
    device.terminate();
    EXPECT_EQ(cgLiveContextCount(), live);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

TEST_F(RenderInterface, TerminateAfterAStartWithoutBufferEntriesDoesNotCallThem)
{
    TestDispatch dispatch;
    TestDispatch::withheldEntries = {"glDeleteBuffers"};
    const PWindowContext context = windowContext();
    ASSERT_EQ(device.initializeGLDevice(&context), 23u);
    device.terminate();
    // The failed start stopped before it bound anything, so the single call is terminate()
    // releasing the context. With no buffers created, it gets by without the missing
    // glDeleteBuffers entry.
    EXPECT_EQ(TestDispatch::makeCurrentCalls, 1);
}
