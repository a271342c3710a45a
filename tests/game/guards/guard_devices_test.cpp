// Guards at light switches, in dark and lit zones, at a ringing alarm and at a hand scanner, in
// room "patrol" of the guards area (the floor's top at y 400 over x 0-479). The room's guards are
// taken away; each case places its own and runs the collision events and alarms on them.
#include <functional>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "tests/game/player/player_run.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using GuardsRun = vtest::PlayerRun;

constexpr double kStanding = 399;
constexpr double kOff = -1;

Self place(int32_t object, double x, double y = kStanding)
{
    return Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[object]));
}

void clearAll(int32_t object)
{
    game::with(object, [](Self each) { gml::destroyInstance(each.handle()); });
}

Self guardAt(double x, double facing = 1, int32_t object = obj::Guard)
{
    const Self guard = place(object, x);
    guard[builtin::image_xscale] = facing;
    guard.alarm(game::guard_alarm::Reasoning) = kOff;
    return guard;
}

// A dark zone (64 x 64 from its top-left corner) over the floor from x on.
Self darkZone(double x)
{
    return place(obj::LightingZone, x, 340);
}

bool names(const game::Var& value, Self instance)
{
    return Self::of(value.value()).id() == instance.id();
}

} // namespace

// Runs a frame-2 body in a clean patrol room (the fixture's run is protected).
class GuardDevices : public GuardsRun
{
protected:
    bool once(const std::function<void()>& body)
    {
        return run(2, [&](int frame) {
            if (frame < 2)
                return;
            clearAll(obj::Guard);
            body();
        });
    }
};

TEST_F(GuardDevices, InTheDarkAGuardPressesASwitchAtMostThreeTimesThenPatrolsAway)
{
    ASSERT_TRUE(once([] {
        const Self zone = darkZone(200);
        const Self lightSwitch = place(obj::LightSwitch, 240);
        const Self guard = guardAt(250, -1);
        guard[var::light_target] = zone;
        game::guard_light_switch_collision(guard, lightSwitch);
        // Faces the switch and stands 12 px short of it on its own side.
        EXPECT_EQ(guard.text(var::state), u"Switching");
        EXPECT_EQ(guard.real(builtin::image_xscale), -1);
        EXPECT_EQ(guard.real(builtin::x), 252);
        EXPECT_EQ(guard.real(builtin::hspeed), 0);
        EXPECT_EQ(guard.integer(builtin::sprite_index), guard.integer(var::spr_switch));
        EXPECT_DOUBLE_EQ(guard.real(builtin::image_speed), 0.2);
        EXPECT_EQ(guard.alarm(game::guard_alarm::SwitchWait).real(), 30);
        EXPECT_TRUE(names(guard[var::last_light], zone));
        EXPECT_TRUE(names(guard[var::pressed_switch], lightSwitch));
        // Touching it again while the press runs changes nothing.
        guard.alarm(game::guard_alarm::SwitchWait) = 12;
        game::guard_light_switch_collision(guard, lightSwitch);
        EXPECT_EQ(lightSwitch.real(var::activate_request), 0);
        // Three run-outs: three presses, each followed by a new one; then it gives up.
        for (double left : {2.0, 1.0, 0.0}) {
            guard.alarm(game::guard_alarm::SwitchWait) = 0;
            game::guard_light_switch_collision(guard, lightSwitch);
            EXPECT_EQ(lightSwitch.real(var::activate_request), 1) << left;
            EXPECT_EQ(guard.real(var::switch_presses_left), left);
            EXPECT_EQ(guard.text(var::state), u"Moving");
            EXPECT_EQ(guard[var::pressed_switch].kind(), game::GMLVarKind::None);
            lightSwitch[var::activate_request] = 0;
            guard.alarm(game::guard_alarm::SwitchWait) = kOff;
            game::guard_light_switch_collision(guard, lightSwitch);
        }
        EXPECT_EQ(guard.text(var::state), u"Patrol");
        EXPECT_EQ(guard.real(var::max_speed), 1);
        EXPECT_EQ(guard.real(builtin::image_xscale), 1);
        EXPECT_EQ(guard.real(builtin::hspeed), 1);
        EXPECT_TRUE(names(guard[var::pressed_switch], lightSwitch));
        EXPECT_EQ(guard[var::last_light].kind(), game::GMLVarKind::None);
    }));
}

