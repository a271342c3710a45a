/*
 * Checks the description a texture carries (size, format, mip counts, flags) and its link to a
 * render target. Setting dimensions and format either replaces the whole description or refuses
 * and leaves it alone, and the maximum mip level is then derived from the flags. Copies take the
 * description but not the target link. The tests set public fields directly to reach states such
 * as a mapped texture.
 */
#include "engine/core/log.h"
#include "engine/rendering/gl/render_target_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/texture_format.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

PTextureFormatBase* format(uint32_t id)
{
    return getTextureFormatRecord(id);
}

} // namespace

TEST(TextureBase, ANewTextureHasTheUnknownFormatAFullMipChainAndNoTarget)
{
    PTexture2D texture;
    EXPECT_STREQ(texture.getFormatName(), "UNKNOWN");
    EXPECT_EQ(texture.m_textureFlags, TextureFlags::FullMipChain);
    EXPECT_EQ(texture.m_maxMipLevel, 0u);
    EXPECT_EQ(texture.m_mipmapCount, 0u);
    EXPECT_EQ(texture.m_mapState, 0);
    EXPECT_EQ(texture.m_currentBufferIndex, 0u);
    EXPECT_EQ(texture.m_width, 0u);
    EXPECT_EQ(texture.getOwningRenderTarget(), nullptr);
    EXPECT_EQ(PTexture3D().m_depth, 0u);
    EXPECT_EQ(PTextureCubeMap().m_size, 0u);
}

// The result is the base 2 logarithm rounded down: 513 lies between 512 and 1024 and gives 9. The
// largest dimension may be any of the three, as 17 is in the row that gives 4, and all zeros give
// 0.
TEST(TextureBase, TheHighestMipLevelIsTheLog2OfTheLargestDimension)
{
    struct Case
    {
        uint32_t a, b, c, level;
    };
    for (const Case& test : {Case{1024, 600, 0, 10}, Case{513, 1, 0, 9}, Case{1, 1, 0, 0}, Case{0, 0, 0, 0},
                             Case{3, 2, 17, 4}, Case{0xFFFFFFFF, 0, 0, 31}}) {
        SCOPED_TRACE(testing::Message() << test.a << "x" << test.b << "x" << test.c);
        EXPECT_EQ(computeMaxMipLevel(test.a, test.b, test.c), test.level);
    }
}

// A mip count may equal the highest level of the new dimensions but not exceed it. For 4x4 that
// level is 2, so 2 passes and 3 is refused; a width of 0x80000000 gives 31, so 31 still passes.
TEST(TextureBase, MipCountsTheDimensionsCannotHoldAreRefusedWithTheTextureUnchanged)
{
    struct Case
    {
        uint32_t width, height, mips;
        PResult result;
    };
    for (const Case& test : {Case{4, 4, 2, Result::Ok}, Case{4, 4, 3, Result::OutOfRange},
                             Case{4, 4, 32, Result::OutOfRange}, Case{0xFFFFFFFF, 1, 32, Result::OutOfRange},
                             Case{0x80000000, 1, 31, Result::Ok}, Case{0, 0, 0, Result::Ok}}) {
        SCOPED_TRACE(testing::Message() << test.width << "x" << test.height << " mips " << test.mips);
        PTexture2D texture;
        // Without the full chain flag the maximum level is the given count, which lets the test
        // tell the two sources apart.
        texture.m_textureFlags = 0;
        // Starts from a valid description that differs from the cases, so that a refused call has
        // something to leave intact.
        ASSERT_EQ(texture.setDimensionsAndFormat(2, 2, format(TextureFormatId::L8), 1), Result::Ok);
        EXPECT_EQ(texture.setDimensionsAndFormat(test.width, test.height, format(TextureFormatId::RGBA8),
                                                 test.mips),
                  test.result);
        if (test.result == Result::Ok) {
            EXPECT_EQ(texture.m_width, test.width);
            EXPECT_STREQ(texture.getFormatName(), "RGBA8");
            EXPECT_EQ(texture.m_mipmapCount, test.mips);
            EXPECT_EQ(texture.m_maxMipLevel, test.mips); // no full chain: the authored count
        } else {
            EXPECT_EQ(texture.m_width, 2u);
            EXPECT_EQ(texture.m_height, 2u);
            EXPECT_STREQ(texture.getFormatName(), "L8");
            EXPECT_EQ(texture.m_mipmapCount, 1u);
            EXPECT_EQ(texture.m_maxMipLevel, 1u);
        }
    }
}

TEST(TextureBase, TheMaxMipLevelFollowsTheFlagsOnlyWhenTheDescriptionChangesOrOnRequest)
{
    PTexture2D texture;
    ASSERT_EQ(texture.setDimensionsAndFormat(1024, 600, format(TextureFormatId::RGBA8), 0), Result::Ok);
    EXPECT_EQ(texture.m_maxMipLevel, 10u);

    // Changing a flag alone recomputes nothing; the level stays stale until the description
    // changes or an update is requested.
    texture.m_textureFlags &= ~TextureFlags::FullMipChain;
    ASSERT_EQ(texture.setDimensionsAndFormat(1024, 600, format(TextureFormatId::RGBA8), 0), Result::Ok);
    EXPECT_EQ(texture.m_maxMipLevel, 10u); // identical values: nothing recomputed
    texture.updateMaxMipLevel();
    // With the flag cleared the level comes from the mip count, which is 0 here.
    EXPECT_EQ(texture.m_maxMipLevel, 0u);

    texture.m_textureFlags |= TextureFlags::FullMipChain;
    // One more row is enough of a change to trigger the recomputation; 1024 is still the largest
    // dimension, hence 10 again.
    ASSERT_EQ(texture.setDimensionsAndFormat(1024, 601, format(TextureFormatId::RGBA8), 0), Result::Ok);
    EXPECT_EQ(texture.m_maxMipLevel, 10u);
}

TEST(TextureBase, DestroyingAMappedTextureLogsItOnce)
{
    // Declared outside the inner scopes, so the capture is still active when each texture is
    // destroyed.
    vtest::LogCapture log;
    {
        PTexture2D texture;
        texture.m_mapState = 2;
    }
    {
        // The counterpart: destroying a texture that was not mapped must add no second line.
        PTexture2D unmapped;
    }
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(
        log.contains(MessageError, "A PTextureCommonBase object is being destroyed whilst still mapped"));
}

TEST(TextureBase, ACopyKeepsTheDescriptionButNoRenderTarget)
{
    PTexture2D texture;
    ASSERT_EQ(texture.setDimensionsAndFormat(64, 32, format(TextureFormatId::DEPTH32), 0), Result::Ok);
    // Construction links both ways: the texture knows its target and the target its texture. A
    // copy that took over the link would name a target that points at another texture.
    PRenderTarget target(texture);

    PTexture2D copy(texture);
    EXPECT_STREQ(copy.getFormatName(), "DEPTH32");
    EXPECT_EQ(copy.m_width, 64u);
    // The larger dimension is 64, or 2 to the 6th.
    EXPECT_EQ(copy.m_maxMipLevel, 6u);
    EXPECT_EQ(copy.m_textureFlags, TextureFlags::FullMipChain);
    EXPECT_EQ(copy.getOwningRenderTarget(), nullptr);

    PTexture2D assigned;
    PRenderTarget other(assigned);
    assigned = texture;
    EXPECT_EQ(assigned.m_height, 32u);
    EXPECT_EQ(assigned.getOwningRenderTarget(), &other); // its own target stays
    EXPECT_EQ(texture.getOwningRenderTarget(), &target);
    EXPECT_EQ(target.getTexture(), &texture);
}
