// The Player's interaction step driven by held and released keys in room P1 (the floor's top at y
// 600, the Player standing on it at x 320): the locked controls, noise makers, stairwells and a
// door burst.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "engine/framework/input_injection.h"
#include "game/player/player.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/steam_statistics.h"
#include "tests/game/player/player_run.h"

namespace {

using game::Self;
using game::Value;
using game::Var;
namespace builtin = gml::builtin;
using vtest::PlayerRun;

// These three are handed to press(), the two below to injectMouseButton().
constexpr uint32_t kKeyD = 30, kKeyS = 45, kKeyW = 49;
constexpr uint32_t kMouseLeft = 11, kMouseRight = 13;

// The lock stays on for the whole run, so each later step meets it again. One SaveManager and an
// alarm that keeps counting down show that the menu was asked for once and not anew on each step.
TEST_F(PlayerRun, LockedControlsOpenTheLoadMenuOnceAndStopTheRestOfThePart)
{
    ASSERT_TRUE(run(5, [&](int frame) {
        const Self me = player();
        if (frame == 1) {
            game::global(glb::controls_locked) = 1;
            // Stage 3 would put the resting pose back; the locked stage returns before it.
            me[builtin::sprite_index] = game::sprite(spr::PlayerJumpAim);
            return;
        }
        EXPECT_EQ(game::count(obj::SaveManager), 1) << frame;
        // The alarm reads 30 on frame 2, then 29, 28 and 27 on frame 5. A second request would set
        // it back to 30.
        EXPECT_EQ(game::first(obj::SaveManager).alarm(1).real(), 30 - (frame - 2)) << frame;
        EXPECT_EQ(game::first(obj::MessageBox).real(var::message_style), 20) << frame;
        EXPECT_EQ(game::first(obj::MessageBox).text(var::message_text), u"") << frame;
        // The pose set on frame 1 is still there, which tells that the later stages of the step
        // did not run.
        EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerJumpAim) << frame;
    }));
}

// S is held from frame 1 to frame 99, far longer than one placing takes, and must still place a
// single noise maker. W then takes it back after a hold of the same length.
TEST_F(PlayerRun, ANoiseMakerIsPlacedOnceAfterThirtyOneStepsAndTakenBackTheSameWay)
{
    double placedX = 0;
    double placedY = 0;
    ASSERT_TRUE(run(140, [&](int frame) {
        const Self me = player();
        if (frame == 1) {
            game::global(glb::ruduzezer_owned) = 1;
            game::global(glb::noise_maker_cost) = 0.25;
            game::global(glb::gadget_charge) = 1;
            press(kKeyS, true); // counted from frame 4: the 31st step is frame 34
        }
        // The last frame before the placing: the 31st counted step is frame 4 + 30 = 34. The
        // Player's place is noted now, to be compared with where the noise maker turns up.
        if (frame == 33) {
            EXPECT_EQ(game::count(obj::NoiseMaker), 0);
            placedX = me.real(builtin::x);
            placedY = me.real(builtin::bbox_bottom);
        }
        // Frame 34 is the placing itself and frame 99 is 65 frames later with the key still down.
        // The same values on both mean no second noise maker and no second payment: 1 - 0.25 =
        // 0.75.
        if (frame == 34 || frame == 99) {
            EXPECT_EQ(game::count(obj::NoiseMaker), 1) << frame;
            EXPECT_EQ(game::first(obj::NoiseMaker).real(builtin::x), placedX) << frame;
            EXPECT_EQ(game::first(obj::NoiseMaker).real(builtin::y), placedY) << frame;
            EXPECT_DOUBLE_EQ(game::global(glb::gadget_charge).real(), 0.75) << frame;
            // The hold reads -1 once the noise maker is placed and stays so while the key is down,
            // which keeps a long hold from placing another.
            EXPECT_EQ(me.real(var::noise_place_hold), -1) << frame;
        }
        if (frame == 99) {
            // The refund is the cost now, whatever was paid.
            game::global(glb::noise_maker_cost) = 0.5;
            press(kKeyS, false);
            press(kKeyW, true); // counted from frame 102: the 31st step is frame 132
        }
        // Letting S go has lifted the -1, and the hold of W begins at 0.
        if (frame == 102) {
            EXPECT_EQ(me.real(var::noise_place_hold), 0);
        }
        // One frame short of the 31st step, 102 + 30 = 132, so the noise maker must still be
        // there.
        if (frame == 131) {
            EXPECT_EQ(game::count(obj::NoiseMaker), 1);
        }
        // The refund comes on top of what was left, 0.75 + 0.5 = 1.25, and is not cut down to the
        // 1 the test began with.
        if (frame == 132) {
            EXPECT_FALSE(gml::instance_exists(game::object(obj::NoiseMaker)));
            EXPECT_DOUBLE_EQ(game::global(glb::gadget_charge).real(), 1.25);
        }
    }));
}

