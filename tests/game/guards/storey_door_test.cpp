// Room "sight" over the game's own geometry records, its floor (top at y 400) a normal floor as the
// campaign's are: a storey of normal floor, a shut door and a shut vault door stop a guard's eye
// and with it his shot, and the door or the vault door opened stops neither; a narrow floor piece holds the Player and a guard; the
// floor under a Player with his gun out stops neither his aim nor a guard's eye.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "game/player/player.h"
#include "gml/globals.h"
#include "names/test_names.h"
#include "tests/game/guards/game_geometry.h"
#include "tests/game/guards/sight_room.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
using BlockersRun = vtest::SightRoom;

constexpr double kGuardX = 300;
constexpr double kStoreyTop = 270, kOnTheStorey = kStoreyTop - 1, kOnTheLedge = 349;
constexpr double kDoorX = 400;
constexpr double kRoomWidth = 640, kPiece = 64;
constexpr double kVaultGuardX = 400, kVaultX = 600, kBeyondVaultX = 800, kWideRoom = 1024;

// A storey of normal floor pieces across the room, kept with the case's other pieces.
void layStorey(std::vector<Self>& pieces)
{
    for (double x = 0; x < kRoomWidth; x += kPiece)
        pieces.push_back(vtest::SightRoom::place(obj::NormalFloor, x, kStoreyTop));
}

// A closed door on the floor: the door it makes, closed, with the door's body in its doorway.
Self shutDoor()
{
    const Self body = vtest::SightRoom::place(obj::LockedDoor, kDoorX, vtest::SightRoom::kStanding + 1);
    const Self door = body[var::owner].instance();
    EXPECT_TRUE(door);
    EXPECT_EQ(door.real(var::door_open), 0);
    return door;
}

// The door activated as any device would open it: its body gone from the doorway.
void openDoor(Self door)
{
    door[var::activate_request] = 1;
    vtest::PlayerRun::runEvent(door, EventType::Step, EventSub::NormalStep);
    EXPECT_EQ(door.real(var::door_open), 1);
    EXPECT_EQ(game::count(obj::LockedDoor), 0);
}

TEST_F(BlockersRun, AStoreyOrAShutDoorHidesThePlayerFromAGuardAndHisShotTheDoorOpenedDoesNot)
{
    enum class Between
    {
        Nothing,
        Storey,
        Ledge, // a normal floor piece over the floor, the guard on its right end
        ShutDoor,
        OpenedDoor,
    };
    struct Case
    {
        const char* name;
        Between between;
        double guardY;
        double playerX, playerY;
        bool seen;
    };
    // The guard faces right; each Player stands in its cone and in the light.
    const Case cases[] = {
        {"on the guard's floor", Between::Nothing, kStanding, 500, kStanding, true},
        {"up in the air, no storey", Between::Nothing, kStanding, 450, kOnTheStorey, true},
        {"upstairs across the storey", Between::Storey, kStanding, 450, kOnTheStorey, false},
        {"downstairs under the guard's storey", Between::Storey, kOnTheStorey, 450, kStanding, false},
        {"on the floor below the guard's ledge", Between::Ledge, kOnTheLedge, 500, kStanding, true},
        {"beyond a shut door", Between::ShutDoor, kStanding, 500, kStanding, false},
        {"beyond the door opened", Between::OpenedDoor, kStanding, 500, kStanding, true},
    };
    changeData(vtest::layGameGeometry);
    ASSERT_TRUE(runInSight(1, [&](int) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<Self> pieces;
            if (c.between == Between::Storey)
                layStorey(pieces);
            if (c.between == Between::Ledge)
                pieces.push_back(place(obj::NormalFloor, kGuardX - kPiece + 1, kOnTheLedge + 1));
            if (c.between == Between::ShutDoor || c.between == Between::OpenedDoor) {
                const Self door = shutDoor();
                if (c.between == Between::OpenedDoor)
                    openDoor(door);
            }
            playerAt(c.playerX, c.playerY);
            const Self guard = guardAt(kGuardX);
            guard[builtin::y] = c.guardY;
            // Cocked, he fires at a Player he sees; every shot misses, so the Player stays up.
            guard[var::gun_state] = game::gun_state::Cocked;
            guard[var::accuracy] = -1000;
            sounds.clear();
            game::guard_reason(guard);
            EXPECT_EQ(guard.text(var::state) == u"Eyes on hostile", c.seen);
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play 10"), c.seen ? 1 : 0);
            for (const Self& piece : pieces)
                gml::instance_destroy(piece.instance(), piece.instance());
            for (int32_t object : {obj::Guard, obj::LockedDoor, obj::Door})
                clearAll(object);
        }
    }));
}

