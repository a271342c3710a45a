/*
 * Checks the link between a render target and the texture it draws into. A target makes itself the
 * texture's owner when constructed, a later target takes that ownership over, and whichever side
 * is destroyed first has to leave no pointer to itself in the other. The tests also cover the size
 * a target reports, when an owner may be replaced, and the plain record that names a target, face
 * and mip level for binding.
 */
#include "engine/rendering/gl/render_target_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/render_target.h"
#include "engine/rendering/texture_format.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

constexpr int32_t kAttached = TextureFlags::RenderTargetAttached;

class RenderTarget : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(
            texture->setDimensionsAndFormat(1024, 600, getTextureFormatRecord(TextureFormatId::RGBA8), 0),
            Result::Ok);
    }

    // Held by pointer, so that a test can destroy the texture while targets still refer to it.
    std::unique_ptr<PTexture2D> texture = std::make_unique<PTexture2D>();
};

} // namespace

TEST_F(RenderTarget, ATargetAttachesItselfAndLetsGoWhenDestroyed)
{
    {
        // The inner scope ends the target before the texture, so that the texture can be checked
        // afterwards.
        PRenderTarget target(*texture);
        EXPECT_EQ(target.getKind(), TextureKind::Texture2D);
        EXPECT_EQ(target.getTexture(), texture.get());
        EXPECT_EQ(target.m_msaaType, 0);
        EXPECT_EQ(target.m_renderTargetFlags, RenderTargetFlags::ResolveOnUnbind);
        // Attaching adds its bit to the texture's flags and leaves the others alone; the end of
        // the target removes just that bit.
        EXPECT_EQ(texture->m_textureFlags, TextureFlags::FullMipChain | kAttached);
        EXPECT_EQ(texture->getOwningRenderTarget(), &target);
    }
    EXPECT_EQ(texture->m_textureFlags, TextureFlags::FullMipChain);
    EXPECT_EQ(texture->getOwningRenderTarget(), nullptr);
}

TEST_F(RenderTarget, ASecondTargetTakesTheOwnershipAndTheFirstGoesWithoutTouchingIt)
{
    auto first = std::make_unique<PRenderTarget>(*texture);
    PRenderTarget second(*texture);
    EXPECT_EQ(texture->getOwningRenderTarget(), &second);

    first->detachTexture(); // not the owner: nothing changes
    EXPECT_EQ(first->getTexture(), texture.get());
    // The destructor clears the texture's owner only if that owner is the target itself, so the
    // second target stays attached.
    first.reset();
    EXPECT_EQ(texture->getOwningRenderTarget(), &second);
    EXPECT_NE(texture->m_textureFlags & kAttached, 0);
}

// Under ASan: a target that lost the ownership must not keep the address of a freed texture.
TEST_F(RenderTarget, DestroyingTheTextureFirstLeavesEveryTargetWithoutOne)
{
    PRenderTarget older(*texture);
    PRenderTarget owner(*texture);
    // The older target is no longer the owner, so clearing the owner's pointer alone would not be
    // enough here.
    texture.reset();
    for (PRenderTarget* target : {&older, &owner}) {
        EXPECT_EQ(target->getTexture(), nullptr);
        // On failure the outputs stay as they were, so callers have to check the result and not
        // the size.
        uint32_t width = 7, height = 7;
        EXPECT_EQ(target->getDimensions(width, height), Result::NotInitialized);
        EXPECT_EQ(width, 7u);
        EXPECT_EQ(height, 7u);
        // Detaching may be called with no texture left.
        target->detachTexture();
    }
}

TEST_F(RenderTarget, TheTargetsSizeIsItsTexturesForTheKindsTheRendererDrawsInto)
{
    PTextureCubeMap cubeMap;
    cubeMap.m_size = 256;
    PTexture3D volume;
    volume.m_width = volume.m_height = volume.m_depth = 8;
    // Declared after the textures, so the targets are destroyed first and can still reach them.
    PRenderTarget flat(*texture), cube(cubeMap), deep(volume);
    EXPECT_EQ(cube.getKind(), TextureKind::CubeMap);
    EXPECT_EQ(cubeMap.getOwningRenderTarget(), &cube);
    EXPECT_EQ(volume.getOwningRenderTarget(), &deep);

    struct Case
    {
        PRenderTarget* target;
        PResult result;
        uint32_t width, height;
    };
    // A cube map's one size serves as both width and height. A volume can be attached but has no
    // size to draw into, so the 1 and 2 set below come back unchanged.
    for (const Case& test : {Case{&flat, Result::Ok, 1024, 600}, Case{&cube, Result::Ok, 256, 256},
                             Case{&deep, Result::WrongType, 1, 2}}) {
        SCOPED_TRACE(int(test.target->getKind()));
        uint32_t width = 1, height = 2;
        EXPECT_EQ(test.target->getDimensions(width, height), test.result);
        EXPECT_EQ(width, test.width);
        EXPECT_EQ(height, test.height);
    }
}

TEST_F(RenderTarget, OnlyAnOwnerOfTheTexturesKindOverTheTextureItselfCanBeReplaced)
{
    // Declared before the target, so it outlives it, and its owner pointer is stale by the time it
    // is destroyed.
    PTexture2D other;
    PRenderTarget target(*texture);
    // The present owner is a 2D target, so a request for the cube map kind does not match it.
    EXPECT_EQ(texture->setRenderTargetOfKind(nullptr, TextureKind::CubeMap), Result::InvalidArgument);
    EXPECT_EQ(other.setRenderTarget(&target), Result::Ok);              // no owner yet: taken as given
    EXPECT_EQ(other.setRenderTarget(nullptr), Result::InvalidArgument); // its owner draws elsewhere
    EXPECT_EQ(other.getOwningRenderTarget(), &target);
    // Here the owner does draw into this very texture, so null may take its place.
    EXPECT_EQ(texture->setRenderTarget(nullptr), Result::Ok);
    EXPECT_EQ(texture->getOwningRenderTarget(), nullptr);
    // The stray owner of the other texture goes first; that texture's end does not reach for it.
}

TEST(RenderTargetBinding, ABindingNamesTargetFaceAndLevel)
{
    // No size or format is needed, as a binding only stores the target's address.
    PTexture2D texture;
    PRenderTarget target(texture);
    // The second argument is the mip level; the face stays 0 unless it is set.
    const PRenderTargetBinding binding(&target, 3);
    EXPECT_EQ(binding.m_renderTarget, &target);
    EXPECT_EQ(binding.m_face, 0u);
    EXPECT_EQ(binding.m_mipLevel, 3u);
    EXPECT_EQ(binding.m_reserved, 0u);
    EXPECT_EQ(PRenderTargetBinding().m_renderTarget, nullptr);
    // That makes 8 + 12 = 20 bytes, padded to 24 for the pointer's alignment.
    EXPECT_EQ(sizeof(PRenderTargetBinding), 24u); // an 8-byte pointer and three words
}
