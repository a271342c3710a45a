// Doors made in room "wiring" on its floor (its top at y 400), right of its devices: the blocker
// that closes a door, the door's toggling and its hotspot, the player's get-up after a swing,
// and the panel that flies off a kicked-in door.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "gml/steam_statistics.h"
#include "tests/game/devices/devices_run.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::DevicesRun;

constexpr double kDoorX = 700;
constexpr double kFloorY = 399;
// Where a piece drawn from its foot has its origin: the floor's top, under its picture.
constexpr double kGroundLine = kFloorY + 1;

bool alive(Self instance)
{
    return gml::instance_exists(Value::from_instance(instance.instance()));
}

Self doorOf(Self blocker)
{
    return blocker[var::owner].instance();
}

std::u16string hotspotText(Self owner)
{
    return owner[var::hotspot].instance().text(var::description_text);
}

bool achieved(const char16_t* name)
{
    return gml::steam_get_achievement(Value::from_cstring(name)).to_int() == 1;
}

size_t played(const std::vector<std::string>& sounds, int32_t sound)
{
    return size_t(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(sound)));
}

TEST_F(DevicesRun, EachBlockerClosesADoorOfItsKindUnlessOneStandsInItsPlace)
{
    struct Kind
    {
        int32_t blocker, door, openLeft, openRight;
    };
    constexpr Kind kKinds[] = {
        {obj::LockedDoor, obj::Door, spr::DoorOpenLeft, spr::Sprite148},
        {obj::DoorFrameA, obj::DoorA, spr::Sprite695, spr::Sprite694},
        {obj::DoorFrameB, obj::DoorB, spr::Sprite633, spr::Sprite634},
        {obj::DoorFrameC, obj::DoorC, spr::Sprite518, spr::Sprite519},
        {obj::DoorFrameD, obj::DoorC, spr::Sprite518, spr::Sprite519},
    };
    constexpr double kApart = 40;
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        double x = kDoorX - 2 * kApart;
        for (const Kind& kind : kKinds) {
            const Self blocker = make(kind.blocker, x, kFloorY);
            const Self door = doorOf(blocker);
            ASSERT_TRUE(door) << kind.blocker;
            EXPECT_EQ(door.object(), kind.door) << kind.blocker;
            EXPECT_EQ(door.real(var::door_open), 0) << kind.blocker;
            EXPECT_EQ(door.real(var::door_blocker), blocker.id()) << kind.blocker;
            EXPECT_EQ(door.integer(var::spr_open_left), kind.openLeft) << kind.blocker;
            EXPECT_EQ(door.integer(var::spr_open_right), kind.openRight) << kind.blocker;
            EXPECT_EQ(door.text(var::text_closed), u"A locked door. Opens if anything activates it.");
            // Only the LockedDoor itself describes itself.
            EXPECT_EQ(alive(blocker[var::hotspot].instance()), kind.blocker == obj::LockedDoor) << kind.blocker;
            x += kApart;
        }
        // A blocker placed over a door leaves it alone: no second door, no link. (A door placed
        // alone has the object's own picture, a 16 x 64 block below its origin.)
        const Self standing = make(obj::Door, kDoorX + 3 * kApart, kFloorY - 63);
        const int32_t doors = game::count(obj::Door);
        const Self over = make(obj::LockedDoor, kDoorX + 3 * kApart, kGroundLine);
        EXPECT_EQ(game::count(obj::Door), doors);
        EXPECT_EQ(over[var::owner].kind(), game::GMLVarKind::None);
        EXPECT_EQ(standing.real(var::door_open), 1);
    }));
}

TEST_F(DevicesRun, WhileALevelIsEditedOnlyTheFramesMakeDoorsAndDoorsIgnoreActivations)
{
    Self locked, frame, framed;
    ASSERT_TRUE(run(3, [&](int n) {
        if (n == 1) {
            game::global(glb::editor_mode) = 1;
            locked = make(obj::LockedDoor, kDoorX, kGroundLine);
            frame = make(obj::DoorFrameB, kDoorX + 80, kGroundLine);
            framed = doorOf(frame);
            EXPECT_EQ(locked[var::owner].kind(), game::GMLVarKind::None);
            EXPECT_EQ(locked[var::hotspot].kind(), game::GMLVarKind::None);
            ASSERT_TRUE(framed);
            EXPECT_EQ(framed.object(), obj::DoorB);
            framed[var::activate_request] = 1;
        }
        if (n == 2) {
            EXPECT_EQ(framed.real(var::door_open), 0);
            EXPECT_EQ(framed.real(var::activate_request), 1);
            EXPECT_TRUE(alive(frame));
        }
    }));
}

