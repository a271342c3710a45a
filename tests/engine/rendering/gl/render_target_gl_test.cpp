/*
 * Checks how the device attaches render targets to framebuffers, which combinations it refuses,
 * and how it copies, blits and resolves them. Targets are put into slots, and applyRenderTargets()
 * then validates them together and makes the GL calls. Tests either compare the recorded calls
 * with expected text or read the pixels back from a texture or the back buffer. Direct calls on
 * the device are made under PRenderContextLock, while whole frames and command records go through
 * the fixture's record() and execute().
 */
#include "engine/core/render_context_lock.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/gl/render_target_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/render_target.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/texture_format.h"
#include "gl_test_support.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace Vudad;
using namespace Vudad::PRendering;
using vtest::glCall;
using vtest::TestDispatch;
using Calls = std::vector<std::string>;

namespace {

// Larger than 256 both ways and not square, so a viewport taken from a target cannot be mistaken
// for the window's, nor width for height.
constexpr int kWindowWidth = 300;
constexpr int kWindowHeight = 280;

// A texture with one level, and a target over it.
struct Target
{
    // The flags are cleared before the size is set, so the texture gets no mip chain unless a test
    // asks for one. EXPECT is used because gtest's ASSERT macros return from the function, which a
    // constructor does not allow.
    Target(uint32_t width, uint32_t height, uint32_t formatId, uint8_t msaaType = 0)
    {
        texture.m_textureFlags = 0;
        EXPECT_EQ(texture.setDimensionsAndFormat(width, height, getTextureFormatRecord(formatId), 0), 0u);
        target.m_msaaType = msaaType;
    }
    ~Target() { texture.destroy(); }

    PRenderTargetBinding binding() { return PRenderTargetBinding(&target, 0); }

