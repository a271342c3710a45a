// Animated scenery, spawners and zone-hidden props made in room "wiring", above the floor and
// away from its devices: the columns a column spawner builds, the self-replacing spawner that
// must not hang a step, the props a dark zone hides, and the scenery's speeds, depths and tint.
#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "gml/value_builtins.h"
#include "tests/game/devices/devices_run.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
using vtest::alive;
using vtest::DevicesRun;

// The x shared by most tests here; positions are compared with it exactly.
constexpr double kClear = 600;

int32_t count(int32_t object)
{
    return gml::instance_number(game::object(object).as_object());
}

// Sorted from the largest y to the smallest, so a column reads from its bottom upwards whatever
// order its instances are stored in.
std::vector<double> columnYs()
{
    std::vector<double> ys;
    for (int32_t n = 0; n < count(obj::AnimatedScenery244); ++n)
        ys.push_back(game::nth(obj::AnimatedScenery244, n).real(builtin::y));
    std::sort(ys.rbegin(), ys.rend());
    return ys;
}

// The spawner does its work while being created: it is already gone when make returns, and the
// column can be read at once without running a frame.
TEST_F(DevicesRun, AColumnSpawnerBuildsUpwardsEvery512PixelsToTheTopAndGoes)
{
    struct Case
    {
        double y;
        std::vector<double> elements;
    };
    // The cases fit one rule: another element follows while the last one's y is above 0. From 1000
    // come 488 and -24, and there it stops; 256 still gets -256, but 0 gets nothing above it. A
    // start above the room's top still leaves one element.
    const Case cases[] = {
        {1000, {1000, 488, -24}},
        {256, {256, -256}},
        {-300, {-300}},
        {-256, {-256}},
        {0, {0}},
    };
    ASSERT_TRUE(runWhenReady([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.y);
            const Self spawner = make(obj::ColumnSpawner, kClear, c.y);
            EXPECT_FALSE(alive(spawner));
            EXPECT_EQ(columnYs(), c.elements);
            for (int32_t n = 0; n < count(obj::AnimatedScenery244); ++n)
                EXPECT_EQ(game::nth(obj::AnimatedScenery244, n).real(builtin::x), kClear);
            // The elements outlive their spawner and would be counted in the next case. The first
            // is fetched anew each time because destroying one shortens the list.
            while (count(obj::AnimatedScenery244) > 0)
                gml::instance_destroy(game::first(obj::AnimatedScenery244).instance(), nullptr);
        }
    }));
}

TEST_F(DevicesRun, TheSceneryKindsTakeTheirSpeedAndDepthAndTheSpawner668LeavesA228)
{
    struct Case
    {
        int32_t object;
        double speed, depth;
    };
    const Case cases[] = {
        {obj::AnimatedScenery224, 0.2, -2048},
        {obj::AnimatedScenery228, 0.2, -2048},
        {obj::AnimatedScenery225, 2.5, 0},
        {obj::AnimatedScenery226, 2.5, 0},
        {obj::AnimatedScenery244, 0.2, 10000001},
    };
    ASSERT_TRUE(runWhenReady([&] {
        // The instances made here are not destroyed, which the count of 228s further down relies
        // on.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.object);
            const Self scenery = make(c.object, kClear, 100);
            EXPECT_DOUBLE_EQ(scenery.real(builtin::image_speed), c.speed);
            EXPECT_EQ(scenery.real(builtin::depth), c.depth);
        }
        const Self spawner = make(obj::Spawner668, 700, 120);
        EXPECT_FALSE(alive(spawner));
        // One 228 comes from the table above and one from the spawner; index 1 is the later of the
        // two.
        ASSERT_EQ(count(obj::AnimatedScenery228), 2);
        const Self made = game::nth(obj::AnimatedScenery228, 1);
        EXPECT_EQ(made.real(builtin::x), 700);
        EXPECT_EQ(made.real(builtin::y), 120);
        EXPECT_DOUBLE_EQ(made.real(builtin::image_speed), 0.2);

        // The fractions are dropped, not rounded: 700.75 becomes 700, where rounding would give
        // 701.
        const Self prop = make(obj::SymbolProp, 700.75, 120.5);
        EXPECT_EQ(prop.real(builtin::x), 700);
        EXPECT_EQ(prop.real(builtin::y), 120);
    }));
}

// The replacement the step pass meets again waits for the next frame: one new spawner a frame,
// at the same place, and the frame ends.
TEST_F(DevicesRun, APlacedSpawnerIsReplacedOnceAFrameWithoutHangingTheStep)
{
    // Holds the spawner found in each frame after the placing one, to prove that every frame
    // brings a new instance and not the same one again.
    std::vector<Self> seen;
    ASSERT_TRUE(run(kReady + 4, [&](int frame) {
        if (frame == kReady)
            make(obj::Spawner, kClear, 200);
        if (frame <= kReady)
            return;
        ASSERT_EQ(count(obj::Spawner), 1);
        const Self spawner = game::first(obj::Spawner);
        EXPECT_EQ(spawner.real(builtin::x), kClear);
        EXPECT_EQ(spawner.real(builtin::y), 200);
        // With a count of one and all earlier handles dead, the spawner found now must be a
        // replacement.
        for (const Self& earlier : seen)
            EXPECT_FALSE(alive(earlier));
        seen.push_back(spawner);
    }));
    // A failed assertion inside the callback returns before the push, so four entries also show
    // that all four frames, kReady + 1 to kReady + 4, passed it.
    EXPECT_EQ(seen.size(), 4u);
}

