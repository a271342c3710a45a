// The guards' animation, panic and turning toward noises, their bodies, the patrol marker and the
// step's order, in room "patrol" of the guards area (the Player at x 600, the floor's top at
// y 400).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/devices/devices.h"
#include "game/guards/guards.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/payloads.h"
#include "tests/game/player/player_run.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
// The player's run harness over the guards area's data.
using GuardsRun = vtest::PlayerRun;

// The row just above the floor's top at 400: a guard placed at this y has its box's bottom on row
// 399, so it stands on the floor without overlapping it.
constexpr double kStanding = 399;

Self place(int32_t object, double x, double y = kStanding)
{
    return Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[object]));
}

std::u16string stateOf(Self guard)
{
    return guard.text(var::state);
}

// A colour value's colour; -1 for any other value.
int32_t colourOf(const game::Var& value)
{
    // The pointer is checked along with the kind, so a value that holds no colour is never read
    // through it.
    const gml::GMLColor* colour = value.value().as_color();
    return value.kind() == game::GMLVarKind::Color && colour ? colour->toInteger() : -1;
}

// Frames advance by image_speed before the step, as the runtime does.
void animate(Self guard, int steps)
{
    // The index is moved by hand because all these steps run inside one callback of the harness,
    // and the runtime advances no frame between them.
    for (int i = 0; i < steps; ++i) {
        guard[builtin::image_index] += guard.real(builtin::image_speed);
        game::guard_animation(guard);
    }
}

// Calls guard_animation directly inside a single frame, so position, speed and frame are exactly
// what each case sets. It goes through walking and running by speed, then the end of a stagger,
// then the distance at which a watching guard takes aim.
TEST_F(GuardsRun, WalkingFramesFollowTheDistanceAndOneShotAnimationsEnd)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self guard = place(obj::Guard, 100);
        guard[var::state] = u"Patrol";
        // The walking frames count from the room's left edge going right, from its right edge
        // going left: in a room 1000 wide at x 100, 900 / 3 = 300 steps left, 100 / 3 = 33 right.
        const game::Value width = gml::BuiltinGlobals::room_width;
        // The room's width is global and outlives this guard, so the old value is kept and put
        // back after the loop. EXPECT failures do not leave the callback, so the width is restored
        // even when a case fails.
        gml::BuiltinGlobals::room_width.assign(game::Value::from_int(1000));
        struct Walk
        {
            double hspeed;
            int32_t sprite;
            double step; // -1: standing
            // The walking frames agree with the step's remainder by 8: 300 = 37 * 8 + 4 gives
            // frame 4, and 33 = 4 * 8 + 1 gives frame 1.
            double frame;
        };
        // The speeds sit on both sides of the two limits, 0.5 for walking and 4 for running: 0.49
        // stands, 0.5 and 3.9 walk, 4 runs. The sign picks the edge that the distance is counted
        // from, so -3.9 gives 300 steps where 3.9 gives 33.
        for (const Walk& walk : {Walk{-1, spr::GuardWalk, 300, 4}, Walk{1, spr::GuardWalk, 33, 1},
                                 Walk{0.49, spr::GuardStand, -1, 0}, Walk{-0.49, spr::GuardStand, -1, 0},
                                 Walk{0.5, spr::GuardWalk, 33, 1}, Walk{3.9, spr::GuardWalk, 33, 1},
                                 Walk{-3.9, spr::GuardWalk, 300, 4}, Walk{4, spr::GuardRun, 4, 4}}) {
            guard[builtin::hspeed] = walk.hspeed;
            // Set back to 0 for each case, as the same guard goes through them all and would
            // otherwise carry over the frame of the case before.
            guard[builtin::image_index] = 0;
            game::guard_animation(guard);
            EXPECT_EQ(guard.integer(builtin::sprite_index), walk.sprite) << walk.hspeed;
            // A standing guard has no walking distance to compare, and its anim_step may still
            // hold the value of an earlier case, so both checks are passed over.
            if (walk.step >= 0) {
                EXPECT_EQ(guard.real(var::anim_step), walk.step) << walk.hspeed;
                EXPECT_EQ(guard.real(builtin::image_index), walk.frame) << walk.hspeed;
            }
            // Changing between the standing, walking and running pictures must not lift the guard
            // or sink it: its box's bottom stays on row 399.
            EXPECT_EQ(guard.real(builtin::bbox_bottom), kStanding) << walk.hspeed;
        }
        gml::BuiltinGlobals::room_width.assign(width);

        // A stagger that has played out: standing, on its feet, panicking.
        guard[var::state] = u"Stagger";
        // Off its feet and still sliding at 2, with the index beyond the last of four frames (0 to
        // 3), so that the checks below show each of these values being changed by the stagger's
        // end.
        guard[var::on_feet] = 0;
        guard[builtin::hspeed] = 2;
        guard[builtin::sprite_index] = game::sprite(spr::GuardKnocked);
        guard[builtin::image_index] = 3.5;
        game::guard_animation(guard);
        EXPECT_EQ(guard.real(var::on_feet), 1);
        EXPECT_EQ(stateOf(guard), u"Panic");
        EXPECT_EQ(guard.integer(builtin::sprite_index), spr::GuardAim);
        EXPECT_EQ(guard.real(builtin::hspeed), 0);

        // "Eyes on hostile" aims once the Player (x 600) is more than 60 pixels away.
        for (double x : {539.0, 540.0}) {
            // The limit is strict: from 539 the Player is 61 pixels away and the guard aims, from
            // 540 he is exactly 60 away and it stays standing.
            const Self eyes = place(obj::Guard, x);
            eyes[var::state] = u"Eyes on hostile";
            eyes[builtin::image_index] = 0.4;
            game::guard_animation(eyes);
            EXPECT_EQ(eyes.integer(builtin::sprite_index), x == 539 ? spr::GuardAim : spr::GuardStand) << x;
        }
    }));
}

