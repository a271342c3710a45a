// The speed control, the airborne sprite, the corner climbs and their probes, the surface pose,
// the animation end and the level set-up alarm, called on the Player of room P1 high above its
// floor (nothing near it but what a case places).
#include "game/player/movement_parts.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "tests/game/player/player_run.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::PlayerRun;

// y grows downward and the floor's top is at 600, so a player at 200 has 400 pixels of free space
// below him and meets only the pieces a case places.
constexpr double kHigh = 200;

std::u16string stateNow()
{
    return game::global(glb::player_state).text();
}

std::u16string secondNow()
{
    return game::global(glb::player_move_state2).text();
}

// Each row sets hspeed and makes one call. Away from zero toward the target, the speed grows by
// 0.5; against the target's direction or toward a stop, it shrinks by 0.3. Both clamp at the
// target: 3.8 toward 4 would give 4.3 and becomes 4, and -0.2 toward 0 would give 0.1 and becomes
// 0. A reversal brakes first, so 2 toward -4 gives 1.7.
TEST_F(PlayerRun, SpeedControlSpeedsUpBrakesAndNeverOvershoots)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        struct Case
        {
            double from;
            double target;
            double next;
        };
        // accel 0.5, decel 0.3 as the create leaves them.
        for (const Case& c :
             {Case{3.8, 4, 4}, Case{2, -4, 1.7}, Case{-0.2, 0, 0}, Case{4, 4, 4}, Case{-3, -3, -3},
              Case{-2, 4, -1.7}, Case{1, 0, 0.7}, Case{-4, -4.2, -4.2}, Case{0.2, 0, 0}}) {
            me[builtin::hspeed] = c.from;
            game::accelerate_to_hspeed(me, c.target);
            // 2 - 0.3 is not exact in binary, so the result is compared with a tolerance of a few
            // units in the last place. The target is only stored and can be compared exactly.
            EXPECT_DOUBLE_EQ(me.real(builtin::hspeed), c.next) << c.from << " toward " << c.target;
            EXPECT_EQ(me.real(var::target_hspeed), c.target);
        }
        me[builtin::hspeed] = 0;
        std::vector<double> steps;
        // From rest, 4 is reached in 4 / 0.5 = 8 calls. The cap of nine ends the loop even if the
        // speed never lands on 4, and a ninth entry would then fail the comparison. Multiples of
        // 0.5 are exact, so the plain != and the vector comparison hold.
        while (steps.size() < 9 && me.real(builtin::hspeed) != 4) {
            game::accelerate_to_hspeed(me, 4);
            steps.push_back(me.real(builtin::hspeed));
        }
        EXPECT_EQ(steps, (std::vector<double>{0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4}));
    }));
}