// A noise maker at the Player's feet claims the use target, yet letting either key go there never
// sets it off: its keys place it and take it back.
TEST_F(PlayerRun, UpOrDownLetGoAtANoiseMakerLeavesItWaiting)
{
    const uint32_t keys[] = {kKeyW, kKeyS};
    // Each key gets ten frames: down on the second, up on the fifth, looked at on the ninth.
    constexpr int kFramesPerKey = 10;
    // Kept across the frames: the same noise maker has to live through both keys.
    Self maker;
    ASSERT_TRUE(run(int(std::size(keys)) * kFramesPerKey + 1, [&](int frame) {
        const Self me = player();
        if (frame == 1)
            maker = make(obj::NoiseMaker, me.real(builtin::x), me.real(builtin::bbox_bottom));
        // The run has one frame more than the keys fill. On frame 21 the index is 20 / 10 = 2,
        // which the remainder brings back to 0 so that it stays inside the array.
        const uint32_t key = keys[size_t((frame - 1) / kFramesPerKey) % std::size(keys)];
        switch ((frame - 1) % kFramesPerKey) {
        case 1:
            press(key, true);
            break;
        case 4:
            // The check only means something if the noise maker really is the target at the moment
            // the key goes up. The key has been down for three frames by then, far too few to
            // place or take back anything.
            ASSERT_EQ(me[var::interaction_target].instance(), maker) << key;
            press(key, false);
            break;
        case 8:
            EXPECT_TRUE(gml::instance_exists(maker.handle())) << key;
            // Neither asked to go off nor heard: a request alone, or a sound without one, would
            // fail here.
            EXPECT_EQ(maker.real(var::activate_request), 0) << key;
            EXPECT_EQ(game::count(obj::SoundEvent), 0) << key;
            break;
        default:
            break;
        }
    }));
}

