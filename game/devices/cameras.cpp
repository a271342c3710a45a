// Security cameras and the shock a power socket makes.
//   SecurityCamera (114), SecurityCameraMirrored (150)
//     create   frame 1 (watching), depth -128, the description over the 25 x 25 body at the
//              left (or, mirrored, the right) end; alarm 0 next step
//     alarm 0  links to the horizontally nearest Alarm strictly inside its height below its y
//     step     an activation passes on and switches it off or on; while on, the Player coming
//              into view (its mask is the field of view) alerts it (frame 2) and passes on once
//              per sighting, marking the story's flag in rooms 53 and 84
//   ShockEffect  sound 32; each step knocks out one guard it touches (an overlay in the guard's
//                place, the violence counted); gone at its frame 3
#include <cmath>

#include "app/builtins.h"
#include "app/objects/instance_builtins.h"
#include "game/devices/devices.h"
#include "gml/globals.h"

namespace game {
namespace {

constexpr char16_t kCameraNoun[] = u"a security camera";
constexpr char16_t kCameraSentence[] = u"This security camera will activate";
constexpr char16_t kCameraDescription[] =
    u"A security camera. Activates anything it's linked to when it sees an intruder.";
constexpr int32_t kFindAlarmAlarm = 0;
constexpr int32_t kFindAlarmSteps = 1;
constexpr double kCameraDepth = -128;
constexpr double kBodySize = 25;
constexpr int32_t kFrameOff = 0;
constexpr int32_t kFrameWatching = 1;
constexpr int32_t kFrameAlert = 2;

constexpr double kShockImageSpeed = 0.5;
constexpr double kShockLastFrame = 3;
constexpr double kOverlayImageSpeed = 0.3;

// Each camera object: where its body is, its symbol, and whether its alarm is set before the
// device set-up.
struct CameraKind
{
    int32_t object;
    bool bodyAtRight;
    int32_t symbol;
    bool alarmFirst;
};

constexpr CameraKind kCameraKinds[] = {
    {obj::SecurityCamera, false, spr::SecurityCamera, false},
    {obj::SecurityCameraMirrored, true, spr::SecurityCameraMirrored, true},
};

const CameraKind& cameraKind(Self self)
{
    return kind_row(kCameraKinds, &CameraKind::object, self.object());
}

// The story flag a sighting marks, by room.
struct SightingFlag
{
    int32_t room;
    int32_t global;
};

constexpr SightingFlag kSightingFlags[] = {
    {rm::ActOne5, glb::story_camera_saw_player_53},
    {rm::ActPolice5, glb::story_camera_saw_player_84},
};

void camera_set_up(Self self, const CameraKind& kind)
{
    DeviceInit(self);
    self[var::device_noun] = kCameraNoun;
    self[var::device_sentence] = kCameraSentence;
    self[builtin::image_speed] = 0;
    self[builtin::image_index] = kFrameWatching;
    self[var::camera_alert] = 0;
    self[var::camera_off] = 0;
    self[builtin::depth] = kCameraDepth;
    const double left = kind.bodyAtRight ? self.real(builtin::bbox_right) - kBodySize : self.real(builtin::bbox_left);
    const double top = self.real(builtin::bbox_top);
    self[var::remembered_bbox_left] = left;
    self[var::remembered_bbox_right] = left + kBodySize;
    self[var::remembered_bbox_bottom] = top + kBodySize;
    self[var::remembered_bbox_top] = top;
    description_hotspot_create(self, Value::from_cstring(kCameraDescription));
}

void camera_create(Self self)
{
    const CameraKind& kind = cameraKind(self);
    if (kind.alarmFirst)
        self.alarm(kFindAlarmAlarm) = kFindAlarmSteps;
    camera_set_up(self, kind);
    if (!kind.alarmFirst)
        self.alarm(kFindAlarmAlarm) = kFindAlarmSteps;
}

// Ties keep the alarm found first; with none on its floor the link is left as it was.
void camera_find_alarm(Self self)
{
    self[var::alarm_best_distance] = gml::BuiltinGlobals::room_width;
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    const double bottom = y + self.real(builtin::sprite_height);
    for (int32_t n = 0; n < count(obj::Alarm); ++n) {
        const Self alarm = nth(obj::Alarm, n);
        self[var::alarm_candidate] = alarm.handle();
        const double ay = alarm.real(builtin::y);
        if (ay <= y || ay >= bottom)
            continue;
        self[var::alarm_distance] = std::abs(alarm.real(builtin::x) - x);
        if (self.real(var::alarm_distance) < self.real(var::alarm_best_distance)) {
            self[var::link_target] = alarm.handle();
            self[var::alarm_best_distance] = self[var::alarm_distance];
        }
    }
}

bool sees_player(Self self)
{
    const Self player = first(obj::Player);
    return player && player.real(builtin::visible) == 1 &&
           gml::place_meeting(self.handle(), self.real(builtin::x), self.real(builtin::y), object(obj::Player));
}

void camera_sighting(Self self)
{
    self[var::camera_alert] = 1;
    self[builtin::image_index] = kFrameAlert;
    ActivateLinkedDevice(self);
    const int32_t room = gml::BuiltinGlobals::room.to_int();
    for (const SightingFlag& flag : kSightingFlags)
        if (flag.room == room)
            global(flag.global) = 1;
}

void camera_step(Self self)
{
    if (self.real(var::camera_skip) == 1)
        return;
    if (self.real(var::activate_request) == 1) {
        ActivateLinkedDevice(self);
        const bool switchingOff = self.real(var::camera_off) == 0;
        self[var::camera_off] = switchingOff ? 1 : 0;
        self[builtin::image_index] = switchingOff ? kFrameOff : kFrameWatching;
        self[var::activate_request] = 0;
    }
    if (self.real(var::camera_off) == 1)
        return;
    const bool seen = sees_player(self);
    if (seen && self.real(var::camera_alert) == 0) {
        camera_sighting(self);
    } else if (!seen && self.real(var::camera_alert) == 1) {
        self[var::camera_alert] = 0;
        self[builtin::image_index] = kFrameWatching;
    }
}

void camera_draw(Self self)
{
    device_draw_dedazirav(self, sprite(cameraKind(self).symbol));
}

void shock_create(Self self)
{
    self[builtin::image_speed] = kShockImageSpeed;
    gml::sound_play(sound(snd::Sound32));
}

void shock_knock_out(Self self, Self guard)
{
    const Self overlay = Self::of(gml::instance_create(guard.real(builtin::x), guard.real(builtin::y),
                                                       object(obj::GuardBody).as_object()));
    self[var::shock_overlay] = overlay.handle();
    overlay[builtin::image_xscale] = guard[builtin::image_xscale];
    overlay[builtin::sprite_index] = guard[var::spr_electrocuted];
    overlay[builtin::image_speed] = kOverlayImageSpeed;
    with(obj::MissionResults, [](Self results) { results[var::violence] += results.real(var::knockout_violence); });
    gml::instance_destroy(guard.instance(), self.instance());
}

void shock_step(Self self)
{
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    if (gml::place_meeting(self.handle(), x, y, object(obj::Guard))) {
        self[var::shock_guard] = gml::instance_place(self.handle(), x, y, object(obj::Guard));
        if (const Self guard = self[var::shock_guard].instance())
            shock_knock_out(self, guard);
    }
    if (self.real(builtin::image_index) == kShockLastFrame)
        gml::instance_destroy(self.instance(), self.instance());
}

constexpr ObjectEvent kCameraEvents[] = {
    {obj::SecurityCamera, EventType::Create, 0, event<camera_create>},
    {obj::SecurityCamera, EventType::Alarm, kFindAlarmAlarm, event<camera_find_alarm>},
    {obj::SecurityCamera, EventType::Step, EventSub::NormalStep, event<camera_step>},
    {obj::SecurityCamera, EventType::Draw, 0, event<camera_draw>},
    {obj::SecurityCameraMirrored, EventType::Create, 0, event<camera_create>},
    {obj::SecurityCameraMirrored, EventType::Alarm, kFindAlarmAlarm, event<camera_find_alarm>},
    {obj::SecurityCameraMirrored, EventType::Step, EventSub::NormalStep, event<camera_step>},
    {obj::SecurityCameraMirrored, EventType::Draw, 0, event<camera_draw>},
    {obj::ShockEffect, EventType::Create, 0, event<shock_create>},
    {obj::ShockEffect, EventType::Step, EventSub::NormalStep, event<shock_step>},
};

} // namespace

ObjectEventList cameraEvents()
{
    return kCameraEvents;
}

} // namespace game
