// Walking to a target, the alarm-0 pass and the stages of a noise reaction, in room "patrol" of
// the guards area (a floor's top at y 400 over x 0-479 with a wall at x 96-111 on it, a
// NoiseArea over it, the Player at x 600 on a floor of its own).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "gml/deferred_destroys.h"
#include "tests/game/player/player_run.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using GuardsRun = vtest::PlayerRun;

// The standing row, one above the floor's top at y 400. The tests also use it as floor_y, so a
// target_y equal to it means a target on the guard's own floor.
constexpr double kStanding = 399;

Self place(int32_t object, double x, double y = kStanding)
{
    return Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[object]));
}

// A guard of its own: the room's guards are taken away first, so nothing else reacts.
Self loneGuard(double x)
{
    game::with(obj::Guard, [](Self g) { gml::destroyInstance(g.handle()); });
    return place(obj::Guard, x);
}

// Whether a noise still exists changes what a guard does on arriving at a sound, and the "at a
// position" case leaves its noise behind. Clearing them before each case keeps one row from
// deciding the next.
void destroyNoises()
{
    game::with(obj::SoundEvent, [](Self n) { gml::destroyInstance(n.handle()); });
}

// Each row gets a fresh guard and exactly one direct call of guard_move_to_target, so the values
// checked are the outcome of a single pass and not of a walk over several frames.
TEST_F(GuardsRun, AMovingGuardWalksToItsTargetAndSettlesThere)
{
    struct Case
    {
        const char* name;
        double x;
        // The sign matters as well as the size: the wall and drop rows start with a speed toward
        // the obstacle, and the last row starts at the floor's end but heads inward, so it must
        // not count as a drop.
        double hspeed; // before the pass: the side it walks to
        double targetX;
        const char16_t* targetKind;
        bool noise; // a SoundEvent exists
        // After the pass.
        double hspeedAfter;
        double facingAfter;
        const char16_t* stateAfter;
        const char16_t* targetKindAfter;
        // The alarm is set to -1 before the pass, so -1 here means the pass left it alone.
        // Settling at a sound arms it at 250, being blocked by a wall or a drop at 300.
        int32_t alarm4After;
        const char16_t* reactionAfter;
        // Also false for rows that make no noise, since the empty Self they hold refers to no
        // instance.
        bool noiseLeft;
    };
    // Speed is a fifth of the distance left, capped at 4. From x 300, a target at 400 gives 100 /
    // 5 = 20, cut to 4; one at 290 gives -10 / 5 = -2; one at 302 gives 0.4. Arrival needs less
    // than 2 pixels: 301.9 and 298.1 settle, 302 does not. The guard still turns to the target's
    // side when it arrives, hence -1 for 299 and 298.1.
    const Case cases[] = {
        {"far: max_speed", 300, 0, 400, u"Sound", false, 4, 1, u"Moving", u"Sound", -1, u"Suspicious", false},
        {"near: a fifth of the rest", 300, 0, 290, u"Sound", false, -2, -1, u"Moving", u"Sound", -1, u"Suspicious", false},
        {"at a sound, a noise left", 300, 0, 301.9, u"Sound", true, 0, 1, u"Panic", u"None", 250, u"No", false},
        {"at a sound, none left", 300, 0, 298.1, u"Sound", false, 0, -1, u"Panic", u"None", 250, u"Suspicious", false},
        {"2 pixels off a sound: not yet", 300, 0, 302, u"Sound", false, 0.4, 1, u"Moving", u"Sound", -1, u"Suspicious",
         false},
        {"at a position", 300, 0, 299, u"Position", true, 0, -1, u"Moving", u"None", -1, u"Suspicious", true},
        {"no target: arrived at once", 300, 0, 200, u"None", false, 0, -1, u"Moving", u"None", -1, u"Suspicious", false},
        // The wall (x 96-111) meets the box mirrored about x 118 (111-126).
        {"a wall ahead", 122, -4, 50, u"Sound", false, 0, 1, u"Guarding", u"Sound", 300, u"No", false},
        // Walking right at x 470: the floor one body width on (from x 489) has ended at 479.
        {"a drop ahead on the right", 470, 4, 600, u"Sound", false, 0, 1, u"Guarding", u"Sound", 300, u"No", false},
        // Walking left from the floor's right-hand end: the floor lies on its walking side.
        {"walking left from the right-hand edge", 478, -4, 400, u"Sound", false, -4, -1, u"Moving", u"Sound", -1,
         u"Suspicious", false},
    };
    ASSERT_TRUE(run(1, [&](int) {
        for (const Case& c : cases) {
            const Self guard = loneGuard(c.x);
            destroyNoises();
            const Self noise = c.noise ? place(obj::SoundEvent, c.x + 50, 390) : Self();
            guard[var::state] = u"Moving";
            guard[var::floor_y] = kStanding;
            // Equal to floor_y, so the guard steers by target_x; a different value would send it
            // toward route_x, as the part after the loop shows.
            guard[var::target_y] = kStanding;
            guard[var::target_x] = c.targetX;
            guard[var::target_kind] = c.targetKind;
            guard[var::reaction] = u"Suspicious";
            guard[var::followed_sound] = noise;
            guard[builtin::hspeed] = c.hspeed;
            guard[builtin::image_xscale] = 1;
            guard.alarm(game::guard_alarm::BackToPatrol) = -1;
            game::guard_move_to_target(guard);
            // Compared with a tolerance because 0.4 has no exact binary form; the facing checked
            // next is a whole number and can be compared exactly.
            EXPECT_DOUBLE_EQ(guard.real(builtin::hspeed), c.hspeedAfter) << c.name;
            EXPECT_EQ(guard.real(builtin::image_xscale), c.facingAfter) << c.name;
            EXPECT_EQ(guard.text(var::state), c.stateAfter) << c.name;
            EXPECT_EQ(guard.text(var::target_kind), c.targetKindAfter) << c.name;
            EXPECT_EQ(guard.alarm(game::guard_alarm::BackToPatrol).integer(), c.alarm4After) << c.name;
            EXPECT_EQ(guard.text(var::reaction), c.reactionAfter) << c.name;
            EXPECT_EQ(gml::instance_exists(noise.handle()), c.noiseLeft) << c.name;
            // Wrapped in a string so that the text is compared; two char16_t pointers would
            // compare by address.
            if (std::u16string(c.stateAfter) == u"Panic") {
                EXPECT_EQ(guard[var::followed_sound].kind(), game::GMLVarKind::None) << c.name;
            }
        }

        // The target on another floor: the guard heads for route_x, and is not tested for arrival.
        const Self guard = loneGuard(300);
        guard[var::state] = u"Moving";
        guard[var::floor_y] = kStanding;
        guard[var::target_y] = 269;
        // The guard's own x on purpose: if arrival were tested here, it would stop and its
        // target_kind would become "None". Walking on at -4 with "Sound" kept shows that the test
        // is skipped.
        guard[var::target_x] = 300;
        guard[var::target_kind] = u"Sound";
        guard[var::route_x] = 200;
        // Set beforehand so that the 0 expected below can only come from the pass, which clears it
        // while the guard walks toward its route.
        guard[var::stair_turn_done] = 1;
        game::guard_move_to_target(guard);
        EXPECT_EQ(guard.real(builtin::hspeed), -4);
        EXPECT_EQ(guard.real(builtin::image_xscale), -1);
        EXPECT_EQ(guard.real(var::stair_turn_done), 0);
        EXPECT_EQ(guard.text(var::target_kind), u"Sound");
        // With the route point under its feet there is no distance left, so the speed is 0, and
        // the guard keeps the facing it had from the walk left.
        guard[var::route_x] = 300;
        game::guard_move_to_target(guard);
        EXPECT_EQ(guard.real(builtin::hspeed), 0);
        EXPECT_EQ(guard.real(builtin::x), 300);
        EXPECT_EQ(guard.real(builtin::image_xscale), -1);
    }));
}