// The keys act when they are let go. With both let go on the same frame the way down wins, and a
// stairwell with a link down only does not answer the up key.
TEST_F(PlayerRun, UpAndDownAtAStairwellGoDownFirstAndOnlyWhereAStairwellLiesThatWay)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> keys;
        bool upLink;
        bool downLink;
        const char16_t* direction; // null: nobody moves
    };
    const std::vector<Case> cases = {
        {"both let go at a two-way stairwell", {kKeyS, kKeyW}, true, true, u"Down"},
        {"up with a link up", {kKeyW}, true, false, u"Up"},
        {"up without one", {kKeyW}, false, true, nullptr},
    };
    // A case takes ten frames: set up and keys down on the first, keys up on the fourth, checks on
    // the ninth, clearing on the last.
    constexpr int kFramesPerCase = 10;
    Self stairwell;
    ASSERT_TRUE(run(int(cases.size()) * kFramesPerCase, [&](int frame) {
        const Self me = player();
        const Case& c = cases[size_t((frame - 1) / kFramesPerCase)];
        switch ((frame - 1) % kFramesPerCase) {
        case 0: {
            // A case in which the Player took the stairs leaves him hidden, inside the stairwell
            // and unable to move. All of that is put back here, or the next case could not start.
            game::global(glb::player_can_move) = 1;
            game::global(glb::player_can_act) = 1;
            game::with(obj::MenuController, [](Self controller) {
                controller[var::view_mode] = 1;
                controller[var::applied_view_mode] = 1;
            });
            me[builtin::visible] = 1;
            me[var::in_stairwell] = 0;
            // The exit alarm of the case before still has more than 50 steps to run. Stopped here,
            // it cannot go off during this case, and the case without a move can expect to find
            // -1.
            me.alarm(game::player_alarm::StairwellExit) = -1;
            // Five pixels from the Player and on the line of his feet, so within his reach; the
            // two link ends below are far away from him.
            stairwell = make(obj::Stairwell, me.real(builtin::x) + 5, me.real(builtin::bbox_bottom));
            const Self above = make(obj::Stairwell, 100, 200);
            const Self below = make(obj::Stairwell, 100, 800);
            // A link holds the other stairwell's id. The empty value means that no stairwell lies
            // that way.
            stairwell[var::stairwell_up] = c.upLink ? Value::from_int(above.id()) : Value::none();
            stairwell[var::stairwell_down] = c.downLink ? Value::from_int(below.id()) : Value::none();
            for (uint32_t key : c.keys)
                press(key, true);
            break;
        }
        case 3:
            for (uint32_t key : c.keys)
                press(key, false);
            break;
        case 8:
            // The Player is hidden while he is on the stairs and stays in sight when nobody moves.
            EXPECT_EQ(me.real(builtin::visible), c.direction ? 0 : 1) << c.what;
            if (c.direction) {
                EXPECT_EQ(me.text(var::stair_direction), c.direction) << c.what;
                EXPECT_EQ(me[var::stairwell].instance(), stairwell) << c.what;
                // Read five frames after the keys went up, so the way through the stairwell has
                // only just begun.
                EXPECT_GT(me.alarm(game::player_alarm::StairwellExit).real(), 50) << c.what;
                EXPECT_EQ(game::global(glb::player_present).real(), 0) << c.what;
                EXPECT_EQ(game::global(glb::player_can_move).real(), 0) << c.what;
            } else {
                // Still as it was set at the start of the case: the key did not start a trip.
                EXPECT_EQ(me.alarm(game::player_alarm::StairwellExit).real(), -1) << c.what;
            }
            break;
        case 9:
            // Takes away the link ends as well as the stairwell in use, so the next case finds
            // only its own three.
            game::with(obj::Stairwell, [](Self each) { gml::destroyInstance(each.handle()); });
            game::with(obj::OneShotEffect, [](Self each) { gml::destroyInstance(each.handle()); });
            break;
        default:
            break;
        }
    }));
}

