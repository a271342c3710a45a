// The alarm and the vault door made in room "wiring" on its floor (its top at y 400), right of
// its devices. Their links go to doors, whose opening shows an activation arrived.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "app/drawing/drawing_builtins.h"
#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "tests/game/devices/devices_run.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::DevicesRun;

constexpr double kFloorY = 399;
// Where a piece drawn from its foot has its origin: the floor's top, under its picture.
constexpr double kGroundLine = kFloorY + 1;
constexpr double kVaultX = 700;

bool alive(Self instance)
{
    return gml::instance_exists(Value::from_instance(instance.instance()));
}

size_t heard(const std::vector<std::string>& sounds, const std::string& verb, int32_t sound)
{
    return size_t(std::count(sounds.begin(), sounds.end(), verb + " " + std::to_string(sound)));
}

std::u16string stateOf(Self vault)
{
    return vault.text(var::state);
}

TEST_F(DevicesRun, ARingingAlarmKeepsOneSoundEventAndPassesOnOnlyWhenSwitchedOff)
{
    Self alarm, silent, door, silentDoor;
    ASSERT_TRUE(run(8, [&](int frame) {
        if (frame == 1) {
            alarm = make(obj::Alarm, 500, 380);
            silent = make(obj::Alarm, 560, 380);
            door = closedDoor(620, kFloorY);
            silentDoor = closedDoor(680, kFloorY);
            alarm[var::link_target] = door.id();
            silent[var::link_target] = silentDoor.id();
            EXPECT_EQ(alarm.text(var::device_noun), u"an alarm");
            EXPECT_EQ(alarm[var::hotspot].instance().text(var::description_text),
                      u"An alarm. When it goes off, the nearest guard comes to deactivate it.");
            alarm[var::activate_request] = 1;
        }
        if (frame == 2) {
            EXPECT_EQ(alarm[builtin::sprite_index].integer(), spr::AlarmRinging);
            EXPECT_EQ(game::count(obj::SoundEvent), 1);
            EXPECT_EQ(heard(sounds, "play", snd::AlarmRing), 1u);
            // Ringing is no activation of its link.
            EXPECT_EQ(door.real(var::door_open), 0);
            alarm[var::activate_request] = 1;
        }
        if (frame == 3) {
            EXPECT_EQ(game::count(obj::SoundEvent), 1);
            EXPECT_TRUE(alive(alarm[var::alarm_sound_event].instance()));
            EXPECT_EQ(heard(sounds, "stop", snd::AlarmRing), 2u);
            EXPECT_EQ(heard(sounds, "play", snd::AlarmRing), 2u);
            // A guard switches the one off, the silent one is switched off all the same.
            alarm[var::switch_off_request] = 1;
            silent[var::switch_off_request] = 1;
        }
        if (frame == 5) {
            EXPECT_EQ(alarm[builtin::sprite_index].integer(), spr::Sprite279);
            EXPECT_EQ(game::count(obj::SoundEvent), 0);
            EXPECT_EQ(alarm.real(var::switch_off_request), 0);
            EXPECT_EQ(door.real(var::door_open), 1);
            EXPECT_EQ(silentDoor.real(var::door_open), 1);
        }
    }));
}

