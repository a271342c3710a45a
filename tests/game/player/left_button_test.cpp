// The Player's left button in room P1 (the floor's top at y 600, the Player standing on it at x
// 320): the jump preview (alarm 5), the punch window and charge sound alarms, the release and the
// press with the shot. Events are run directly with the mouse placed for the case; the left
// button is held through the device where a case needs it held.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "engine/framework/input_injection.h"
#include "game/player/character.h"
#include "gml/globals.h"
#include "gml/maths.h"
#include "gml/payloads.h"
#include "gml/steam_statistics.h"
#include "names/test_names.h"
#include "tests/game/player/player_run.h"
#include "tests/game/player/stand_ins.h"
#include "tests/game/player/test_characters.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::PlayerRun;

// Device button codes for injectMouseButton. The injected button is what the game's own input
// reading sees, so it takes frames to arrive, unlike the event numbers below, which a test hands
// straight to the Player.
constexpr uint32_t kMouseLeft = 11, kMouseRight = 13;
constexpr int kPressed = 53, kReleased = 56;
// Alarm slots of the Player. Each number serves twice: as the index of me.alarm(n), to set or read
// the countdown, and as the event number with which runEvent fires that alarm's code at once.
constexpr int32_t kChargeSound = 4, kPreview = 5, kPunchWindow = 2, kCooldown = 10;
// (120, 170, 255) as a GML colour number: blue, green, red from the top byte down.
constexpr int32_t kLeapBlue = 255 * 65536 + 170 * 256 + 120;

Self place(int32_t object, double x, double y)
{
    return Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[object]));
}

// Given a parent object, this takes its descendants too, as with() does: clearing SolidParent
// leaves the room without floor or walls. The tests run an event straight afterwards and expect
// the instances to be gone already, with no frame in between.
void clearAll(int32_t object)
{
    game::with(object, [](Self s) { gml::instance_destroy(s.instance(), s.instance()); });
}

// Room coordinates, written straight into the built-in variables. Call it just before running an
// event, because the injected device mouse is a separate path and nothing here keeps the two in
// step.
void putMouse(double x, double y)
{
    gml::BuiltinGlobals::mouse_x.assign_real(x);
    gml::BuiltinGlobals::mouse_y.assign_real(y);
}

// Resets the second movement state along with the first, so a case never starts with a leftover of
// the one before it.
void setState(const char16_t* state)
{
    game::global(glb::player_state) = state;
    game::global(glb::player_move_state2) = u"None";
}

std::u16string stateNow()
{
    return game::global(glb::player_state).text();
}

// A colour may be held either as a colour object or as a plain number. Both come out as one
// integer, so the expectations need not know which form the game stored.
int32_t colourOf(const game::Var& value)
{
    const gml::GMLColor* colour = value.value().as_color();
    return colour ? colour->toInteger() : value.integer();
}

Self character(double x, double y)
{
    return vtest::character(obj::TestCharacter, x, y);
}

// The values the preview settings of the issue give: 9 at full charge, 5 uncharged, 1 s.
void leapSettings(Self me)
{
    // The speed runs from 5 to 9 with the charge. With half of a one second charge left, 30 of 60
    // steps, it is 9 - 4 x 30 / 60 = 7.
    me[var::leap_speed_max] = 9;
    me[var::min_jump_speed] = 5;
    game::global(glb::jump_charge_time) = 1;
    game::global(glb::player_can_act) = 1;
    game::global(glb::ignore_next_release) = 0;
}

// Call this on each frame. The mouse moves in frame `from` and the button goes down one frame
// later, and the callers leave some further frames before they rely on it being held.
void holdLeft(int frame, int from)
{
    if (frame == from) {
        EXPECT_TRUE(Vudad::PFramework::injectMouseMove(100, 100));
    }
    if (frame == from + 1) {
        EXPECT_TRUE(Vudad::PFramework::injectMouseButton(kMouseLeft, true));
    }
}

