/*
 * Drives the GL back end with render commands and pass states and compares the exact list of GL
 * calls that comes out, in some tests the pixels or the log as well. Commands reach the render
 * thread through execute, as hand-built records, or through record, written by the renderer;
 * onThisThread runs back-end code directly under the render-context lock. The state last commanded
 * stays in g_currentRenderState, so within a test a later expectation can depend on what earlier
 * steps left there.
 */
#include "engine/core/memory.h"
#include "engine/core/render_context_lock.h"
#include "engine/platform/assertion.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/gl/gl_capabilities.h"
#include "engine/rendering/gl/render_device_gl.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/gl/render_target_gl.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/gl/stencil_routine.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/render_target.h"
#include "engine/rendering/render_thread.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/texture_format.h"
#include "gl_test_support.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

using namespace Vudad;
using namespace Vudad::PRendering;
using vtest::glCall;
using vtest::TestDispatch;
using vtest::command;
using Calls = std::vector<std::string>;

namespace {

// Gives the base's calls() a second name: in a test that writes "const Calls calls = ...", the new
// variable already hides that member inside its own initializer.
class RenderThreadGL : public vtest::RenderThreadTest
{
protected:
    // GL calls made on this thread under the render-context lock.
    template <typename Work> Calls onThisThread(Work work) { return calls(work); }
};

// A pass that sets the blend group and nothing else. Colour and alpha share one factor pair, so
// applying it takes the glBlendFunc path unless a test changes one of the four factors.
PShaderPassStateGL blendingPass(uint16_t source, uint16_t destination)
{
    PShaderPassStateGL pass;
    pass.m_importantState = RenderStateBlend;
    pass.m_flags |= RenderFlagBlend;
    pass.m_blendSourceColor = pass.m_blendSourceAlpha = source;
    pass.m_blendDestinationColor = pass.m_blendDestinationAlpha = destination;
    return pass;
}

} // namespace

TEST_F(RenderThreadGL, AViewportSetTwiceReachesGLOnce)
{
    // Both viewports are in one recording, so the repeated rectangle is dropped against the state
    // the first one left. The first also brings the scissor along: it enables the test and sets
    // the same rectangle.
    const Calls calls = record([](PRenderer& r) {
        r.setViewport(1, 2, 30, 40);
        r.setViewport(1, 2, 30, 40);
    });
    EXPECT_EQ(calls, (Calls{glCall("glViewport", 1, 2, 30, 40), glCall("glEnable", GL_SCISSOR_TEST),
                            glCall("glScissor", 1, 2, 30, 40)}));
    // A scissor alone does not enable the test.
    EXPECT_EQ(record([](PRenderer& r) { r.setScissor(0, 0, 5, 5); }), (Calls{glCall("glScissor", 0, 0, 5, 5)}));
}

TEST_F(RenderThreadGL, AClearOpensTheMasksItNeedsAndClosesThemAsRecorded)
{
    // Depth writes are switched off first, so the clear has to open the depth mask itself and put
    // it back to 0 afterwards. Without that, GL would leave the depth buffer untouched, since
    // glClear obeys the write masks.
    const Calls calls = execute({command(OpcodeDepthWrite, {0}), command(OpcodeClear, {3})});
    EXPECT_EQ(calls, (Calls{glCall("glDepthMask", 0), glCall("glClearColor", 0.1f, 0.1f, 0.8f, 0.5f),
                            glCall("glClearDepth", 1.0), glCall("glColorMask", 1, 1, 1, 1), glCall("glDepthMask", 1),
                            glCall("glClear", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT), glCall("glDepthMask", 0),
                            glCall("glColorMask", 1, 1, 1, 1)}));
    // The mask opened for the clear is temporary and must not reach the record, which still holds
    // what the command asked for.
    EXPECT_EQ(g_currentRenderState.m_flags & RenderFlagDepthWrite, 0u);
    // Stencil alone touches no mask.
    EXPECT_EQ(execute({command(OpcodeClear, {8})}),
              (Calls{glCall("glClearColor", 0.1f, 0.1f, 0.8f, 0.5f), glCall("glClearDepth", 1.0),
                     glCall("glClear", GL_STENCIL_BUFFER_BIT)}));
}