// The door opens on the side away from its activator, closes behind a new blocker of its kind,
// and its hotspot follows; with nobody in the doorway it sounds its swing.
TEST_F(DevicesRun, ActivatingADoorTogglesItWithItsBlockerSpritesSoundsAndHotspotText)
{
    struct Kind
    {
        int32_t blocker;
        int32_t made; // the blocker the door's closing makes
    };
    constexpr Kind kKinds[] = {{obj::LockedDoor, obj::LockedDoor},
                               {obj::DoorFrameA, obj::DoorFrameA},
                               {obj::DoorFrameB, obj::DoorFrameB},
                               {obj::DoorFrameC, obj::DoorFrameC},
                               {obj::DoorFrameD, obj::DoorFrameC}};
    constexpr double kApart = 40;
    std::vector<Self> doors;
    const auto activate = [&](double activatorX) {
        game::global(glb::last_activator_x) = activatorX;
        for (const Self& door : doors)
            door[var::activate_request] = 1;
    };
    ASSERT_TRUE(run(8, [&](int frame) {
        if (frame == 1) {
            for (size_t i = 0; i < std::size(kKinds); ++i)
                doors.push_back(doorOf(make(kKinds[i].blocker, kDoorX - 80 + kApart * double(i), kFloorY)));
            activate(kDoorX + 200);
        }
        // The scenario sees a frame's steps and the draws of the frame before.
        if (frame == 3) {
            for (size_t i = 0; i < doors.size(); ++i) {
                EXPECT_EQ(doors[i].real(var::door_open), 1) << i;
                EXPECT_EQ(doors[i][builtin::sprite_index].integer(), doors[i].integer(var::spr_open_left)) << i;
                EXPECT_EQ(hotspotText(doors[i]), u"An open door. Closes if anything activates it.") << i;
            }
            EXPECT_EQ(game::count(obj::LockedDoor), 0);
            EXPECT_EQ(played(sounds, snd::DoorHitOpen), doors.size());
            activate(0);
        }
        if (frame == 5) {
            for (size_t i = 0; i < doors.size(); ++i) {
                const Self door = doors[i];
                EXPECT_EQ(door.real(var::door_open), 0) << i;
                // Closed, it keeps its open picture: the blocker is its look.
                EXPECT_EQ(door[builtin::sprite_index].integer(), door.integer(var::spr_open_left)) << i;
                const Self blocker = door[var::door_blocker].instance();
                ASSERT_TRUE(blocker) << i;
                EXPECT_EQ(blocker.object(), kKinds[i].made) << i;
                EXPECT_EQ(blocker.real(var::owner), door.id()) << i;
                EXPECT_EQ(hotspotText(door), u"A locked door. Opens if anything activates it.") << i;
                EXPECT_EQ(door[var::hotspot].instance().real(var::remembered_bbox_top),
                          blocker.real(var::remembered_bbox_top))
                    << i;
            }
            EXPECT_EQ(played(sounds, snd::DoorHitClosed), doors.size());
            // An activator exactly at the door's x opens it with its other picture.
            game::global(glb::last_activator_x) = doors[0].real(builtin::x);
            doors[0][var::activate_request] = 1;
        }
        if (frame == 6) {
            EXPECT_EQ(doors[0].real(var::door_open), 1);
            EXPECT_EQ(doors[0][builtin::sprite_index].integer(), spr::Sprite148);
        }
    }));
}