// The choice depends on the sprite already shown as well as on the speeds. With vspeed 0 the
// standing sprite stays. A rising sprite that starts to fall takes its falling counterpart,
// whatever the ratio: PlayerRise at 1, 2 becomes PlayerFall, though standing at the same speeds
// becomes PlayerFallSlope. Two sprites are left alone entirely.
TEST_F(PlayerRun, TheAirborneSpriteFollowsTheSpeedsAndLeaves200And610Alone)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        me[builtin::y] = kHigh;
        game::global(glb::player_state) = u"None";
        game::global(glb::player_move_state2) = u"None";
        struct Case
        {
            int32_t before;
            double hspeed;
            double vspeed;
            int32_t after;
        };
        // The slope is hspeed against vspeed. From standing, 0.5 / 2 = 0.25 gives the straight
        // fall, 1 / 2 = 0.5 the sloped one, 3.5 / 1 is past 1 with a speed above 3 and gives
        // PlayerAirFast, and 3 / 2 = 1.5 with a speed of exactly 3 goes back to the straight fall.
        const Case cases[] = {
            {spr::PlayerStand, 5, 0, spr::PlayerStand},
            {spr::PlayerStand, 0, 2, spr::PlayerFall},
            {spr::PlayerRise, 1, 2, spr::PlayerFall},
            {spr::PlayerRiseSlope, 1, 2, spr::PlayerFallSlope},
            {spr::PlayerFallSlope, 0, 2, spr::PlayerFallSlope},
            {spr::PlayerRise, 1, -2, spr::PlayerRise},
            {spr::PlayerRiseSlope, 0, -2, spr::PlayerRiseSlope},
            // Falling, by slope: below 0.3, below 1, |hspeed| above 3, else.
            {spr::PlayerStand, 0.5, 2, spr::PlayerFall},
            {spr::PlayerStand, 1, 2, spr::PlayerFallSlope},
            {spr::PlayerStand, 3.5, 1, spr::PlayerAirFast},
            {spr::PlayerStand, 3, 2, spr::PlayerFall},
            // Rising likewise.
            {spr::PlayerStand, 0.5, -2, spr::PlayerRise},
            {spr::PlayerStand, -1, -2, spr::PlayerRiseSlope},
            {spr::PlayerStand, -3.5, -1, spr::PlayerAirFast},
            {spr::PlayerStand, 3, -2, spr::PlayerRise},
            {spr::PlayerPinFall, 0, 2, spr::PlayerPinFall},
            {spr::PlayerAirHeld, 0, 2, spr::PlayerAirHeld},
        };
        for (const Case& c : cases) {
            me[builtin::sprite_index] = game::sprite(c.before);
            me[builtin::hspeed] = c.hspeed;
            me[builtin::vspeed] = c.vspeed;
            // Facing starts at 1, so a turn shows only in the rows with a negative hspeed, which
            // expect -1.
            me[var::facing] = 1;
            // A marker: if it is still -1 after the call, the call left the slope unwritten. That
            // is expected only of the two sprites that are left alone.
            me[var::air_slope] = -1;
            game::player_choose_air_sprite(me);
            const std::string what =
                std::to_string(c.before) + " " + std::to_string(c.hspeed) + "," + std::to_string(c.vspeed);
            EXPECT_EQ(me.integer(builtin::sprite_index), c.after) << what;
            const bool untouched = c.before == spr::PlayerPinFall || c.before == spr::PlayerAirHeld;
            EXPECT_EQ(me.real(var::facing), untouched || c.hspeed >= 0 ? 1 : -1) << what;
            if (untouched) {
                EXPECT_EQ(me.real(var::air_slope), -1) << what;
            }
        }
    }));
}

// One corner climb: the state it starts from, the pose it tries the new spot in, the direction of
// its target and what it leaves behind. signX and signY are -1 or 1, with -1 meaning left and up.
struct Climb
{
    const char* name;
    void (*script)(Self);
    const char16_t* from;
    int32_t tentative;
    double signX;
    // True for the two climbs that start on a floor: their target lies 10 beyond the box's edge
    // difference instead of 1.
    bool floorEdge;
    double signY;
    const char16_t* state;
    const char16_t* second; // null: unchanged
    int32_t animation;
    double facing;
    // The player state once the climb's animation has ended, naming the side on which the new
    // surface lies.
    const char16_t* afterwards;
};