TEST_F(RenderThreadGL, EqualBlendFactorsUseThePlainBlendFunction)
{
    const PShaderPassStateGL equal = blendingPass(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    PShaderPassStateGL separate = equal;
    // One differing factor out of four is enough to need glBlendFuncSeparate: the colour pair
    // stays as it was, and the alpha source becomes GL_ONE.
    separate.m_blendSourceAlpha = GL_ONE;
    EXPECT_EQ(onThisThread([&] { equal.apply(RenderStateBlend); }),
              (Calls{glCall("glEnable", GL_BLEND), glCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}));
    EXPECT_EQ(onThisThread([&] { separate.apply(RenderStateBlend); }),
              (Calls{glCall("glEnable", GL_BLEND), glCall("glBlendFuncSeparate", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                                          GL_ONE, GL_ONE_MINUS_SRC_ALPHA)}));
}

TEST_F(RenderThreadGL, PassesReapplyWhatThePreviousPassChangedFromTheCurrentRecord)
{
    const PShaderPassStateGL a = blendingPass(GL_ONE, GL_ONE);
    PShaderPassStateGL b;
    b.m_importantState = RenderStateDepthTest;
    b.m_flags |= RenderFlagDepthTest;
    // Comparison functions are stored as offsets from GL_NEVER: 0x0204 - 0x0200 = 4 for
    // GL_GREATER.
    b.m_depthTestFunc = GL_GREATER - GL_NEVER;
    PRenderContextGL context;
    // Pass a changes blending, which b does not set, so switching to b first restores blending
    // from the current record (disabled) and then applies the depth test. The reset restores depth
    // the same way, to the record's enabled GL_LEQUAL.
    const Calls calls = onThisThread([&] {
        context.applyPassState(a);
        context.applyPassState(b);
        context.resetRenderState();
        context.resetRenderState(); // nothing left to undo
    });
    EXPECT_EQ(calls, (Calls{glCall("glEnable", GL_BLEND), glCall("glBlendFunc", GL_ONE, GL_ONE),
                            glCall("glDisable", GL_BLEND), glCall("glEnable", GL_DEPTH_TEST),
                            glCall("glDepthFunc", GL_GREATER), glCall("glEnable", GL_DEPTH_TEST),
                            glCall("glDepthFunc", GL_LEQUAL)}));
    EXPECT_EQ(context.m_changedState, 0u);
    // A default pass sets no group and so changes nothing.
    EXPECT_EQ(onThisThread([&] { context.applyPassState(PShaderPassStateGL{}); }), Calls{});
}

TEST_F(RenderThreadGL, AStateCommandGivesWayToTheBoundPassForItsGroups)
{
    PShaderPass pass;
    pass.m_state = blendingPass(GL_ONE, GL_ONE);
    PDrawBindingState binding;
    const PRenderCommand draw = command(OpcodeDrawMesh);
    const Calls calls = onThisThread([&] {
        binding.m_context.applyPassState(pass.m_state);
        binding.m_currentDraw = &draw;
        binding.m_current.m_pass = &pass;
        // Drops the calls made by applying the pass, so the expected list starts with the first
        // command.
        TestDispatch::calls.clear();
        // Factor indices 6 and 7 become GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA. The command is
        // sent and recorded, then the pass's GL_ONE pair is sent again because the pass sets this
        // group.
        executeCommand(device, command(OpcodeBlendFunc, {1, 6, 7}), binding);   // the pass's group
        // Depth testing is outside the pass's groups, so the command's GL_GREATER stands and
        // nothing follows it.
        executeCommand(device, command(OpcodeDepthTest, {1, 4}), binding);      // not the pass's
    });
    EXPECT_EQ(calls, (Calls{glCall("glEnable", GL_BLEND), glCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
                            glCall("glEnable", GL_BLEND), glCall("glBlendFunc", GL_ONE, GL_ONE),
                            glCall("glEnable", GL_DEPTH_TEST), glCall("glDepthFunc", GL_GREATER)}));
    // The record keeps the command's state for when the pass goes.
    EXPECT_EQ(g_currentRenderState.m_blendSourceColor, GL_SRC_ALPHA);
    EXPECT_EQ(g_currentRenderState.m_depthTestFunc, GL_GREATER - GL_NEVER);
}

TEST_F(RenderThreadGL, StateCommandsConvertEngineIndicesAndRecordTheState)
{
    struct Case
    {
        PRenderCommand record;
        Calls calls;
    };
    // The cases run in order on one device, and the checks after the loop read what the last
    // command of each kind left. Engine indices are not GL offsets: alpha function 2 gives
    // GL_LEQUAL, which is offset 3. The colour mask packs one byte per channel with red lowest, so
    // 0x01000001 turns on red and alpha.
    const Case cases[] = {
        {command(OpcodeCullMode, {2}),
         {glCall("glEnable", GL_CULL_FACE), glCall("glCullFace", GL_BACK), glCall("glFrontFace", GL_CW)}},
        {command(OpcodeCullMode, {0}), {glCall("glDisable", GL_CULL_FACE)}},
        {command(OpcodeDepthTest, {0, 4}), {glCall("glDisable", GL_DEPTH_TEST)}},
        {command(OpcodeAlphaFunc, {1, 2, 0}), {glCall("glEnable", GL_ALPHA_TEST), glCall("glAlphaFunc", GL_LEQUAL, 0.0f)}},
        {command(OpcodeBlendEquation, {2, 4}),
         {glCall("glBlendEquationSeparate", GL_FUNC_REVERSE_SUBTRACT, GL_MAX)}},
        {command(OpcodePolygonMode, {1}), {glCall("glPolygonMode", GL_FRONT_AND_BACK, GL_LINE)}},
        {command(OpcodeColorWriteMask, {0x01000001}), {glCall("glColorMask", 1, 0, 0, 1)}},
        {command(OpcodeSetClearStencil, {7}), {glCall("glClearStencil", 7)}},
        {command(OpcodeMarkerCopy, {}), {}}, // no marker entry point on this device
    };
    for (const Case& c : cases)
        EXPECT_EQ(execute({c.record}), c.calls) << c.record.m_opcode;
    EXPECT_EQ(g_currentRenderState.m_faceMode, 0);
    EXPECT_EQ(g_currentRenderState.m_flags & RenderFlagCullFace, 0u);
    // The command with words {0, 4} disabled the test and sent no glDepthFunc, yet its function is
    // recorded, ready for when the test is enabled again.
    EXPECT_EQ(g_currentRenderState.m_depthTestFunc, GL_GREATER - GL_NEVER);
    // Blend equations are stored as offsets from GL_FUNC_ADD: 0x800B - 0x8006 = 5.
    EXPECT_EQ(g_currentRenderState.m_blendEquationColor, GL_FUNC_REVERSE_SUBTRACT - GL_FUNC_ADD);
    // The low four flag bits hold the colour write mask, one bit per channel.
    EXPECT_EQ(g_currentRenderState.m_flags & 0xF, RenderFlagColorWriteRed | RenderFlagColorWriteAlpha);
    onThisThread([&] {
        EXPECT_EQ(device.textMarker(nullptr), 1u);
        EXPECT_EQ(device.textMarker("frame"), 23u);
    });
}

TEST_F(RenderThreadGL, PointSizesClampBeforeTheCommandTestsThemButNotBeforeAPassDoes)
{
    // Setting the range by hand keeps the expected sizes independent of what the driver reports.
    g_glPointSizeRange[0] = 1.0f;
    g_glPointSizeRange[1] = 64.0f;
    // The command clamps 0 up to 1 before testing it. The tested value is then positive, so the
    // size set by glPointSize is used and the vertex program's is switched off.
    EXPECT_EQ(execute({command(OpcodePointSize, {0})}),
              (Calls{glCall("glDisable", GL_VERTEX_PROGRAM_POINT_SIZE), glCall("glPointSize", 1.0f)}));
    // A pass tests its raw size: 0 enables the vertex program's point size, although the value
    // handed to glPointSize is still clamped to 1. The size of 100 takes the other branch and is
    // clamped to 64.
    PShaderPassStateGL pass;
    pass.m_pointSize = 0.0f;
    PShaderPassStateGL large;
    large.m_pointSize = 100.0f;
    EXPECT_EQ(onThisThread([&] {
                  pass.apply(RenderStatePointSize);
                  large.apply(RenderStatePointSize);
              }),
              (Calls{glCall("glPointSize", 1.0f), glCall("glEnable", GL_VERTEX_PROGRAM_POINT_SIZE),
                     glCall("glDisable", GL_VERTEX_PROGRAM_POINT_SIZE), glCall("glPointSize", 64.0f)}));
}

TEST_F(RenderThreadGL, StencilModesChooseTheSidesTheSeparateRoutineSends)
{
    // The expected calls below are those of the separate entry points, so another routine kind
    // would make the lists meaningless.
    ASSERT_EQ(g_stencilRoutineKind, StencilRoutineSeparate);
    PShaderPassStateGL state;
    state.m_stencilStateFront.m_stencilMask = 0x0F;
    state.m_stencilStateFront.m_stencilFuncRef = -2;
    // Offset 2 from GL_NEVER. It differs from the front's GL_ALWAYS, so the calls show which
    // side's settings were used.
    state.m_stencilStateBack.m_stencilFunc = GL_EQUAL - GL_NEVER;
    state.m_stencilMode = 3; // acts as off
    EXPECT_EQ(onThisThread([&] { state.apply(RenderStateStencil); }),
              (Calls{glCall("glDisable", GL_STENCIL_TEST), glCall("glStencilMask", 0x0F)}));
    // Mode 1 sends the front settings for GL_FRONT_AND_BACK, and the reference of -2 passes
    // through with its sign.
    state.m_stencilMode = 1; // the back settings are ignored
    EXPECT_EQ(onThisThread([&] { state.apply(RenderStateStencil); }),
              (Calls{glCall("glEnable", GL_STENCIL_TEST),
                     glCall("glStencilOpSeparate", GL_FRONT_AND_BACK, GL_KEEP, GL_KEEP, GL_KEEP),
                     glCall("glStencilMaskSeparate", GL_FRONT_AND_BACK, 0x0F),
                     glCall("glStencilFuncSeparate", GL_FRONT_AND_BACK, GL_ALWAYS, -2, 0xFF)}));
    state.m_stencilMode = 2;
    const Calls twoSided = onThisThread([&] { state.apply(RenderStateStencil); });
    // One glEnable plus operation, mask and function for two sides: 1 + 2 * 3 = 7. The back comes
    // first, so its function is at index 3 and the front's operation at index 4.
    ASSERT_EQ(twoSided.size(), 7u);
    EXPECT_EQ(twoSided[3], glCall("glStencilFuncSeparate", GL_BACK, GL_EQUAL, 0, 0xFF));
    EXPECT_EQ(twoSided[4], glCall("glStencilOpSeparate", GL_FRONT, GL_KEEP, GL_KEEP, GL_KEEP));
}

TEST_F(RenderThreadGL, AFrameClearedThroughTheRenderThreadReadsBackInTheClearColour)
{
    record([](PRenderer& r) {
        r.beginScene(ClearColor | ClearDepth);
        r.endScene();
    });
    // No colour was set: the device's own, (0.1, 0.1, 0.8).
    const std::vector<uint8_t> pixels = readBack();
    // Walks the bottom row alone: 64 pixels, with i running from 0 to 189.
    for (size_t i = 0; i + 3 <= static_cast<size_t>(width) * 3; i += 3)
        vtest::expectClearColour(&pixels[i]);

    record([](PRenderer& r) {
        r.setClearColor(0.2f, 0.6f, 0.4f, 1.0f);
        r.beginScene(ClearColor);
        r.endScene();
    });
    const std::vector<uint8_t> green = readBack();
    // 0.2, 0.6 and 0.4 of 255 are 51, 153 and 102; the tolerance of 1 allows for the driver's
    // rounding.
    EXPECT_NEAR(green[0], 51, 1);
    EXPECT_NEAR(green[1], 153, 1);
    EXPECT_NEAR(green[2], 102, 1);
    EXPECT_EQ(device.m_flags & 1, 0u);
}

TEST_F(RenderThreadGL, APresentationSwapsAndReleasesTheNextFrame)
{
    EXPECT_EQ(record([](PRenderer& r) { EXPECT_EQ(r.present(), 0u); }), (Calls{"SwapBuffers()"}));
    EXPECT_EQ(record([](PRenderer& r) { EXPECT_EQ(r.present(), 0u); }), (Calls{"SwapBuffers()"}));
    // Two presentations, each sent in its own round trip to the render thread, bring the count to
    // 2.
    EXPECT_EQ(renderer.getPresentedFrameCount(), 2u);
}

namespace {

// Targets over 2D textures of 256 x 128 and 128 x 128, a multisampled one of 256 x 128 and a
// depth target of 256 x 128.
class RenderTargetChecks : public RenderThreadGL
{
protected:
    void SetUp() override
    {
        RenderThreadGL::SetUp();
        for (auto [texture, width] : {std::pair{&wide, 256u}, std::pair{&narrow, 128u}, std::pair{&samples, 256u}})
            ASSERT_EQ(texture->setDimensionsAndFormat(width, 128, getTextureFormatRecord(TextureFormatId::RGBA8), 0),
                      0u);
        ASSERT_EQ(depth.setDimensionsAndFormat(256, 128, getTextureFormatRecord(TextureFormatId::DEPTH24), 0), 0u);
        // The type on the target alone makes it count as multisampled; its texture is set up
        // exactly like the wide one.
        multisampled.m_msaaType = 2;
    }

    // What beginning a scene with these targets writes and calls.
    Calls beginScene(const std::function<void(PRenderer&)>& select)
    {
        // Starts an empty log, so logged() afterwards returns the lines of this scene and not
        // those of an earlier one.
        log.lines.clear();
        const Calls calls = record([&](PRenderer& r) {
            select(r);
            r.beginScene(ClearColor);
        });
        // Ends the scene and clears the slots the tests use in a second recording, whose calls are
        // not part of the result. Without it, the next selection would be checked together with
        // targets left from this one.
        record([](PRenderer& r) {
            r.endScene();
            r.setColorTarget(nullptr, 0);
            r.setColorTarget(nullptr, 1);
            r.setDepthStencilTarget(nullptr);
        });
        return calls;
    }

    std::vector<std::string> logged() const
    {
        std::vector<std::string> texts;
        for (const auto& line : log.lines)
            texts.push_back(line.second);
        return texts;
    }

    // Members are built in declaration order and destroyed in reverse, so the textures must stay
    // ahead of the targets constructed from them.
    PTexture2D wide, narrow, samples, depth;
    PRenderTarget wideTarget{wide}, narrowTarget{narrow}, multisampled{samples}, depthTarget{depth};
    vtest::LogCapture log;
};

// What a colour-only clear sends at the end of a scene's start. The clear depth is set even though
// depth is not cleared, but the depth mask is left alone.
const Calls kClearCalls = {glCall("glClearColor", 0.1f, 0.1f, 0.8f, 0.5f), glCall("glClearDepth", 1.0),
                           glCall("glColorMask", 1, 1, 1, 1), glCall("glClear", GL_COLOR_BUFFER_BIT),
                           glCall("glColorMask", 1, 1, 1, 1)};

} // namespace

TEST_F(RenderTargetChecks, DifferentMultisamplingListsTheTargetsAndRefusesTheScene)
{
    // Both textures are 256 x 128, so the sample types, 2 against 0, are the one thing that can
    // clash. In the log the depth target is listed under index 4.
    const PRenderTargetBinding colour(&multisampled, 0), depth(&wideTarget, 0);
    const Calls calls = beginScene([&](PRenderer& r) {
        r.setColorTarget(&colour, 0);
        r.setDepthStencilTarget(&depth);
    });
    // A refused scene makes no GL call at all, not even the clear.
    EXPECT_EQ(calls, Calls{});
    EXPECT_EQ(logged(), (std::vector<std::string>{"MSAA types on selected color/depthStencil targets do not match:",
                                                  "ColorTarget[0] MSAA Type : 2\n", "DepthTarget[4] MSAA Type : 0\n"}));
    EXPECT_EQ(log.lines[0].first, MessageInfo);
}

TEST_F(RenderTargetChecks, TargetedMipLevelsMustAgreeInSize)
{
    // The second argument is the mip level, and each level halves the size: wide1 is 128 x 64,
    // narrow0 is 128 x 128 and narrow1 is 64 x 64.
    const PRenderTargetBinding wide0(&wideTarget, 0), narrow0(&narrowTarget, 0), narrow1(&narrowTarget, 1),
        wide1(&wideTarget, 1);
    EXPECT_EQ(beginScene([&](PRenderer& r) {
                  r.setColorTarget(&wide0, 0);
                  r.setColorTarget(&narrow0, 1);
              }),
              Calls{});
    // Both heights are 128, so the width is the sole complaint.
    EXPECT_EQ(logged(), (std::vector<std::string>{"RTT Warning : Width of targeted mip of textures 0 (Width:256 Mip:0) "
                                                  "and 1 (Width:128 Mip:0) differ\n"}));

    // Level 1 of the wide texture is as wide as level 0 of the narrow one; the heights differ.
    beginScene([&](PRenderer& r) {
        r.setColorTarget(&wide1, 0);
        r.setColorTarget(&narrow0, 1);
    });
    EXPECT_EQ(logged(), (std::vector<std::string>{"RTT Warning : Height of targeted mip of textures 0 (Height:64 "
                                                  "Mip:1) and 1 (Height:128 Mip:0) differ\n"}));

    // A depth target is compared for being smaller than the colour target, not for being
    // different. 64 x 64 falls short of 256 x 128 both ways, and both lines are written before the
    // scene is refused.
    EXPECT_EQ(beginScene([&](PRenderer& r) {
                  r.setColorTarget(&wide0, 0);
                  r.setDepthStencilTarget(&narrow1);
              }),
              Calls{});
    EXPECT_EQ(logged(),
              (std::vector<std::string>{
                  "RTT Warning : Width of targeted mip of depth/stencil target (Width:64 Mip:1) is less than color "
                  "target 0 (Width:256 Mip:0)\n",
                  "RTT Warning : Height of targeted mip of depth/stencil target (Height:64 Mip:1) is less than color "
                  "target 0 (Height:128 Mip:0)\n"}));

    // Targets that pass are attached, then cleared.
    const PRenderTargetBinding depth0(&depthTarget, 0);
    const Calls begun = beginScene([&](PRenderer& r) {
        r.setColorTarget(&wide0, 0);
        r.setDepthStencilTarget(&depth0);
    });
    ASSERT_GT(begun.size(), kClearCalls.size());
    // Compares the tail alone: the attachment calls come before it, and their exact form is not
    // part of this test.
    EXPECT_EQ(Calls(begun.end() - static_cast<std::ptrdiff_t>(kClearCalls.size()), begun.end()), kClearCalls);
    EXPECT_TRUE(logged().empty());
    wide.destroy();
    depth.destroy();
}

TEST(GLThreadContract, PassStateOutsideTheRenderContextLockIsAContractBreach)
{
    if (!VUDAD_ASSERTS_ENABLED)
        GTEST_SKIP() << "asserts are compiled out of this build";
    // The mutex has to exist before the lock further down can be taken.
    ASSERT_EQ(initializeRenderMutex(), 0u);
    // The failing call runs in the death test's child process, so this process carries on. It must
    // come before the lock, because with the lock held the assertion would not fire.
    EXPECT_DEATH(PShaderPassStateGL{}.apply(0), "OpenGL used outside PRenderContextLock");
    PRenderContextLock lock;
    PShaderPassStateGL{}.apply(0); // no group: no GL call, and the contract holds
}

// A rectangle of four positions and the indices 0-3, both written by map and unmap on this
// thread, drawn as a triangle strip by a draw record on the render thread. Programs come later,
// so the test points the compatibility context's fixed-function vertex array at the block.
TEST_F(RenderThreadGL, AnIndexedStripDrawnByTheRenderThreadCoversItsRectangle)
{
    PGeometry::PDataBlockGL positions;
    // Four elements of 8 bytes, two floats each, which matches the 32 bytes of corners.
    ASSERT_EQ(positions.setLayout(8, 4, 1), 0u);
    PGeometry::PBufferMapping mapping;
    ASSERT_EQ(positions.mapNextBuffer(&mapping), 0u);
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    std::memcpy(mapping.m_data, corners, sizeof corners);
    ASSERT_EQ(positions.unmapNextBuffer(), 0u);

    PGeometry::PMeshSegmentGL segment;
    // Primitive type 3 is drawn as GL_TRIANGLE_STRIP.
    segment.m_primitiveType = 3;
    PGeometry::PIndexDataBlockGL& indices = segment.m_indexData;
    // These fields must agree with the data written below: four 16-bit indices take 8 bytes, and
    // the largest index, 3, becomes the end of the range given to glDrawRangeElements.
    indices.m_elementCount = 4;
    indices.m_maximumIndex = 3;
    indices.m_dataSize = 8;
    ASSERT_EQ(indices.mapNextBuffer(&mapping), 0u);
    const uint16_t order[] = {0, 1, 2, 3};
    std::memcpy(mapping.m_data, order, sizeof order);
    ASSERT_EQ(indices.unmapNextBuffer(), 0u);
    {
        PRenderContextLock lock;
        // glVertexPointer takes the buffer bound at the time of the call, and its null pointer
        // then means offset 0 in it, so the binding has to come first. The array state belongs to
        // the context and is still in place when the render thread takes it over.
        device.bindArrayBuffer(positions.buffer(positions.m_currentBufferIndex).m_glName);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 8, nullptr);
    }

    // The recorder raised the counters of what the draw reads; the render thread lowers them.
    *indices.busyCountOf(0) = 1;
    // A counter list is a header with its pointers directly behind it. The struct reproduces that
    // layout, and the assertion below confirms that counters() finds the array.
    struct
    {
        PBusyCounterList list{1};
        int32_t* counters[1];
    } busy;
    busy.counters[0] = indices.busyCountOf(0);
    ASSERT_EQ(busy.list.counters(), busy.counters);
    PRenderCommand draw = command(OpcodeDrawMesh);
    draw.word(7).p = &segment;
    // The index block's buffer number goes in the upper 16 bits of this word.
    draw.word(8).u = indices.m_currentBufferIndex << 16;
    draw.word(13).p = &busy.list;
    draw.word(14).p = &indices;
    draw.word(15).u = 4;
    const Calls calls = execute({command(OpcodeBeginScene, {3}), draw, command(OpcodeEndScene)});
    // Searches for the draw instead of comparing the whole list, since the scene's own calls
    // surround it.
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        glCall("glDrawRangeElements", GL_TRIANGLE_STRIP, 0, 3, 4, GL_UNSIGNED_SHORT, static_cast<const void*>(nullptr))),
              calls.end());
    EXPECT_EQ(*indices.busyCountOf(0), 0);

    // Rows bottom first: x 16 to 47 and y 12 to 35 of the 64 x 48 frame are white.
    const std::vector<uint8_t> pixels = readBack();
    // Rows are padded to a multiple of four bytes: 64 * 3 = 192 stays 192, while a width of 65
    // would turn 195 into 196.
    const size_t pitch = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* rgb = &pixels[y * pitch + x * 3];
            // Positions of -0.5 and 0.5 map to a quarter and three quarters of the frame: 16 and
            // 48 across, 12 and 36 up, with the upper edges excluded.
            const bool inside = x >= 16 && x < 48 && y >= 12 && y < 36;
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            if (inside)
                ASSERT_EQ(rgb[0] + rgb[1] + rgb[2], 3 * 255);
            else
                vtest::expectClearColour(rgb);
        }
    // The calls below make GL calls on this thread, so the context has to be held here again.
    PRenderContextLock lock;
    glDisableClientState(GL_VERTEX_ARRAY);
    positions.destroy();
    indices.destroy();
}

