// Noises, floor areas and stairwells in room "hearing" of the guards area: floors with their tops
// at y 400 and 270, a NoiseArea on each (bottoms at y 399 and 269), linked stairwells at x 320 on
// both; G1 at (160, 399) and G2 at (560, 399) below, G3 at (480, 269) above. The walls' cases lay
// the game's own geometry records over the area's: the campaign's walls are what a guard cannot walk
// past.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "gml/deferred_destroys.h"
#include "names/test_names.h"
#include "tests/game/guards/game_geometry.h"
#include "tests/game/player/player_run.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using GuardsRun = vtest::PlayerRun;

constexpr double kLower = 399;
constexpr double kUpper = 269;
// The frame by which the room's guards have learnt their floors (alarm 11 runs out 5 steps after
// the room starts in frame 2).
constexpr int kSettled = 10;

Self place(int32_t object, double x, double y)
{
    return Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[object]));
}

Self guardN(int32_t n)
{
    return game::nth(obj::Guard, n);
}

void destroyAll(int32_t object)
{
    game::with(object, [](Self each) { gml::destroyInstance(each.handle()); });
}

Self lowerArea()
{
    return game::first(obj::NoiseArea);
}

// The three guards back where the room put them, guarding with nothing heard.
void resetGuards()
{
    const double spots[][2] = {{160, kLower}, {560, kLower}, {480, kUpper}};
    for (int32_t n = 0; n < 3; ++n) {
        const Self guard = guardN(n);
        guard[builtin::x] = spots[n][0];
        guard[builtin::y] = spots[n][1];
        guard[var::floor_y] = spots[n][1];
        guard[var::noise_area] = game::nth(obj::NoiseArea, spots[n][1] == kLower ? 0 : 1);
        guard[var::state] = u"Guarding";
        guard[var::reaction] = u"No";
        guard[var::target_kind] = u"None";
        guard[var::followed_sound] = Value::none();
    }
    destroyAll(obj::SoundEvent);
    destroyAll(obj::PathBlocker);
    lowerArea()[var::area_stair_x] = 320;
}

// A noise made at the point and its first step run.
Self noiseStepped(double x, double y)
{
    const Self noise = place(obj::SoundEvent, x, y);
    GuardsRun::runEvent(noise, EventType::Step, EventSub::NormalStep);
    return noise;
}

// Runs in room "hearing": frame 1 goes there.
class HearingRun : public GuardsRun
{
protected:
    // True from the frame the room's guards have settled in.
    static bool settledInHearing(int frame)
    {
        if (frame == 1)
            goToRoom(rm::GuardsHearing);
        return frame >= kSettled;
    }
};

TEST_F(HearingRun, AWallBetweenTheNoiseAndTheGuardKeepsHimButADoorGapUnderItDoesNot)
{
    // The lower storey runs from the upper floor's underside (y 286) to its floor (top at y 400);
    // a wall column at x 200 between the noise (x 240) and G1 (x 160), each piece 64 high.
    struct Case
    {
        const char* name;
        std::vector<double> pieces; // the wall pieces' tops
        bool sent;
    };
    const Case cases[] = {
        {"a wall from the ceiling to the floor: nobody", {286, 336}, false},
        {"a wall over a door gap down to the floor: G1", {286}, true},
        {"no wall: G1", {}, true},
    };
    changeData(vtest::layGameGeometry);
    ASSERT_TRUE(run(kSettled, [&](int frame) {
        if (!settledInHearing(frame))
            return;
        for (const Case& c : cases) {
            resetGuards();
            destroyAll(obj::Wall);
            for (const double top : c.pieces)
                place(obj::Wall, 200, top);
            noiseStepped(240, 380);
            EXPECT_EQ(guardN(0).text(var::reaction), c.sent ? u"Suspicious" : u"No") << c.name;
            EXPECT_EQ(guardN(1).text(var::reaction), u"No") << c.name;
        }
    }));
}

