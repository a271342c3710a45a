// The view modes, the stairwell entry, the jump charge start and the aim release, called on the
// Player of room P1 (the floor's top at y 600, the Player standing on it at x 320).
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/player/player.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/value_builtins.h"
#include "tests/game/player/player_run.h"

namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

using game::Self;
using game::Value;
using game::Var;
namespace builtin = gml::builtin;
using vtest::PlayerRun;

Var element(const Value& array, uint32_t index)
{
    return Var(array)[index];
}

// Holds the two modes these tests watch: view_mode is the mode asked for and applied_view_mode the
// one whose look is in place. The values used are 1 for normal, 2 for the Dedazirav view and 3 for
// aiming.
Self controller()
{
    return game::first(obj::MenuController);
}

// The Player at rest on the floor in the normal view, able to aim.
void atRest(Self me)
{
    game::global(glb::player_state) = u"Down";
    game::global(glb::player_can_act) = 1;
    game::global(glb::player_can_move) = 1;
    game::global(glb::controls_locked) = 0;
    me[builtin::sprite_index] = game::sprite(spr::PlayerStand);
    me[builtin::hspeed] = 0;
    me[builtin::gravity] = 0;
    // Equal to hspeed, because aiming is refused while the two differ.
    me[var::wanted_hspeed] = 0;
    me[var::can_aim] = 1;
    me[var::walk_speed] = 4;
    // Both are set, so a mode left by an earlier case cannot pass for one already applied.
    controller()[var::view_mode] = 1;
    controller()[var::applied_view_mode] = 1;
}

// Each case starts from atRest, which allows aiming, and changes one condition. A refusal must
// therefore come from that condition alone.
TEST_F(PlayerRun, AimingStartsOnlyAtTheWantedSpeedOnAFloorAndKeepsTheBoxBottom)
{
    struct Case
    {
        const char* what;
        std::function<void(Self)> change;
        bool starts;
    };
    // What counts is that hspeed matches wanted_hspeed, not that he stands still: 1 against 0 is
    // refused, while 4 against 4 starts.
    const std::vector<Case> cases = {
        {"still accelerating", [](Self me) { me[builtin::hspeed] = 1; }, false},
        {"no gun", [](Self me) { me[var::can_aim] = 0; }, false},
        {"aiming already", [](Self) { controller()[var::view_mode] = 3; }, false},
        {"on a wall", [](Self) { game::global(glb::player_state) = u"Left"; }, false},
        {"unable to act", [](Self) { game::global(glb::player_can_act) = 0; }, false},
        {"controls off", [](Self) { game::global(glb::controls_locked) = 1; }, false},
        {"walking at speed", [](Self me) { me[builtin::hspeed] = 4; me[var::wanted_hspeed] = 4; }, true},
        {"at rest", [](Self) {}, true},
    };
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        for (const Case& c : cases) {
            // Needed before every case, since a start leaves view mode 3, walk speed 1.5 and the
            // gun-drawing sprite behind.
            atRest(me);
            c.change(me);
            const double bottom = me.real(builtin::bbox_bottom);
            // Read after the change, because "aiming already" sets the mode to 3 and a refusal
            // must leave it there, not at 1.
            const double modeBefore = controller().real(var::view_mode);
            sounds.clear();
            game::aim_mode_start(me);
            if (!c.starts) {
                EXPECT_EQ(controller().real(var::view_mode), modeBefore) << c.what;
                EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand) << c.what;
                EXPECT_TRUE(sounds.empty()) << c.what;
                continue;
            }
            EXPECT_EQ(controller().real(var::view_mode), 3) << c.what;
            EXPECT_EQ(controller().real(var::applied_view_mode), 3) << c.what;
            EXPECT_EQ(me.real(var::walk_speed), 1.5) << c.what;
            EXPECT_EQ(sounds, std::vector<std::string>{"play 11"}) << c.what;
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerDrawGun) << c.what;
            EXPECT_EQ(me.real(builtin::image_index), 0) << c.what;
            EXPECT_EQ(me.real(builtin::image_speed), 0.3) << c.what;
            // The sprite has changed and its box may differ in height, so the bottom edge is
            // compared, not y: his feet must stay on the floor.
            EXPECT_EQ(me.real(builtin::bbox_bottom), bottom) << c.what;
        }
    }));
}