// The states name the side the surface is on, so a climb right around a ceiling's end (Up)
// finishes on a wall to the player's left (Left), facing -1. In the four climbs that finish on a
// wall, facing points at that wall.
const Climb kClimbs[] = {
    {"up onto top right", game::climb_up_onto_top_right, u"Right", spr::PlayerStand, 1, false, -1,
     u"Climbing Up", u"None", spr::PlayerClimbOntoTop, 1, u"Down"},
    {"up onto top left", game::climb_up_onto_top_left, u"Left", spr::PlayerStand, -1, false, -1,
     u"Climbing Up", u"None", spr::PlayerClimbOntoTop, -1, u"Down"},
    {"down under right", game::climb_down_under_right, u"Right", spr::PlayerCeiling, 1, false, 1,
     u"Climbing Down", u"NoDown", spr::PlayerClimbUnder, 1, u"Up"},
    {"down under left", game::climb_down_under_left, u"Left", spr::PlayerCeiling, -1, false, 1,
     u"Climbing Down", u"NoDown", spr::PlayerClimbUnder, -1, u"Up"},
    {"up around end right", game::climb_up_around_end_right, u"Up", spr::PlayerWall, 1, false, -1,
     u"Climbing Up", u"NoRight", spr::PlayerClimbAroundEnd, -1, u"Left"},
    {"up around end left", game::climb_up_around_end_left, u"Up", spr::PlayerWall, -1, false, -1,
     u"Climbing Up", u"NoLeft", spr::PlayerClimbAroundEnd, 1, u"Right"},
    {"down over edge left", game::climb_down_over_edge_left, u"Down", spr::PlayerWall, -1, true, 1,
     u"Climbing Down", nullptr, spr::PlayerClimbOverEdge, 1, u"Right"},
    {"down over edge right", game::climb_down_over_edge_right, u"Down", spr::PlayerWall, 1, true, 1,
     u"Climbing Down", nullptr, spr::PlayerClimbOverEdge, -1, u"Left"},
};

// Each row runs a climb script and then the animation end on the state the script left, so the two
// calls must stay in this order. The rows share one player, which is why position, speeds, gravity
// and both states are set anew for each.
TEST_F(PlayerRun, EachCornerClimbGoesOneBoxPastTheCornerAndItsAnimationEndsOnTheNewSurface)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        for (const Climb& c : kClimbs) {
            SCOPED_TRACE(c.name);
            // Already in the tentative pose, so its anchored change moves nothing.
            me[builtin::sprite_index] = game::sprite(c.tentative);
            me[builtin::x] = 640;
            me[builtin::y] = kHigh;
            // Both speeds are nonzero, so that the one the script clears can be told from the one
            // it keeps.
            me[builtin::hspeed] = 1.5;
            me[builtin::vspeed] = -1.5;
            me[builtin::gravity] = 0.3;
            game::global(glb::player_state) = c.from;
            // A value no climb sets, so the two rows with a null second state can show that it was
            // left alone.
            game::global(glb::player_move_state2) = u"Kept";
            // The box's edges are inclusive pixels, so right minus left is one less than its
            // width. Adding 1 to w or h moves the target by exactly one box: with the standing
            // box, 14 pixels wide, w is 13 and the target x is 640 + 14 = 654.
            const double w = me.real(builtin::bbox_right) - me.real(builtin::bbox_left);
            const double h = me.real(builtin::bbox_bottom) - me.real(builtin::bbox_top);
            c.script(me);
            EXPECT_EQ(me.real(var::climb_target_x), 640 + c.signX * (c.floorEdge ? w + 10 : w + 1));
            EXPECT_EQ(me.real(var::climb_target_y), kHigh + c.signY * (h + 1));
            EXPECT_EQ(stateNow(), c.state);
            EXPECT_EQ(secondNow(), c.second ? c.second : u"Kept");
            EXPECT_EQ(me.integer(builtin::sprite_index), c.animation);
            EXPECT_EQ(me.real(builtin::image_speed), 0.5);
            EXPECT_EQ(me.real(builtin::image_index), 0);
            EXPECT_EQ(me.real(var::facing), c.facing);
            // Turned into strings so that the text is compared, not the pointers. A climb from a
            // floor or ceiling stops the run along it (hspeed) and keeps vspeed; one from a wall
            // stops vspeed and keeps hspeed.
            const bool sideways = c.from == std::u16string(u"Up") || c.from == std::u16string(u"Down");
            EXPECT_EQ(me.real(builtin::hspeed), sideways ? 0 : 1.5);
            EXPECT_EQ(me.real(builtin::vspeed), sideways ? -1.5 : 0);
            // Only the climb down under a right wall lets go of gravity.
            EXPECT_EQ(me.real(builtin::gravity), c.script == game::climb_down_under_right ? 0 : 0.3);
            game::movement::player_animation_end(me, Self());
            EXPECT_EQ(stateNow(), c.afterwards);
            EXPECT_EQ(me.real(builtin::image_speed), 0);
        }
    }));
}