// Runs one case a frame from frame 6, when the left button has been held long enough to be seen.
// Each case sets the charge and the mouse, fires alarm 5 by hand and compares the resulting speed
// and lift, the colour of the dots and the place of the first dot.
TEST_F(PlayerRun, ThePreviewChargesLiftsAndNearsAsTheMouseAndTheChargeSay)
{
    struct Case
    {
        const char* what;
        const char16_t* state;
        double dx, dy;      // the mouse from the player's origin
        // In steps, not seconds: 30 is half of a one second charge, and 0 means the charge is
        // complete.
        double chargeLeft;  // alarm 4
        double chargeTime;  // seconds
        // The distance that the present one is measured against, 0 for no such scaling. At 150 of
        // 300 both values are halved: the lift goes from 4 to 2, and the speed from 9 to 4.5,
        // which the slowest speed then raises to 5.
        double startDistance;
        // Off a floor the lift grows with the mouse's distance up to 100 px: 4 at 200 px, 2 at 50
        // px (30 across, 40 up). On a ceiling it is 1.
        double speed, lift; // jump_speed and jump_lift afterwards
        bool white;         // the dots' colour: white, else (120, 170, 255)
    };
    // White goes with a speed across above 6. At 200 px straight across, a speed of 7 is all
    // across, so white; at (30, -40) it is 9 x 30 / 50 = 5.4, so blue. A charge time of 0.05 s
    // counts as a full charge even with 30 steps left on the alarm.
    const std::vector<Case> cases = {
        {"half charged, far", u"Down", 200, 0, 30, 1, 0, 7, 4, true},
        {"a charge time below 0.1 s", u"Down", 200, 0, 30, 0.05, 0, 9, 4, true},
        {"charge over", u"Down", 30, -40, 0, 1, 0, 9, 2, false},
        // 9 x 0.1 / 0.15 across is no more than the break speed 6.
        {"the mouse on the origin", u"Down", 0, 0, 0, 1, 0, 9, 4 * 0.15 / 100, false},
        {"halfway nearer than the start", u"Down", 150, 0, 0, 1, 300, 5, 2, false},
        {"nearer, slower than the slowest", u"Down", 100, 0, 30, 1, 300, 5, 4.0 / 3.0, false},
        {"on a ceiling", u"Up", 200, 0, 30, 1, 0, 7, 1, true},
    };
    ASSERT_TRUE(run(6 + int(cases.size()), [&](int frame) {
        const Self me = player();
        holdLeft(frame, 1);
        if (frame < 6 || size_t(frame - 6) >= cases.size())
            return;
        const Case& c = cases[size_t(frame - 6)];
        SCOPED_TRACE(c.what);
        leapSettings(me);
        setState(c.state);
        game::global(glb::jump_charge_time) = c.chargeTime;
        // Set after leapSettings and setState, as are the charge time and the start distance, so
        // the case's own values win over the common ones.
        me.alarm(kChargeSound) = c.chargeLeft;
        me[var::aim_start_distance] = c.startDistance;
        const double x = me.real(builtin::x), y = me.real(builtin::y);
        putMouse(x + c.dx, y + c.dy);
        sounds.clear();
        runEvent(me, EventType::Alarm, kPreview);
        EXPECT_NEAR(me.real(var::jump_speed), c.speed, 1e-9);
        EXPECT_NEAR(me.real(var::jump_lift), c.lift, 1e-9);
        EXPECT_EQ(me.real(var::preview_time), 2);
        // The alarm arms itself again while the button is held, so the dots are redrawn every
        // second step.
        EXPECT_EQ(me.alarm(kPreview).real(), 2);
        if (c.dx == 0 && c.dy == 0) {
            // With the mouse on the origin there is no direction to divide out. Small fixed parts
            // stand for it, giving 0.1 / 0.15 of the speed along each axis instead of 0 / 0.
            EXPECT_EQ(me.real(var::aim_distance), 0.15);
            EXPECT_EQ(me.real(var::aim_dx), 0.1);
            EXPECT_EQ(me.real(var::aim_dy), 0.1);
        }
        // A full charge stops the charge sound.
        EXPECT_EQ(sounds == std::vector<std::string>{"stop 73"}, c.chargeLeft < 1 || c.chargeTime < 0.1);
        const Self dot = game::first(obj::DrawHelper10);
        // Without a dot the checks below would read from no instance, so the case ends here.
        ASSERT_TRUE(dot);
        EXPECT_EQ(colourOf(dot[var::dot_color]), c.white ? 0xFFFFFF : kLeapBlue);
        EXPECT_EQ(dot.real(var::dot_alpha), 1);
        // The colour and the object that ends the path are chosen together: a fast leap is tested
        // against LevelGeometry, a slower one against SolidParent.
        EXPECT_EQ(me[var::preview_solid].integer(), c.white ? obj::LevelGeometry : obj::SolidParent);
        // The first dot is the point two steps ahead, worked out as the leap would move.
        const double vx = c.speed * (c.dx == 0 && c.dy == 0 ? 0.1 / 0.15 : c.dx / std::hypot(c.dx, c.dy));
        // Half the gravity of 0.3 times the 2 steps adds 0.3, and the lift is taken off because y
        // grows downward. In the first case that is 0 + 0.3 - 4 = -3.7 a step, which puts the dot
        // at x + 14, y - 7.4.
        const double vy = (c.dx == 0 && c.dy == 0 ? c.speed * 0.1 / 0.15 : c.speed * c.dy / std::hypot(c.dx, c.dy)) +
                          0.5 * 0.3 * 2 - c.lift;
        EXPECT_NEAR(dot.real(builtin::x), x + 2 * vx, 1e-9);
        EXPECT_NEAR(dot.real(builtin::y), y + 2 * vy, 1e-9);
        // The next case comes a frame later, so the game's own steps must not run with the Player
        // on a ceiling that is not there.
        setState(u"Down");
    }));
}

// One preview case run in frame 6, the left button held from frame 3 and the leap settings on.
class HeldPreview : public PlayerRun
{
protected:
    // The settings are applied before the body, which may therefore change them. Two frames are
    // left after the body, so the game also steps on from the state it leaves.
    void previewCase(const std::function<void(Self me)>& body)
    {
        ASSERT_TRUE(run(8, [&](int frame) {
            holdLeft(frame, 1);
            if (frame != 6)
                return;
            leapSettings(player());
            body(player());
        }));
    }
};