TEST_F(HearingRun, ANoiseSendsOneGuardItsFloorFirstThenTheNearest)
{
    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        int32_t sent; // -1: nobody
    };
    const auto state = [](int32_t n, const char16_t* s) { guardN(n)[var::state] = s; };
    const Case cases[] = {
        {"G1 nearer than G2", [] {}, 0},
        {"equal distances: the first found", [] {
             guardN(0)[builtin::x] = 320;
             guardN(1)[builtin::x] = 160;
         }, 0},
        {"G3 alone, through its stairwell", [&] {
             state(0, u"Moving");
             state(1, u"Panic");
         }, 2},
        {"a PathBlocker between G3 and its stairwell", [&] {
             state(0, u"Moving");
             state(1, u"Eyes on hostile");
             place(obj::PathBlocker, 400, 206);
         }, -1},
        {"G3 nearer than G2: the noise's floor first", [&] {
             state(0, u"Moving");
             guardN(2)[builtin::x] = 250;
         }, 1},
        {"an upper guard found first, nearer: the noise's floor still wins", [&] {
             const Self g1 = guardN(0);
             g1[builtin::x] = 250;
             g1[builtin::y] = kUpper;
             g1[var::floor_y] = kUpper;
             g1[var::noise_area] = game::nth(obj::NoiseArea, 1);
         }, 1},
        {"a PathBlocker between the noise and G1: nobody", [] { place(obj::PathBlocker, 200, 336); }, -1},
        {"no stairwell in the noise's area: G3 ignored", [&] {
             state(0, u"Moving");
             state(1, u"Moving");
             lowerArea()[var::area_stair_x] = 1;
         }, -1},
        {"a patrolling guard is sent", [&] { state(0, u"Patrol"); }, 0},
        {"a switching guard is sent", [&] { state(0, u"Switching"); }, 0},
    };
    ASSERT_TRUE(run(kSettled, [&](int frame) {
        if (!settledInHearing(frame))
            return;
        EXPECT_EQ(guardN(2).real(var::floor_y), kUpper);
        EXPECT_EQ(guardN(2).real(var::route_x), 320);
        for (const Case& c : cases) {
            resetGuards();
            c.setUp();
            const Self noise = noiseStepped(240, 380);
            EXPECT_EQ(noise.real(builtin::y), 394) << c.name;
            EXPECT_EQ(noise.real(var::floor_y), kLower) << c.name;
            EXPECT_EQ(lowerArea().text(var::reaction), u"Suspicious") << c.name;
            for (int32_t n = 0; n < 3; ++n) {
                const Self guard = guardN(n);
                const bool sent = n == c.sent;
                EXPECT_EQ(guard.text(var::reaction), sent ? u"Suspicious" : u"No") << c.name << " G" << n + 1;
                if (!sent)
                    continue;
                EXPECT_EQ(guard.text(var::target_kind), u"Sound") << c.name;
                EXPECT_EQ(guard.real(var::target_x), n == 2 ? 320 : 240) << c.name;
                EXPECT_EQ(guard.real(var::target_y), kLower) << c.name;
                EXPECT_EQ(guard.integer(var::followed_sound), noise.id()) << c.name;
            }
        }
    }));
}