// The ends of the one-shot animations and the pinned pose (every sprite here has 4 frames).
TEST_F(GuardsRun, OneShotAnimationsEndOnTheirRestingFrames)
{
    struct Case
    {
        const char* name;
        const char16_t* state;
        int32_t sprite;
        double index;
        double x;
        // Sets two globals together, the player's state and the id of the guard he holds. A guard
        // in the state "Pinned" counts as held only while both agree, otherwise it has been let go
        // of.
        bool pinnedByThePlayer;
        int32_t spriteAfter;
        double indexAfter;
        double speedAfter;
    };
    // A speed other than 0, so that an expected speed of 0 means the animation was stopped and an
    // expected kSpeed means it was left running.
    constexpr double kSpeed = 0.2;
    // With four frames, an index of 3.5 is in the last one and has played out, while 2 has not. A
    // held guard goes back to frame 0 and stops from 2.5 but plays on at 1.5; let go of at 1.5, it
    // jumps to frame 3 and stops. A knocked guard at x 600, where the Player is, changes to the
    // pinned picture and keeps its index; at 250 it keeps its own picture.
    const Case cases[] = {
        {"pinned, held past its third frame", u"Pinned", spr::GuardPinned, 2.5, 250, true, spr::GuardPinned, 0, 0},
        {"pinned, before it", u"Pinned", spr::GuardPinned, 1.5, 250, true, spr::GuardPinned, 1.5, kSpeed},
        {"let go of", u"Pinned", spr::GuardPinned, 1.5, 250, false, spr::GuardPinned, 3, 0},
        {"knocked over under the Player", u"Stunned", spr::GuardKnocked, 3.5, 600, false, spr::GuardPinned, 3.5,
         kSpeed},
        {"knocked over alone", u"Stunned", spr::GuardKnocked, 3.5, 250, false, spr::GuardKnocked, 3.5, kSpeed},
        {"a scan played out", u"Scanning", spr::GuardScan, 3.5, 250, false, spr::GuardStand, 0, 0},
        {"a switch pressed", u"Switching", spr::GuardSwitch, 3.5, 250, false, spr::GuardStand, 0, 0},
        {"aiming played out", u"Panic", spr::GuardAim, 3.5, 250, false, spr::GuardAim, 0, 0},
        {"aiming, not yet", u"Panic", spr::GuardAim, 2, 250, false, spr::GuardAim, 2, kSpeed},
    };
    ASSERT_TRUE(run(1, [&](int) {
        for (const Case& c : cases) {
            const Self guard = place(obj::Guard, c.x);
            guard[var::state] = c.state;
            guard[builtin::sprite_index] = game::sprite(c.sprite);
            guard[builtin::image_index] = c.index;
            guard[builtin::image_speed] = kSpeed;
            // Both globals are written for every case, so a held guard's id cannot carry over into
            // the next case, whose guard is another instance.
            game::global(glb::player_state) = c.pinnedByThePlayer ? u"Pinned" : u"Down";
            game::global(glb::pinned_guard) = c.pinnedByThePlayer ? guard.id() : 0;
            game::guard_animation(guard);
            EXPECT_EQ(guard.integer(builtin::sprite_index), c.spriteAfter) << c.name;
            EXPECT_EQ(guard.real(builtin::image_index), c.indexAfter) << c.name;
            EXPECT_EQ(guard.real(builtin::image_speed), c.speedAfter) << c.name;
            gml::destroyInstance(guard.handle());
        }
        // The last case leaves the state at "Down" too; setting it here keeps the staggering
        // guard's check free of the order of the table.
        game::global(glb::player_state) = u"Down";
        // A staggering guard slows by decel (0.5) a step.
        const Self staggering = place(obj::Guard, 250);
        staggering[var::state] = u"Stagger";
        staggering[builtin::sprite_index] = game::sprite(spr::GuardKnocked);
        staggering[builtin::hspeed] = 2;
        game::guard_animation(staggering);
        EXPECT_EQ(staggering.real(builtin::hspeed), 1.5);
    }));
}