// The preview moves the Player's own position and pose along the path, so the first half checks
// that each kept value is put back. The second half checks the dots against the closed formula of
// the flight, up to its limit of 200 steps.
TEST_F(HeldPreview, ThePreviewDotsRunTwoHundredStepsInTheOpenAndEveryKeptValueComesBack)
{
    previewCase([&](Self me) {
        // Clinging to the ceiling in a room without solids: no pose or facing of the floor.
        clearAll(obj::SolidParent);
        setState(u"Up");
        // A finished charge gives the full speed of 9, and a start distance of 0 leaves it
        // unscaled. The formula below relies on both.
        me.alarm(kChargeSound) = 0;
        me[var::aim_start_distance] = 0;
        // An unusual speed, unlike the values a resting Player has, so that a speed lost or
        // overwritten by the preview would show.
        me[builtin::hspeed] = 7; // fast enough for the windows
        me[builtin::vspeed] = 0.25;
        me[builtin::image_xscale] = -1;
        me[builtin::image_index] = 0;
        // Starts facing away from the mouse, so that the turn to 1 below is the event's doing. The
        // drawn image_xscale is expected to keep its -1 all the same.
        me[var::facing] = -1;
        const Self broken = place(obj::Window, 900, 300);
        // The object named here is counted once at the end, when the Window itself is gone.
        broken[var::break_object] = obj::BreakableWindow;
        const double x = me.real(builtin::x), y = me.real(builtin::y);
        const int32_t pose = me.integer(builtin::sprite_index);
        putMouse(x + 300, y - 400);
        runEvent(me, EventType::Alarm, kPreview);

        EXPECT_EQ(me.integer(builtin::sprite_index), pose);
        EXPECT_EQ(me.real(builtin::image_index), 0);
        EXPECT_EQ(me.real(builtin::x), x);
        EXPECT_EQ(me.real(builtin::y), y);
        EXPECT_EQ(me.real(builtin::hspeed), 7);
        EXPECT_EQ(me.real(builtin::vspeed), 0.25);
        EXPECT_EQ(me.real(var::facing), 1); // on a ceiling the player faces the mouse
        EXPECT_EQ(me.real(builtin::image_xscale), -1);
        // The window checked against the player's own speed, not the path's.
        EXPECT_FALSE(gml::instance_exists(broken.handle()));
        EXPECT_EQ(game::count(obj::BreakableWindow), 1);

        // One dot at step 2, then one at each of 2, 5, 8 up to 197, which is 66 more: 67 in all.
        // It is an ASSERT because the loop below indexes that many instances.
        ASSERT_EQ(game::count(obj::DrawHelper10), 67);
        const double speed = 9, d = 500;
        // Where the flight is after t steps. The mouse is 300 across and 400 up, so d is 500 and
        // the speed 9 splits into 5.4 across and 7.2 up. The 0.15 t is half the gravity, and the 1
        // is the ceiling's lift.
        auto at = [&](double t) {
            return std::pair{x + t * speed * 300 / d, y + t * (speed * -400 / d + 0.15 * t - 1)};
        };
        // Step 2 is listed twice on purpose: the first dot stands there, and the row of dots three
        // steps apart begins there as well. Instances are compared in the order of creation, so
        // this list must keep the same order.
        std::vector<double> times = {2};
        for (double t = 2; t <= 197; t += 3)
            times.push_back(t);
        for (size_t n = 0; n < times.size(); ++n) {
            const Self dot = game::nth(obj::DrawHelper10, int32_t(n));
            EXPECT_NEAR(dot.real(builtin::x), at(times[n]).first, 1e-6) << n;
            EXPECT_NEAR(dot.real(builtin::y), at(times[n]).second, 1e-6) << n;
        }
        // The last point of the path has no dot of its own but is kept in preview_x: x + 200 x
        // 5.4, or 1080 px to the right.
        EXPECT_DOUBLE_EQ(game::global(glb::preview_x).real(), at(200).first);
    });
}

// Fires the same preview twice past the same two obstacles, first slowly and then fast. The
// farthest dot tells which of them ended the path.
TEST_F(HeldPreview, ThePreviewStopsAtTheFirstSolidOrForAFastLeapAtASightBlocker)
{
    previewCase([&](Self me) {
        me[var::aim_start_distance] = 0;
        const double x = me.real(builtin::x), y = me.real(builtin::y);
        // A wall (solid, no SightBlocker) 100 px right; a SightBlocker 200 px right; 128 px high.
        for (double top : {y - 128, y - 64}) {
            // Each piece is 64 rows high, so the two passes stack them into one obstacle from y -
            // 128 to y, tall enough that the path cannot go over it.
            place(obj::Wall, x + 100, top);
            place(obj::SceneWall, x + 200, top); // under SightBlocker
        }
        putMouse(x + 30, y - 40); // 9 x 30 / 50 = 5.4 across: blue, stops at the wall
        me.alarm(kChargeSound) = 0;
        runEvent(me, EventType::Alarm, kPreview);
        double farthest = 0;
        game::with(obj::DrawHelper10, [&](Self dot) { farthest = std::max(farthest, dot.real(builtin::x)); });
        EXPECT_LT(farthest, x + 100);
        // Dots are 3 x 5.4 = 16.2 px apart, so a path that ran up to the wall leaves its last dot
        // within these 20 px. A path that stopped early, or never started, would fail here.
        EXPECT_GT(farthest, x + 80);

        // Checks the setup before the second path. At step 23 that path is about 207 px across (23
        // x 8.99) and 23 rows up, and the Player's box there must already touch the far obstacle
        // for the bound below to mean anything.
        EXPECT_TRUE(gml::place_meeting(me.handle(), x + 207, y - 25, game::object(obj::LevelGeometry)));
        putMouse(x + 200, y - 10); // 9 across: white, through the wall to the SightBlocker
        runEvent(me, EventType::Alarm, kPreview);
        farthest = 0;
        game::with(obj::DrawHelper10, [&](Self dot) { farthest = std::max(farthest, dot.real(builtin::x)); });
        EXPECT_LT(farthest, x + 200);
        // Beyond the first wall: the path was not stopped by it, which sets this leap apart from
        // the slow one above.
        EXPECT_GT(farthest, x + 100);
    });
}

// Two ways for the preview to end: the floor vanishes while the button is still held, and later
// the button is up while the Player is in the air. In both the alarm must stay unarmed.
TEST_F(PlayerRun, ThePreviewDropsAPlayerWhoseFloorIsGoneAndEndsWithTheButtonUp)
{
    ASSERT_TRUE(run(12, [&](int frame) {
        const Self me = player();
        holdLeft(frame, 1);
        if (frame == 6) {
            leapSettings(me);
            // A leftover dot, placed so that the count of 0 below proves a removal and not just
            // that nothing was drawn.
            place(obj::DrawHelper10, 0, 0);
            clearAll(obj::NormalFloor);
            // Cleared first, so that a -1 after the event shows that the event did not arm the
            // alarm again.
            me.alarm(kPreview) = -1;
            runEvent(me, EventType::Alarm, kPreview);
            EXPECT_EQ(stateNow(), u"None");
            EXPECT_EQ(game::global(glb::player_move_state2).text(), u"None");
            EXPECT_EQ(me.real(builtin::gravity), 0.3);
            EXPECT_EQ(game::count(obj::DrawHelper10), 0);
            EXPECT_EQ(me.alarm(kPreview).real(), -1);
            // Released through the device in frame 6 and looked at in frame 10, so the game has
            // had frames in which to see the button go up.
            EXPECT_TRUE(Vudad::PFramework::injectMouseButton(kMouseLeft, false));
        }
        if (frame == 10) {
            // In the air with the button up: the old dots go, no new ones, not re-armed.
            place(obj::DrawHelper10, 0, 0);
            me.alarm(kPreview) = -1;
            runEvent(me, EventType::Alarm, kPreview);
            EXPECT_EQ(game::count(obj::DrawHelper10), 0);
            EXPECT_EQ(me.alarm(kPreview).real(), -1);
        }
    }));
}