TEST_F(HearingRun, ANoiseTurnsEveryGuardingGuardAndIsPlacedOnceInAnArea)
{
    ASSERT_TRUE(run(kSettled, [&](int frame) {
        if (!settledInHearing(frame))
            return;
        resetGuards();
        guardN(1)[var::state] = u"Patrol";
        const Self results = place(obj::MissionResults, 0, 0);
        const double noisesBefore = results.real(var::noise_count);
        const Self detector = place(obj::SoundDetector, 0, 0);
        for (int32_t n = 0; n < 3; ++n)
            guardN(n)[builtin::image_xscale] = n == 0 ? -1 : 1;

        // Made above every area: the "Guarding" guards turn toward it on both floors (the
        // patrolling G2 does not), the detector is asked, the noise counted; nobody is sent.
        const Self noise = place(obj::SoundEvent, 240, 100);
        EXPECT_EQ(guardN(0).real(builtin::image_xscale), 1);
        EXPECT_EQ(guardN(1).real(builtin::image_xscale), 1);
        EXPECT_EQ(guardN(2).real(builtin::image_xscale), -1);
        EXPECT_EQ(detector.real(var::activate_request), 1);
        EXPECT_EQ(results.real(var::noise_count), noisesBefore + 1);
        for (int step = 0; step < 2; ++step) {
            runEvent(noise, EventType::Step, EventSub::NormalStep);
            EXPECT_EQ(noise.real(var::floor_y), 0);
            EXPECT_EQ(noise.real(builtin::y), 100);
            EXPECT_EQ(guardN(0).text(var::reaction), u"No");
        }
        // Moved into the lower area, it is placed and sends G1.
        noise[builtin::y] = 380;
        runEvent(noise, EventType::Step, EventSub::NormalStep);
        EXPECT_EQ(noise.real(builtin::y), 394);
        EXPECT_EQ(guardN(0).text(var::reaction), u"Suspicious");
        EXPECT_EQ(noise[var::area_above].integer(), game::nth(obj::NoiseArea, 1).id());
        EXPECT_EQ(noise[var::area_below].kind(), game::GMLVarKind::None);

        // An area whose floor is at y 0: the noise is placed there once, not again each step.
        resetGuards();
        const Self top = place(obj::NoiseArea, 0, 0);
        const Self high = noiseStepped(100, -50);
        EXPECT_EQ(high.real(builtin::y), -5);
        EXPECT_EQ(high.real(var::floor_y), 0);
        high[builtin::y] = -50;
        top[var::reaction] = u"No";
        runEvent(high, EventType::Step, EventSub::NormalStep);
        EXPECT_EQ(high.real(builtin::y), -50);
        EXPECT_EQ(top.text(var::reaction), u"No");
    }));
}

TEST_F(HearingRun, ANoiseAreaFallsQuietFiveStepsAfterItsNextStep)
{
    Self area;
    std::vector<std::u16string> levels;
    ASSERT_TRUE(run(kSettled + 10, [&](int frame) {
        if (!settledInHearing(frame))
            return;
        if (frame == kSettled) {
            area = lowerArea();
            EXPECT_EQ(area.real(var::area_stair_x), 320);
            EXPECT_EQ(game::first(obj::StairwellFloor1).real(var::floor_y), kLower);
            EXPECT_EQ(game::first(obj::StairwellFloor2).real(var::floor_y), kUpper);
            area[var::reaction] = u"Tiny";
            return;
        }
        levels.push_back(area.text(var::reaction));
    }));
    // Its step in frame 11 arms alarm 1 at 5: quiet from frame 16 on.
    EXPECT_EQ(levels, (std::vector<std::u16string>{u"Tiny", u"Tiny", u"Tiny", u"Tiny", u"Tiny", u"No", u"No", u"No",
                                                    u"No", u"No"}));
}

// The markers' own sizes, as their create gives them: the family's head, which has a picture in
// this area, and a kind without one, met through its mask alone as the game's rooms meet theirs.
TEST_F(GuardsRun, ANoiseAreaTakesItsSizeFromAMarkerOnlyAtScaleOne)
{
    struct Case
    {
        int32_t marker;
        double width, height;
    };
    const Case cases[] = {{obj::SizedMarker, 512, 128}, {obj::SizedMarker394, 384, 128}};
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame != 1)
            return;
        for (const Case& c : cases)
            for (double scale : {1.0, 2.0}) {
                // A few pixels inside the area's corner (its picture stands above its origin).
                const Self marker = place(c.marker, 8, 560);
                const Self area = place(obj::NoiseArea, 0, 600);
                area[builtin::image_xscale] = scale;
                area[builtin::image_yscale] = scale;
                EXPECT_EQ(area.real(var::area_stair_x), 1);
                EXPECT_EQ(area.text(var::reaction), u"No");
                EXPECT_EQ(area.real(var::area_noise_x), 0);
                runEvent(area, EventType::Alarm, 0);
                // sprite_width and sprite_height stay the picture's; the scale makes the size.
                const double width = area.real(builtin::sprite_width), height = area.real(builtin::sprite_height);
                EXPECT_EQ(width * area.real(builtin::image_xscale), scale == 1 ? c.width : 2 * width)
                    << c.marker << " at " << scale;
                EXPECT_EQ(height * area.real(builtin::image_yscale), scale == 1 ? c.height : 2 * height)
                    << c.marker << " at " << scale;
                gml::destroyInstance(area.handle());
                gml::destroyInstance(marker.handle());
            }
    }));
}

