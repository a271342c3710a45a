// The device model: what every linkable device shares.
//   DeviceInit        saved_depth := depth; link_target, link_source, circuit_box empty;
//                     activate_request, camera_skip 0; in play a DeviceCompanion at the device
//                     (its companion_device the device), in the editor none; draw_angle 0;
//                     "Device" / "This device will activate"; circuits [1,0,0,0,0];
//                     mover_flag, link_phase 0; loop_guard 5; circuits_joined 0
//   DeviceCompanion   create: companion_device empty, image_speed 0; step: hidden outside the
//                     Dedazirav view (the device's draw sets it inside); nothing destroys it
//   alarm 9           loop_guard := 5: every device, the five the loop guard would otherwise
//                     wear down for good (291, 292, 410, 412, 487) included
//   alarm 11          re-armed to 30 while the Dedazirav view stays on, nothing else
//   draw_self_dedazirav_sprite  own sprite and frame, or the symbol's frame 0 in the view
#include "app/builtins.h"
#include "game/devices/devices.h"
#include "gml/globals.h"

namespace game {
namespace {

constexpr int32_t kViewDedazirav = 2;
constexpr int32_t kQuietLoopGuard = 5;
constexpr int32_t kLoopGuardAlarm = 9;
constexpr int32_t kViewAlarm = 11;
constexpr int32_t kViewAlarmSteps = 30;
constexpr char16_t kDeviceNoun[] = u"Device";
constexpr char16_t kDeviceSentence[] = u"This device will activate";

void device_companion_create(Self self)
{
    self[var::companion_device] = Value::none();
    self[builtin::image_speed] = 0;
}

void device_companion_step(Self self)
{
    if (!dedazirav_view_on())
        self[builtin::visible] = 0;
}

// The devices whose alarm 9 restores the loop guard: the shared body's 29 objects and the five
// that lacked it (a link transmitter, receiver, gun, trapdoor and noise maker would otherwise
// lose their links for good after five counted requests over a whole level).
constexpr int32_t kLoopGuardDevices[] = {
    obj::ElevatorDoors,   obj::ElevatorDoors36, obj::ElevatorDoors46, obj::ElevatorDoors47,
    obj::ElevatorDoors48, obj::HandScanner,     obj::Door,            obj::LightSwitch,
    obj::Light,           obj::ElevatorDoors95, obj::ElevatorDoors96, obj::ElevatorDoors97,
    obj::SecurityCamera,  obj::Alarm,           obj::PowerSocket,     obj::VaultDoor,
    obj::SecurityCameraMirrored, obj::MotionDetector, obj::Light374,  obj::PowerSocket388,
    obj::Light430,        obj::DoorC,           obj::SoundDetector,   obj::SilentAlarm,
    obj::DoorB,           obj::Light591,        obj::DoorA,           obj::ElevatorDoors608,
    obj::ZevizovoreChargePrompt, obj::LinkTransmitter, obj::LinkReceiver, obj::GuardGun,
    obj::Trapdoor,        obj::NoiseMaker,
};

// The devices whose alarm 11 keeps running while the Dedazirav view is on.
constexpr int32_t kViewAlarmDevices[] = {
    obj::ElevatorDoors,   obj::ElevatorDoors36, obj::ElevatorDoors46, obj::ElevatorDoors47,
    obj::ElevatorDoors48, obj::HandScanner,     obj::Door,            obj::LightSwitch,
    obj::Light,           obj::ElevatorDoors95, obj::ElevatorDoors96, obj::ElevatorDoors97,
    obj::Light374,        obj::Light430,        obj::DoorC,           obj::DoorB,
    obj::Light591,        obj::DoorA,           obj::ElevatorDoors608, obj::ZevizovoreChargePrompt,
};

constexpr size_t kCompanionRows = 2;
constexpr size_t kRowCount = kCompanionRows + std::size(kLoopGuardDevices) + std::size(kViewAlarmDevices);

constexpr std::array<ObjectEvent, kRowCount> deviceModelRows()
{
    std::array<ObjectEvent, kRowCount> rows{};
    size_t n = 0;
    rows[n++] = {obj::DeviceCompanion, EventType::Create, 0, event<device_companion_create>};
    rows[n++] = {obj::DeviceCompanion, EventType::Step, EventSub::NormalStep, event<device_companion_step>};
    for (int32_t device : kLoopGuardDevices)
        rows[n++] = {device, EventType::Alarm, kLoopGuardAlarm, event<device_loop_guard_alarm>};
    for (int32_t device : kViewAlarmDevices)
        rows[n++] = {device, EventType::Alarm, kViewAlarm, event<device_view_alarm>};
    return rows;
}

constexpr std::array<ObjectEvent, kRowCount> kDeviceModelEvents = deviceModelRows();

} // namespace

void device_loop_guard_alarm(Self self)
{
    self[var::loop_guard] = kQuietLoopGuard;
}

void device_view_alarm(Self self)
{
    if (dedazirav_view_on())
        self.alarm(kViewAlarm) = kViewAlarmSteps;
}

bool dedazirav_view_on()
{
    return first(obj::MenuController).real(var::view_mode) == kViewDedazirav;
}

void DeviceInit(Self self)
{
    self[var::saved_depth] = self[builtin::depth];
    for (int32_t link : {var::link_target, var::link_source, var::circuit_box})
        self[link] = Value::none();
    self[var::activate_request] = 0;
    self[var::camera_skip] = 0;
    if (global(glb::editor_mode).real() == 0) {
        const Self companion = Self::of(gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                                                             object(obj::DeviceCompanion).as_object()));
        self[var::companion] = companion;
        companion[var::companion_device] = self;
    } else {
        self[var::companion] = Value::none();
    }
    self[var::draw_angle] = 0;
    self[var::device_noun] = kDeviceNoun;
    self[var::device_sentence] = kDeviceSentence;
    for (int32_t circuit = 0; circuit < kCircuitCount; ++circuit)
        self[var::circuits][uint32_t(circuit)] = circuit == 0 ? 1 : 0;
    self[var::mover_flag] = 0;
    self[var::link_phase] = 0;
    self[var::loop_guard] = kQuietLoopGuard;
    self[var::circuits_joined] = 0;
}

void draw_self_dedazirav_sprite(Self self, const Value& symbol)
{
    // Drawn for every piece of every floor each frame: each variable is looked up once.
    Var shownSprite = self[var::shown_sprite];
    Var shownFrame = self[var::shown_frame];
    if (dedazirav_view_on()) {
        shownSprite = symbol;
        shownFrame = 0;
    } else {
        shownSprite = self[builtin::sprite_index];
        shownFrame = self[builtin::image_index];
    }
    draw_sprite(shownSprite.value().as_sprite(), shownFrame.integer(), self.real(builtin::x), self.real(builtin::y));
}

ObjectEventList deviceModelEvents()
{
    return kDeviceModelEvents;
}

} // namespace game