// The end of the punch window clears punch_pending whether or not the button is held. The button
// decides what follows: held, the Player takes the aiming crouch and the preview alarm is set to
// 1; up, nothing starts.
TEST_F(PlayerRun, ThePunchWindowEndsInAChargeWhileTheButtonIsHeldAndTheChargeSoundStops)
{
    ASSERT_TRUE(run(10, [&](int frame) {
        const Self me = player();
        if (frame == 1) {
            me[var::punch_pending] = 1;
            me.alarm(kPreview) = -1;
            runEvent(me, EventType::Alarm, kPunchWindow);
            EXPECT_EQ(me.real(var::punch_pending), 0);
            EXPECT_EQ(me.alarm(kPreview).real(), -1); // button up: no charge
        }
        // From frame 2 on, so that frame 1 runs with the button still up. The press goes in at
        // frame 3, four frames before the held case.
        holdLeft(frame, 2);
        if (frame == 7) {
            me[var::punch_pending] = 1;
            me.alarm(kPreview) = -1;
            game::global(glb::player_can_act) = 1;
            runEvent(me, EventType::Alarm, kPunchWindow);
            EXPECT_EQ(me.real(var::punch_pending), 0);
            EXPECT_EQ(me.alarm(kPreview).real(), 1);
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerJumpAim);
            // Starting the charge may have made sounds of its own, so the list is emptied to
            // compare what alarm 4 adds and nothing else.
            sounds.clear();
            runEvent(me, EventType::Alarm, kChargeSound);
            EXPECT_EQ(sounds, std::vector<std::string>{"stop 73"});
        }
    }));
}

// What a release left: the player's state, whether it leapt, the guard's state.
struct ReleaseCase
{
    const char* what;
    // Runs after the common reset and before the event, so what it sets overrides the defaults.
    std::function<void(Self me, Self guard)> setUp;
    // Whether the release got far enough to stop sounds 21 and 73, in that order. The editor and a
    // hacking laptop refuse before that point; the later refusals come after it.
    bool soundsStopped;
    const char16_t* stateAfter;
    const char16_t* guardAfter;
    // Taken off y when the expected direction is worked out, since the leap aims from the lifted
    // place and not from where he stood.
    double raised = 0; // how far the player is lifted before a leap
};