TEST_F(GuardsRun, AGuardLearnsItsFloorOnceAndTheNoiseOfItsArea)
{
    struct Case
    {
        const char16_t* area;
        const char16_t* guard;
        const char16_t* after;
    };
    const Case cases[] = {
        {u"Small", u"No", u"Small"},         {u"Small", u"Tiny", u"Small"},
        {u"Tiny", u"No", u"Small"},          {u"Tiny", u"Tiny", u"Tiny"},
        {u"Small", u"Suspicious", u"Suspicious"}, {u"Suspicious", u"No", u"No"},
    };
    ASSERT_TRUE(run(1, [&](int) {
        const Self area = game::first(obj::NoiseArea);
        const Self guard = place(obj::Guard, 250, 399);
        area[var::area_stair_x] = 77;
        area[var::area_noise_x] = 123;
        guard[var::floor_y] = 0;
        guard[var::target_y] = 0;
        guard.alarm(game::guard_alarm::Countdown) = 2;
        game::guard_noise_area_collision(guard, area);
        EXPECT_EQ(guard.integer(var::noise_area), area.id());
        EXPECT_EQ(guard.real(var::noise_x), 123);
        EXPECT_EQ(guard.real(var::floor_y), 0);
        guard.alarm(game::guard_alarm::Countdown) = 1;
        game::guard_noise_area_collision(guard, area);
        EXPECT_EQ(guard.real(var::floor_y), area.real(builtin::y));
        EXPECT_EQ(guard.real(var::target_y), area.real(builtin::y));
        EXPECT_EQ(guard.real(var::route_x), 77);
        for (const Case& c : cases) {
            area[var::reaction] = c.area;
            guard[var::reaction] = c.guard;
            game::guard_noise_area_collision(guard, area);
            EXPECT_EQ(guard.text(var::reaction), c.after);
        }
        // A dead guard, or any in the editor, learns nothing.
        guard[var::noise_x] = 0;
        guard[var::state] = u"Dead";
        game::guard_noise_area_collision(guard, area);
        EXPECT_EQ(guard.real(var::noise_x), 0);
    }));
}

TEST_F(GuardsRun, AGuardUsesUpTheNoiseItTouchesInItsBusyStatesOnly)
{
    struct Case
    {
        const char16_t* state;
        const char16_t* targetKind;
        bool stops;
        bool usedUp;
    };
    const Case cases[] = {
        {u"Moving", u"Sound", true, true},      {u"Moving", u"Position", false, true},
        {u"Patrol", u"Sound", false, true},     {u"Panic", u"None", false, true},
        {u"Guarding", u"None", false, true},    {u"Switching", u"None", false, false},
        {u"Eyes on hostile", u"Sound", false, false}, {u"Dead", u"Sound", false, false},
    };
    ASSERT_TRUE(run(1, [&](int) {
        for (const Case& c : cases) {
            const Self guard = place(obj::Guard, 250, 399);
            const Self noise = place(obj::SoundEvent, 250, 390);
            guard[var::state] = c.state;
            guard[var::target_kind] = c.targetKind;
            guard[var::reached_sound] = 0;
            guard[builtin::hspeed] = 2;
            game::guard_sound_collision(guard, noise);
            EXPECT_EQ(guard.real(builtin::hspeed), c.stops ? 0 : 2) << (&c - cases);
            EXPECT_EQ(guard.real(var::reached_sound), c.stops ? 1 : 0) << (&c - cases);
            EXPECT_EQ(gml::instance_exists(noise.handle()), !c.usedUp) << (&c - cases);
            gml::destroyInstance(noise.handle());
            gml::destroyInstance(guard.handle());
        }
    }));
}