// Facing follows the way the guard moves, and turns it toward a Player touching its back (the
// Player's box spans x 593-606).
TEST_F(GuardsRun, GuardsFaceTheirWayAndThePlayerAtTheirBack)
{
    struct Case
    {
        const char* name;
        double x;
        const char16_t* state;
        double onFeet;
        double hspeed;
        double facing;
        int32_t playerSprite;
        double facingAfter;
    };
    // A guard's box runs from x - 8 to x + 7. At 614 it covers 606-621 and shares column 606 with
    // the Player; at 586 it covers 578-593 and shares column 593. Speed is 0 in these cases, so a
    // turn can come only from the touch. Leaving an elevator, the Player turns nobody.
    const Case cases[] = {
        {"moving right", 250, u"Moving", 1, 1, -1, spr::PlayerStand, 1},
        {"moving left", 250, u"Moving", 1, -1, 1, spr::PlayerStand, -1},
        {"off its feet", 250, u"Moving", 0, 1, -1, spr::PlayerStand, -1},
        {"falling", 250, u"Falling", 1, 1, -1, spr::PlayerStand, -1},
        {"the Player behind, on its left", 614, u"Guarding", 1, 0, 1, spr::PlayerStand, -1},
        {"the Player behind, on its right", 586, u"Guarding", 1, 0, -1, spr::PlayerStand, 1},
        {"the Player leaving an elevator", 614, u"Guarding", 1, 0, 1, spr::ElevatorExit, 1},
    };
    ASSERT_TRUE(run(1, [&](int) {
        for (const Case& c : cases) {
            const Self guard = place(obj::Guard, c.x);
            guard[var::state] = c.state;
            guard[var::on_feet] = c.onFeet;
            guard[builtin::hspeed] = c.hspeed;
            guard[builtin::image_xscale] = c.facing;
            // The Player is shared by all the cases, so his picture is set for each one and put
            // back to standing after the loop.
            player()[builtin::sprite_index] = game::sprite(c.playerSprite);
            game::guard_facing(guard);
            EXPECT_EQ(guard.real(builtin::image_xscale), c.facingAfter) << c.name;
            gml::destroyInstance(guard.handle());
        }
        player()[builtin::sprite_index] = game::sprite(spr::PlayerStand);
    }));
}