TEST_F(GuardDevices, APressIsCompletedOnlyAtTheSwitchAndGivingUpNeedsTheZoneSwitchedOnItsFloor)
{
    ASSERT_TRUE(once([] {
        const Self zone = darkZone(200);
        const Self pressed = place(obj::LightSwitch, 240);
        // Moved off before alarm 7 ran out: the same switch starts no new press and none is made.
        const Self guard = guardAt(250, -1);
        guard[var::light_target] = zone;
        game::guard_light_switch_collision(guard, pressed);
        guard.alarm(game::guard_alarm::SwitchWait) = kOff;
        guard[var::state] = u"Guarding";
        game::guard_light_switch_collision(guard, pressed);
        EXPECT_EQ(guard.text(var::state), u"Guarding");
        EXPECT_EQ(pressed.real(var::activate_request), 0);
        EXPECT_EQ(guard.real(var::switch_presses_left), 3);

        // Out of presses, the guard gives up only with light_target = last_light (a dark zone) and
        // its target on its own floor.
        struct Case
        {
            const char* name;
            bool sameZone;
            double targetY;
            const char16_t* state;
        };
        for (const Case& c : {Case{"zone switched, own floor", true, kStanding, u"Patrol"},
                              Case{"another light last", false, kStanding, u"Guarding"},
                              Case{"target on another floor", true, 200, u"Guarding"}}) {
            const Self other = place(obj::LightSwitch, 210);
            const Self tired = guardAt(215, 1);
            tired[var::switch_presses_left] = 0;
            tired[var::light_target] = zone;
            tired[var::last_light] = c.sameZone ? Value::from_instance(zone.instance()) : Value::none();
            tired[var::target_y] = c.targetY;
            tired[var::floor_y] = kStanding;
            game::guard_light_switch_collision(tired, other);
            EXPECT_EQ(tired.text(var::state), c.state) << c.name;
            EXPECT_EQ(other.real(var::activate_request), 0) << c.name;
        }
    }));
}

TEST_F(GuardDevices, ALitZoneRestoresPressesAndALightJustBackSendsTheGuardOnPatrol)
{
    ASSERT_TRUE(once([] {
        const Self lit = place(obj::LightingZone57, 200, 340);
        struct Case
        {
            const char* name;
            double lightLevel;
            double fresh;
            const char16_t* state;
            double hspeed;
        };
        for (const Case& c : {Case{"just back from the dark", 0, 1, u"Patrol", -1},
                              Case{"the zone is old", 0, 0, u"Guarding", 0},
                              Case{"already lit", 2, 1, u"Guarding", 0}}) {
            const Self guard = guardAt(230, -1);
            guard[var::switch_presses_left] = 0;
            guard[var::light_level] = c.lightLevel;
            guard[var::light_switch] = 7;
            lit[var::zone_fresh] = c.fresh;
            game::guard_lit_zone_collision(guard, lit);
            EXPECT_EQ(guard.real(var::switch_presses_left), 3) << c.name;
            EXPECT_EQ(guard.text(var::state), c.state) << c.name;
            EXPECT_EQ(guard.real(builtin::hspeed), c.hspeed) << c.name;
            EXPECT_EQ(guard.real(var::max_speed), c.hspeed != 0 ? 1 : 4) << c.name;
            EXPECT_EQ(guard.real(var::light_level), 2) << c.name;
            EXPECT_TRUE(names(guard[var::light_target], lit)) << c.name;
            EXPECT_EQ(guard[var::light_switch].kind(), game::GMLVarKind::None) << c.name;
        }
        // In the editor only the speed is reset.
        const Self edited = guardAt(230);
        edited[var::max_speed] = 1;
        edited[var::switch_presses_left] = 0;
        game::global(glb::editor_mode) = 1;
        game::guard_lit_zone_collision(edited, lit);
        game::global(glb::editor_mode) = 0;
        EXPECT_EQ(edited.real(var::max_speed), 4);
        EXPECT_EQ(edited.real(var::switch_presses_left), 0);
    }));
}

