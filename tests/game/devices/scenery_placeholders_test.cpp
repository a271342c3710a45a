// Scenery placeholders made in room "wiring", above its floor: in play each leaves its two tiles
// and goes, while a level is edited it stays (but 253's front piece 421 converts all the same);
// scaled it takes a larger part of its backgrounds; a background the data lacks is no crash.
#include <functional>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/drawing/drawing_builtins.h"
#include "app/objects/instance_builtins.h"
#include "app/rooms/room_instance.h"
#include "app/rooms/room_manager.h"
#include "gml/globals.h"
#include "tests/game/devices/devices_run.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
using vtest::alive;
using vtest::DevicesRun;

constexpr double kX = 600, kY = 60;

// A tile as (background, left, top, width, height, x, y, depth).
using TileRow = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>;

std::vector<TileRow> tiles()
{
    std::vector<TileRow> rows;
    for (const shell::Tile* tile : shell::drawingManagers().m_rooms->GetCurrentRoom()->tileLayers.allTiles())
        rows.emplace_back(tile->background, tile->left, tile->top, tile->width, tile->height, tile->x, tile->y,
                          tile->depth);
    return rows;
}

// The tiles made while the body ran.
std::vector<TileRow> tilesMadeBy(const std::function<void()>& body)
{
    const size_t before = tiles().size();
    body();
    const std::vector<TileRow> all = tiles();
    return {all.begin() + ptrdiff_t(before), all.end()};
}

bool editing(bool on)
{
    game::global(glb::editor_mode) = on ? 1 : 0;
    return on;
}

TEST_F(DevicesRun, APlaceholderInPlayLeavesItsTwoTilesAndGoes)
{
    struct Case
    {
        int32_t object;
        int32_t first, second;
        int32_t width, height; // of its sprite
        int32_t firstDepth, secondDepth;
    };
    const Case cases[] = {
        {obj::Object230, bg::Background18, bg::Background19, 32, 48, 1000000, 900000},
        {obj::Object216, bg::Background0, bg::Background11, 64, 64, 1000000, 900000},
        {obj::Object620, -1, -1, 64, 64, 999990, 899990}, // under 229: ten nearer
        {obj::SceneryPiece683, bg::Background300, bg::Background301, 64, 64, 999990, 899990},
        {obj::SceneryPiece684, bg::Background301, bg::Background300, 64, 64, 999990, 899990},
        {obj::SceneryPiece685, bg::Background299, bg::Background300, 64, 64, 999990, 899990},
        {obj::SceneryPlaceholder421, bg::Background137, bg::Background136, 32, 48, -65, 899990},
    };
    ASSERT_TRUE(runWhenReady([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.object);
            Self made;
            const std::vector<TileRow> made2 = tilesMadeBy([&] { made = make(c.object, kX, kY); });
            EXPECT_FALSE(alive(made));
            EXPECT_EQ(game::count(c.object), 0);
            ASSERT_EQ(made2.size(), 2u);
            EXPECT_EQ(std::get<7>(made2[0]), c.firstDepth);
            EXPECT_EQ(std::get<7>(made2[1]), c.secondDepth);
            for (const TileRow& tile : made2)
                EXPECT_EQ(std::make_tuple(std::get<1>(tile), std::get<2>(tile), std::get<3>(tile), std::get<4>(tile),
                                          std::get<5>(tile), std::get<6>(tile)),
                          std::make_tuple(0, 0, c.width, c.height, int32_t(kX), int32_t(kY)));
            if (c.first >= 0) {
                EXPECT_EQ(std::get<0>(made2[0]), c.first);
                EXPECT_EQ(std::get<0>(made2[1]), c.second);
            }
        }
        // 434 and 490 share their backgrounds and their picture: the same tiles.
        const std::vector<TileRow> of434 = tilesMadeBy([] { make(obj::SceneryPiece434, kX, kY); });
        const std::vector<TileRow> of490 = tilesMadeBy([] { make(obj::Object490, kX, kY); });
        EXPECT_EQ(of434, of490);
        EXPECT_EQ(std::get<0>(of434[0]), bg::Background161);
    }));
}

// While a level is edited the placeholder stays, tile-less, with its own sprite; 253's front
// piece converts all the same. A placeholder scaled there takes twice the part when played.
TEST_F(DevicesRun, WhileEditingAPlaceholderStaysAndScaledItTakesALargerPartInPlay)
{
    ASSERT_TRUE(runWhenReady([&] {
        editing(true);
        Self kept;
        EXPECT_TRUE(tilesMadeBy([&] { kept = make(obj::Object230, kX, kY); }).empty());
        EXPECT_TRUE(alive(kept));
        Self withFront;
        const std::vector<TileRow> front = tilesMadeBy([&] { withFront = make(obj::SceneryPlaceholder253, kX, kY); });
        EXPECT_TRUE(alive(withFront));
        EXPECT_EQ(game::count(obj::SceneryPlaceholder421), 0);
        ASSERT_EQ(front.size(), 2u);
        EXPECT_EQ(std::get<0>(front[0]), bg::Background137);
        EXPECT_EQ(std::get<7>(front[0]), -65);
        EXPECT_EQ(std::get<0>(front[1]), bg::Background136);

        kept[builtin::image_xscale] = 2;
        kept[builtin::image_yscale] = 1.5;
        editing(false);
        const std::vector<TileRow> scaled = tilesMadeBy([&] { runEvent(kept, EventType::Create, 0); });
        EXPECT_FALSE(alive(kept));
        ASSERT_EQ(scaled.size(), 2u);
        for (const TileRow& tile : scaled) {
            EXPECT_EQ(std::get<3>(tile), 64);
            EXPECT_EQ(std::get<4>(tile), 72);
        }
    }));
}

// A member whose backgrounds the data lacks still goes, and the frames after draw on.
TEST_F(DevicesRun, APlaceholderWhoseBackgroundsAreMissingStillGoes)
{
    Self made;
    ASSERT_TRUE(run(kReady + 3, [&](int frame) {
        if (frame == kReady)
            made = make(obj::Object233, kX, kY);
        if (frame == kReady + 3) {
            EXPECT_FALSE(alive(made));
        }
    }));
}

// The scenery prop animates and draws its symbol in the Dedazirav view, as the travelling car's
// picture does.
TEST_F(DevicesRun, TheSceneryPropAndTheCarsPictureAnimateAtThreeTenths)
{
    ASSERT_TRUE(runWhenReady([&] {
        for (int32_t object : {obj::SceneryProp, obj::ElevatorPart35})
            EXPECT_DOUBLE_EQ(make(object, kX, kY).real(builtin::image_speed), 0.3) << object;
    }));
}

} // namespace
