// The Player's shot at real guards in room "patrol": the body each guard kind leaves takes its
// shot-from-behind look when the guard faced the Player's way, else its shot-from-the-front look;
// a guard standing guard turns to the shot's noise first, so it is always shot from the front.
// In room "hearing", over the game's own geometry records: a shot down from the upper floor ends
// on the floor under the Player, a wide floor or a normal one, as on every floor between the
// campaign's storeys; a shot along the lower floor ends on a shut door and passes it opened.
#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "engine/framework/input_injection.h"
#include "game/guards/guards.h"
#include "gml/globals.h"
#include "names/test_names.h"
#include "tests/game/guards/game_geometry.h"
#include "tests/game/player/player_run.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
using GuardsRun = vtest::PlayerRun;

constexpr uint32_t kMouseRight = 13;
constexpr int kPressed = 53;
constexpr int32_t kCooldown = 10;

// The run harness's room change, for the helpers below.
struct RoomEntry : vtest::PlayerRun
{
    using PlayerRun::goToRoom;
};

// Frames 1 and 3 of a run in room "hearing": the room entered and the gun drawn.
void drawTheGunInTheHearingRoom(int frame, Self me)
{
    if (frame == 1) {
        RoomEntry::goToRoom(rm::GuardsHearing);
        EXPECT_TRUE(Vudad::PFramework::injectMouseMove(600, 400));
        game::global(glb::handgun_owned) = 1;
    }
    if (frame == 3) {
        me[var::can_aim] = 1;
        game::first(obj::MissionResults)[var::police_response_time] = 30;
        EXPECT_TRUE(Vudad::PFramework::injectMouseButton(kMouseRight, true));
    }
}

// One round fired at the point, the gun ready.
void fireAt(Self me, double x, double y)
{
    game::global(glb::bullets) = 1;
    me.alarm(kCooldown) = -1;
    gml::BuiltinGlobals::mouse_x.assign_real(x);
    gml::BuiltinGlobals::mouse_y.assign_real(y);
    vtest::PlayerRun::runEvent(me, EventType::Mouse, kPressed);
}

TEST_F(GuardsRun, AShotGuardLeavesItsBodyShotFromBehindWhenItFacedThePlayersWay)
{
    struct Case
    {
        const char* what;
        double guardFacing;
        const char16_t* state;
        double facingAtTheKill;
        int32_t bodySprite;
    };
    // The mouse is up and left of the Player, which faces left; the room's own guards stand off the line.
    const Case cases[] = {
        {"facing away from the Player", -1, game::guard_state::Patrol, -1, spr::GuardShotBehind},
        {"facing the Player", 1, game::guard_state::Patrol, 1, spr::GuardShotFront},
        {"guarding, facing away", -1, game::guard_state::Guarding, 1, spr::GuardShotFront},
    };
    constexpr int kFirst = 10;
    ASSERT_TRUE(run(kFirst + int(std::size(cases)), [&](int frame) {
        const Self me = player();
        if (frame == 1) {
            EXPECT_TRUE(Vudad::PFramework::injectMouseMove(100, 100));
            game::global(glb::handgun_owned) = 1;
            me[var::can_aim] = 1;
            game::first(obj::MissionResults)[var::police_response_time] = 30;
        }
        if (frame == 2) {
            EXPECT_TRUE(Vudad::PFramework::injectMouseButton(kMouseRight, true));
        }
        if (frame < kFirst || frame - kFirst >= int(std::size(cases)))
            return;
        const Case& c = cases[frame - kFirst];
        SCOPED_TRACE(c.what);
        ASSERT_EQ(game::first(obj::MenuController).real(var::view_mode), 3);
        const double x = me.real(builtin::x), y = me.real(builtin::y);
        const Self guard = Self::of(gml::instance_create(x - 100, y - 100, gml::ObjectPointerTable[obj::Guard]));
        guard[builtin::y] = y - 100; // its create stood it on the floor
        guard[builtin::image_xscale] = c.guardFacing;
        guard[var::state] = c.state;
        me[var::facing] = -1; // turned to the mouse, as its draw turns it
        fireAt(me, x - 100, y - 110);
        EXPECT_FALSE(gml::instance_exists(guard.handle()));
        const Self body = me[var::slab_body].instance(); // the shot's body
        ASSERT_TRUE(body);
        EXPECT_EQ(body.object(), obj::GuardBody);
        EXPECT_EQ(body.real(builtin::x), x - 100);
        EXPECT_EQ(body.real(builtin::image_xscale), c.facingAtTheKill);
        EXPECT_EQ(body.integer(builtin::sprite_index), c.bodySprite);
        game::with(obj::GuardBody, [](Self b) { gml::instance_destroy(b.instance(), b.instance()); });
    }));
}