// A climb puts on its tentative pose before it tests the spot, so a refusal has to undo that
// change. The checks cover the sprite, the box edge the pose is anchored to, the state and, on the
// wall, both speeds.
TEST_F(PlayerRun, ATakenSpotBeyondTheCornerRefusesTheClimbAndPutsTheOldPoseBack)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        // On a right wall, a solid (16 x 64) or a glass pane (64 x 8, across the spot's middle)
        // right above the wall's top.
        const std::pair<int32_t, double> blockers[] = {{obj::Wall, kHigh - 100}, {obj::GlassCeiling, kHigh - 70}};
        for (const auto& [blocker, top] : blockers) {
            me[builtin::sprite_index] = game::sprite(spr::PlayerWall);
            me[builtin::x] = 640;
            me[builtin::y] = kHigh;
            me[builtin::hspeed] = 0.5;
            me[builtin::vspeed] = -2;
            game::global(glb::player_state) = u"Right";
            // Read before the call: the wall is on the right, so this is the edge that must not
            // move through the change of pose and back.
            const double right = me.real(builtin::bbox_right);
            const Self pane = make(blocker, 632, top);
            game::climb_up_onto_top_right(me);
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerWall) << blocker;
            EXPECT_EQ(me.real(builtin::bbox_right), right) << blocker;
            EXPECT_EQ(stateNow(), u"Right") << blocker;
            EXPECT_EQ(me.real(builtin::hspeed), 0.5) << blocker;
            EXPECT_EQ(me.real(builtin::vspeed), -2) << blocker;
            // Removed before the next blocker is placed, so that each refusal is due to one piece
            // alone.
            gml::destroyInstance(pane.handle());
        }
        // Standing, a solid one box width to the left at the player's height: refused although the
        // target column is free.
        me[builtin::sprite_index] = game::sprite(spr::PlayerWall);
        me[builtin::x] = 640;
        me[builtin::y] = kHigh;
        game::global(glb::player_state) = u"Down";
        // Covers x 622 to 637 and y 178 to 241, which blocks the way out past the edge at the
        // player's own height and not the place below it.
        const Self beside = make(obj::Wall, 640 - 18, kHigh - 22);
        const double left = me.real(builtin::bbox_left);
        game::climb_down_over_edge_left(me);
        // The case began in the wall pose, so a refusal here puts on the standing pose rather than
        // whatever sprite was shown before the call.
        EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand);
        EXPECT_EQ(me.real(builtin::bbox_left), left);
        EXPECT_EQ(stateNow(), u"Down");
        // The spot beside the player is worked out and stored before it is tested, so it is set
        // even though the climb is refused.
        EXPECT_EQ(me.real(var::climb_mid_x), 640 - 19);
        gml::destroyInstance(beside.handle());
    }));
}

// The pose follows the player state: ceiling for Up, wall for Left, standing for Down. None has no
// pose, so the aiming sprite stays, but the three flags are still set to 1.
TEST_F(PlayerRun, TheSurfacePoseOutsideASurfaceChangesNoSpriteButGivesControlBack)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        me[builtin::y] = kHigh;
        struct Case
        {
            const char16_t* state;
            int32_t sprite;
        };
        for (const Case& c : {Case{u"None", spr::PlayerJumpAim}, Case{u"Up", spr::PlayerCeiling},
                              Case{u"Left", spr::PlayerWall}, Case{u"Down", spr::PlayerStand}}) {
            me[builtin::sprite_index] = game::sprite(spr::PlayerJumpAim);
            game::global(glb::player_state) = c.state;
            // Cleared for each case, so that a 1 afterwards comes from this call and not from the
            // case before.
            for (int32_t flag : {glb::ignore_next_release, glb::player_can_act, glb::player_can_move})
                game::global(flag) = 0;
            game::player_resume_surface_pose(me);
            EXPECT_EQ(me.integer(builtin::sprite_index), c.sprite);
            for (int32_t flag : {glb::ignore_next_release, glb::player_can_act, glb::player_can_move})
                EXPECT_EQ(game::global(flag).real(), 1) << flag;
        }
    }));
}