// The swing knocks the player down beside the door; the door's alarm 1 starts the get-up and
// alarm 2 stands the player on the level's geometry (a wide floor piece here: the room's floor
// pieces are no LevelGeometry).
TEST_F(DevicesRun, APlayerKnockedDownByADoorGetsUpOnTheFloorUnlessTheControlsWentOff)
{
    constexpr double kWideFloorWidth = 128;
    ASSERT_TRUE(run(8, [&](int frame) {
        if (frame != 5)
            return;
        const Self p = player();
        make(obj::WideFloor, kDoorX - kWideFloorWidth / 2, kFloorY + 1);
        p[builtin::x] = kDoorX;
        const Self door = doorOf(make(obj::LockedDoor, kDoorX, kGroundLine));
        game::global(glb::last_activator_x) = kDoorX + 100;
        door[var::activate_request] = 1;
        runEvent(door, EventType::Step, EventSub::NormalStep);
        EXPECT_EQ(p[builtin::sprite_index].integer(), spr::PlayerKnockedByDoor);
        EXPECT_EQ(game::global(glb::player_state).text(), u"Unconscious");
        EXPECT_EQ(door.alarm(1).integer(), 120);
        // Thrown clear on the side it swung to.
        EXPECT_EQ(p.real(builtin::x), door.real(builtin::bbox_left) - 15);

        runEvent(door, EventType::Alarm, 1);
        EXPECT_EQ(game::global(glb::player_state).text(), u"Picking Self Up");
        const double speed = p.real(var::get_up_image_speed);
        EXPECT_EQ(p.real(builtin::image_speed), speed);
        EXPECT_EQ(p.real(builtin::image_index), 0);
        // Its eight frames at the get-up speed.
        EXPECT_EQ(door.alarm(2).integer(), int32_t(p.real(builtin::image_number) / speed));

        p[builtin::y] = kFloorY - 30;
        runEvent(door, EventType::Alarm, 2);
        EXPECT_EQ(game::global(glb::player_state).text(), u"Down");
        EXPECT_EQ(p[builtin::sprite_index].integer(), spr::PlayerStand);
        EXPECT_EQ(p.real(builtin::bbox_bottom), kFloorY);
        EXPECT_TRUE(p.truthy(builtin::visible));
        EXPECT_EQ(game::global(glb::player_can_move).real(), 1);
        EXPECT_EQ(game::global(glb::player_can_act).real(), 1);

        // Knocked down again, the controls off or another pose before it gets up: it stays down.
        for (const bool controlsOff : {true, false}) {
            game::global(glb::player_state) = u"Unconscious";
            game::global(glb::controls_locked) = controlsOff ? 1 : 0;
            p[builtin::sprite_index] = game::sprite(controlsOff ? spr::PlayerKnockedByDoor : spr::PlayerStand);
            door.alarm(2) = -1;
            runEvent(door, EventType::Alarm, 1);
            EXPECT_EQ(game::global(glb::player_state).text(), u"Unconscious") << controlsOff;
            EXPECT_EQ(door.alarm(2).integer(), -1) << controlsOff;
        }

        // Over a pit the search for a floor ends at the room's height.
        p[builtin::x] = -200;
        p[builtin::y] = 100;
        runEvent(door, EventType::Alarm, 2);
        EXPECT_EQ(game::global(glb::player_state).text(), u"Down");
        EXPECT_EQ(p.real(builtin::y), 100 + gml::BuiltinGlobals::room_height.to_real());
    }));
}

TEST_F(DevicesRun, AFlyingPanelSlidesToAHaltAndKnocksOutOneGuardUntilItRests)
{
    Self panel, guard, body, boss;
    int32_t guardId = -1;
    std::vector<double> speeds;
    ASSERT_TRUE(run(100, [&](int frame) {
        if (frame == 1) {
            gml::steam_clear_achievement(Value::from_cstring(u"DevedidavizaGuard"));
            gml::steam_clear_achievement(Value::from_cstring(u"DevedidavizaWindow"));
            panel = make(obj::ScriptedDoorScene, 500, kGroundLine);
            panel[builtin::hspeed] = 8;
            panel[builtin::image_xscale] = 1;
            guard = make(obj::Guard, 540, kFloorY);
            guard[var::knockout_effect_object] = obj::GuardBody;
            guard[var::spr_pinned] = game::sprite(spr::PlayerStand);
            guard[var::kind] = u"Brannock";
            guardId = guard.id();
            boss = make(obj::BossCharacter, 300, 100);
        }
        if (frame > 1 && alive(panel))
            speeds.push_back(panel.real(builtin::hspeed));
        if (frame == 12) {
            EXPECT_FALSE(alive(guard));
            EXPECT_TRUE(achieved(u"DevedidavizaGuard"));
            EXPECT_EQ(played(sounds, snd::DoorBashGuard), 1u);
            body = panel[var::knockout_body].instance();
            ASSERT_TRUE(body);
            EXPECT_EQ(body.object(), obj::GuardBody);
            EXPECT_EQ(body.real(builtin::image_xscale), -1);
            EXPECT_EQ(body[builtin::sprite_index].integer(), spr::PlayerStand);
            EXPECT_EQ(game::global(glb::pinned_guard).real(), guardId);
            EXPECT_EQ(boss.text(var::remark), u"You can bill me for the door.");
            EXPECT_EQ(boss.real(var::boss_attacked), 1);
        }
        if (frame == 95) {
            // At rest on its last frame, a guard under it is left alone.
            EXPECT_EQ(panel.real(var::panel_at_rest), 1);
            const Self spared = make(obj::Guard, panel.real(builtin::x), kFloorY);
            guard = spared;
        }
        if (frame == 97) {
            EXPECT_TRUE(alive(guard));
        }
    }));
    ASSERT_GE(speeds.size(), 90u);
    // 8, 7.9, ... down to 0 and no further: a tenth a step, never turning back.
    EXPECT_DOUBLE_EQ(speeds.front(), 7.9);
    for (size_t i = 1; i < speeds.size(); ++i)
        EXPECT_LE(speeds[i], speeds[i - 1]);
    EXPECT_EQ(speeds.back(), 0);
    EXPECT_EQ(*std::min_element(speeds.begin(), speeds.end()), 0);
}