// The vault door on the floor, shut as it is made: its leaf's block stands in its doorway.
Self shutVault(double x)
{
    const Self vault = vtest::SightRoom::place(obj::VaultDoor, x, vtest::SightRoom::kStanding + 1);
    EXPECT_EQ(vault.text(var::state), u"Closed");
    EXPECT_EQ(game::count(obj::VaultDoorGeometry), 1);
    return vault;
}

// Activated, the vault door's block goes as it starts to open; stepped on to its open frame, it is
// open.
void openVault(Self vault)
{
    vault[var::activate_request] = 1;
    vtest::PlayerRun::runEvent(vault, EventType::Step, EventSub::NormalStep);
    EXPECT_EQ(vault.text(var::state), u"Opening");
    EXPECT_EQ(game::count(obj::VaultDoorGeometry), 0);
    vault[builtin::image_index] = 12;
    vtest::PlayerRun::runEvent(vault, EventType::Step, EventSub::NormalStep);
    EXPECT_EQ(vault.text(var::state), u"Open");
}

// Past its closing run it is shut again, its block back in the doorway.
void closeVault(Self vault)
{
    vault[var::state] = u"Closing";
    vault[builtin::image_index] = vault.real(builtin::image_number) - 1;
    vtest::PlayerRun::runEvent(vault, EventType::Step, EventSub::NormalStep);
    EXPECT_EQ(vault.text(var::state), u"Closed");
    EXPECT_EQ(game::count(obj::VaultDoorGeometry), 1);
}

// The room made 1024 pixels wide, its floor on to the right edge, with the game's vault door.
void wideRoomWithVaultDoors(Vellmark::DataKit::DataSet& data)
{
    vtest::layShutBlocks(data);
    vtest::layGameGeometry(data);
    for (Vellmark::DataKit::Room& room : data.m_rooms.m_rooms)
        if (room.m_index == rm::GuardsSight)
            room.m_width = int32_t(kWideRoom);
}

void layFloorOnward()
{
    for (double x = kRoomWidth; x < kWideRoom; x += kPiece)
        vtest::SightRoom::place(obj::NormalFloor, x, vtest::SightRoom::kStanding + 1);
}

// A guard at x 400 facing right, a vault door at 600, the Player at 800: shut, the door hides the
// Player from the guard, who neither sees nor fires; opened, he sees him and fires; shut again, it
// hides him again.
TEST_F(BlockersRun, AShutVaultDoorHidesThePlayerFromAGuardTheDoorOpenedDoesNot)
{
    changeData(wideRoomWithVaultDoors);
    ASSERT_TRUE(runInSight(1, [&](int) {
        layFloorOnward();
        const Self vault = shutVault(kVaultX);
        enum class Door
        {
            Shut,
            Opened,
            ShutAgain,
        };
        for (const Door door : {Door::Shut, Door::Opened, Door::ShutAgain}) {
            SCOPED_TRACE(door == Door::Shut ? "shut" : door == Door::Opened ? "opened" : "shut again");
            if (door == Door::Opened)
                openVault(vault);
            if (door == Door::ShutAgain)
                closeVault(vault);
            const bool seen = door == Door::Opened;
            playerAt(kBeyondVaultX);
            const Self guard = guardAt(kVaultGuardX);
            guard[var::gun_state] = game::gun_state::Cocked;
            guard[var::accuracy] = -1000;
            sounds.clear();
            game::guard_reason(guard);
            EXPECT_EQ(guard.text(var::state) == u"Eyes on hostile", seen);
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play 10"), seen ? 1 : 0);
            clearAll(obj::Guard);
        }
    }));
}