TEST_F(GuardsRun, AFloorBetweenStoreysOrAShutDoorStopsAShotAtTheGuardBeyond)
{
    // Room "hearing": floors along y 270 and 400, G2 below at (560, 399), G3 above at (480, 269);
    // downstairs the Player stands clear of G1 at (160, 399), which he turns his back on.
    constexpr double kUpperFloor = 270, kPlayerX = 160, kPlayerY = 269;
    constexpr double kDownstairsX = 200, kDownstairsY = 399, kDoorX = 400, kLowerFloor = 400;
    enum class Door
    {
        None,
        Shut,
        Opened,
    };
    struct Case
    {
        const char* what;
        bool wideFloor;  // a wide floor under the Player (else only the normal floor)
        bool downstairs; // the Player on the lower floor (else on the upper one)
        Door door;       // a door on the lower floor between the Player and G2
        int32_t target;  // the guard aimed at: 1 G2 below, 2 G3 on the Player's floor
        double mouseY;
        bool killed;
    };
    const Case cases[] = {
        {"down at G2 across the wide floor", true, false, Door::None, 1, 390, false},
        {"at G3 on the Player's own floor", true, false, Door::None, 2, 255, true},
        {"down at G2 across the normal floor alone", false, false, Door::None, 1, 390, false},
        {"at G2 through a shut door", false, true, Door::Shut, 1, 390, false},
        {"at G2 through the door opened", false, true, Door::Opened, 1, 390, true},
    };
    changeData(vtest::layGameGeometry);
    constexpr int kFirst = 10;
    Self floor, door;
    ASSERT_TRUE(run(kFirst + int(std::size(cases)), [&](int frame) {
        const Self me = player();
        drawTheGunInTheHearingRoom(frame, me);
        if (frame < kFirst || frame - kFirst >= int(std::size(cases)))
            return;
        const Case& c = cases[frame - kFirst];
        SCOPED_TRACE(c.what);
        ASSERT_EQ(game::first(obj::MenuController).real(var::view_mode), 3);
        if (c.wideFloor && !floor)
            floor = Self::of(gml::instance_create(kPlayerX - 32, kUpperFloor, gml::ObjectPointerTable[obj::WideFloor]));
        if (!c.wideFloor && floor) {
            gml::instance_destroy(floor.instance(), floor.instance());
            floor = Self();
        }
        if (c.door == Door::Shut) {
            // The closed door's body makes its door, closed behind it.
            const Self body = vtest::PlayerRun::make(obj::LockedDoor, kDoorX, kLowerFloor);
            door = body[var::owner].instance();
        }
        if (c.door == Door::Opened) {
            ASSERT_TRUE(door);
            door[var::activate_request] = 1;
            vtest::PlayerRun::runEvent(door, EventType::Step, EventSub::NormalStep);
            ASSERT_EQ(game::count(obj::LockedDoor), 0);
        }
        me[builtin::x] = c.downstairs ? kDownstairsX : kPlayerX;
        me[builtin::y] = c.downstairs ? kDownstairsY : kPlayerY;
        me[builtin::hspeed] = 0;
        me[builtin::vspeed] = 0;
        const Self guard = game::nth(obj::Guard, c.target);
        ASSERT_TRUE(guard);
        me[var::facing] = 1;
        fireAt(me, guard.real(builtin::x), c.mouseY);
        EXPECT_EQ(!gml::instance_exists(guard.handle()), c.killed);
        if (!c.killed && c.door == Door::None) {
            // The line ends on the floor's first pixel along it.
            EXPECT_GE(me.real(var::aim_end_y), kUpperFloor);
            EXPECT_LT(me.real(var::aim_end_y), kUpperFloor + 2);
        }
        if (!c.killed && c.door == Door::Shut) {
            // On the door's first pixel along it (its box starts 8 pixels left of its place).
            EXPECT_GE(me.real(var::aim_end_x), kDoorX - 8);
            EXPECT_LT(me.real(var::aim_end_x), kDoorX - 6);
        }
    }));
}