TEST_F(HearingRun, AGuardTakesTheStairwellTowardItsTargetFloorOrPanicsAtADeadEnd)
{
    ASSERT_TRUE(run(kSettled, [&](int frame) {
        if (!settledInHearing(frame))
            return;
        resetGuards();
        const Self upper = game::first(obj::StairwellFloor2);
        const Self g3 = guardN(2);
        g3[builtin::x] = 330;
        g3[var::state] = u"Moving";

        // Its target on its own floor: it walks past.
        g3[var::target_y] = kUpper;
        g3[builtin::hspeed] = -4;
        game::guard_stairwell_collision(g3, upper);
        EXPECT_EQ(g3.real(builtin::visible), 1);
        EXPECT_EQ(g3.real(builtin::hspeed), -4);
        EXPECT_EQ(g3.integer(var::stairwell), upper.id());

        // No stairwell above the top floor: it faces its target once, stops and panics.
        g3[var::target_y] = 100;
        g3[var::target_x] = 400;
        g3[var::stair_turn_done] = 0;
        g3[builtin::image_xscale] = -1;
        game::guard_stairwell_collision(g3, upper);
        EXPECT_EQ(g3.real(builtin::image_xscale), 1);
        EXPECT_EQ(g3.real(var::stair_turn_done), 1);
        EXPECT_EQ(g3.real(builtin::hspeed), 0);
        EXPECT_EQ(g3.real(var::target_x), 330);
        EXPECT_EQ(g3.text(var::state), u"Panic");

        // Its target lower: into the stairwell, to come out at the lower one in 60 steps.
        g3[var::state] = u"Moving";
        g3[var::target_y] = kLower;
        g3[builtin::hspeed] = -4;
        game::guard_stairwell_collision(g3, upper);
        EXPECT_EQ(g3.real(builtin::visible), 0);
        EXPECT_EQ(g3.real(builtin::hspeed), 0);
        EXPECT_EQ(g3.real(var::on_feet), 0);
        EXPECT_EQ(g3.real(var::in_stairwell), 1);
        EXPECT_EQ(g3.real(var::floor_y), kLower);
        EXPECT_EQ(g3.real(var::stair_exit_x), 320);
        EXPECT_EQ(g3.real(var::stair_exit_y), kLower);
        EXPECT_EQ(g3.alarm(game::guard_alarm::LeaveStairwell).integer(), 60);

        // Inside, off its feet, another contact changes nothing.
        game::guard_stairwell_collision(g3, game::first(obj::StairwellFloor1));
        EXPECT_EQ(g3.real(var::on_feet), 0);

        // Alarm 5: at the exit, with the door effect that shows it again.
        game::guard_leave_stairwell_alarm(g3, Self());
        EXPECT_EQ(g3.real(builtin::x), 320);
        EXPECT_EQ(g3.real(builtin::y), kLower);
        const Self effect = g3[var::stair_exit_effect].instance();
        EXPECT_EQ(effect.object(), obj::StairwellArrival);
        EXPECT_EQ(effect.integer(builtin::sprite_index), spr::GuardStairExit);
        EXPECT_EQ(effect.integer(var::effect_owner), g3.id());
        EXPECT_DOUBLE_EQ(effect.real(builtin::image_speed), 0.3);

        // Seen again, the next contact puts it back on its feet.
        g3[builtin::visible] = 1;
        game::guard_stairwell_collision(g3, game::first(obj::StairwellFloor1));
        EXPECT_EQ(g3.real(var::in_stairwell), 0);
        EXPECT_EQ(g3.real(var::on_feet), 1);

        // A guard that died inside stays where it is.
        const Self dead = guardN(1);
        dead[var::state] = u"Dead";
        dead[var::stair_exit_x] = 10;
        game::guard_leave_stairwell_alarm(dead, Self());
        EXPECT_EQ(dead.real(builtin::x), 560);
    }));
}