// The finished sprite decides what follows. Landing and the knock-down return to standing, and
// only the knock-down also sets the state and gives movement back. The jump aim holds its last
// frame and the punch goes back to its first. In each case the animation stops.
TEST_F(PlayerRun, AnimationEndsRestTheirPoses)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        me[builtin::y] = kHigh;
        struct Case
        {
            int32_t finished;
            int32_t sprite;
            const char16_t* state;
            bool lastFrame;
        };
        const Case cases[] = {
            {spr::PlayerLanding, spr::PlayerStand, u"Before", false},
            {spr::PlayerKnockedByDoor, spr::PlayerStand, u"Down", false},
            {spr::PlayerJumpAim, spr::PlayerJumpAim, u"Before", true},
            {spr::PlayerPunch, spr::PlayerPunch, u"Before", false},
        };
        for (const Case& c : cases) {
            me[builtin::sprite_index] = game::sprite(c.finished);
            me[builtin::image_speed] = 0.5;
            // Neither the first frame nor a last one, since image_number - 1 is whole, so both
            // resting frames show up as a change.
            me[builtin::image_index] = 0.5;
            game::global(glb::player_state) = u"Before";
            game::global(glb::player_can_move) = 0;
            game::movement::player_animation_end(me, Self());
            EXPECT_EQ(me.integer(builtin::sprite_index), c.sprite) << c.finished;
            EXPECT_EQ(me.real(builtin::image_speed), 0) << c.finished;
            EXPECT_EQ(stateNow(), c.state) << c.finished;
            EXPECT_EQ(game::global(glb::player_can_move).real(),
                      c.finished == spr::PlayerKnockedByDoor ? 1 : 0);
            if (c.lastFrame) {
                EXPECT_EQ(me.real(builtin::image_index), me.real(builtin::image_number) - 1);
            }
            if (c.finished == spr::PlayerPunch) {
                EXPECT_EQ(me.real(builtin::image_index), 0);
            }
        }
    }));
}

// The alarm is called twice with opposite conditions, which shows that can_aim and
// level_had_guards are written both ways and not merely switched on.
TEST_F(PlayerRun, TheLevelSetUpAlarmReadsTheGunAndWhetherGuardsAreThere)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        game::global(glb::handgun_owned) = 1;
        // Raised first, so that the 0 expected below shows the alarm clearing it.
        game::with(obj::MenuController, [](Self controller) { controller[var::skip_mission_flag] = 1; });
        me[builtin::gravity] = 0;
        game::movement::player_level_set_up_alarm(me, Self());
        EXPECT_EQ(me.real(var::can_aim), 1);
        EXPECT_EQ(game::first(obj::MenuController).real(var::skip_mission_flag), 0);
        EXPECT_EQ(game::first(obj::MissionResults).real(var::level_had_guards), 0);
        EXPECT_EQ(me.real(builtin::gravity), 0.3);
        // The guard is made only after the first call, which therefore had none to find and
        // recorded 0.
        make(obj::Guard, 100, kHigh);
        game::global(glb::handgun_owned) = 0;
        game::movement::player_level_set_up_alarm(me, Self());
        EXPECT_EQ(me.real(var::can_aim), 0);
        EXPECT_EQ(game::first(obj::MissionResults).real(var::level_had_guards), 1);
    }));
}

} // namespace