// The whole burst runs from a single key press. It is looked at three times: when it begins, on
// the first frame the flying door exists, and at the end, when the Player must be standing with
// control given back.
TEST_F(PlayerRun, ADoorBurstPlacesThePlayerBesideItKnocksTheDoorOffOnceAndEndsStanding)
{
    Self door;
    Self frameOwner;
    double doorX = 0;
    // The frame on which the flying door was first seen. Frames count from 1, so 0 can mean not
    // yet.
    int flewAt = 0;
    ASSERT_TRUE(run(40, [&](int frame) {
        const Self me = player();
        if (frame == 1) {
            game::global(glb::devedidaviza_owned) = 1;
            doorX = me.real(builtin::x) + 15;
            // On the ground line under the Player's foot row, where a door's origin stands.
            door = make(obj::DoorFrameA, doorX, me.real(builtin::y) + 1);
            // The owner stands far from the door, so it can only go through the link in the door's
            // owner variable and not by being near the burst.
            frameOwner = make(obj::Guard, 900, 552);
            door[var::owner] = frameOwner.id();
            // Cleared before the key goes down, so that the later count covers the whole burst.
            sounds.clear();
            press(kKeyD, true);
            return;
        }
        if (frame == 4) {
            EXPECT_EQ(game::global(glb::player_state).text(), u"Gatecrashing");
            // The Player is placed by the door and not by where he stood: from x 320 the door is
            // at 335, and 335 - 19 = 316 moves him back by 4.
            EXPECT_EQ(me.real(builtin::x), doorX - 19);
            // Turned towards the door, which is on his right.
            EXPECT_EQ(me.real(var::facing), 1);
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerGatecrash);
            EXPECT_EQ(game::global(glb::last_achievement_shown).text(), u"Devedidaviza");
            press(kKeyD, false);
        }
        // Taken once, on the first frame with a flying door, because its speed is only known
        // exactly right after the throw.
        if (!flewAt && game::count(obj::ScriptedDoorScene) > 0) {
            flewAt = frame;
            const Self flying = game::first(obj::ScriptedDoorScene);
            EXPECT_EQ(flying.integer(builtin::sprite_index), spr::FlyingDoorA);
            // Thrown at 8, less the tenth its own first step on the floor takes.
            EXPECT_DOUBLE_EQ(flying.real(builtin::hspeed), 7.9);
            EXPECT_EQ(flying.real(builtin::image_xscale), 1);
            // The door goes when the animation has passed frame 8, and not when the burst begins.
            EXPECT_GT(me.real(builtin::image_index), 8);
            EXPECT_FALSE(gml::instance_exists(door.handle()));
            EXPECT_FALSE(gml::instance_exists(frameOwner.handle()));
            // Exactly one: the door must not be knocked off again by later frames of the same
            // animation.
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play 36"), 1);
        }
        if (frame == 40) {
            // Without this the test would pass over the block above in silence if the door never
            // flew.
            EXPECT_GT(flewAt, 0);
            // The one flying door is still there and no second one has joined it.
            EXPECT_EQ(game::count(obj::ScriptedDoorScene), 1);
            EXPECT_EQ(game::global(glb::player_state).text(), u"Down");
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand);
            EXPECT_EQ(game::global(glb::player_can_move).real(), 1);
        }
    }));
}