// The table follows the release through its refusals: each case sets one reason to stay, and the
// sounds, the Player's state and the guard's state show how far it got. A leap is recognised by
// state None and sound 74. Aiming into a ceiling or a wall refuses, while aiming into a floor
// still leaps.
TEST_F(PlayerRun, AReleaseStopsAtEachRefusalInOrderAndElseLeapsTowardTheMouse)
{
    // The state shared by the punch and guard cases: the Player pins the guard at rest. The cases
    // call it first and then change what they need, as the sliding one does with hspeed.
    auto pinned = [](Self me, Self guard) {
        setState(u"Pinned");
        game::global(glb::pinned_guard) = guard.id();
        guard[var::state] = u"Pinned";
        guard[var::on_feet] = 0;
        me[builtin::hspeed] = 0;
    };
    const std::vector<ReleaseCase> cases = {
        {"in the editor", [](Self, Self) { game::global(glb::editor_mode) = 1; }, false, u"Down", u"Guarding"},
        {"a laptop hacking",
         [](Self, Self) { place(obj::ObjectiveLaptop, 0, 0).alarm(1) = 5; }, false, u"Down", u"Guarding"},
        {"a laptop done", [](Self, Self) { place(obj::ObjectiveLaptop, 0, 0).alarm(1) = 0; }, true, u"None",
         u"Guarding"},
        {"locked", [](Self, Self) { game::global(glb::controls_locked) = 1; }, true, u"Down", u"Guarding"},
        {"unable to act", [](Self, Self) { game::global(glb::player_can_act) = 0; }, true, u"Down", u"Guarding"},
        {"a punch",
         [&](Self me, Self guard) {
             pinned(me, guard);
             // A pending punch uses up the release: the guard ends Unconscious and the Player
             // stays Pinned instead of leaping.
             me[var::punch_pending] = 1;
             game::first(obj::MissionResults)[var::punch_limit] = 10;
         },
         true, u"Pinned", u"Unconscious"},
        {"a punch while sliding",
         [&](Self me, Self guard) {
             pinned(me, guard);
             me[var::punch_pending] = 1;
             // Any slide is enough to refuse the punch. The guard stays Pinned, and the release
             // does not fall through to a leap either.
             me[builtin::hspeed] = 1;
         },
         true, u"Pinned", u"Pinned"},
        {"a release to ignore", [](Self, Self) { game::global(glb::ignore_next_release) = 1; }, true, u"Down",
         u"Guarding"},
        {"off the guard, the mouse near it",
         [&](Self me, Self guard) {
             pinned(me, guard);
             // The limit is 60 px from the guard. At 59 the release is ignored; at 60, in the next
             // case, the Player leaps off and leaves the guard Stunned.
             putMouse(guard.real(builtin::x) + 59, guard.real(builtin::y));
         },
         true, u"Pinned", u"Pinned"},
        {"off the guard, the mouse far", [&](Self me, Self guard) {
             pinned(me, guard);
             putMouse(guard.real(builtin::x) + 60, guard.real(builtin::y));
         },
         true, u"None", u"Stunned", 10},
        {"an elevator click",
         [](Self me, Self) {
             game::global(glb::elevator_door_targeted) = 1;
             place(obj::ElevatorDoors, me.real(builtin::x) + 100, me.real(builtin::y) - 80);
             putMouse(me.real(builtin::x) + 100, me.real(builtin::y) - 100);
             // Checks the setup: the Player's box, moved to the clicked point, touches the doors.
             // Otherwise the refusal could not be put down to them.
             EXPECT_TRUE(gml::place_meeting(me.handle(), me.real(builtin::x) + 100, me.real(builtin::y) - 100,
                                            game::object(obj::ElevatorDoors)));
         },
         true, u"Down", u"Guarding"},
        {"a ceiling, aimed above it",
         [](Self me, Self) {
             setState(u"Up");
             // One row above his box is into the ceiling. The next case aims at bbox_top itself,
             // which already counts as below it and leaps, so the pair fixes the limit to a single
             // row.
             putMouse(me.real(builtin::x), me.real(builtin::bbox_top) - 1);
         },
         true, u"Up", u"Guarding"},
        {"a ceiling, aimed below it",
         [](Self me, Self) {
             setState(u"Up");
             putMouse(me.real(builtin::x), me.real(builtin::bbox_top));
         },
         true, u"None", u"Guarding"},
        {"a left wall, aimed into it",
         [](Self me, Self) {
             setState(u"Left");
             // One column outside his box on the wall's side, the nearest mouse position that
             // counts as into the wall. The right wall's case mirrors it.
             putMouse(me.real(builtin::bbox_left) - 1, me.real(builtin::y));
         },
         true, u"Left", u"Guarding"},
        {"a right wall, aimed into it",
         [](Self me, Self) {
             setState(u"Right");
             putMouse(me.real(builtin::bbox_right) + 1, me.real(builtin::y));
         },
         true, u"Right", u"Guarding"},
        {"a floor, aimed into it",
         [](Self me, Self) { putMouse(me.real(builtin::x), me.real(builtin::y) + 100); }, true, u"None",
         u"Guarding"},
        {"in the air", [](Self, Self) { setState(u"None"); }, true, u"None", u"Guarding"},
    };
    // One case in three frames, so that the game takes steps of its own between cases before the
    // next reset.
    constexpr int kFrames = 3;
    Self guard;
    double startX = 0, startY = 0;
    ASSERT_TRUE(run(2 + kFrames * int(cases.size()), [&](int frame) {
        const Self me = player();
        if (frame == 1) {
            vtest::installStandIns();
            // Kept before the first case, since a leap moves him. Each case begins by putting him
            // back here.
            startX = me.real(builtin::x);
            startY = me.real(builtin::y);
        }
        if (frame < 2)
            return;
        // Cases fall in frames 2, 5, 8 and so on. The second test keeps the index inside the table
        // in the frames left at the end.
        if ((frame - 2) % kFrames != 0 || size_t((frame - 2) / kFrames) >= cases.size())
            return;
        const ReleaseCase& c = cases[size_t((frame - 2) / kFrames)];
        SCOPED_TRACE(c.what);
        // Each case from rest on the floor.
        for (int32_t object : {obj::TestCharacter, obj::ObjectiveLaptop, obj::ElevatorDoors, obj::OneShotEffect554})
            clearAll(object);
        me[builtin::x] = startX;
        me[builtin::y] = startY;
        me[builtin::hspeed] = 0;
        me[builtin::vspeed] = 0;
        me[builtin::gravity] = 0;
        me[builtin::sprite_index] = game::sprite(spr::PlayerStand);
        setState(u"Down");
        // A flag set by one case would refuse all that follow it, so each is cleared here. A new
        // case that sets another global must add it to this reset.
        for (int32_t flag : {glb::editor_mode, glb::controls_locked, glb::ignore_next_release,
                             glb::elevator_door_targeted, glb::elevator_door_open_near})
            game::global(flag) = 0;
        game::global(glb::player_can_act) = 1;
        // Off beforehand, so that the 1 checked after a leap shows that the leap gave movement
        // back.
        game::global(glb::player_can_move) = 0;
        me[var::punch_pending] = 0;
        // Below the slowest speed, so the 5 expected after a leap shows that the speed was raised
        // to it.
        me[var::jump_speed] = 3;
        me[var::jump_lift] = 2;
        guard = character(startX + 200, startY);
        // The default aim: 300 across and 400 up is 500 away, so a speed of 5 becomes 3 across and
        // 4 up, and with the lift of 2 vspeed is -6.
        putMouse(startX + 300, startY - 400);
        c.setUp(me, guard);
        sounds.clear();
        // Read before the event, because the leap may move him and the direction is measured from
        // where it started.
        const double x = me.real(builtin::x), y = me.real(builtin::y) - c.raised;
        runEvent(me, EventType::Mouse, kReleased);
        EXPECT_EQ(stateNow(), c.stateAfter);
        EXPECT_EQ(guard.text(var::state), c.guardAfter);
        const bool stopped = !sounds.empty() && sounds[0] == "stop 21" && sounds[1] == "stop 73";
        EXPECT_EQ(stopped, c.soundsStopped);
        // The airborne case begins and ends in state None without leaping, so it is left out by
        // its name. Change that text in the table and here together.
        const bool leapt = stateNow() == u"None" && std::string(c.what) != "in the air";
        EXPECT_EQ(!sounds.empty() && sounds.back() == "play 74", leapt);
        if (!leapt)
            return;
        // At least the slowest speed toward the mouse, lifted; in the air.
        const double mx = gml::BuiltinGlobals::mouse_x.to_real(), my = gml::BuiltinGlobals::mouse_y.to_real();
        const double direction = gml::point_direction(x, y, mx, my);
        EXPECT_NEAR(me.real(builtin::hspeed), gml::lengthdir_x(5, direction), 1e-9);
        // In the raised case the start is 10 rows above the mouse and 260 px to its left, so the
        // leap points slightly down: 5 x 10 / 260.2 = 0.19, less the lift, gives about -1.81.
        EXPECT_NEAR(me.real(builtin::vspeed), gml::lengthdir_y(5, direction) - 2, 1e-9);
        const double dx = mx - x;
        EXPECT_EQ(me.real(var::jump_speed), 5);
        EXPECT_EQ(me.real(var::decel), 0.5);
        EXPECT_EQ(me.real(builtin::gravity), 0.3);
        EXPECT_EQ(game::global(glb::player_move_state2).text(), u"None");
        // A mouse straight above or below him gives dx 0, which counts as facing right. The
        // ceiling and floor cases come out that way.
        EXPECT_EQ(me.real(var::facing), dx < 0 ? -1 : 1);
        EXPECT_EQ(game::global(glb::player_can_move).real(), 1);
    }));
}