// Activated closed, the vault door opens in 30 steps and passes the activation on; 180 steps
// after the activation it closes. The block across its doorway goes as it starts to open and is
// back once it is closed.
TEST_F(DevicesRun, AVaultDoorOpensPassesOnAndClosesThreeSecondsAfterItsActivation)
{
    Self vault, door;
    int opened = 0, closing = 0, closed = 0;
    ASSERT_TRUE(run(230, [&](int frame) {
        if (frame == 1) {
            vault = make(obj::VaultDoor, kVaultX, kGroundLine);
            door = closedDoor(kVaultX + 100, kFloorY);
            vault[var::link_target] = door.id();
            EXPECT_EQ(stateOf(vault), u"Closed");
            EXPECT_EQ(vault[var::hotspot].instance().text(var::description_text),
                      u"A vault door. Opens when activated, closes 3 seconds later.");
            ASSERT_TRUE(alive(vault[var::vault_slab].instance()));
            EXPECT_EQ(game::count(obj::VaultDoorGeometry), 1);
            vault[var::activate_request] = 1;
        }
        if (frame == 2) {
            EXPECT_EQ(stateOf(vault), u"Opening");
            EXPECT_EQ(vault.real(builtin::image_speed), 0.4);
            EXPECT_EQ(vault.alarm(0).integer(), 180);
            EXPECT_EQ(heard(sounds, "play", snd::VaultDoorOpen), 1u);
            EXPECT_EQ(game::count(obj::VaultDoorGeometry), 0);
        }
        if (frame > 1 && !opened && stateOf(vault) == u"Open")
            opened = frame;
        if (frame > 1 && !closing && stateOf(vault) == u"Closing")
            closing = frame;
        if (closing && !closed && stateOf(vault) == u"Closed")
            closed = frame;
        if (frame == opened) {
            EXPECT_EQ(vault.real(builtin::image_index), 12);
            EXPECT_EQ(vault.real(builtin::image_speed), 0);
        }
        if (opened && frame == opened + 1) {
            EXPECT_EQ(door.real(var::door_open), 1);
        }
        if (frame == closing) {
            EXPECT_EQ(heard(sounds, "play", snd::VaultDoorClose), 1u);
            EXPECT_EQ(game::count(obj::VaultDoorGeometry), 0);
        }
        if (frame == closed) {
            EXPECT_EQ(vault.real(builtin::image_index), 0);
            EXPECT_EQ(vault.real(builtin::image_speed), 0);
            ASSERT_EQ(game::count(obj::VaultDoorGeometry), 1);
            const Self block = game::first(obj::VaultDoorGeometry);
            EXPECT_EQ(block.real(builtin::x), kVaultX);
            EXPECT_EQ(block.real(builtin::y), kGroundLine);
        }
    }));
    // Activated in frame 2's step: thirty steps of 0.4 add up to just under 12, so it is open
    // in the 31st; the timer set in that step runs out 180 steps later.
    EXPECT_EQ(opened, 32);
    EXPECT_EQ(closing, 182);
    EXPECT_GT(closed, closing);
}

// Re-activations re-arm the timer in every state, and the timer acts only on an open door.
TEST_F(DevicesRun, AVaultDoorReactivatedKeepsItsStateAndALateTimerLeavesItClosed)
{
    Self vault;
    ASSERT_TRUE(run(60, [&](int frame) {
        if (frame == 1) {
            vault = make(obj::VaultDoor, kVaultX, kGroundLine);
            vault[var::activate_request] = 1;
        }
        if (frame == 10) {
            // Opening: the timer only.
            vault.alarm(0) = 5;
            vault[var::activate_request] = 1;
        }
        if (frame == 11) {
            EXPECT_EQ(stateOf(vault), u"Opening");
            EXPECT_EQ(vault.alarm(0).integer(), 180);
        }
        if (frame == 35) {
            EXPECT_EQ(stateOf(vault), u"Open");
            vault.alarm(0) = 1;
        }
        if (frame == 37) {
            EXPECT_EQ(stateOf(vault), u"Closing");
            // Closing: it closes all the same; its timer, re-armed, later finds it closed.
            vault[var::activate_request] = 1;
        }
        if (frame == 38) {
            EXPECT_EQ(vault.alarm(0).integer(), 180);
        }
        if (frame == 50) {
            EXPECT_EQ(stateOf(vault), u"Closed");
            vault.alarm(0) = 1;
        }
        if (frame == 52) {
            EXPECT_EQ(stateOf(vault), u"Closed");
            EXPECT_EQ(vault.real(builtin::image_speed), 0);
            EXPECT_EQ(vault.real(builtin::image_index), 0);
        }
    }));
}