// The hotspot follows its guard, keeping its box's edges at their distances from the box's
// centre at creation; it goes a step after its owner, or at once in the editor. The shared alarm
// body marks its variable; a body draws tinted black in the Dedazirav view.
TEST_F(GuardsRun, HotspotsFollowTheirOwnersAndBodiesDrawTinted)
{
    // Kept outside the callback because they are made in frame 1 and looked at in later frames,
    // after the runtime has stepped and drawn them.
    Self kept, orphan, editing, marked, tinted;
    ASSERT_TRUE(run(4, [&](int frame) {
        if (frame == 1) {
            const Self guard = place(obj::Guard, 250);
            kept = guard[var::hotspot].instance();
            // The box 242-257 x 368-399: the hotspot at its centre, rounded half up.
            EXPECT_EQ(kept.real(builtin::x), 250);
            // The box's centre is (242 + 257) / 2 = 249.5 across and (368 + 399) / 2 = 383.5 down,
            // which round to 250 and 384.
            EXPECT_EQ(kept.real(builtin::y), 384);
            // Following puts the hotspot on the guard's own position, so y goes from the centre,
            // 384, to 399. The edges keep their offsets from the first centre: -8 and +7 across
            // give 262 and 277, -16 and +15 down give 383 and 414.
            guard[builtin::x] = 270;
            game::description_hotspot_follow(guard);
            EXPECT_EQ(kept.real(builtin::x), 270);
            EXPECT_EQ(kept.real(builtin::y), kStanding);
            EXPECT_EQ(kept.real(var::remembered_bbox_left), 262);
            EXPECT_EQ(kept.real(var::remembered_bbox_right), 277);
            EXPECT_EQ(kept.real(var::remembered_bbox_top), 383);
            EXPECT_EQ(kept.real(var::remembered_bbox_bottom), 414);

            const Self gone = place(obj::Guard, 300);
            orphan = gone[var::hotspot].instance();
            // The owner goes but its hotspot is left to find that out in its own step, which is
            // why its absence is checked in frame 2 and not here.
            gml::destroyInstance(gone.handle());
            editing = place(obj::Guard, 350)[var::hotspot].instance();

            marked = place(obj::Guard, 400);
            // An alarm of 1 runs out in the next step, so its mark can be read in frame 2.
            marked.alarm(game::guard_alarm::SwitchWait) = 1;
            tinted = place(obj::GuardBody, 450);
            // View 2 gives the black tint and view 1 the white one. The tint is read one frame
            // after each change, once the body has been through the runtime with the new view.
            game::first(obj::MenuController)[var::view_mode] = 2;
            return;
        }
        if (frame == 2) {
            EXPECT_TRUE(gml::instance_exists(kept.handle()));
            EXPECT_FALSE(gml::instance_exists(orphan.handle()));
            EXPECT_EQ(marked.real(var::shared_alarm_mark), 1);
            EXPECT_EQ(colourOf(tinted[var::dedazirav_tint]), 0x000000);
            game::first(obj::MenuController)[var::view_mode] = 1;
            return;
        }
        if (frame == 3) {
            EXPECT_EQ(colourOf(tinted[var::dedazirav_tint]), 0xFFFFFF);
            EXPECT_TRUE(gml::instance_exists(editing.handle()));
            // This hotspot's owner is alive, so the editor mode alone must remove it by frame 4.
            game::global(glb::editor_mode) = 1;
            return;
        }
        EXPECT_FALSE(gml::instance_exists(editing.handle()));
        game::global(glb::editor_mode) = 0;
    }));
}

// Uses each guard's own fixing pictures, since the frame that sounds depends on both the kind and
// the pose. The sound list is emptied between the two guards, so each is checked for a single
// sound.
TEST_F(GuardsRun, FixingTheGunCocksItOnceAtTheKindsFrame)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self guard = place(obj::Guard, 250);
        guard[var::state] = u"Fixing Gun";
        guard[builtin::sprite_index] = guard[var::spr_fix_gun];
        guard[builtin::image_index] = 0;
        guard[builtin::image_speed] = 0.2;
        // 60 steps of 0.2 from 0 stay below 12 in doubles; the 61st reaches it.
        animate(guard, 60);
        EXPECT_TRUE(sounds.empty());
        animate(guard, 1);
        EXPECT_EQ(sounds, std::vector<std::string>{"play 11"});
        // The 61st step brings the index to about 12.2, yet 13 is expected: the index is put on
        // the next frame outright, so the frame that sounds is not met again. Ten more steps then
        // reach about 15 without a second sound.
        EXPECT_EQ(guard.real(builtin::image_index), 13);
        animate(guard, 10);
        EXPECT_EQ(sounds.size(), 1u);
        sounds.clear();

        // The other fixing pose sounds at the kind's frame: an Enforcer's 12, not the Guard's 30.
        const Self enforcer = place(obj::EnforcerGuard, 300);
        enforcer[var::state] = u"Fixing Gun";
        enforcer[builtin::sprite_index] = enforcer[var::spr_fix_gun_alt];
        // Speed 0 leaves the index wholly to the test: 30.5 must stay silent and 12.2 must sound.
        // In this pose the index moves on by one and keeps its fraction, 12.2 to 13.2, hence the
        // comparison that allows for rounding.
        enforcer[builtin::image_speed] = 0;
        enforcer[builtin::image_index] = 30.5;
        game::guard_animation(enforcer);
        EXPECT_TRUE(sounds.empty());
        enforcer[builtin::image_index] = 12.2;
        game::guard_animation(enforcer);
        EXPECT_EQ(sounds, std::vector<std::string>{"play 11"});
        EXPECT_DOUBLE_EQ(enforcer.real(builtin::image_index), 13.2);
    }));
}