// Room "hearing" over the game's geometry and the devices' shut blocks: the Player's shot along the
// lower floor at G2 ends on a shut vault door's leaf and passes the door opened; from the lower
// floor up at G3, who stands on a trapdoor's lid in the upper floor, it ends under the shut lid and
// passes the trapdoor opened (its lid gone).
TEST_F(GuardsRun, AShutVaultDoorOrATrapdoorsLidStopsTheShotTheDeviceOpenedDoesNot)
{
    constexpr double kUpperFloor = 270, kLowerFloor = 400, kFloorPiece = 64;
    constexpr double kVaultX = 400, kLidX = 480, kLidDepth = 8;
    enum class Device
    {
        VaultShut,
        VaultOpened,
        LidShut,
        LidOpened,
    };
    struct Case
    {
        const char* what;
        Device device;
        double playerX;
        int32_t target; // 1 G2 on the lower floor, 2 G3 above it on the lid
        double mouseY;
        bool killed;
    };
    const Case cases[] = {
        {"along the floor through a shut vault door", Device::VaultShut, 200, 1, 390, false},
        {"along the floor through the vault door opened", Device::VaultOpened, 200, 1, 390, true},
        {"up through a shut trapdoor's lid", Device::LidShut, 560, 2, 262, false},
        {"up through the trapdoor opened", Device::LidOpened, 560, 2, 262, true},
    };
    changeData([](Vellmark::DataKit::DataSet& data) {
        vtest::layShutBlocks(data);
        vtest::layGameGeometry(data);
    });
    constexpr int kFirst = 10;
    Self vault, lid, g2, g3;
    ASSERT_TRUE(run(kFirst + int(std::size(cases)), [&](int frame) {
        const Self me = player();
        drawTheGunInTheHearingRoom(frame, me);
        if (frame == 3) {
            g2 = game::nth(obj::Guard, 1);
            g3 = game::nth(obj::Guard, 2);
        }
        if (frame < kFirst || frame - kFirst >= int(std::size(cases)))
            return;
        const Case& c = cases[frame - kFirst];
        SCOPED_TRACE(c.what);
        ASSERT_EQ(game::first(obj::MenuController).real(var::view_mode), 3);
        switch (c.device) {
        case Device::VaultShut:
            vault = vtest::PlayerRun::make(obj::VaultDoor, kVaultX, kLowerFloor);
            ASSERT_EQ(game::count(obj::VaultDoorGeometry), 1);
            break;
        case Device::VaultOpened:
            vault[var::activate_request] = 1;
            vtest::PlayerRun::runEvent(vault, EventType::Step, EventSub::NormalStep);
            vault[builtin::image_index] = 12;
            vtest::PlayerRun::runEvent(vault, EventType::Step, EventSub::NormalStep);
            ASSERT_EQ(vault.text(var::state), u"Open");
            ASSERT_EQ(game::count(obj::VaultDoorGeometry), 0);
            break;
        case Device::LidShut: {
            // The upper floor's piece under G3 gives way to the lid in its hole.
            const Self piece = Self::of(gml::instance_position(kLidX, kUpperFloor, game::object(obj::NormalFloor)));
            ASSERT_TRUE(piece);
            ASSERT_EQ(piece.real(builtin::x), kLidX - kFloorPiece / 2);
            gml::instance_destroy(piece.instance(), piece.instance());
            lid = vtest::PlayerRun::make(obj::TrapdoorFloor, kLidX, kUpperFloor);
            break;
        }
        case Device::LidOpened:
            gml::instance_destroy(lid.instance(), lid.instance());
            break;
        }
        me[builtin::x] = c.playerX;
        me[builtin::y] = kLowerFloor - 1;
        me[builtin::hspeed] = 0;
        me[builtin::vspeed] = 0;
        const Self guard = c.target == 1 ? g2 : g3;
        ASSERT_TRUE(gml::instance_exists(guard.handle()));
        me[var::facing] = guard.real(builtin::x) > c.playerX ? 1 : -1;
        fireAt(me, guard.real(builtin::x), c.mouseY);
        EXPECT_EQ(!gml::instance_exists(guard.handle()), c.killed);
        if (c.device == Device::VaultShut) {
            // On the shut door's first pixel along it (its block, the drawn housing, starts 32 pixels
            // left of the door's place).
            EXPECT_GE(me.real(var::aim_end_x), kVaultX - 32);
            EXPECT_LT(me.real(var::aim_end_x), kVaultX - 30);
        }
        if (c.device == Device::LidShut) {
            // On the lid's underside.
            EXPECT_GT(me.real(var::aim_end_y), kUpperFloor + kLidDepth - 3);
            EXPECT_LE(me.real(var::aim_end_y), kUpperFloor + kLidDepth);
        }
    }));
}

} // namespace