// A shot set off through a link runs to the room's edge and ends at a shut door's or a shut vault
// door's first pixel (the door's box starts 8 pixels left of its place, the vault door's block, its
// drawn housing, 32); through either opened it reaches the guard beyond.
TEST_F(BlockersRun, ARemoteShotEndsAtAShutDoorOrVaultDoorAndPassesItOpened)
{
    struct Case
    {
        const char* name;
        bool vault;
        double shooterX, gateX, beyondX, faceLeftOfPlace;
    };
    const Case cases[] = {
        {"a door", false, kGuardX, kDoorX, 500, 8},
        {"a vault door", true, kVaultGuardX, kVaultX, kBeyondVaultX, 32},
    };
    changeData(wideRoomWithVaultDoors);
    ASSERT_TRUE(runInSight(1, [&](int) {
        layFloorOnward();
        playerAt(20);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Self shooter = guardAt(c.shooterX);
            const Self beyond = guardAt(c.beyondX, -1);
            const Self gate = c.vault ? shutVault(c.gateX) : shutDoor();
            game::guard_fire_shot(shooter, kWideRoom, kStanding);
            EXPECT_DOUBLE_EQ(shooter.real(var::shot_target_x), c.gateX - c.faceLeftOfPlace);
            EXPECT_TRUE(gml::instance_exists(beyond.handle()));
            if (c.vault)
                openVault(gate);
            else
                openDoor(gate);
            shooter.alarm(game::guard_alarm::LookAbout) = -1;
            game::guard_fire_shot(shooter, kWideRoom, kStanding);
            EXPECT_FALSE(gml::instance_exists(beyond.handle()));
            clearAll(obj::Guard);
            clearAll(obj::GuardBody);
        }
    }));
}

// A narrow floor piece in the air holds whoever lands or stands on it; without it each falls (a
// guard to his fall's end as a body).
TEST_F(BlockersRun, ANarrowFloorPieceHoldsThePlayerAndAGuard)
{
    constexpr double kPieceTop = 300, kFrames = 90;
    struct Case
    {
        const char* name;
        bool guard; // else the Player, dropped onto it from above
        bool piece;
    };
    const Case cases[] = {
        {"the Player on the piece", false, true},
        {"the Player with no piece", false, false},
        {"a guard on the piece", true, true},
        {"a guard with no piece", true, false},
    };
    changeData(vtest::layGameGeometry);
    size_t at = 0;
    Self who;
    ASSERT_TRUE(runInSight(int(std::size(cases) * kFrames), [&](int n) {
        const Case& c = cases[at];
        const int frame = (n - 1) % int(kFrames);
        if (frame == 0) {
            clearAll(obj::NarrowFloorPiece);
            clearAll(obj::Guard);
            if (c.piece)
                place(obj::NarrowFloorPiece, 100, kPieceTop);
            if (c.guard) {
                playerAt(600);
                who = guardAt(120);
                who[builtin::y] = kPieceTop - 1;
            } else {
                who = playerAt(120, kPieceTop - 60);
            }
            return;
        }
        if (frame < int(kFrames) - 1)
            return;
        SCOPED_TRACE(c.name);
        const bool held = gml::instance_exists(who.handle()) && who.real(builtin::y) == kPieceTop - 1;
        EXPECT_EQ(held, c.piece);
        if (!c.guard) {
            EXPECT_EQ(who.real(builtin::y), c.piece ? kPieceTop - 1 : kStanding);
        }
        ++at;
    }));
}

// The Player standing on the floor with his gun out, as the game's records draw it, stands with
// his origin on the row above the floor as he does at rest: the floor stops neither a guard's eye
// on him nor his aim line at the guard.
TEST_F(BlockersRun, APlayerWithHisGunOutOnTheFloorIsSeenAndAimsAlongIt)
{
    constexpr int kDrawn = 40;
    constexpr double kPlayerX = 200, kGuardAt = 400, kMouseY = 380;
    changeData([](Vellmark::DataKit::DataSet& data) {
        vtest::layGameGeometry(data);
        vtest::layGameSprite(data, spr::PlayerDrawGun);
    });
    ASSERT_TRUE(runInSight(kDrawn, [&](int n) {
        const Self me = player();
        if (n == 1) {
            playerAt(kPlayerX);
            game::global(glb::handgun_owned) = 1;
            me[var::can_aim] = 1;
            game::aim_mode_start(me);
        }
        if (n < kDrawn)
            return;
        ASSERT_EQ(me.integer(builtin::sprite_index), spr::PlayerDrawGun);
        ASSERT_EQ(std::floor(me.real(builtin::image_index)), me.real(builtin::image_number) - 1);
        EXPECT_EQ(me.real(builtin::y), kStanding);
        const Self guard = guardAt(kGuardAt, -1);
        gml::BuiltinGlobals::mouse_x.assign_real(kGuardAt);
        gml::BuiltinGlobals::mouse_y.assign_real(kMouseY);
        game::player_aim_line(me);
        EXPECT_GT(me.real(var::aim_end_x), kGuardAt);
        game::guard_reason(guard);
        EXPECT_EQ(guard.text(var::state), u"Eyes on hostile");
    }));
}

} // namespace