// The player's bump panics whatever character it meets: one without an aiming sprite (the Player
// here, as any character that is no guard) panics with the sprite it shows.
TEST_F(GuardsRun, PanicKeepsTheSpriteOfACharacterWithoutAnAimingSprite)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        // A character off its feet does not panic, so the Player is put on his feet and in a state
        // that panic can replace.
        me[var::on_feet] = 1;
        me[var::state] = u"Patrol";
        const double sprite = me.real(builtin::sprite_index);
        // Without a picture to begin with, the comparison after the panic would show nothing.
        ASSERT_GE(sprite, 0);
        game::guard_panic(me);
        EXPECT_EQ(me.real(builtin::sprite_index), sprite);
        EXPECT_EQ(stateOf(me), u"Panic");
    }));
}

// First tries who may panic at all, then follows one panicking guard through the runtime. The run
// lasts 80 frames although the second turn comes by frame 46 at the latest (21 + 25), so a third
// turn would be recorded too and fail the count.
TEST_F(GuardsRun, APanickingGuardTurnsTwiceThenGuards)
{
    struct Case
    {
        const char16_t* state;
        const char16_t* kind;
        double onFeet;
        const char16_t* stateAfter;
        int32_t sprite;
    };
    // Pinned, unconscious and dead guards, snipers and guards off their feet are left as they
    // were, picture included. The kind "Brannock" is the exception: even off its feet it is stood
    // up, shown surrendering and set to "Guarding" instead of "Panic".
    const Case cases[] = {
        {u"Pinned", u"Guard", 1, u"Pinned", spr::GuardStand},
        {u"Unconscious", u"Guard", 1, u"Unconscious", spr::GuardStand},
        {u"Dead", u"Guard", 1, u"Dead", spr::GuardStand},
        {u"Guarding", u"Sniper", 1, u"Guarding", spr::GuardStand},
        {u"Guarding", u"Guard", 0, u"Guarding", spr::GuardStand},
        {u"Stagger", u"Brannock", 0, u"Guarding", spr::BossSurrender},
        {u"Patrol", u"Guard", 1, u"Panic", spr::GuardAim},
    };
    Self panicking;
    std::vector<int> turns;
    std::u16string stateAfterTurns;
    int32_t alarm4AfterTurns = 0;
    ASSERT_TRUE(run(80, [&](int frame) {
        if (frame == 1) {
            for (const Case& c : cases) {
                const Self guard = place(obj::Guard, 250);
                guard[var::state] = c.state;
                guard[var::kind] = c.kind;
                guard[var::on_feet] = c.onFeet;
                game::guard_panic(guard);
                EXPECT_EQ(stateOf(guard), c.stateAfter) << (&c - cases);
                EXPECT_EQ(guard.integer(builtin::sprite_index), c.sprite) << (&c - cases);
                if (std::u16string(c.kind) == u"Brannock") {
                    EXPECT_EQ(guard.real(var::on_feet), 1);
                }
                gml::destroyInstance(guard.handle());
            }
            // Pinned meanwhile: the turn does nothing and is not armed again.
            const Self pinned = place(obj::Guard, 250);
            pinned[var::state] = u"Pinned";
            // The alarm's handler is called directly here. The facing stays at 1 and the alarm
            // reads -1, meaning unarmed.
            game::guard_panic_turn_alarm(pinned, Self());
            EXPECT_EQ(pinned.real(builtin::image_xscale), 1);
            EXPECT_EQ(pinned.alarm(game::guard_alarm::PanicTurn).integer(), -1);
            gml::destroyInstance(pinned.handle());

            panicking = place(obj::Guard, 250);
            game::guard_panic(panicking);
            EXPECT_EQ(panicking.alarm(game::guard_alarm::PanicTurn).integer(), 20);
            EXPECT_EQ(panicking.real(var::panic_turns), 2);
            return;
        }
        // Static, so that the facing seen last survives from one call of the callback to the next.
        // It starts at 1, the facing of a newly placed guard, and two turns bring it back to 1.
        static double facing = 1;
        if (panicking.real(builtin::image_xscale) != facing) {
            facing = panicking.real(builtin::image_xscale);
            turns.push_back(frame);
            // State and alarm are read in the very frame of the second turn, because the alarm
            // counts down from then on.
            if (turns.size() == 2) {
                stateAfterTurns = stateOf(panicking);
                alarm4AfterTurns = panicking.alarm(game::guard_alarm::BackToPatrol).integer();
            }
        }
    }));
    // Armed after frame 1 for 20 steps: the first turn in frame 21, the second 15 to 25 later.
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0], 21);
    EXPECT_GE(turns[1] - turns[0], 15);
    EXPECT_LE(turns[1] - turns[0], 25);
    EXPECT_EQ(stateAfterTurns, u"Guarding");
    // Allows for one count between the arming at 300 and the reading in the callback.
    EXPECT_GE(alarm4AfterTurns, 299);
    EXPECT_LE(alarm4AfterTurns, 300);
}