// One sequence on one Player: refused without the gadget, applied with it, called again, then
// undone. Each step relies on the state the one before it left, so the order must stay.
TEST_F(PlayerRun, TheDedaziravLookNeedsTheGadgetAndTheNormalLookPutsEverythingBack)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        atRest(me);
        // Two different colours, so the background checks can tell which of them was put in place.
        const Value normalColour = gml::make_color_rgb(32, 32, 48);
        const Value darkColour = gml::make_color_rgb(8, 16, 64);
        game::global(glb::normal_background_color) = normalColour;
        game::global(glb::dark_background_color) = darkColour;
        const double bottom = me.real(builtin::bbox_bottom);

        // Without the Dedazirav the mode is 2 but nothing changes on screen.
        game::global(glb::dedazirav_owned) = 0;
        controller()[var::view_mode] = 2;
        game::dedazirav_view_apply(me);
        EXPECT_EQ(controller().real(var::view_mode), 2);
        EXPECT_EQ(controller().real(var::applied_view_mode), 1);
        EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand);
        EXPECT_EQ(game::global(glb::player_can_act).real(), 1);

        // view_mode is still 2 and applied_view_mode still 1 from the refused call, so owning the
        // gadget is all that was lacking.
        game::global(glb::dedazirav_owned) = 1;
        game::dedazirav_view_apply(me);
        EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerDedaziravLook);
        EXPECT_EQ(me.real(builtin::image_speed), 0.3);
        EXPECT_EQ(me.real(builtin::bbox_bottom), bottom);
        EXPECT_EQ(game::global(glb::player_can_act).real(), 0);
        EXPECT_EQ(me.real(builtin::depth), -4000);
        // The eight background layers work as two sets: 0 to 3 show in the normal view and 4 to 7
        // in this one. Layer 3 must be hidden here and layer 4 visible.
        for (uint32_t layer = 0; layer < 8; ++layer)
            EXPECT_EQ(element(BuiltinGlobals::background_visible, layer).real(), layer >= 4 ? 1 : 0) << layer;
        EXPECT_EQ(BuiltinGlobals::background_color.to_int(), darkColour.to_int());
        EXPECT_EQ(controller().real(var::applied_view_mode), 2);

        // Applied once per entry: a second call changes nothing back.
        me[builtin::depth] = 7;
        game::dedazirav_view_apply(me);
        EXPECT_EQ(me.real(builtin::depth), 7);

        // Changing back must keep the animation's place, so this 2 has to survive the call.
        // Starting to aim, by contrast, resets the image to 0.
        me[builtin::image_index] = 2;
        game::normal_view_apply(me);
        EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand);
        EXPECT_EQ(me.real(builtin::image_index), 2);
        EXPECT_EQ(me.real(builtin::bbox_bottom), bottom);
        EXPECT_EQ(me.real(var::walk_speed), 4);
        EXPECT_EQ(game::global(glb::player_can_act).real(), 1);
        // The depth was 7 just before the call, so -64 shows that the call itself writes it.
        EXPECT_EQ(me.real(builtin::depth), -64);
        for (uint32_t layer = 0; layer < 8; ++layer)
            EXPECT_EQ(element(BuiltinGlobals::background_visible, layer).real(), layer < 4 ? 1 : 0) << layer;
        EXPECT_EQ(BuiltinGlobals::background_color.to_int(), normalColour.to_int());
        EXPECT_EQ(controller().real(var::view_mode), 1);
        EXPECT_EQ(controller().real(var::applied_view_mode), 1);
    }));
}