// The zones' picture is 64 x 64 from its top-left corner; the props' is 16 x 16 about their
// centre.
TEST_F(DevicesRun, AZoneHiddenPropHidesWhileItOverlapsADarkZoneAndShowsWhenTheLightSwapsIt)
{
    constexpr double kZoneX = 600;
    constexpr double kZoneY = 40;
    struct Case
    {
        int32_t object;
        double x;
        bool visible;
    };
    // A prop covers 8 pixels to each side of its x, and the zone covers 600 up to but not
    // including 664. At 593 the prop spans 585 to 601 and shares column 600; at 592 it ends where
    // the zone begins, and at 672 it begins where the zone ends.
    const Case cases[] = {
        {obj::ZoneHiddenProp, kZoneX + 32, false},
        {obj::ZoneHiddenProp240, kZoneX, false},        // half inside
        {obj::ZoneHiddenProp693, kZoneX - 7, false},     // one column inside
        {obj::ZoneHiddenProp694, kZoneX - 8, true},      // touching the edge from outside
        {obj::ZoneHiddenProp, kZoneX + 64 + 8, true},
    };
    std::vector<Self> props;
    Self dark;
    ASSERT_TRUE(run(kReady + 2, [&](int frame) {
        if (frame == kReady) {
            dark = make(obj::LightingZone, kZoneX, kZoneY);
            // All props sit at the zone's middle height, so x alone decides the overlap. They are
            // stored in the order of the cases, which the check by index needs.
            for (const Case& c : cases)
                props.push_back(make(c.object, c.x, kZoneY + 32));
        }
        if (frame == kReady + 1) {
            for (size_t n = 0; n < props.size(); ++n) {
                SCOPED_TRACE(n);
                EXPECT_EQ(props[n].truthy(builtin::visible), cases[n].visible);
            }
            // A light switched on puts a lit zone in the dark one's place.
            make(obj::LightingZone57, kZoneX, kZoneY);
            // Both changes happen within one callback, so the next frame finds the lit zone alone
            // and the hidden props must show themselves again.
            gml::instance_destroy(dark.instance(), nullptr);
        }
        if (frame == kReady + 2) {
            for (const Self& prop : props)
                EXPECT_TRUE(prop.truthy(builtin::visible));
        }
    }));
}

// The Draw event is run by hand after each change of view_mode, and the tint it leaves in the
// instance is read back. White comes second, so a tint that stuck from the first pass would fail.
TEST_F(DevicesRun, Scenery224IsTintedLightBlueOnlyInTheDedaziravView)
{
    ASSERT_TRUE(runWhenReady([&] {
        const Self scenery = make(obj::AnimatedScenery224, kClear, 100);
        const Self controller = game::first(obj::MenuController);
        const double mode0 = controller.real(var::view_mode);
        // White is wrapped in a Value so that both pairs have the same type, as the list requires.
        for (const auto& [mode, tint] : {std::pair{2, gml::make_color_rgb(104, 184, 235)},
                                         std::pair{1, game::Value(gml::GMLColourConstants::c_white)}}) {
            SCOPED_TRACE(mode);
            controller[var::view_mode] = mode;
            runEvent(scenery, EventType::Draw, 0);
            EXPECT_EQ(scenery.integer(var::scenery_tint), tint.to_int());
            EXPECT_EQ(scenery.integer(var::shown_sprite), scenery.integer(builtin::sprite_index));
        }
        // The controller belongs to the room, not to this test, so its mode is put back.
        controller[var::view_mode] = mode0;
    }));
}

// Nothing gives a 219 a view sprite: it keeps its own through the view. One given is shown in
// the view and the own sprite comes back after it.
TEST_F(DevicesRun, Scenery219SwitchesToItsViewSpriteOnlyWhenItHasOne)
{
    ASSERT_TRUE(runWhenReady([&] {
        const Self controller = game::first(obj::MenuController);
        const double mode0 = controller.real(var::view_mode);
        const double applied0 = controller.real(var::applied_view_mode);
        const Self scenery = make(obj::AnimatedScenery, kClear, 100);
        const int32_t own = scenery.integer(builtin::sprite_index);
        // A step sees a change of view when the wanted mode differs from the applied one: (2, 1)
        // enters the view, (1, 2) leaves it and (2, 2) is settled. Both are set before the single
        // step is run.
        const auto switchView = [&](int32_t mode, int32_t applied) {
            controller[var::view_mode] = mode;
            controller[var::applied_view_mode] = applied;
            runEvent(scenery, EventType::Step, EventSub::NormalStep);
        };
        // Without a view sprite, neither entering nor leaving may change the picture.
        switchView(2, 1);
        EXPECT_EQ(scenery.integer(builtin::sprite_index), own);
        switchView(1, 2);
        EXPECT_EQ(scenery.integer(builtin::sprite_index), own);

        scenery[var::view_sprite] = game::sprite(spr::Sprite223);
        switchView(2, 1);
        EXPECT_EQ(scenery.integer(builtin::sprite_index), spr::Sprite223);
        // A step inside the settled view must leave the view sprite in place.
        switchView(2, 2);
        EXPECT_EQ(scenery.integer(builtin::sprite_index), spr::Sprite223);
        // Leaving must bring back the sprite held before entering, which the scenery has to have
        // remembered itself.
        switchView(1, 2);
        EXPECT_EQ(scenery.integer(builtin::sprite_index), own);
        controller[var::view_mode] = mode0;
        controller[var::applied_view_mode] = applied0;
    }));
}

} // namespace