TEST_F(GuardDevices, InADarkZoneAGuardPicksTheNearerReachableSwitch)
{
    ASSERT_TRUE(once([] {
        struct Case
        {
            const char* name;
            double a, b;               // the zone's switches' x (b 0: none)
            double blocker1, blocker2; // PathBlockers on the way (0: none)
            char picked;               // 'a', 'b' or 'x' for none
            double distance;
        };
        // The guard stands at 300.
        const Case cases[] = {
            {"the nearer, second", 420, 220, 0, 0, 'b', 80},
            {"the nearer, first", 220, 420, 0, 0, 'a', 80},
            {"a tie keeps the first", 420, 180, 0, 0, 'a', 120},
            {"the nearer blocked", 260, 440, 280, 0, 'b', 140},
            {"both blocked", 260, 440, 280, 320, 'x', 0},
            {"one switch", 340, 0, 0, 0, 'a', 40},
            {"one switch, blocked", 340, 0, 320, 0, 'x', 0},
        };
        for (const Case& c : cases) {
            clearAll(obj::PathBlocker);
            const Self zone = darkZone(280);
            const Self a = place(obj::LightSwitch, c.a), b = c.b > 0 ? place(obj::LightSwitch, c.b) : Self();
            zone[var::zone_switch_first] = a;
            zone[var::zone_switch_second] = c.b > 0 ? Value::from_instance(b.instance()) : Value::none();
            for (double x : {c.blocker1, c.blocker2})
                if (x > 0)
                    place(obj::PathBlocker, x, 360);
            const Self guard = guardAt(300);
            game::guard_dark_zone_collision(guard, zone);
            EXPECT_EQ(guard.real(var::light_level), 0) << c.name;
            EXPECT_EQ(guard.real(var::max_speed), 1) << c.name;
            EXPECT_EQ(guard.alarm(6).real(), 60) << c.name;
            EXPECT_TRUE(names(guard[var::light_target], zone)) << c.name;
            if (c.picked == 'x') {
                EXPECT_EQ(guard[var::light_switch].kind(), game::GMLVarKind::None) << c.name;
                // Without a switch it never competes: the zone keeps its claim.
                game::guard_dark_zone_collision(guard, zone);
                EXPECT_TRUE(names(zone[var::zone_claimer], zone)) << c.name;
            } else {
                EXPECT_TRUE(names(guard[var::light_switch], c.picked == 'a' ? a : b)) << c.name;
                EXPECT_EQ(guard.real(var::switch_distance), c.distance) << c.name;
            }
            clearAll(obj::Guard);
            clearAll(obj::LightSwitch);
            gml::destroyInstance(zone.handle());
        }
    }));
}

TEST_F(GuardDevices, GuardsCompeteForADarkZoneAndOnlyItsClaimerWalksToTheSwitch)
{
    ASSERT_TRUE(once([] {
        const Self zone = darkZone(200);
        const Self near = place(obj::LightSwitch, 380), far = place(obj::LightSwitch, 60);
        zone[var::zone_switch_first] = far;
        zone[var::zone_switch_second] = near;
        // A: 90 px from its switch (S1 at 60), B: 80 px from its own (S2 at 380).
        const Self a = guardAt(150), b = guardAt(300), c = guardAt(460);
        for (Self guard : {a, b, c})
            game::guard_dark_zone_collision(guard, zone);
        EXPECT_EQ(a.real(var::switch_distance), 90);
        EXPECT_EQ(b.real(var::switch_distance), 80);
        EXPECT_EQ(c.real(var::switch_distance), 80);
        // The first to compete takes the unclaimed zone; a strictly nearer one takes it over; a
        // tie keeps it.
        game::guard_dark_zone_collision(a, zone);
        EXPECT_TRUE(names(zone[var::zone_claimer], a));
        game::guard_dark_zone_collision(b, zone);
        EXPECT_TRUE(names(zone[var::zone_claimer], b));
        game::guard_dark_zone_collision(c, zone);
        EXPECT_TRUE(names(zone[var::zone_claimer], b));
        EXPECT_TRUE(names(c[var::zone_claimer_seen], b));
        game::guard_dark_zone_collision(a, zone);
        EXPECT_TRUE(names(zone[var::zone_claimer], b));

        // Alarm 6: only the claimer walks, slowly, to its switch.
        for (Self guard : {a, b})
            game::guard_to_light_switch_alarm(guard, guard);
        EXPECT_EQ(a.text(var::state), u"Guarding");
        EXPECT_EQ(b.text(var::state), u"Moving");
        EXPECT_EQ(b.text(var::target_kind), u"Light Switch");
        EXPECT_EQ(b.real(var::target_x), 380);
        EXPECT_EQ(b.real(var::target_y), b.real(var::floor_y));
        EXPECT_EQ(b.real(var::max_speed), 1);
        // Never to the zone it switched last, and not off its feet.
        c[var::state] = u"Guarding";
        zone[var::zone_claimer] = c;
        c[var::last_light] = zone;
        game::guard_to_light_switch_alarm(c, c);
        EXPECT_EQ(c.text(var::state), u"Guarding");
        c[var::last_light] = Value::none();
        c[var::on_feet] = 0;
        game::guard_to_light_switch_alarm(c, c);
        EXPECT_EQ(c.text(var::state), u"Guarding");

        // A claimer gone yields to the zone's id, then to the guard that competes.
        gml::instance_destroy(c.instance(), c.instance());
        game::guard_dark_zone_collision(a, zone);
        EXPECT_TRUE(names(a[var::zone_claimer_seen], zone));
        EXPECT_TRUE(names(zone[var::zone_claimer], a));

        // "Pinned" and "Fixing Gun" guards ignore the zone.
        for (const char16_t* state : {u"Pinned", u"Fixing Gun"}) {
            const Self busy = guardAt(250);
            busy[var::state] = state;
            game::guard_dark_zone_collision(busy, zone);
            EXPECT_EQ(busy.real(var::light_level), 2);
            EXPECT_EQ(busy.alarm(6).real(), kOff);
        }
    }));
}