TEST_F(PlayerRun, AnyCharacterEnteringAStairwellLeavesTheDedaziravViewAndComesOutLevelWithTheOtherEnd)
{
    struct Case
    {
        const char* what;
        bool player;
        const char16_t* direction;
        bool exits;
    };
    ASSERT_TRUE(run(1, [&](int) {
        // The third direction matches neither link. The walker still enters, with the door, the
        // sound and the normal view, but gets no exit.
        for (const Case& c : {Case{"player up", true, u"Up", true}, Case{"guard down", false, u"Down", true},
                              Case{"sideways", true, u"Sideways", false}}) {
            const Self walker = c.player ? player() : make(obj::Guard, 500, 552);
            // The door effect takes its sprite from the walker, so a Guard made here needs one.
            if (!c.player)
                walker[var::spr_stair_enter] = game::sprite(spr::StairEnterDoor);
            // The three stairwells differ in x (400, 420 and 380), so the exit's x alone tells
            // which end was chosen.
            const Self here = make(obj::Stairwell, 400, 600);
            const Self above = make(obj::Stairwell, 420, 400);
            const Self below = make(obj::Stairwell, 380, 800);
            here[var::stairwell_up] = above.id();
            here[var::stairwell_down] = below.id();
            walker[var::stairwell] = here;
            // A marker no stairwell here could produce, so an exit that was never written shows as
            // -1.
            walker[var::stair_exit_x] = -1;
            walker[var::stair_exit_y] = -1;
            controller()[var::view_mode] = 2;
            sounds.clear();
            game::use_stairwell(walker, Value::from_cstring(c.direction));
            EXPECT_EQ(controller().real(var::view_mode), 1) << c.what;
            EXPECT_EQ(sounds, std::vector<std::string>{"play 62"}) << c.what;
            EXPECT_EQ(walker.text(var::stair_direction), c.direction) << c.what;
            const Self door = walker[var::stair_enter_effect].instance();
            EXPECT_EQ(door.object(), obj::OneShotEffect) << c.what;
            EXPECT_EQ(door.real(builtin::x), 400) << c.what;
            // The door stands 6 pixels below the stairwell's own y of 600.
            EXPECT_EQ(door.real(builtin::y), 606) << c.what;
            EXPECT_EQ(door.integer(builtin::sprite_index), walker.integer(var::spr_stair_enter)) << c.what;
            EXPECT_EQ(door.real(builtin::image_speed), 0.3) << c.what;
            EXPECT_EQ(walker.real(var::in_stairwell), 1) << c.what;
            if (c.exits) {
                // The direction is a plain pointer. Making one side a std::u16string compares the
                // characters instead of the addresses.
                const Self to = c.direction == std::u16string(u"Up") ? above : below;
                EXPECT_EQ(walker.real(var::stair_exit_x), to.real(builtin::x)) << c.what;
                // stair_exit_y is a place for the walker's origin, so his box is moved by the same
                // distance before comparing. For instance, a box bottom of 599 at y 552 with an
                // exit y of 752 gives 599 + (752 - 552) = 799.
                const double exitBottom =
                    walker.real(builtin::bbox_bottom) + (walker.real(var::stair_exit_y) - walker.real(builtin::y));
                EXPECT_EQ(exitBottom, to.real(builtin::bbox_bottom)) << c.what;
            } else {
                EXPECT_EQ(walker.real(var::stair_exit_x), -1) << c.what;
                EXPECT_EQ(walker.real(var::stair_exit_y), -1) << c.what;
            }
            // Removed so the next case meets only its own stairwells and door. The Player stays,
            // because a later case uses him again.
            for (const Self& gone : {here, above, below, door})
                gml::destroyInstance(gone.handle());
            if (!c.player)
                gml::destroyInstance(walker.handle());
        }
    }));
}