// Two releases that must leave him standing. With the right button down there is no leap; with
// ignore_next_release set, the release uses up the flag and turns movement back on but does
// nothing else.
TEST_F(PlayerRun, AReleaseWithTheRightButtonHeldNeverLeapsAndAnIgnoredOneOnlyGivesMovementBack)
{
    ASSERT_TRUE(run(10, [&](int frame) {
        const Self me = player();
        if (frame == 1) {
            EXPECT_TRUE(Vudad::PFramework::injectMouseMove(100, 100));
        }
        if (frame == 2) {
            EXPECT_TRUE(Vudad::PFramework::injectMouseButton(kMouseRight, true));
        }
        if (frame == 6) {
            putMouse(me.real(builtin::x) + 300, me.real(builtin::y) - 300);
            runEvent(me, EventType::Mouse, kReleased);
            EXPECT_EQ(stateNow(), u"Down");
            // Let go now, so that by frame 9 the ignored release is tested on its own and not
            // refused because of the right button.
            EXPECT_TRUE(Vudad::PFramework::injectMouseButton(kMouseRight, false));
        }
        if (frame == 9) {
            game::global(glb::ignore_next_release) = 1;
            game::global(glb::player_can_move) = 0;
            putMouse(me.real(builtin::x) + 300, me.real(builtin::y) - 300);
            runEvent(me, EventType::Mouse, kReleased);
            EXPECT_EQ(stateNow(), u"Down");
            EXPECT_EQ(game::global(glb::ignore_next_release).real(), 0);
            EXPECT_EQ(game::global(glb::player_can_move).real(), 1);
        }
    }));
}

// A press has three outcomes, read from two alarms: a charge sets the preview alarm to 1, a punch
// on a pinned guard sets the punch window to 19, and a refusal leaves both at -1. The flag that
// ignores a release is cleared in every case, refusals included.
TEST_F(PlayerRun, APressOutsideAimingPunchesAPinnedGuardChargesOrLeavesTheClickToOthers)
{
    struct Case
    {
        const char* what;
        std::function<void(Self me, Self guard)> setUp;
        bool charged;
        bool punchArmed;
    };
    const std::vector<Case> cases = {
        {"locked", [](Self, Self) { game::global(glb::controls_locked) = 1; }, false, false},
        {"in the editor", [](Self, Self) { game::global(glb::editor_mode) = 1; }, false, false},
        {"a laptop hacking", [](Self, Self) { place(obj::ObjectiveLaptop, 0, 0).alarm(1) = 5; }, false, false},
        {"the Dedazirav view", [](Self, Self) { game::first(obj::MenuController)[var::view_mode] = 2; }, false,
         false},
        {"a pinned guard",
         [](Self, Self guard) {
             setState(u"Pinned");
             game::global(glb::pinned_guard) = guard.id();
         },
         false, true},
        {"pinned, the guard gone",
         [](Self, Self guard) {
             setState(u"Pinned");
             game::global(glb::pinned_guard) = guard.id();
             // The stored id outlives the guard. A press must notice that nobody is there and
             // begin a charge instead of arming a punch.
             gml::instance_destroy(guard.instance(), guard.instance());
         },
         true, false},
        {"an elevator click",
         [](Self me, Self) {
             // The near-door flag is used here and the targeted flag in the release test, so
             // between them both ways of leaving the click to the doors are covered.
             game::global(glb::elevator_door_open_near) = 1;
             place(obj::ElevatorDoors, me.real(builtin::x) + 100, me.real(builtin::y) - 80);
         },
         false, false},
        {"on the floor", [](Self, Self) {}, true, false},
    };
    constexpr int kFrames = 2;
    ASSERT_TRUE(run(2 + kFrames * int(cases.size()), [&](int frame) {
        const Self me = player();
        if (frame < 2 || (frame - 2) % kFrames != 0 || size_t((frame - 2) / kFrames) >= cases.size())
            return;
        const Case& c = cases[size_t((frame - 2) / kFrames)];
        SCOPED_TRACE(c.what);
        for (int32_t object : {obj::TestCharacter, obj::ObjectiveLaptop, obj::ElevatorDoors})
            clearAll(object);
        setState(u"Down");
        for (int32_t flag : {glb::editor_mode, glb::controls_locked, glb::elevator_door_targeted,
                             glb::elevator_door_open_near})
            game::global(flag) = 0;
        game::global(glb::player_can_act) = 1;
        // An ordinary view, set again for each case because the Dedazirav case leaves it at 2.
        game::first(obj::MenuController)[var::view_mode] = 1;
        me[builtin::sprite_index] = game::sprite(spr::PlayerStand);
        me[builtin::hspeed] = 0;
        me[var::punch_pending] = 0;
        me.alarm(kPunchWindow) = -1;
        me.alarm(kPreview) = -1;
        const Self guard = character(me.real(builtin::x) + 200, me.real(builtin::y));
        putMouse(me.real(builtin::x) + 100, me.real(builtin::y) - 100);
        // Set before the press so that the 0 afterwards is a change. Without the clearing, the
        // release that ends this press would be swallowed.
        game::global(glb::ignore_next_release) = 1;
        c.setUp(me, guard);
        runEvent(me, EventType::Mouse, kPressed);
        EXPECT_EQ(game::global(glb::ignore_next_release).real(), 0);
        EXPECT_EQ(me.alarm(kPreview).real() == 1, c.charged);
        EXPECT_EQ(me.real(var::punch_pending), c.punchArmed ? 1 : 0);
        // An armed window of 19 steps goes together with punch_pending. If it runs out while the
        // button is still down, the other alarm test shows it turning into a charge.
        EXPECT_EQ(me.alarm(kPunchWindow).real(), c.punchArmed ? 19 : -1);
    }));
}