TEST_F(GuardDevices, AGuardSwitchesOffARingingAlarmAndPanics)
{
    ASSERT_TRUE(once([] {
        const Self alarm = place(obj::Alarm, 300, 380);
        struct Case
        {
            const char* name;
            double facing;
            bool ringing;
            const char16_t* state;
            double x;
        };
        for (const Case& c : {Case{"from the left", 1, true, u"Switching", 288},
                              Case{"from the right, facing left", -1, true, u"Switching", 312},
                              Case{"from the right, facing right", 1, true, u"Switching", 288},
                              Case{"silent", 1, false, u"Guarding", 295}}) {
            const Self guard = guardAt(295, c.facing);
            alarm[builtin::sprite_index] = game::sprite(c.ringing ? spr::AlarmRinging : spr::Sprite279);
            game::guard_alarm_collision(guard, alarm);
            EXPECT_EQ(guard.text(var::state), c.state) << c.name;
            EXPECT_EQ(guard.real(builtin::x), c.x) << c.name;
            EXPECT_EQ(guard.real(builtin::image_xscale), c.facing) << c.name;
            EXPECT_EQ(guard.alarm(game::guard_alarm::SwitchWait).real(), c.ringing ? 30 : kOff) << c.name;
            EXPECT_EQ(alarm.real(var::switch_off_request), 0) << c.name;
            gml::destroyInstance(guard.handle());
        }
        // Any run-out of alarm 7 while touching it, a light switch's press included.
        const Self guard = guardAt(295);
        guard[var::state] = u"Switching";
        guard.alarm(game::guard_alarm::SwitchWait) = 0;
        game::guard_alarm_collision(guard, alarm);
        EXPECT_EQ(alarm.real(var::switch_off_request), 1);
        EXPECT_EQ(guard.text(var::state), u"Panic");
        // A guard off its feet or unconscious does nothing.
        alarm[var::switch_off_request] = 0;
        for (const char16_t* state : {u"Unconscious", u"Pinned"}) {
            const Self down = guardAt(295);
            down[var::state] = state;
            down.alarm(game::guard_alarm::SwitchWait) = 0;
            game::guard_alarm_collision(down, alarm);
            EXPECT_EQ(alarm.real(var::switch_off_request), 0);
        }
    }));
}

TEST_F(GuardDevices, AGuardScansItselfThroughToADoorBeyondTheScannerOrWalksOn)
{
    ASSERT_TRUE(once([] {
        const Self scanner = place(obj::HandScanner, 300, 380);
        const Self door = place(obj::LockedDoor, 317);
        const Self guard = guardAt(292);
        guard[var::state] = u"Moving";
        guard[builtin::hspeed] = 4;
        game::guard_hand_scanner_collision(guard, scanner);
        EXPECT_EQ(guard.text(var::state), u"Scanning");
        EXPECT_EQ(guard.real(builtin::x), 290);
        EXPECT_EQ(guard.real(builtin::hspeed), 0);
        EXPECT_EQ(guard.integer(builtin::sprite_index), guard.integer(var::spr_scan));
        EXPECT_TRUE(names(guard[var::scanner], scanner));
        EXPECT_TRUE(names(guard[var::scanner_door], door));
        EXPECT_EQ(scanner.real(var::activate_request), 1);
        EXPECT_EQ(scanner.alarm(3).real(), 45);
        EXPECT_EQ(guard.alarm(game::guard_alarm::ScanFailed).real(), 95);
        // Still scanning when alarm 9 runs out: it panics.
        game::guard_scan_failed_alarm(guard, guard);
        EXPECT_EQ(guard.text(var::state), u"Panic");

        // No door beyond (the guard faces away from it): a scanning guard walks on at its speed;
        // a guarding one is not interested.
        scanner.alarm(3) = kOff;
        const Self away = guardAt(308, -1);
        away[var::state] = u"Scanning";
        away[var::max_speed] = 4;
        game::guard_hand_scanner_collision(away, scanner);
        EXPECT_EQ(away.text(var::state), u"Moving");
        EXPECT_EQ(away.real(builtin::hspeed), -4);
        const Self idle = guardAt(292);
        scanner[var::activate_request] = 0;
        game::guard_hand_scanner_collision(idle, scanner);
        EXPECT_EQ(idle.text(var::state), u"Guarding");
        EXPECT_EQ(scanner.real(var::activate_request), 0);

        // Alarm 8 reads near_door, which nothing sets: its door reads the empty value, and the
        // scanning guard sets its scanner off and moves on.
        const Self scanning = guardAt(292);
        scanning[var::state] = u"Scanning";
        scanning[var::scanner] = scanner;
        game::guard_scan_done_alarm(scanning, scanning);
        EXPECT_EQ(scanning.text(var::state), u"Moving");
        EXPECT_EQ(scanner.real(var::activate_request), 1);
    }));
}