    // The texture has to be declared before the target: members are constructed in this order, and
    // the target is built from a reference to the texture.
    PTexture2D texture;
    PRenderTarget target{texture};
};

bool contains(const Calls& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// The caller passes the byte count, which must cover the level at four bytes a pixel, because
// glGetTexImage writes the whole level whatever the vector's size. The 0xEE filler makes bytes
// that GL did not write stand out. The function takes the context lock itself.
std::vector<uint8_t> textureLevel(const PTexture2DGL& texture, uint32_t level, size_t bytes)
{
    PRenderContextLock lock;
    std::vector<uint8_t> pixels(bytes, 0xEE);
    glBindTexture(GL_TEXTURE_2D, texture.currentGLName());
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

// The device on a window larger than the 256 x 256 targets, so the viewport does not bound them.
class RenderTargetGL : public vtest::RenderThreadTest
{
protected:
    RenderTargetGL()
    {
        width = kWindowWidth;
        height = kWindowHeight;
    }

    void TearDown() override
    {
        // The targets are gone by now: the slots forget them without finishing them.
        for (PTargetSlot& slot : device.m_targetSlots)
            slot = {};
        device.m_flags = 0;
        vtest::RenderThreadTest::TearDown();
    }

    // The result and GL calls of attaching what the slots hold (null: empty), slots emptied after.
    using Slots = std::vector<std::pair<uint32_t, Target*>>;
    // Slots are only filled by setTargetSlot(); the rules between targets are checked by
    // applyRenderTargets(), and only its calls are recorded. Emptying the slots afterwards keeps
    // one case from influencing the next and leaves no slot pointing at a target about to go out
    // of scope.
    std::pair<PResult, Calls> apply(const Slots& slots)
    {
        PRenderContextLock lock;
        for (auto [slot, target] : slots) {
            PRenderTargetBinding binding = target->binding();
            EXPECT_EQ(device.setTargetSlot(&binding, slot), 0u);
        }
        PResult result = Result::Ok;
        const Calls made = calls([&] { result = device.applyRenderTargets(); });
        for (auto [slot, target] : slots)
            device.setTargetSlot(nullptr, slot);
        return {result, made};
    }
};

} // namespace

TEST_F(RenderTargetGL, TheColourSlotsEndAtThreeAndTheDepthStencilSlotIsFour)
{
    Target colour(64, 64, TextureFormatId::RGBA8);
    PRenderTargetBinding binding = colour.binding();
    PRenderContextLock lock;
    // Index 4 is a valid slot but not a colour slot, so the colour setter refuses it while the
    // depth-stencil setter fills it. Index 5 is past the end for both kinds.
    EXPECT_EQ(device.setColorTargetSlot(&binding, 4), 5u);
    EXPECT_EQ(device.setTargetSlot(&binding, 5), 5u);
    EXPECT_EQ(device.setDepthStencilTargetSlot(&binding), 0u);
    EXPECT_EQ(device.m_targetSlots[4].m_target, &colour.target);
    // Filling a slot only notes the target; nothing is attached to a framebuffer yet.
    EXPECT_EQ(device.m_targetSlots[4].m_applied, 0);
}

TEST_F(RenderTargetGL, WithEverySlotEmptyTheDefaultFramebufferIsBound)
{
    const auto [result, made] = apply({});
    EXPECT_EQ(result, 0u);
    // The comparison covers the whole list, so it fixes the order as well: framebuffer 0 first,
    // then the viewport and scissor of the window.
    EXPECT_EQ(made, (Calls{glCall("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 0),
                           glCall("glViewport", 0, 0, kWindowWidth, kWindowHeight),
                           glCall("glScissor", 0, 0, kWindowWidth, kWindowHeight)}));
}

TEST_F(RenderTargetGL, SlotsRefuseTargetsTheyCannotTakeTogether)
{
    // Each target differs from the first in one respect: size, pixel size, kind of format, sample
    // count, or having a GL format at all. A refusal can then be put down to that one difference.
    Target wide(256, 256, TextureFormatId::RGBA8), narrow(128, 128, TextureFormatId::RGBA8),
        deep(256, 256, TextureFormatId::RGBA16), depth(256, 256, TextureFormatId::DEPTH24),
        multisampled(256, 256, TextureFormatId::RGBA8, 5), unknown(256, 256, TextureFormatId::Unknown);
    PTexture3D volume;
    volume.m_format = getTextureFormatRecord(TextureFormatId::RGBA8);
    PRenderTarget volumeTarget(volume);
    struct Case
    {
        const char* what;
        Slots slots;
        PResult result;
    };
    // The depth case uses a depth format of the same size as the colour target, so size cannot be
    // the cause. The last case shows what is allowed: slot 1 may stay empty between two colour
    // slots, and one target may fill both.
    const Case cases[] = {
        {"colour targets of two sizes below the viewport", {{0, &wide}, {1, &narrow}}, 5},
        {"colour targets of two pixel sizes", {{0, &wide}, {1, &deep}}, 5},
        {"a depth format at a colour slot", {{0, &wide}, {1, &depth}}, 5},
        {"a colour format at the depth slot", {{0, &wide}, {4, &narrow}}, 5},
        {"one target multisampled, one not", {{0, &multisampled}, {4, &depth}}, 5},
        {"a format GL has no row for", {{0, &unknown}}, 5},
        {"two colour targets and a depth target", {{0, &wide}, {2, &wide}, {4, &depth}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(apply(c.slots).first, c.result) << c.what;

    PRenderTargetBinding binding(&volumeTarget, 0);
    PRenderContextLock lock;
    // The slot accepts the volume and the refusal comes only when targets are applied. Slot 0
    // still points at this local target when the test ends, which is why TearDown() wipes the
    // slots.
    device.setTargetSlot(&binding, 0);
    EXPECT_EQ(device.applyRenderTargets(), 5u); // volumes cannot be attached
}

TEST_F(RenderTargetGL, AViewportSizedDepthTargetLeavesTheColourTargetsViewport)
{
    Target colour(256, 256, TextureFormatId::RGBA8), depthStencil(kWindowWidth, kWindowHeight,
                                                                  TextureFormatId::DEPTH24S8),
        depthOnly(kWindowWidth, kWindowHeight, TextureFormatId::DEPTH24);
    // A 300 x 280 depth target beside a 256 x 256 colour target is accepted because it matches the
    // viewport, an exception to the rule that sizes must agree. Viewport and scissor then follow
    // the colour target.
    const auto [result, made] = apply({{0, &colour}, {4, &depthStencil}});
    ASSERT_EQ(result, 0u);
    EXPECT_TRUE(contains(made, glCall("glViewport", 0, 0, 256, 256)));
    EXPECT_TRUE(contains(made, glCall("glScissor", 0, 0, 256, 256)));
    const uint32_t depthName = depthStencil.texture.currentGLName();
    EXPECT_TRUE(contains(made, glCall("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                      GL_TEXTURE_2D, depthName, 0)));
    // DEPTH24S8 holds both parts in one texture, so the same name goes to the depth and the
    // stencil attachment.
    EXPECT_TRUE(contains(made, glCall("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT,
                                      GL_TEXTURE_2D, depthName, 0)));
    EXPECT_TRUE(contains(made, glCall("glReadBuffer", GL_COLOR_ATTACHMENT0_EXT)));

    // DEPTH24 has no stencil part. The stencil attachment must be cleared explicitly with
    // renderbuffer 0, or the one left by the previous target would remain on the framebuffer.
    const Calls withoutStencil = apply({{0, &colour}, {4, &depthOnly}}).second;
    EXPECT_TRUE(contains(withoutStencil, glCall("glFramebufferRenderbufferEXT", GL_FRAMEBUFFER_EXT,
                                                GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0)));
}

TEST_F(RenderTargetGL, CopiesWaitForTheSceneToEndAndNeedASourceForAFilter)
{
    Target colour(64, 64, TextureFormatId::RGBA8), other(64, 64, TextureFormatId::RGBA8),
        depth(64, 64, TextureFormatId::DEPTH24), otherDepth(64, 64, TextureFormatId::DEPTH24);
    PRenderTargetBinding destination = colour.binding(), source = other.binding();
    PRenderContextLock lock;
    // Bit 0 of the flags marks a scene in progress. While it is set, all three kinds of copy
    // return 5, even with arguments that are otherwise acceptable.
    device.m_flags |= 1;
    EXPECT_EQ(device.copyRenderTarget(&destination, &source, 0), 5u);
    EXPECT_EQ(device.blitTexture(colour.texture, other.texture, 0), 5u);
    EXPECT_EQ(device.copyBackBufferToTexture(colour.texture), 5u);
    device.m_flags &= ~1u;

    // A null source means the back buffer. It can be copied only without a filter and only to a
    // destination of the same size, so 64 x 64 against 300 x 280 fails as well.
    EXPECT_EQ(device.copyRenderTarget(&destination, nullptr, 1), 23u);
    EXPECT_EQ(device.copyRenderTargetToTexture(&colour.texture, nullptr, 1), 23u);
    EXPECT_EQ(device.copyRenderTarget(&destination, nullptr, 0), 23u); // not the viewport's size
    EXPECT_EQ(device.copyRenderTarget(nullptr, &source, 0), 5u);
    // GL allows depth to be blitted only with GL_NEAREST, so filter 1, which is linear, is
    // refused. The next line mixes a colour and a depth format, which fails even without a filter.
    EXPECT_EQ(device.blitTexture(depth.texture, otherDepth.texture, 1), 23u);
    EXPECT_EQ(device.blitTexture(colour.texture, depth.texture, 0), 23u);
    EXPECT_EQ(device.blitTexture(colour.texture, other.texture, 6), 5u); // filter indices end at 5
    // A target that is not multisampled resolves nothing.
    EXPECT_EQ(device.resolveMultisampleTarget(colour.target, other.target), 5u);
}

TEST_F(RenderTargetGL, ABlitAndABackBufferCopyBringTheirPixels)
{
    Target source(2, 2, TextureFormatId::RGBA8), destination(2, 2, TextureFormatId::RGBA8);
    // Red and green in the first row, blue and white in the second. Four different pixels reveal a
    // flipped or swapped copy.
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    PTextureMapInfo info;
    ASSERT_EQ(source.texture.mapNextBuffer(info), 0u);
    // Rows are copied one at a time because the mapped level has its own pitch, which need not
    // equal the 8 bytes of a two-pixel row.
    for (uint32_t row = 0; row < 2; ++row)
        std::memcpy(info.m_levels[0].m_data + row * info.m_levels[0].m_pitch, pixels + row * 8, 8);
    ASSERT_EQ(source.texture.unmapNextBuffer(info), 0u);
    PRenderTargetBinding to = destination.binding(), from = source.binding();
    {
        PRenderContextLock lock;
        EXPECT_EQ(device.copyRenderTarget(&to, &from, 0), 0u);
    }
    EXPECT_EQ(textureLevel(destination.texture, 0, 16), std::vector<uint8_t>(pixels, pixels + 16));

    // The back buffer, cleared to the device's colour, into a texture of its size.
    Target screen(kWindowWidth, kWindowHeight, TextureFormatId::RGBA8);
    PRenderTargetBinding screenBinding = screen.binding();
    {
        PRenderContextLock lock;
        // This gives the back buffer a known colour; the returned pixels are not needed. The lock
        // is released before textureLevel(), which takes it for itself.
        vtest::clearAndReadBack(device);
        EXPECT_EQ(device.copyRenderTarget(&screenBinding, nullptr, 0), 0u);
    }
    const std::vector<uint8_t> copied = textureLevel(screen.texture, 0, size_t{kWindowWidth} * kWindowHeight * 4);
    for (size_t i = 0; i < copied.size(); i += 4)
        vtest::expectClearColour(&copied[i]);
}

// A frame drawn into a multisampled target: the clear lands in its renderbuffer, and replacing
// the target after the scene resolves it into the texture, whose full chain GL then regenerates.
// Nothing of it reaches the back buffer.
TEST_F(RenderTargetGL, AMultisampledTargetIsResolvedIntoItsTextureWhenReplaced)
{
    Target target(64, 64, TextureFormatId::RGBA8, 5);
    // The constructor cleared the flags, so the mip chain is requested afterwards, and
    // updateMaxMipLevel() has to follow for the level count to match the flag.
    target.texture.m_textureFlags = TextureFlags::FullMipChain;
    target.texture.updateMaxMipLevel();
    const PRenderTargetBinding binding = target.binding();
    {
        PRenderContextLock lock;
        // The back buffer first gets the device's own colour, so that any red from the frame below
        // would show up in it.
        vtest::clearAndReadBack(device);
    }
    const Calls frame = record([&](PRenderer& r) {
        r.setColorTarget(&binding, 0);
        r.setClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        r.beginScene(ClearColor);
        r.endScene();
        // Removing the target after endScene() triggers the resolve. Until then the red is only in
        // the multisampled renderbuffer, not in the texture.
        r.setColorTarget(nullptr, 0);
    });
    ASSERT_NE(target.target.m_multisampleBuffer, 0u);
    EXPECT_TRUE(contains(frame, glCall("glRenderbufferStorageMultisampleEXT", GL_RENDERBUFFER_EXT, 4, GL_RGBA8, 64, 64)));
    EXPECT_TRUE(contains(frame, glCall("glGenerateMipmapEXT", GL_TEXTURE_2D)));
    // Level 0 is 64 x 64 and shows the resolve; level 1 is 32 x 32 and can be red only if the
    // chain was regenerated after it.
    for (uint32_t level : {0u, 1u}) {
        const uint32_t size = 64 >> level;
        const std::vector<uint8_t> pixels = textureLevel(target.texture, level, size_t{size} * size * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            SCOPED_TRACE(testing::Message() << "level " << level << " pixel " << i / 4);
            ASSERT_EQ(pixels[i], 255);
            ASSERT_EQ(pixels[i + 1], 0);
            ASSERT_EQ(pixels[i + 2], 0);
        }
    }
    const std::vector<uint8_t> screen = readBack();
    // The back buffer is read with rows rounded up to four bytes. Here 300 * 3 = 900 is a multiple
    // of four already, so the pitch stays 900. Only every seventh column is checked.
    const size_t pitch = (size_t{kWindowWidth} * 3 + 3) & ~size_t{3};
    for (int y = 0; y < kWindowHeight; ++y)
        for (int x = 0; x < kWindowWidth; x += 7)
            vtest::expectClearColour(&screen[y * pitch + x * 3]);
}

TEST_F(RenderTargetGL, TheCopyRecordCopiesIntoATargetOrATexture)
{
    Target source(2, 2, TextureFormatId::RGBA8), destination(2, 2, TextureFormatId::RGBA8);
    ASSERT_EQ(source.texture.create(), 0u);
    PRenderTargetBinding to = destination.binding(), from = source.binding();
    PRenderCommand copy = vtest::command(OpcodeCopyRenderTarget);
    // The record carries the source in word 2 and the destination in word 3, both as pointers, so
    // the bindings have to live until execute() returns. With the remaining words left alone the
    // copy is unfiltered.
    copy.word(2).p = &from;
    copy.word(3).p = &to;
    const Calls intoTarget = execute({copy});
    EXPECT_TRUE(contains(intoTarget, glCall("glBlitFramebufferEXT", 0, 0, 2, 2, 0, 0, 2, 2, GL_COLOR_BUFFER_BIT,
                                            GL_NEAREST)));
    // Word 3 now points at a texture instead of a binding. The values in words 4 and 5 have to go
    // with it: they tell the two kinds of pointer apart and select the linear filter.
    copy.word(3).p = &destination.texture;
    copy.word(4).u = 1;
    copy.word(5).u = 1;
    const Calls intoTexture = execute({copy});
    EXPECT_TRUE(contains(intoTexture, glCall("glBlitFramebufferEXT", 0, 0, 2, 2, 0, 0, 2, 2, GL_COLOR_BUFFER_BIT,
                                             GL_LINEAR)));
}

TEST_F(RenderTargetGL, MultisampleStorageGLRefusesIsMadeAgainAtTheNextAttach)
{
    Target target(64, 64, TextureFormatId::RGBA8, 5);
    const auto realGetError = dispatch->table.glGetError;
    // Each error query now reports a failure, although GL itself accepted the storage. The lambda
    // captures nothing because the table holds a plain function pointer.
    dispatch->table.glGetError = [] { return static_cast<GLenum>(GL_INVALID_ENUM); };
    const Calls refused = calls([&] {
        EXPECT_EQ(device.attachMultisampleBuffer(target.target, GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT), 5u);
    });
    EXPECT_EQ(target.target.m_multisampleBuffer, 0u);
    // The name GL gave is not kept, so it must not be left behind either.
    EXPECT_EQ(std::count_if(refused.begin(), refused.end(),
                            [](const std::string& call) { return call.rfind("glDeleteRenderbuffersEXT", 0) == 0; }),
              1);
    // The real query is put back before the second attempt. Because the refused attempt left the
    // buffer name at 0, the next attach starts afresh instead of reusing storage that failed.
    dispatch->table.glGetError = realGetError;
    calls([&] {
        EXPECT_EQ(device.attachMultisampleBuffer(target.target, GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT), 0u);
    });
    EXPECT_NE(target.target.m_multisampleBuffer, 0u);
}