TEST_F(GuardsRun, TheAlarmZeroPassSettlesStatesThenWalksAndReacts)
{
    struct Case
    {
        const char* name;
        const char16_t* state;
        const char16_t* kind;
        // At 0 the pass arms its alarm again but does nothing else: state and reaction stay as
        // they were.
        double onFeet;
        bool editor;
        bool controlsLocked;
        // After the pass.
        int32_t alarm0After;
        const char16_t* stateAfter;
        const char16_t* reactionAfter;
        int32_t alarm4After;
    };
    // The reaction shows how far a pass got: "Suspicious Reacting" means it reached the reaction
    // step. The editor and dead rows end without arming alarm 0 again; the others set it to 2. A
    // guard fixing its gun or getting up from a pin first changes state and then reacts within the
    // same pass, while locked controls turn "Moving" into "Guarding" and hold the reaction back.
    const Case cases[] = {
        {"in the editor", u"Guarding", u"Guard", 1, true, false, -1, u"Guarding", u"Suspicious", -1},
        {"dead", u"Dead", u"Guard", 1, false, false, -1, u"Dead", u"Suspicious", -1},
        {"off its feet", u"Moving", u"Guard", 0, false, false, 2, u"Moving", u"Suspicious", -1},
        {"fixing its gun", u"Fixing Gun", u"Guard", 1, false, false, 2, u"Guarding", u"Suspicious Reacting", 30},
        {"controls locked", u"Moving", u"Guard", 1, false, true, 2, u"Guarding", u"Suspicious", -1},
        {"up again after a pin", u"Pinned", u"Guard", 1, false, false, 2, u"Panic", u"Suspicious Reacting", -1},
        {"the boss pinned", u"Pinned", u"Brannock", 1, false, false, 2, u"Pinned", u"Suspicious", -1},
        // No target: arrived at once, so it stops where it is.
        {"moving", u"Moving", u"Guard", 1, false, false, 2, u"Moving", u"Suspicious Reacting", -1},
        {"a sniper does not react", u"Guarding", u"Sniper", 1, false, false, 2, u"Guarding", u"Suspicious", -1},
    };
    ASSERT_TRUE(run(1, [&](int) {
        for (const Case& c : cases) {
            const Self guard = loneGuard(300);
            guard[var::state] = c.state;
            guard[var::kind] = c.kind;
            guard[var::on_feet] = c.onFeet;
            guard[var::reaction] = u"Suspicious";
            guard[var::target_kind] = u"None";
            guard[var::target_y] = 200;
            guard[var::floor_y] = 200;
            // Not zero, so that a speed of 0 afterwards proves the pass stopped the guard.
            guard[builtin::hspeed] = 3;
            guard.alarm(game::guard_alarm::Reasoning) = -1;
            guard.alarm(game::guard_alarm::BackToPatrol) = -1;
            game::global(glb::editor_mode) = c.editor ? 1 : 0;
            game::global(glb::controls_locked) = c.controlsLocked ? 1 : 0;
            game::guard_reasoning_alarm(guard, Self());
            // These globals are shared by everything in the room, so they are put back before the
            // checks and cannot leak into the next row.
            game::global(glb::editor_mode) = 0;
            game::global(glb::controls_locked) = 0;
            EXPECT_EQ(guard.alarm(game::guard_alarm::Reasoning).integer(), c.alarm0After) << c.name;
            EXPECT_EQ(guard.text(var::state), c.stateAfter) << c.name;
            EXPECT_EQ(guard.text(var::reaction), c.reactionAfter) << c.name;
            EXPECT_EQ(guard.alarm(game::guard_alarm::BackToPatrol).integer(), c.alarm4After) << c.name;
            const std::u16string after = c.stateAfter;
            // The row that is off its feet also ends in "Moving", but its pass stops before the
            // walk, so its speed is left out.
            if (after == u"Moving" && c.onFeet == 1) {
                EXPECT_EQ(guard.real(builtin::hspeed), 0) << c.name;
            }
            if (std::string(c.name) == "fixing its gun") {
                EXPECT_EQ(guard.integer(builtin::sprite_index), spr::GuardAim);
                EXPECT_EQ(guard.real(builtin::image_index), 0);
            }
            if (c.controlsLocked) {
                EXPECT_EQ(guard.real(builtin::hspeed), 0);
            }
            if (after == u"Panic") {
                EXPECT_EQ(guard.alarm(game::guard_alarm::PanicTurn).integer(), 20);
            }
        }
    }));
}