// A button goes down once the cursor has been inside the window for one poll: a press injected
// with the first move is held from three frames on, a release is seen two frames on.
TEST_F(PlayerRun, TheStruggleIsWonByAPunchPastTheTacklersLimitLessFourOrByAShotWithAGun)
{
    struct Case
    {
        const char* what;
        uint32_t button;
        // Set against a limit of 10 in each case: 10 - 4 = 6 is not enough, 7 is.
        double hits;
        // A beaten Tackler is one that already shows the Empty sprite; a punch that would win
        // otherwise must then change nothing.
        bool beatenAlready;
        double gun;
        std::vector<std::string> sounds;
        int32_t escapeSprite; // -1: still struggling
    };
    // The order matters, since the Payback achievement is not cleared between cases. The winning
    // punch earns it and brings the pop-up; the shot finds it earned and plays its own sound only.
    const std::vector<Case> cases = {
        // The left release also stops the drag and charge sounds.
        {"a punch at the limit less four", kMouseLeft, 6, false, 1, {"stop 21", "stop 73", "play 14"}, -1},
        {"a punch past it", kMouseLeft, 7, false, 1, {"stop 21", "stop 73", "play 120"}, spr::TackleEscapeByPunch}, // the pop-up
        {"a punch at a beaten Tackler", kMouseLeft, 7, true, 1, {"stop 21", "stop 73", "play 14"}, -1},
        {"a shot", kMouseRight, 0, false, 1, {"play 10"}, spr::TackleEscapeByShot},
        {"no gun", kMouseRight, 0, false, 0, {}, -1},
    };
    // A case takes eight frames: set up on the first, button down on the second and up on the
    // fourth, checks on the seventh, the Tackler removed on the last.
    constexpr int kFramesPerCase = 8;
    Self tackler;
    ASSERT_TRUE(run(int(cases.size()) * kFramesPerCase, [&](int frame) {
        const Self me = player();
        const Case& c = cases[size_t((frame - 1) / kFramesPerCase)];
        switch ((frame - 1) % kFramesPerCase) {
        case 0:
            EXPECT_TRUE(Vudad::PFramework::injectMouseMove(100, 100));
            // A won case leaves the Player in another state, so the struggle has to be set up
            // again each time.
            game::global(glb::player_state) = u"Struggling";
            game::global(glb::handgun_owned) = c.gun;
            game::global(glb::tackler_fought_back) = 0;
            me[builtin::sprite_index] = game::sprite(spr::PlayerStand);
            tackler = make(obj::Tackler, me.real(builtin::x) + 30, me.real(builtin::y));
            tackler[var::tackle_hits] = c.hits;
            tackler[var::tackle_hits_limit] = 10;
            if (c.beatenAlready)
                tackler[builtin::sprite_index] = game::sprite(spr::Empty);
            break;
        case 1:
            EXPECT_TRUE(Vudad::PFramework::injectMouseButton(c.button, true));
            break;
        case 3:
            EXPECT_TRUE(Vudad::PFramework::injectMouseButton(c.button, false));
            // From here the list takes in the later frames alone, among them the one on which the
            // release is seen.
            sounds.clear();
            break;
        case 6:
            EXPECT_EQ(sounds, c.sounds) << c.what;
            if (c.escapeSprite < 0) {
                EXPECT_EQ(game::global(glb::player_state).text(), u"Struggling") << c.what;
                // The sprite is Empty only where the case made it so: a failed punch or a shot
                // without a gun must not beat the Tackler.
                EXPECT_EQ(tackler.integer(builtin::sprite_index) == spr::Empty, c.beatenAlready) << c.what;
            } else {
                EXPECT_EQ(game::global(glb::player_state).text(), u"Ramsden Recovery") << c.what;
                EXPECT_EQ(me.integer(builtin::sprite_index), c.escapeSprite) << c.what;
                EXPECT_EQ(tackler.integer(builtin::sprite_index), spr::Empty) << c.what;
                EXPECT_EQ(gml::steam_get_achievement(Value::from_cstring(u"Payback")).to_real(), 1) << c.what;
            }
            // Winning is not what sets this: the winning punch leaves it at 0, and only a shot
            // with a gun makes it 1.
            EXPECT_EQ(game::global(glb::tackler_fought_back).real(), c.button == kMouseRight && c.gun == 1)
                << c.what;
            break;
        case 7:
            // Each case makes its own Tackler, so this one must not be there to be found by the
            // next.
            gml::destroyInstance(tackler.handle());
            break;
        default:
            break;
        }
    }));
}

TEST_F(PlayerRun, TheLeftButtonHeldInTheAirWithTheZozezazedezShowsItsPose)
{
    // The button needs three frames before it counts as held, so it goes down while the Player is
    // still on the floor. The air and the gadget are set up only on frame 4, just before the step
    // that first sees it held.
    ASSERT_TRUE(run(5, [&](int frame) {
        const Self me = player();
        if (frame == 1) {
            EXPECT_TRUE(Vudad::PFramework::injectMouseMove(100, 100));
        } else if (frame == 2) {
            EXPECT_TRUE(Vudad::PFramework::injectMouseButton(kMouseLeft, true)); // held from frame 5
        } else if (frame == 4) {
            game::global(glb::zozezazedez_owned) = 1;
            // Lifted 200 pixels off the floor, he cannot have landed again by the next frame.
            me[builtin::y] = me.real(builtin::y) - 200;
            game::global(glb::player_state) = u"None";
        } else if (frame == 5) {
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerAirHeld);
        }

    }));
}