// The reach differs by direction: 199 across is heard and 200 is not, 63 up is heard (399 - 336)
// and 64 is not. A noise straight at the guard's x is on neither side and turns nobody, and a
// sniper ignores one behind it.
TEST_F(GuardsRun, ANoiseTurnsGuardingGuardsFacingAwayWithinTheRadius)
{
    struct Case
    {
        const char* name;
        double noiseX;
        double noiseY;
        const char16_t* kind;
        double facingAfter;
    };
    // The guard stands at (300, 399) facing left.
    const Case cases[] = {
        {"behind it at 199", 499, 399, u"Guard", 1},  {"behind it at 200", 500, 399, u"Guard", -1},
        {"64 above", 310, 335, u"Guard", -1},         {"63 above", 310, 336, u"Guard", 1},
        {"level with it", 300, 399, u"Guard", -1},    {"in front of it", 200, 399, u"Guard", -1},
        {"a sniper", 400, 399, u"Sniper", -1},
    };
    ASSERT_TRUE(run(1, [&](int) {
        // Only this guard guards: the room's own are sent off.
        game::with(obj::Guard, [](Self g) { g[var::state] = u"Moving"; });
        const Self guard = place(obj::Guard, 300);
        for (const Case& c : cases) {
            // One guard serves all the cases, so its facing is set back to the left each time;
            // otherwise a turn in one case would decide the next.
            guard[builtin::image_xscale] = -1;
            guard[var::kind] = c.kind;
            game::guards_face_noise(player(), c.noiseX, c.noiseY, 200);
            EXPECT_EQ(guard.real(builtin::image_xscale), c.facingAfter) << c.name;
            // The count is kept in the caller's loop_i, here the Player's. It ends at the number
            // of guards in the room, so the loop passes over those that do not turn without
            // stopping at them.
            EXPECT_EQ(player().integer(var::loop_i), game::count(obj::Guard)) << c.name;
        }
    }));
}

TEST_F(GuardsRun, BodiesPlayOnceAndLieStill)
{
    struct Case
    {
        int32_t object;
        double imageSpeed;
        int32_t behind;
        int32_t front;
    };
    const Case cases[] = {
        {obj::GuardBody, 0.75, spr::GuardShotBehind, spr::GuardShotFront},
        {obj::GuardBodyEnforcer, 0.3, spr::EnforcerShotBehind, spr::EnforcerShotFront},
        {obj::GuardBodyPro, 0.75, spr::ProShotBehind, spr::ProShotFront},
        {obj::GuardBodyBoss, 0.3, spr::BossShotBehind, spr::BossShotFront},
    };
    // One body plays and the other starts at speed 0. At 0.75 a step the index goes from 3.75 to
    // 4.5 and never meets 4 by itself, so the exact 4 in frame 30 shows that the end sets the
    // index as well as the speed.
    Self fast, still;
    ASSERT_TRUE(run(30, [&](int frame) {
        if (frame == 1) {
            for (const Case& c : cases) {
                const Self body = place(c.object, 250);
                EXPECT_EQ(body.real(builtin::image_speed), c.imageSpeed) << c.object;
                EXPECT_EQ(body.integer(var::spr_shot_behind), c.behind) << c.object;
                EXPECT_EQ(body.integer(var::spr_shot_front), c.front) << c.object;
            }
            fast = place(obj::GuardBody, 200);
            fast[builtin::sprite_index] = game::sprite(spr::GuardShotBehind);
            still = place(obj::GuardBody, 220);
            still[builtin::sprite_index] = game::sprite(spr::GuardShotFront);
            still[builtin::image_speed] = 0;
        }
        if (frame == 30) {
            EXPECT_EQ(fast.real(builtin::image_index), 4);
            EXPECT_EQ(fast.real(builtin::image_speed), 0);
            EXPECT_EQ(still.real(builtin::image_index), 0);
        }
    }));
}

