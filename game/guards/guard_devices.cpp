// Guards at the alarm and the hand scanner. Nothing happens in the editor or to a dead guard.
//   Alarm         a guard on its feet, not pinned or unconscious: at a ringing alarm with alarm 7
//                 off it presses (12 px short of it, its facing kept); any run-out of alarm 7
//                 while touching it switches the alarm off and panics the guard
//   HandScanner   a "Moving" or "Scanning" guard on its feet at an idle scanner with a door 17 px
//                 beyond it: "Scanning" 10 px short of it, the scanner set off (alarm 3 at 45),
//                 alarm 9 at 95 unless running; no door: a scanning guard walks on
//   alarm 8       not dead or pinned: a scanning guard sets off its scanner if the door is still
//                 closed and the scanner idle, then "Moving" (nothing arms it; near_door is set by
//                 nothing, so its door reads the empty value)
//   alarm 9       not dead or pinned: still "Scanning", the guard panics
#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"

namespace game {
namespace {

constexpr int32_t kScannerBusyAlarm = 3;
constexpr int32_t kScannerBusySteps = 45;
constexpr int32_t kScanTimeout = 95;
constexpr double kAlarmOff = -1;
constexpr double kDoorBeyond = 17;
constexpr double kScanStandOff = -10;
constexpr double kScanAnimation = 0.2;

bool deadOrPinned(Self self)
{
    return stateIs(self, guard_state::Dead) || stateIs(self, guard_state::Pinned);
}

} // namespace

void guard_alarm_collision(Self self, Self alarm)
{
    if (collisionsIdle(self) || stateIs(self, guard_state::Pinned) || stateIs(self, guard_state::Unconscious) ||
        self.real(var::on_feet) == 0)
        return;
    if (alarm.real(builtin::sprite_index) == spr::AlarmRinging && self.alarm(guard_alarm::SwitchWait).real() == kAlarmOff)
        guard_start_press(self, alarm);
    if (guard_press_due(self)) {
        alarm[var::switch_off_request] = 1;
        guard_panic(self);
    }
}

void guard_hand_scanner_collision(Self self, Self scanner)
{
    if (collisionsIdle(self) || !(stateIs(self, guard_state::Moving) || stateIs(self, guard_state::Scanning)) ||
        self.real(var::on_feet) == 0)
        return;
    self[var::scanner] = scanner;
    if (!gml::instance_exists(scanner.handle()) || scanner.alarm(kScannerBusyAlarm).real() != kAlarmOff)
        return;
    const double facing = self.real(builtin::image_xscale);
    self[var::scanner_door] = gml::instance_place(self.handle(), scanner.real(builtin::x) + kDoorBeyond * facing,
                                                  self.real(builtin::y), object(obj::LockedDoor));
    if (gml::instance_exists(self[var::scanner_door].value())) {
        self[var::state] = guard_state::Scanning;
        self[builtin::x] = scanner.real(builtin::x) + facing * kScanStandOff;
        self[builtin::sprite_index] = self[var::spr_scan];
        self[builtin::image_index] = 0;
        self[builtin::image_speed] = kScanAnimation;
        self[builtin::hspeed] = 0;
        scanner[var::activate_request] = 1;
        scanner.alarm(kScannerBusyAlarm) = kScannerBusySteps;
        if (self.alarm(guard_alarm::ScanFailed).real() == kAlarmOff)
            self.alarm(guard_alarm::ScanFailed) = kScanTimeout;
    } else if (stateIs(self, guard_state::Scanning)) {
        self[var::state] = guard_state::Moving;
        self[builtin::hspeed] = self.real(var::max_speed) * facing;
    }
}

void guard_scan_done_alarm(Self self, Self)
{
    if (deadOrPinned(self))
        return;
    const Self scanner = Self::of(self[var::scanner].value());
    if (stateIs(self, guard_state::Scanning) && Self::of(self[var::near_door].value()).real(var::door_open) == 0 &&
        scanner.real(var::activate_request) == 0)
        scanner[var::activate_request] = 1;
    self[var::state] = guard_state::Moving;
}

void guard_scan_failed_alarm(Self self, Self)
{
    if (!deadOrPinned(self) && stateIs(self, guard_state::Scanning))
        guard_panic(self);
}

} // namespace game