TEST_F(DevicesRun, AFlyingPanelShattersTheWindowItMeets)
{
    Self panel, window;
    ASSERT_TRUE(run(8, [&](int frame) {
        if (frame == 1) {
            gml::steam_clear_achievement(Value::from_cstring(u"DevedidavizaWindow"));
            panel = make(obj::ScriptedDoorScene, 500, kGroundLine);
            panel[builtin::hspeed] = 8;
            window = make(obj::Window, 520, kFloorY - 64);
        }
        if (frame == 6) {
            EXPECT_FALSE(alive(window));
            EXPECT_TRUE(achieved(u"DevedidavizaWindow"));
        }
    }));
}

// A panel flying off toward a side of the room (960 wide, the floor to both sides) stops dead when
// its next move would carry it past the side, as the level's geometry stops it: at rest inside the
// room, on the floor, every frame inside it.
TEST_F(DevicesRun, AFlyingPanelStopsAtTheRoomsSides)
{
    constexpr double kWidth = 960;
    struct Case
    {
        const char* what;
        double x;
        double facing;
    };
    const Case cases[] = {{"toward the right side", 880, 1}, {"toward the left side", 200, -1}};
    std::vector<Self> panels;
    ASSERT_TRUE(run(140, [&](int frame) {
        if (frame == 1)
            for (const Case& c : cases) {
                panels.push_back(make(obj::ScriptedDoorScene, c.x, kGroundLine));
                panels.back()[builtin::hspeed] = 8 * c.facing;
                panels.back()[builtin::image_xscale] = c.facing;
            }
        if (frame == 1)
            return;
        for (size_t i = 0; i < panels.size(); ++i) {
            SCOPED_TRACE(cases[i].what);
            const Self panel = panels[i];
            ASSERT_TRUE(alive(panel));
            EXPECT_GE(panel.real(builtin::bbox_left), 0) << "frame " << frame;
            EXPECT_LE(panel.real(builtin::bbox_right), kWidth - 1) << "frame " << frame;
            if (frame != 139)
                continue;
            EXPECT_EQ(panel.real(var::panel_at_rest), 1);
            EXPECT_EQ(panel.real(builtin::hspeed), 0);
            EXPECT_EQ(panel.real(builtin::vspeed), 0);
            EXPECT_EQ(panel.real(builtin::bbox_bottom), kFloorY);
        }
    }));
}

// The mover shows and moves only in the Dedazirav view, hides over its source, and ends at its
// target or when the target's mover_flag says so.
TEST_F(DevicesRun, ADedaziravMoverMovesOnlyInTheViewAndEndsAtItsTarget)
{
    Self mover, flagged, target, source;
    ASSERT_TRUE(run(5, [&](int frame) {
        if (frame == 1) {
            target = make(obj::TestDevice, 600, 100);
            source = make(obj::TestDevice, 300, 100);
            mover = make(obj::DedaziravMover, 400, 100);
            mover[var::link_target] = target.id();
            mover[builtin::direction] = 0;
            flagged = make(obj::DedaziravMover, 400, 150);
            flagged[var::link_target] = source.id();
        }
        if (frame == 2) {
            EXPECT_EQ(mover.real(builtin::speed), 0);
            EXPECT_FALSE(mover.truthy(builtin::visible));
            game::first(obj::MenuController)[var::view_mode] = 2;
        }
        if (frame == 3) {
            EXPECT_EQ(mover.real(builtin::speed), 1);
            EXPECT_TRUE(mover.truthy(builtin::visible));
            // Over its source it hides.
            mover[var::link_source] = source.id();
            mover[builtin::x] = 300;
            source[var::mover_flag] = 1;
        }
        if (frame == 4) {
            EXPECT_FALSE(mover.truthy(builtin::visible));
            EXPECT_FALSE(alive(flagged));
            mover[builtin::x] = 597;
            mover[builtin::y] = 103;
        }
        if (frame == 5) {
            EXPECT_FALSE(alive(mover));
        }
    }));
}

} // namespace