// Room P1 with the player aiming (the right button held): the shots of the cases, each after the
// cooldown of the last.
class Aiming : public PlayerRun
{
protected:
    // Runs the cases, one every kFrames frames from frame 8, each set up and pressed for.
    void shoot(const std::vector<std::pair<const char*, std::function<void(Self me)>>>& cases)
    {
        // Twenty frames between cases outlast the shot's cooldown of 15, so a shot in one case
        // cannot block the next. The first case waits until frame 8 for the aim to be up.
        constexpr int kFirst = 8, kFrames = 20;
        ASSERT_TRUE(run(kFirst + kFrames * int(cases.size()), [&](int frame) {
            const Self me = player();
            if (frame == 1) {
                vtest::installStandIns();
                EXPECT_TRUE(Vudad::PFramework::injectMouseMove(100, 100));
                game::global(glb::handgun_owned) = 1;
                me[var::can_aim] = 1;
                game::first(obj::MissionResults)[var::police_response_time] = 30;
            }
            if (frame == 2) {
                // Never let go, so the Player goes on aiming through all the cases.
                EXPECT_TRUE(Vudad::PFramework::injectMouseButton(kMouseRight, true));
            }
            if (frame < kFirst || (frame - kFirst) % kFrames != 0 ||
                size_t((frame - kFirst) / kFrames) >= cases.size())
                return;
            const auto& [what, body] = cases[size_t((frame - kFirst) / kFrames)];
            SCOPED_TRACE(what);
            for (int32_t object : {obj::TestCharacter, obj::Window, obj::BreakableWindow, obj::CommentaryCharacter,
                                   obj::OneShotEffect554, obj::SoundEvent})
                clearAll(object);
            // The room's own walls and floors cut the aim line too: only the cases' go.
            for (const Self blocker : blockers)
                gml::instance_destroy(blocker.instance(), blocker.instance());
            // The instances are gone, so the list must not carry their handles into the next case.
            blockers.clear();
            // Idle and with an empty text, so that an alarm or a message found later comes from
            // the case itself.
            game::first(obj::MessageBox).alarm(1) = -1;
            game::first(obj::MessageBox)[var::message_text] = u"";
            // View mode 3 is the aiming view. If the aim were lost the press would take the path
            // for jumps and punches, and the case would test the wrong thing.
            ASSERT_EQ(game::first(obj::MenuController).real(var::view_mode), 3);
            sounds.clear();
            body(me);
        }));
    }

    // A blocker the case places, gone before the next case.
    void block(int32_t object, double x, double y) { blockers.push_back(place(object, x, y)); }

    // A shot at a character with the blocker between: the wall takes it, the character lives.
    std::pair<const char*, std::function<void(Self me)>> behindABlocker(const char* what, int32_t object, Self& victim)
    {
        // The victim is captured by reference and filled in when the case runs, so the caller's
        // variable must live until shoot returns. The aim line ends at the blocker's near edge, x
        // + 100, and the bullet is spent although nobody is hit.
        return {what, [this, object, &victim](Self me) {
                    game::global(glb::bullets) = 1;
                    const double x = me.real(builtin::x), y = me.real(builtin::y);
                    putMouse(x + 400, y);
                    block(object, x + 100, y - 40);
                    victim = character(x + 200, y);
                    runEvent(me, EventType::Mouse, kPressed);
                    EXPECT_TRUE(gml::instance_exists(victim.handle()));
                    EXPECT_EQ(me.real(var::aim_end_x), x + 100);
                    EXPECT_EQ(game::global(glb::bullets).real(), 0);
                }};
    }

    // Held one by one because clearing obj::Wall as a whole would also take the room's own walls.
    std::vector<Self> blockers;
};

// Zero bullets and fewer than zero differ: at 0 each press shows the message, at -1 it shows
// nothing. Neither makes a sound event or changes the count.
TEST_F(Aiming, APressWithoutBulletsSaysSoEachTimeAndOneBelowZeroNeither)
{
    shoot({{"no bullets",
            [&](Self me) {
                game::global(glb::bullets) = 0;
                for (int press = 0; press < 2; ++press) {
                    // Emptied before each press, so the second message cannot be the first one
                    // still standing.
                    game::first(obj::MessageBox)[var::message_text] = u"";
                    runEvent(me, EventType::Mouse, kPressed);
                    EXPECT_EQ(game::first(obj::MessageBox).text(var::message_text), u"No bullets.");
                    EXPECT_EQ(game::first(obj::MessageBox).real(var::message_style), 5);
                    EXPECT_EQ(game::first(obj::MessageBox).alarm(0).real(), 60);
                }
                EXPECT_EQ(game::count(obj::SoundEvent), 0);
                // A press that fires nothing must not start the cooldown, or the second press
                // would be refused without its message.
                EXPECT_EQ(me.alarm(kCooldown).real(), -1);
            }},
           {"bullets below zero", [&](Self me) {
                game::global(glb::bullets) = -1;
                runEvent(me, EventType::Mouse, kPressed);
                EXPECT_EQ(game::first(obj::MessageBox).text(var::message_text), u"");
                EXPECT_EQ(game::count(obj::SoundEvent), 0);
                EXPECT_EQ(game::global(glb::bullets).real(), -1);
            }}});
}