// Aiming is left in every case, even when the charge is refused. A refusal sets leap_aim_pending
// to 1, and a start leaves it at 0.
TEST_F(PlayerRun, AJumpChargeLeavesAimingFirstAndStartsOnlyFromAStillSurface)
{
    struct Case
    {
        const char* what;
        std::function<void(Self)> change;
        bool starts;
    };
    const std::vector<Case> cases = {
        {"running", [](Self me) { me[builtin::hspeed] = 2; }, false},
        {"in the air", [](Self) { game::global(glb::player_state) = u"None"; }, false},
        {"falling", [](Self me) { me[builtin::gravity] = 0.3; }, false},
        {"on the floor", [](Self) {}, true},
    };
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        for (const Case& c : cases) {
            atRest(me);
            controller()[var::view_mode] = 3;
            controller()[var::applied_view_mode] = 3;
            // With a charge time of 1, the sound alarm is expected at 60 steps and the image speed
            // at 1/60, which is one image over those same 60 steps.
            game::global(glb::jump_charge_time) = 1;
            me[var::leap_aim_pending] = 0;
            me[builtin::image_speed] = 0;
            // The pointer is 50 pixels to his left, so a charge that starts must turn him to
            // facing -1.
            BuiltinGlobals::mouse_x.assign_real(me.real(builtin::x) - 50);
            c.change(me);
            // Taken before the call, because a start must bring the controller to this x.
            const double x = me.real(builtin::x);
            sounds.clear();
            game::jump_charge_start(me);
            EXPECT_EQ(controller().real(var::view_mode), 1) << c.what;
            EXPECT_EQ(me.real(var::leap_aim_pending), c.starts ? 0 : 1) << c.what;
            if (!c.starts)
                continue;
            EXPECT_EQ(me.real(var::facing), -1) << c.what;
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerJumpAim) << c.what;
            EXPECT_EQ(me.alarm(game::player_alarm::ChargeSound).real(), 60) << c.what;
            EXPECT_EQ(me.alarm(game::player_alarm::JumpPreview).real(), 1) << c.what;
            // The order matters: a stop after the play would silence the new charge sound.
            EXPECT_EQ(sounds, (std::vector<std::string>{"stop 73", "play 73"})) << c.what;
            EXPECT_DOUBLE_EQ(me.real(builtin::image_speed), 1.0 / 60.0) << c.what;
            EXPECT_EQ(game::global(glb::player_can_move).real(), 0) << c.what;
            EXPECT_EQ(controller().real(builtin::x), x) << c.what;
        }

        // No charge time: raised to 0.01, the full crouch at once.
        atRest(me);
        game::global(glb::jump_charge_time) = 0;
        BuiltinGlobals::mouse_x.assign_real(me.real(builtin::x) + 50);
        game::jump_charge_start(me);
        EXPECT_EQ(game::global(glb::jump_charge_time).real(), 0.01);
        EXPECT_EQ(me.real(var::facing), 1);
        EXPECT_EQ(me.real(builtin::image_speed), 0);
        // Images count from 0, so the last is image_number - 1, and an image speed of 0 holds him
        // there.
        EXPECT_EQ(me.real(builtin::image_index), me.real(builtin::image_number) - 1);

        // A charge on a wall keeps its sprite.
        atRest(me);
        // Set after atRest, which would otherwise put him back on the floor in the standing
        // sprite.
        game::global(glb::player_state) = u"Left";
        me[builtin::sprite_index] = game::sprite(spr::PlayerWall);
        game::jump_charge_start(me);
        EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerWall);
        // A refused charge would have raised this to 1, so the 0 shows that the charge did start
        // from the wall.
        EXPECT_EQ(me.real(var::leap_aim_pending), 0);
    }));
}

TEST_F(PlayerRun, LettingGoOfTheAimEndsAimingUnlessTheControlsAreOff)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        atRest(me);
        controller()[var::view_mode] = 3;
        // Locked controls must keep him aiming, so the mode stays 3 and serves the next step as
        // its starting point.
        game::global(glb::controls_locked) = 1;
        game::aim_mode_end(me);
        EXPECT_EQ(controller().real(var::view_mode), 3);

        game::global(glb::controls_locked) = 0;
        // Any sprite but the standing one would do here: the check below needs to see it replaced.
        me[builtin::sprite_index] = game::sprite(spr::PlayerDrawGun);
        sounds.clear();
        game::aim_mode_end(me);
        EXPECT_EQ(controller().real(var::view_mode), 1);
        EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand);
        // Ending is silent, unlike starting, which plays sound 11.
        EXPECT_TRUE(sounds.empty());

        // Neither aiming nor the left button held: nothing.
        me[builtin::sprite_index] = game::sprite(spr::PlayerJumpAim);
        // The call before has already put view_mode back to 1. The jump sprite stands in place of
        // PlayerStand so that an end carried out by mistake would show.
        game::aim_mode_end(me);
        EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerJumpAim);
    }));
}

} // namespace