TEST_F(GuardsRun, ThePatrolMarkerSendsTheNearestGuardAndTheStepKeepsItsOrder)
{
    // Frame 1 looks at the marker, frame 2 at the guard's step. The callback does nothing in frame
    // 3, which lets the runtime go once more through a room that has lost its Player and a guard's
    // hotspot.
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame == 1) {
            // The room's marker sent guard A (at 200, the nearest) on patrol and went.
            EXPECT_EQ(game::count(obj::PatrolMarker), 0);
            EXPECT_EQ(stateOf(game::first(obj::Guard)), u"Patrol");
            EXPECT_EQ(game::first(obj::Guard).real(builtin::hspeed), 1);

            // In the editor a marker stays; with no guard left it goes all the same.
            game::global(glb::editor_mode) = 1;
            const Self editing = place(obj::PatrolMarker, 100);
            // Called directly, first with the editor on and then with it off and every guard
            // destroyed, so that the same marker shows both outcomes.
            game::patrol_marker_step(editing, Self());
            EXPECT_TRUE(gml::instance_exists(editing.handle()));
            game::global(glb::editor_mode) = 0;
            game::with(obj::Guard, [](Self g) { gml::destroyInstance(g.handle()); });
            game::patrol_marker_step(editing, Self());
            EXPECT_FALSE(gml::instance_exists(editing.handle()));
            return;
        }
        if (frame == 2) {
            // A dead guard keeps its hotspot on it and animates, and does nothing else; its gone
            // noise and gone hotspot are no concern of the step.
            const Self dead = place(obj::Guard, 250);
            dead[var::state] = u"Dead";
            // Moving left would turn a living guard to -1; the facing of 1 checked below shows
            // that the dead one is not turned.
            dead[builtin::hspeed] = -2;
            dead[builtin::x] = 260;
            game::guard_step(dead, Self());
            const Self hotspot = dead[var::hotspot].instance();
            EXPECT_EQ(hotspot.real(builtin::x), 260);
            EXPECT_EQ(dead.real(builtin::image_xscale), 1);

            const Self noise = place(obj::SoundEvent, 230, 390);
            const Self walker = place(obj::Guard, 300);
            walker[var::followed_sound] = noise.id();
            game::guard_follow_sound(walker);
            EXPECT_EQ(walker.real(var::target_x), 230);
            // 64 rows over the guard's 399, too far up to be followed. The target is cleared
            // first, so a 0 afterwards means that nothing was written.
            noise[builtin::y] = 335;
            walker[var::target_x] = 0;
            game::guard_follow_sound(walker);
            EXPECT_EQ(walker.real(var::target_x), 0);
            gml::destroyInstance(noise.handle());
            gml::destroyInstance(walker[var::hotspot].value());
            // The walker still holds the ids of a noise and a hotspot that are gone, and now there
            // is no Player either. The step has to get through all three absences and leave the
            // target at 0.
            game::with(obj::Player, [](Self p) { gml::destroyInstance(p.handle()); });
            game::guard_step(walker, Self());
            EXPECT_EQ(walker.real(var::target_x), 0);

            // In the editor the step does nothing at all.
            game::global(glb::editor_mode) = 1;
            // Hangs at y 300, far above the floor, with a speed to the right, so a step that did
            // act would have something to change in its gravity or on_feet.
            const Self idle = place(obj::Guard, 350, 300);
            idle[builtin::hspeed] = 1;
            game::guard_step(idle, Self());
            EXPECT_EQ(idle.real(builtin::gravity), 0);
            EXPECT_EQ(idle.real(var::on_feet), 1);
            game::global(glb::editor_mode) = 0;
        }
    }));
}

} // namespace