// The cases place things along one level line to the right of the Player, told apart by distance,
// and check what a press destroys, where the line ends and what it costs. The victims are declared
// out here because the case bodies run later, inside shoot.
TEST_F(Aiming, AShotKillsTheFirstCharacterOnTheLineAndBreaksTheWindowsBeforeIt)
{
    Self victim, second;
    shoot({
        {"window, character, window",
         [&](Self me) {
             game::global(glb::bullets) = 2;
             const double x = me.real(builtin::x), y = me.real(builtin::y);
             // The gun still being drawn and an aim end left from before: the press works it out.
             me[var::aim_end_x] = 0;
             me[var::aim_end_y] = 0;
             putMouse(x + 400, y);
             const Self near = place(obj::Window, x + 100, y - 40);
             // Twenty rows below the line yet still hit. The aim end is then expected at this
             // character's origin, x + 200, y + 20, and not on the mouse's row.
             victim = character(x + 200, y + 20);
             // Turned left, so the body's own image_xscale can be seen to come from the victim.
             victim[builtin::image_xscale] = -1;
             const Self far = place(obj::Window, x + 300, y - 40);
             const Self hidden = place(obj::CommentaryCharacter, x + 150, y);
             hidden[var::spr_pinned] = game::sprite(spr::GuardPinned);
             // Hidden, it must neither change its sprite nor stop the shot, although it stands
             // nearer than the victim.
             hidden[builtin::visible] = 0;
             runEvent(me, EventType::Mouse, kPressed);
             EXPECT_EQ(hidden.integer(builtin::sprite_index), spr::GuardStand);
             EXPECT_FALSE(gml::instance_exists(near.handle()));
             // Behind the victim: the shot ends at the first character, so this window stays
             // whole.
             EXPECT_TRUE(gml::instance_exists(far.handle()));
             EXPECT_FALSE(gml::instance_exists(victim.handle()));
             EXPECT_EQ(game::global(glb::kill_count).real(), 1);
             EXPECT_EQ(me.real(var::aim_end_x), x + 200);
             EXPECT_EQ(me.real(var::aim_end_y), y + 20);
             // It is an ASSERT because the second of these instances is read next.
             ASSERT_EQ(game::count(obj::OneShotEffect554), 2); // the kill's effect and the body
             const Self body = game::nth(obj::OneShotEffect554, 1);
             EXPECT_EQ(body.real(builtin::x), x + 200);
             EXPECT_EQ(body.real(builtin::image_xscale), -1);
             EXPECT_EQ(sounds.front(), "play 10");
             EXPECT_GE(game::count(obj::SoundEvent), 1);
             EXPECT_EQ(game::nth(obj::SoundEvent, 0).real(builtin::x), x);
             EXPECT_EQ(game::global(glb::bullets).real(), 1);
             EXPECT_EQ(game::first(obj::MessageBox).alarm(1).real(), 900);
             EXPECT_EQ(me.alarm(kCooldown).real(), 15);
             EXPECT_EQ(me.real(var::leap_aim_pending), 0);
         }},
        {"two presses 14 steps apart",
         [&](Self me) {
             game::global(glb::bullets) = 2;
             const double x = me.real(builtin::x), y = me.real(builtin::y);
             putMouse(x + 400, y);
             victim = character(x + 200, y);
             runEvent(me, EventType::Mouse, kPressed);
             // Placed where the first victim fell, and after that shot, so that it could be hit by
             // the second press alone.
             second = character(x + 200, y);
             // One step of the 15 is still to run, the last moment at which a press must be
             // refused. The count drops from 2 to 1 and no further.
             me.alarm(kCooldown) = 15 - 14;
             runEvent(me, EventType::Mouse, kPressed);
             EXPECT_TRUE(gml::instance_exists(second.handle()));
             EXPECT_EQ(game::global(glb::bullets).real(), 1);
         }},
        {"no character: every window on the line, a commentary character reacts",
         [&](Self me) {
             game::global(glb::bullets) = 1;
             const double x = me.real(builtin::x), y = me.real(builtin::y);
             putMouse(x + 400, y);
             for (double along : {100, 200, 300})
                 place(obj::Window, x + along, y - 40);
             place(obj::Window, x + 100, y - 200); // off the line
             const Self shown = place(obj::CommentaryCharacter, x + 150, y);
             shown[var::spr_pinned] = game::sprite(spr::GuardPinned);
             runEvent(me, EventType::Mouse, kPressed);
             // With nobody to stop the shot, the three windows on the line break, and the one 200
             // rows higher is what remains.
             EXPECT_EQ(game::count(obj::Window), 1);
             EXPECT_EQ(shown.integer(builtin::sprite_index), spr::GuardPinned);
         }},
        {"the boss",
         [&](Self me) {
             game::global(glb::bullets) = 1;
             const double x = me.real(builtin::x), y = me.real(builtin::y);
             putMouse(x + 400, y);
             // Kept away from the line at the room's corner. The shot hits the character named
             // Brannock, and the mark has to appear on this separate instance.
             const Self boss = place(obj::BossCharacter, 0, 0);
             boss[var::boss_attacked] = 0;
             victim = vtest::character(obj::TestCharacter, x + 200, y, u"Brannock");
             runEvent(me, EventType::Mouse, kPressed);
             EXPECT_FALSE(gml::instance_exists(victim.handle()));
             EXPECT_EQ(boss.real(var::boss_attacked), 1);
             EXPECT_EQ(gml::steam_get_achievement(Value::from_string(u"BrannockShot")).to_int(), 1);
             // Clearing between cases does not cover BossCharacter, so this case removes its own;
             // left in place, it would carry over into the next one.
             gml::instance_destroy(boss.instance(), boss.instance());
         }},
        {"the unarmed boss shown before a character: the shot stops at him; hidden, it goes by him",
         [&](Self me) {
             game::global(glb::bullets) = 2;
             game::global(glb::boss_killed) = 0;
             const double x = me.real(builtin::x), y = me.real(builtin::y);
             putMouse(x + 400, y);
             // Here the boss object itself stands on the line, nearer than the victim. Visible, he
             // ends the shot at x + 100 and the character behind him lives.
             const Self shown = vtest::character(obj::BossCharacter, x + 100, y, u"Brannock");
             shown[var::boss_attacked] = 0;
             victim = character(x + 200, y);
             runEvent(me, EventType::Mouse, kPressed);
             EXPECT_FALSE(gml::instance_exists(shown.handle()));
             EXPECT_TRUE(gml::instance_exists(victim.handle()));
             EXPECT_EQ(me.real(var::aim_end_x), x + 100);
             EXPECT_EQ(game::global(glb::boss_killed).real(), 1);
             EXPECT_EQ(game::global(glb::bullets).real(), 1);
             const Self hidden = vtest::character(obj::BossCharacter, x + 100, y, u"Brannock");
             hidden[builtin::visible] = 0;
             // Both presses fall in the same frame, so the first shot's cooldown has to be lifted
             // by hand for the second to fire.
             me.alarm(kCooldown) = -1;
             runEvent(me, EventType::Mouse, kPressed);
             // Hidden, he is passed over: the same line now reaches the character at x + 200.
             EXPECT_TRUE(gml::instance_exists(hidden.handle()));
             EXPECT_FALSE(gml::instance_exists(victim.handle()));
             gml::instance_destroy(hidden.instance(), hidden.instance());
         }},
        behindABlocker("a character behind an AimBlocker", obj::AimBlocker, victim),
        behindABlocker("a character behind a wall", obj::Wall, victim),
    });
}

} // namespace
