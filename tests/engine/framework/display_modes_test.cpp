/*
 * Checks how raw display modes are filtered into the rows the engine keeps and how a size is
 * picked from them. The `keep` helper runs a literal list through keepDisplayModes, and the tests
 * compare the rows or pass them on to chooseClosestDisplayMode. The last test needs no rows, since
 * largestOfferedSize takes only the display's own size.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/framework/display_modes.h"
#include "engine/platform/sdl/display_modes.h"

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

std::vector<PDisplayMode> keep(const std::vector<Platform::DisplayModeInfo>& modes)
{
    // One element more than there are modes, so data() points at a real element even for an empty
    // list; the returned count then cuts the vector to the rows written.
    std::vector<PDisplayMode> kept(modes.size() + 1);
    kept.resize(keepDisplayModes(modes.data(), static_cast<int>(modes.size()), kept.data()));
    return kept;
}

} // namespace

TEST(DisplayModes, KeepsEach32BitSizeOnceInOrder)
{
    // The 16-bit row, the repeated 1280x720 and the 0 x 0 row drop out, which leaves two of five.
    const std::vector<PDisplayMode> kept =
        keep({{1920, 1080, 16}, {1920, 1080, 32}, {1280, 720, 32}, {1280, 720, 32}, {0, 0, 0}});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_STREQ(kept[0].m_name, "1920x1080");
    EXPECT_EQ(kept[0].m_bitsPerPixel, 32);
    EXPECT_STREQ(kept[1].m_name, "1280x720");
    EXPECT_EQ(kept[1].m_width, 1280);
    EXPECT_EQ(kept[1].m_height, 720);
}

TEST(DisplayModes, TheClosestModeHoldsTheSizeWithTheLeastToSpare)
{
    const std::vector<PDisplayMode> kept = keep({{1024, 768, 32}, {1280, 720, 32}, {1280, 1024, 32}});
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {1000, 700, 1024, 768},   // 24 + 68 beats 300 and 604
        {1280, 720, 1280, 720},   // exact
        {2000, 2000, 2000, 2000}, // larger than every mode
        {1100, 700, 1280, 720},   // 180 + 20 beats 180 + 324
    };
    for (const Case& c : cases) {
        int width = c.width, height = c.height;
        chooseClosestDisplayMode(kept.data(), static_cast<int>(kept.size()), &width, &height);
        EXPECT_EQ(width, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.expectedHeight) << c.width << "x" << c.height;
    }
    int width = 800, height = 600;
    chooseClosestDisplayMode(nullptr, 0, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
}

// Each side on its own: the display's, or the largest offered where the display is smaller (an
// unknown display reports 0 x 0).
TEST(DisplayModes, TheLargestOfferedSizeIsTheDisplaysOrTheLargestRow)
{
    struct Case
    {
        int displayWidth, displayHeight, width, height;
    };
    // The sides may come from different sources: 3840x1080 keeps the display's width but takes
    // 1200 from the rows.
    const Case cases[] = {
        {0, 0, 1920, 1200},
        {1024, 768, 1920, 1200},
        {2560, 1440, 2560, 1440},
        {3840, 1080, 3840, 1200},
        {1280, 2160, 1920, 2160},
    };
    for (const Case& c : cases) {
        const PDisplaySize largest = largestOfferedSize(c.displayWidth, c.displayHeight);
        EXPECT_EQ(largest.m_width, c.width) << c.displayWidth << "x" << c.displayHeight;
        EXPECT_EQ(largest.m_height, c.height) << c.displayWidth << "x" << c.displayHeight;
    }
}