TEST_F(PlayerRun, OpenElevatorDoorsAtHandAreNotedAndTheCameraRidesTheNearestCar)
{
    // Each frame sets up what the next one checks: the ride on frame 1, standing on the floor on
    // frame 2, the doors shut on frame 3.
    ASSERT_TRUE(run(4, [&](int frame) {
        const Self me = player();
        // What the first view follows. It is read afresh on each frame, and can hold an instance,
        // as for the car, or an object's number, as for the Player.
        Var followed = Var(gml::BuiltinGlobals::view_object)[0];
        if (frame == 1) {
            const Self doors = make(obj::ElevatorDoors36, me.real(builtin::x) + 5, me.real(builtin::bbox_bottom));
            // Image 2 counts as open; image 0, set on frame 3, does not.
            doors[builtin::image_index] = 2;
            make(obj::ElevatorCar, 900, 300);
            me[var::interaction_target] = doors.id();
            game::global(glb::player_state) = u"Elevator";
            return;
        }
        if (frame == 2) {
            EXPECT_EQ(game::global(glb::elevator_door_open_near).real(), 1);
            // Not on a floor: the doors are not the target used.
            EXPECT_EQ(game::global(glb::elevator_door_targeted).real(), 0);
            // Riding the elevator, the camera has gone over to the car although the Player is
            // elsewhere in the room.
            EXPECT_EQ(followed.instance().object(), obj::ElevatorCar);
            game::global(glb::player_state) = u"Down";
            return;
        }
        // On the floor the same doors are now the target used, and the camera has gone back to the
        // Player.
        if (frame == 3) {
            EXPECT_EQ(game::global(glb::elevator_door_targeted).real(), 1);
            EXPECT_EQ(followed.integer(), obj::Player);
            game::first(obj::ElevatorDoors36)[builtin::image_index] = 0;
            return;
        }
        // With the doors shut the note is taken back, although they are still at hand.
        EXPECT_EQ(game::global(glb::elevator_door_open_near).real(), 0);
    }));
}

// Without a car, instance_nearest answers 0, which a camera on nothing (the empty value) equals:
// that is no car the camera rides, and the Player does not take the camera over.
TEST_F(PlayerRun, WithoutAnElevatorCarACameraOnNothingStaysSo)
{
    ASSERT_TRUE(run(3, [&](int frame) {
        Var followed = Var(gml::BuiltinGlobals::view_object)[0];
        if (frame == 1) {
            // The case is only about a room without a car, so this must hold before the camera is
            // set to nothing.
            ASSERT_EQ(game::count(obj::ElevatorCar), 0);
            followed = game::Value::none();
            return;
        }
        // The kind is compared and not the value, because the empty value equals 0 and a camera
        // wrongly set to 0 would pass an equality check.
        EXPECT_EQ(followed.kind(), game::GMLVarKind::None) << frame;
    }));
}

// The request is made on frame 1, before the button is down, and has to wait in leap_aim_pending.
// The aim must begin from the hold alone, with no new press, and must not outlast it.
TEST_F(PlayerRun, AJumpAimAskedForTooEarlyStartsWhileTheButtonIsHeldAndEndsWhenItIsLetGo)
{
    ASSERT_TRUE(run(12, [&](int frame) {
        const Self me = player();
        if (frame == 1) {
            EXPECT_TRUE(Vudad::PFramework::injectMouseMove(100, 100));
            game::global(glb::jump_charge_time) = 1;
            me[var::leap_aim_pending] = 1;
        } else if (frame == 2) {
            EXPECT_TRUE(Vudad::PFramework::injectMouseButton(kMouseLeft, true));
        } else if (frame == 6) {
            // Taken up on the first step the button was held.
            EXPECT_EQ(me.real(var::leap_aim_pending), 0);
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerJumpAim);
            // The Player cannot walk while he aims, so whatever ends the aim has to give control
            // back, which the last frame checks.
            EXPECT_EQ(game::global(glb::player_can_move).real(), 0);
            // In the editor the release itself does nothing: the step's own stage ends the aim.
            game::global(glb::editor_mode) = 1;
            EXPECT_TRUE(Vudad::PFramework::injectMouseButton(kMouseLeft, false));
        } else if (frame == 12) {
            // Let go without a leap: the resting pose back, control given back.
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand);
            // Checked six frames after the button was let go, which leaves room for the release to
            // be seen and for the step to end the aim.
            EXPECT_EQ(game::global(glb::player_can_move).real(), 1);
        }
    }));
}

} // namespace