// The room's stairwells swapped for those of floors 3 (below) and 4 (above): the runtime meets them
// as it meets those of floors 1 and 2. The areas learn them, a noise on floor 3 sends G3 down from
// floor 4 through them, and one on floor 4 brings it back up.
TEST_F(HearingRun, StairwellsOfFloorsThreeAndFourTakeAGuardToANoiseEachWay)
{
    constexpr int kSwapped = kSettled + 1, kNoiseBelow = kSettled + 3, kWay = 200;
    Self g3, below, above;
    bool wentDown = false, wentUp = false;
    int arrivedBelow = 0;
    double lastY = 0, lastFloor = 0; // the room and G3 are gone once the run ends
    ASSERT_TRUE(run(kNoiseBelow + 2 * kWay, [&](int frame) {
        if (!settledInHearing(frame))
            return;
        if (frame == kSettled) {
            resetGuards();
            const Self others[] = {guardN(0), guardN(1)};
            g3 = guardN(2);
            for (const Self other : others)
                gml::destroyInstance(other.handle());
            destroyAll(obj::Stairwell);
            // On the ground lines, one row under the floors' standing rows.
            below = place(obj::StairwellFloor3, 320, kLower + 1);
            above = place(obj::StairwellFloor4, 320, kUpper + 1);
            below[var::stairwell_up] = above;
            above[var::stairwell_down] = below;
            for (int32_t n : {0, 1})
                game::nth(obj::NoiseArea, n)[var::area_stair_x] = 1;
            return;
        }
        if (frame == kSwapped + 1) {
            // Met by the collision events alone: each area took its stairwell's x.
            for (int32_t n : {0, 1})
                EXPECT_EQ(game::nth(obj::NoiseArea, n).real(var::area_stair_x), 320) << "area " << n;
            EXPECT_EQ(below.real(var::floor_y), kLower);
            EXPECT_EQ(above.real(var::floor_y), kUpper);
        }
        if (frame == kNoiseBelow) {
            noiseStepped(240, 380);
            EXPECT_EQ(g3.text(var::reaction), u"Suspicious");
            EXPECT_EQ(g3.real(var::target_y), kLower);
        }
        lastY = g3.real(builtin::y);
        lastFloor = g3.real(var::floor_y);
        if (frame > kNoiseBelow && g3.integer(var::in_stairwell) == 1) {
            wentDown = wentDown || arrivedBelow == 0;
            wentUp = arrivedBelow > 0;
        }
        if (arrivedBelow == 0 && wentDown && g3.integer(var::in_stairwell) == 0 && g3.real(builtin::y) == kLower) {
            arrivedBelow = frame;
            // Back to guarding where it stands, on floor 3; then a noise on floor 4.
            g3[var::state] = u"Guarding";
            g3[var::reaction] = u"No";
            g3[var::target_kind] = u"None";
            g3[var::followed_sound] = Value::none();
            g3[builtin::hspeed] = 0;
            destroyAll(obj::SoundEvent);
            noiseStepped(480, 250);
            EXPECT_EQ(g3.text(var::reaction), u"Suspicious");
            EXPECT_EQ(g3.real(var::target_y), kUpper);
        }
    }));
    EXPECT_TRUE(wentDown) << "never went into the floor-4 stairwell";
    EXPECT_GT(arrivedBelow, 0) << "never came out on floor 3";
    EXPECT_TRUE(wentUp) << "never went into the floor-3 stairwell";
    EXPECT_EQ(lastY, kUpper);
    EXPECT_EQ(lastFloor, kUpper);
}

} // namespace