// The slab follows the door's frame; closing, it catches whoever is under it, with one sound a
// closing: the player knocked down, lying on the floor whatever his pose, a guard dead facing its
// way.
TEST_F(DevicesRun, TheVaultSlabFollowsTheFrameAndCatchesThePlayerAndAGuardWhileClosing)
{
    Self vault, slab, guard;
    int32_t guardId = -1;
    ASSERT_TRUE(run(12, [&](int frame) {
        if (frame == 1) {
            vault = make(obj::VaultDoor, kVaultX, kGroundLine);
            slab = vault[var::vault_slab].instance();
        }
        if (frame == 2) {
            EXPECT_EQ(slab.real(builtin::y), kGroundLine);
            // Open: its doorway free, its shut block gone.
            vault[builtin::image_index] = 12;
            vault[var::state] = u"Open";
        }
        if (frame == 3) {
            EXPECT_EQ(slab.real(builtin::y), kGroundLine - 44);
            // The player, sliding on from a landing (that pose's origin at its middle), and a
            // guard facing left under it as it starts closing. Pressed by the slab, the player
            // clings to its side in the step before it catches him, his origin 25 rows over the
            // floor: the body lies on the floor all the same.
            player()[builtin::x] = kVaultX - 10;
            player()[var::facing] = -1;
            ASSERT_EQ(player().real(builtin::bbox_bottom), kFloorY);
            game::save_bbox_bottom(player());
            player()[builtin::sprite_index] = game::sprite(spr::PlayerSlide);
            game::restore_bbox_bottom(player());
            player()[builtin::hspeed] = -1; // sliding on, away from the door
            player()[var::wanted_hspeed] = 0;
            guard = make(obj::Guard, kVaultX + 10, kFloorY);
            guardId = guard.id();
            guard[builtin::image_xscale] = -1;
            guard[var::shot_effect_object] = obj::GuardBody;
            guard[var::spr_shot_behind] = game::sprite(spr::Sprite206);
            guard[var::spr_shot_front] = game::sprite(spr::PlayerStand);
            vault[var::state] = u"Closing";
            vault[builtin::image_speed] = 0.4;
        }
        if (frame == 5) {
            EXPECT_EQ(heard(sounds, "play", snd::VaultDoorCatch), 1u);
            EXPECT_FALSE(alive(guard));
            const Self body = slab[var::slab_body].instance();
            ASSERT_TRUE(body);
            EXPECT_EQ(body.object(), obj::GuardBody);
            EXPECT_EQ(body.real(builtin::image_xscale), -1);
            EXPECT_EQ(body[builtin::sprite_index].integer(), spr::PlayerStand);
            EXPECT_EQ(game::count(obj::PlayerBody), 1);
            const Self playerBody = game::first(obj::PlayerBody);
            EXPECT_EQ(playerBody.real(var::body_active), 0);
            EXPECT_EQ(playerBody[builtin::sprite_index].integer(), spr::Sprite206);
            EXPECT_EQ(playerBody.real(builtin::image_xscale), -1);
            EXPECT_EQ(playerBody.real(builtin::bbox_bottom), kFloorY); // lying on the floor
            EXPECT_EQ(game::global(glb::controls_locked).real(), 1);
            EXPECT_NE(guardId, -1);
        }
    }));
}