TEST_F(RenderThreadGL, UpdatesAdvanceTheBlockAndCreatesRunOnce)
{
    PGeometry::PDataBlockGL block;
    ASSERT_EQ(block.setLayout(4, 4, 1), 0u);
    ASSERT_EQ(block.setBufferCount(2), 0u);
    PRenderCommand create = command(OpcodeCreateVertexBuffer);
    create.word(2).p = &block;
    const Calls created = execute({create});
    // Recorded pointers read as "ptr", so any non-null address will do for the expected text. One
    // call is made for each of the two buffers.
    EXPECT_EQ(std::count(created.begin(), created.end(), glCall("glGenBuffers", 1, &block)), 2);
    EXPECT_TRUE(block.isCreated());
    // The block is already created, so the same record does nothing the second time.
    EXPECT_TRUE(execute({create}).empty());

    const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    void* const source = const_cast<uint8_t*>(data);
    record([&](PRenderer& r) { EXPECT_EQ(r.updateVertexBuffer(&block, &source, 6), 0u); });
    // Each update moves on to the next buffer and wraps at the count of two: 0, 1, then 0 again.
    EXPECT_EQ(block.m_currentBufferIndex, 1u);
    // The block's size follows the bytes of the update, not the size set by its layout.
    EXPECT_EQ(block.m_dataSize, 6u);
    record([&](PRenderer& r) { EXPECT_EQ(r.updateVertexBuffer(&block, &source, 6), 0u); });
    EXPECT_EQ(block.m_currentBufferIndex, 0u);
    PRenderContextLock lock;
    block.destroy();
}