// A "Suspicious" guard sets off about 20 steps after the pass that sees it; a "Small" one turns
// toward the noise then, once it is not walking.
TEST_F(GuardsRun, ReactionsWaitTheirStagesBeforeTheGuardActs)
{
    // Kept outside the callback, which runs once per frame, so that the guards made in frame 1 can
    // be followed through the later ones.
    Self suspicious, small, walking;
    int movingAt = 0, smallTurnedAt = 0;
    std::vector<std::u16string> stages;
    ASSERT_TRUE(run(60, [&](int frame) {
        if (frame == 1) {
            suspicious = loneGuard(300);
            suspicious[var::reaction] = u"Suspicious";
            suspicious[var::target_x] = 250;
            suspicious[var::target_kind] = u"Sound";
            // Made with place, because loneGuard would destroy the suspicious guard created just
            // above.
            small = place(obj::Guard, 200);
            small[var::reaction] = u"Small";
            // Facing right at x 200 with the noise at x 100 on its left, so turning toward it
            // shows as a change to -1.
            small[builtin::image_xscale] = 1;
            // The guards learn noise_x from their area.
            game::first(obj::NoiseArea)[var::area_noise_x] = 100;
            walking = place(obj::Guard, 400);
            walking[var::state] = u"Moving";
            walking[var::reaction] = u"Small";
            walking[var::target_kind] = u"Position";
            // It arrives well before frame 30, but arriving at a "Position" leaves the state at
            // "Moving", and that is what keeps its reaction waiting.
            walking[var::target_x] = 440;
            walking[builtin::image_xscale] = 1;
            for (const Self& g : {suspicious, small, walking})
                g.alarm(game::guard_alarm::Reasoning) = 1;
            // Nothing is recorded in frame 1, so the list of stages starts with what the first
            // pass made of "Suspicious", not with "Suspicious" itself.
            return;
        }
        const std::u16string stage = suspicious.text(var::reaction);
        // Only changes are kept, so the list gives the order of the stages whatever number of
        // frames each one lasts.
        if (stages.empty() || stages.back() != stage)
            stages.push_back(stage);
        if (!movingAt && suspicious.text(var::state) == u"Moving")
            movingAt = frame;
        if (!smallTurnedAt && small.real(builtin::image_xscale) == -1)
            smallTurnedAt = frame;
        if (frame == 30) {
            // Still "Moving" (it stands at its target): the "Small React" waits.
            EXPECT_EQ(walking.text(var::reaction), u"Small React");
            EXPECT_EQ(walking.real(builtin::image_xscale), 1);
            // Removes the one thing holding the turn back. Alarm 0 is armed at 2 by each pass, so
            // the four frames until the next check leave room for a pass to act.
            walking[var::state] = u"Guarding";
        }
        if (frame == 34) {
            EXPECT_EQ(walking.text(var::reaction), u"No");
            EXPECT_EQ(walking.real(builtin::image_xscale), -1);
            EXPECT_EQ(game::first(obj::NoiseArea).text(var::reaction), u"No");
        }
    }));
    // The first pass (frame 2) starts the 20-step wait; the pass after alarm 3 ran sets off.
    EXPECT_EQ(stages, (std::vector<std::u16string>{u"Suspicious Reacting", u"Suspicious React", u"No"}));
    // Frame 2 plus the 20-step wait gives 22 at the earliest. The upper bound of 26 leaves room
    // for the pass that follows the stage change, as passes do not run on every step.
    EXPECT_GE(movingAt, 2 + 20);
    EXPECT_LE(movingAt, 2 + 24);
    EXPECT_GE(smallTurnedAt, 2 + 20);
    EXPECT_LE(smallTurnedAt, 2 + 24);
}

// The alarm turns a "Reacting" stage into its "React" stage. A plain "Small" has not begun its
// wait and stays as it is.
TEST_F(GuardsRun, AlarmThreeMovesTheStageOnUnlessPinnedOrDead)
{
    struct Case
    {
        const char16_t* state;
        const char16_t* reaction;
        const char16_t* reactionAfter;
    };
    const Case cases[] = {
        {u"Guarding", u"Suspicious Reacting", u"Suspicious React"},
        {u"Moving", u"Small Reacting", u"Small React"},
        {u"Guarding", u"Small", u"Small"},
        {u"Pinned", u"Suspicious Reacting", u"Suspicious Reacting"},
        {u"Dead", u"Small Reacting", u"Small Reacting"},
    };
    ASSERT_TRUE(run(1, [&](int) {
        // One guard serves all rows, since each row sets both the state and the reaction before
        // the call.
        const Self guard = loneGuard(300);
        for (const Case& c : cases) {
            guard[var::state] = c.state;
            guard[var::reaction] = c.reaction;
            game::guard_reaction_stage_alarm(guard, Self());
            EXPECT_EQ(guard.text(var::reaction), c.reactionAfter);
        }
    }));
}

} // namespace