// A save from a build whose vault doors kept no id of their block holds the block each door made
// at its create, whatever its state: here an open door with its block still standing in its
// doorway, and a shut one. Loaded, the open door's doorway is passable (the Player walks through
// it) and the shut door gets no second block; closed again, the open one has its block back.
TEST_F(DevicesRun, AVaultDoorFromASaveThatKeptNoIdOfItsBlockTakesTheBlockInItsDoorwayForItsOwn)
{
    constexpr uint32_t kKeyD = 30;
    constexpr double kShutX = 400;
    const auto blocksAt = [](double x) {
        int n = 0;
        game::with(obj::VaultDoorGeometry, [&n, x](Self block) { n += block.real(builtin::x) == x; });
        return n;
    };
    Self open, shut;
    const int loaded = kReady, walked = loaded + 60, closed = walked + 40;
    ASSERT_TRUE(run(closed, [&](int frame) {
        const Self me = player();
        if (frame == loaded) {
            open = make(obj::VaultDoor, kVaultX, kGroundLine);
            shut = make(obj::VaultDoor, kShutX, kGroundLine);
            for (Self door : {open, shut})
                door[var::vault_block] = Value::none();
            open[builtin::image_index] = 12;
            open[var::state] = u"Open";
            open.alarm(0) = walked - loaded;
            ASSERT_EQ(blocksAt(kVaultX), 1);
            me[builtin::x] = kVaultX - 60;
            press(kKeyD, true);
        }
        if (frame == loaded + 2) {
            EXPECT_EQ(blocksAt(kVaultX), 0);
            EXPECT_EQ(blocksAt(kShutX), 1);
            EXPECT_EQ(shut[var::vault_block].instance().real(builtin::x), kShutX);
        }
        if (frame == walked) {
            press(kKeyD, false);
            EXPECT_GT(me.real(builtin::bbox_left), kVaultX + 32);
        }
        if (frame == closed) {
            EXPECT_EQ(stateOf(open), u"Closed");
            ASSERT_EQ(blocksAt(kVaultX), 1);
            const Self block = open[var::vault_block].instance();
            ASSERT_TRUE(block);
            EXPECT_EQ(block.real(builtin::x), kVaultX);
            EXPECT_EQ(block.real(builtin::y), kGroundLine);
            EXPECT_EQ(blocksAt(kShutX), 1);
        }
    }));
}

TEST_F(DevicesRun, AVaultDoorMadeWhileALevelIsEditedHasNoSlabNorGeometry)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        game::global(glb::editor_mode) = 1;
        const Self vault = make(obj::VaultDoor, kVaultX, kGroundLine);
        EXPECT_EQ(vault[var::vault_slab].kind(), game::GMLVarKind::None);
        EXPECT_EQ(game::count(obj::VaultDoorSlab), 0);
        EXPECT_EQ(game::count(obj::VaultDoorGeometry), 0);
    }));
}


// A closed vault door is a wall to the Player: walking right he stops at its housing, and dropped
// onto its top he stands on it. Open, he walks through it and falls through it to the floor.
TEST_F(DevicesRun, AClosedVaultDoorStopsThePlayerAndAnOpenOneLetsHimThrough)
{
    constexpr uint32_t kKeyD = 30;
    constexpr double kDropX = 300, kOpenDropX = 160;
    constexpr double kDoorTop = kFloorY - 127;
    Self walked, openDrop;
    const int activated = kReady + 40, walkOn = activated + 32, drop = walkOn + 35, end = drop + 50;
    ASSERT_TRUE(run(end, [&](int frame) {
        const Self me = player();
        if (frame == kReady) {
            walked = make(obj::VaultDoor, kVaultX, kGroundLine);
            me[builtin::x] = kVaultX - 100;
            press(kKeyD, true);
        }
        if (frame == activated) {
            press(kKeyD, false);
            // Stopped at the housing drawn round the door's middle.
            EXPECT_EQ(stateOf(walked), u"Closed");
            EXPECT_EQ(me.real(builtin::bbox_right), kVaultX - 33);
            walked[var::activate_request] = 1;
        }
        if (frame == walkOn) {
            EXPECT_EQ(stateOf(walked), u"Open");
            press(kKeyD, true);
        }
        if (frame == drop) {
            press(kKeyD, false);
            EXPECT_GT(me.real(builtin::bbox_left), kVaultX + 32);
            make(obj::VaultDoor, kDropX, kGroundLine);
            openDrop = make(obj::VaultDoor, kOpenDropX, kGroundLine);
            // Set open by hand, it is left without the block it keeps while shut.
            game::with(obj::VaultDoorGeometry, [kOpenDropX](Self piece) {
                if (piece.real(builtin::x) == kOpenDropX)
                    gml::instance_destroy(piece.instance(), nullptr);
            });
            openDrop[builtin::image_index] = 12;
            openDrop[var::state] = u"Open";
            game::global(glb::player_state) = u"None";
            me[builtin::x] = kDropX;
            me[builtin::y] = me.real(builtin::y) + kDoorTop - 21 - me.real(builtin::bbox_bottom);
            me[builtin::hspeed] = 0;
            me[builtin::vspeed] = 0;
            me[builtin::gravity] = game::global(glb::gravity_step);
        }
        if (frame == drop + 15) {
            EXPECT_EQ(me.real(builtin::bbox_bottom), kDoorTop - 1);
            EXPECT_EQ(me.real(builtin::vspeed), 0);
            game::global(glb::player_state) = u"None";
            me[builtin::x] = kOpenDropX;
            me[builtin::y] = me.real(builtin::y) - 20;
            me[builtin::gravity] = game::global(glb::gravity_step);
        }
        if (frame == end) {
            EXPECT_EQ(me.real(builtin::bbox_bottom), kFloorY);
        }
    }));
}

// The columns the vault door draws at its place: its back picture and its own, both from its origin.
struct Drawn
{
    double left, right;
};

Drawn drawnHousing(Self vault)
{
    Drawn drawn{1e9, -1e9};
    for (const Value& picture : {game::sprite(spr::Sprite774), vault[builtin::sprite_index].value()}) {
        const double left = vault.real(builtin::x) - sprite_get_xoffset(picture.as_sprite());
        drawn = {std::min(drawn.left, left), std::max(drawn.right, left + sprite_get_width(picture.as_sprite()) - 1)};
    }
    return drawn;
}

// A shut vault door stands where it is drawn, from either side. Each case stands the Player on the
// floor 60 columns off one of its sides and brings him to it, walking or leaping, then holds a key
// or lets the door open and close: walking into it he stops at its drawn housing (24 columns inside
// it, at a leaf in its middle, before), a leap clings to the housing and S climbs him down it, D
// beside its right side walks him away as A beside its left side does, and closing it catches him
// nowhere he stopped (it caught a Player drawn beside it, his head under it).
TEST_F(DevicesRun, AShutVaultDoorStandsWhereItIsDrawnFromEitherSide)
{
    constexpr uint32_t kNone = 0, kKeyA = 27, kKeyD = 30, kKeyS = 45;
    constexpr double kStart = 60, kWalkedAway = 40, kLandedBeside = 6, kLeap = 5;
    constexpr int kThen = 35, kCaseFrames = 100;
    enum class Ends
    {
        Against,    // standing on the floor against the housing, never clinging, never caught
        WalkedAway, // on his feet all along, never clinging, 40 columns or more off it
        OnTheFloor, // leapt, clung and climbed down: on the floor within the 6 columns a landing moves him
    };
    struct Case
    {
        const char* what;
        int side;      // -1: the door's left side, 1: its right side
        bool leaps;    // leaps at it, else walks into it
        uint32_t then; // the key held from frame kThen on
        bool closes;   // the door opens and closes from frame kThen
        Ends ends;
    };
    const Case cases[] = {
        {"walking right into it", -1, false, kNone, false, Ends::Against},
        {"walking left into it", 1, false, kNone, false, Ends::Against},
        {"walking left into it, then D", 1, false, kKeyD, false, Ends::WalkedAway},
        {"walking right into it, then A", -1, false, kKeyA, false, Ends::WalkedAway},
        {"leaping right at it, then S", -1, true, kKeyS, false, Ends::OnTheFloor},
        {"leaping left at it, then S", 1, true, kKeyS, false, Ends::OnTheFloor},
        {"walking right into it as it opens and closes", -1, false, kNone, true, Ends::Against},
        {"walking left into it as it opens and closes", 1, false, kNone, true, Ends::Against},
    };
    Self vault;
    Drawn drawn{};
    int firstOff = -1;
    const auto offTheDoor = [&](Self me, const Case& c) {
        return c.side < 0 ? drawn.left - 1 - me.real(builtin::bbox_right) : me.real(builtin::bbox_left) - drawn.right - 1;
    };
    ASSERT_TRUE(run(kReady + int(std::size(cases)) * kCaseFrames, [&](int frame) {
        if (frame < kReady)
            return;
        if (frame == kReady) {
            vault = make(obj::VaultDoor, kVaultX, kGroundLine);
            drawn = drawnHousing(vault);
            EXPECT_EQ(drawn.left, kVaultX - 32);
            EXPECT_EQ(drawn.right, kVaultX + 31);
            return;
        }
        const int index = (frame - kReady - 1) / kCaseFrames, at = (frame - kReady - 1) % kCaseFrames;
        const Case& c = cases[index];
        SCOPED_TRACE(c.what);
        const Self me = player();
        const uint32_t toward = c.side < 0 ? kKeyD : kKeyA;
        if (at == 0) {
            firstOff = -1;
            game::global(glb::player_state) = c.leaps ? u"None" : u"Down";
            game::global(glb::player_move_state2) = u"None";
            game::global(glb::stuck_search) = 0;
            me[builtin::sprite_index] = game::sprite(spr::PlayerStand);
            me[builtin::y] = kFloorY;
            me[builtin::hspeed] = c.leaps ? -c.side * kLeap : 0;
            me[builtin::vspeed] = c.leaps ? -kLeap : 0;
            me[builtin::gravity] = c.leaps ? game::global(glb::gravity_step).real() : 0;
            me[var::wanted_hspeed] = 0;
            me[var::facing] = -c.side;
            const double edge = c.side < 0 ? me.real(builtin::bbox_right) : me.real(builtin::bbox_left);
            const double wanted = c.side < 0 ? drawn.left - 1 - kStart : drawn.right + 1 + kStart;
            me[builtin::x] = me.real(builtin::x) + wanted - edge;
            if (!c.leaps)
                press(toward, true);
            return;
        }
        if (at == kThen) {
            if (!c.leaps)
                press(toward, false);
            if (c.then != kNone)
                press(c.then, true);
            if (c.closes) {
                // Open, then closing from its open frame, the slab dropping over the doorway.
                vault[builtin::image_index] = 12;
                vault[var::state] = u"Closing";
                vault[builtin::image_speed] = 0.4;
            }
        }
        if (c.then != kNone && at == kCaseFrames - 3)
            press(c.then, false);
        const std::u16string state = game::global(glb::player_state).text();
        const bool clinging = state == u"Left" || state == u"Right";
        if (firstOff < 0 && c.ends != Ends::OnTheFloor && (clinging || game::count(obj::PlayerBody) > 0))
            firstOff = at;
        if (at != kCaseFrames - 1)
            return;
        EXPECT_EQ(firstOff, -1) << "the first frame he clung or was caught";
        EXPECT_EQ(game::count(obj::PlayerBody), 0);
        EXPECT_EQ(stateOf(vault), u"Closed");
        const std::string where = "box " + std::to_string(me.real(builtin::bbox_left)) + " to " +
                                  std::to_string(me.real(builtin::bbox_right)) + ", bottom " +
                                  std::to_string(me.real(builtin::bbox_bottom)) + ", state " +
                                  std::string(state.begin(), state.end());
        EXPECT_EQ(me.real(builtin::bbox_bottom), kFloorY) << where;
        switch (c.ends) {
        case Ends::Against:
            EXPECT_EQ(offTheDoor(me, c), 0) << where;
            break;
        case Ends::WalkedAway:
            EXPECT_GE(offTheDoor(me, c), kWalkedAway) << where;
            break;
        case Ends::OnTheFloor:
            EXPECT_GE(offTheDoor(me, c), 0) << where;
            EXPECT_LE(offTheDoor(me, c), kLandedBeside) << where;
            break;
        }
    }));
}

} // namespace
