// Doors: a Door device and, while it is closed, a blocker in its doorway.
//   LockedDoor (53)   remembers its box, its hotspot; in play a Door at its place unless one
//                     stands there: the door closed, blocked by it
//   DoorFrame kinds   the same for their own door kind, without a hotspot, in the editor too
//   Door (kinds)      a device, open as placed; activated (in play): open, a blocker of its
//                     kind made; closed, open on the activator's side, the blocker gone; then the
//                     swing bashes whoever is in the doorway and the activation passes on
//   alarm 1, 2        the player knocked down by the swing gets up, then stands on the floor
//   draw              open: its symbol by the side it swung to; closed: only in the view; the
//                     hotspot tells the state over the door's or the blocker's box
//   DedaziravMover    moves and shows only in the view, until it reaches its target
#include <cmath>

#include "app/builtins.h"
#include "gml/globals.h"
#include "engine/core/log.h"
#include "game/devices/devices.h"
#include "game/player/character.h"

namespace game {
namespace {

constexpr char16_t kLockedText[] = u"A locked door. Opens if anything activates it.";
constexpr char16_t kOpenText[] = u"An open door. Closes if anything activates it.";
constexpr char16_t kDoorNoun[] = u"a door";
constexpr char16_t kDoorSentence[] = u"This door will activate";
constexpr int32_t kBashAlarm = 0;
constexpr int32_t kGetUpAlarm = 1;
constexpr int32_t kStandUpAlarm = 2;
constexpr double kMoverReach = 5;
constexpr double kMoverSpeed = 1;

// A door kind's open sprites and the blocker its closing makes, and the blockers that make it.
struct DoorKind
{
    int32_t door;
    int32_t openLeft, openRight;
    int32_t blocker;
};

constexpr DoorKind kDoorKinds[] = {
    {obj::Door, spr::DoorOpenLeft, spr::Sprite148, obj::LockedDoor},
    {obj::DoorA, spr::Sprite695, spr::Sprite694, obj::DoorFrameA},
    {obj::DoorB, spr::Sprite633, spr::Sprite634, obj::DoorFrameB},
    {obj::DoorC, spr::Sprite518, spr::Sprite519, obj::DoorFrameC},
};

struct BlockerKind
{
    int32_t blocker;
    int32_t door;
};

// DoorFrameD shares DoorFrameC's create: both make a DoorC.
constexpr BlockerKind kBlockerKinds[] = {
    {obj::LockedDoor, obj::Door},
    {obj::DoorFrameA, obj::DoorA},
    {obj::DoorFrameB, obj::DoorB},
    {obj::DoorFrameC, obj::DoorC},
    {obj::DoorFrameD, obj::DoorC},
};

bool inEditor()
{
    return global(glb::editor_mode).real() == 1;
}

// The door of the blocker's kind at the blocker's place, closed behind it; none when one stands
// there already (the door closing made this blocker).
void blockDoorway(Self self)
{
    const int32_t door = kind_row(kBlockerKinds, &BlockerKind::blocker, self.object()).door;
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    if (gml::place_meeting(self.handle(), x, y, object(door)))
        return;
    const Self made = Self::of(gml::instance_create(x, y, object(door).as_object()));
    self[var::owner] = made.id();
    made[var::door_open] = 0;
    made[var::door_blocker] = self.id();
}

void locked_door_create(Self self)
{
    bbox_remember(self);
    description_hotspot_create(self, Value::from_cstring(kLockedText));
    if (!inEditor())
        blockDoorway(self);
}

void door_frame_create(Self self)
{
    bbox_remember(self);
    blockDoorway(self);
}

// The hotspot's box over another instance's box: the door's own or its remembered one.
void hotspotBox(Self self, int32_t bottom, int32_t left, int32_t right, int32_t top, Self from)
{
    const Self hotspot = self[var::hotspot].instance();
    hotspot[var::remembered_bbox_top] = from[top];
    hotspot[var::remembered_bbox_bottom] = from[bottom];
    hotspot[var::remembered_bbox_left] = from[left];
    hotspot[var::remembered_bbox_right] = from[right];
}

void hotspotOverDoor(Self self)
{
    hotspotBox(self, builtin::bbox_bottom, builtin::bbox_left, builtin::bbox_right, builtin::bbox_top, self);
}

void door_create(Self self)
{
    self[var::text_open] = kOpenText;
    self[var::text_closed] = kLockedText;
    const DoorKind& kind = kind_row(kDoorKinds, &DoorKind::door, self.object());
    self[var::spr_open_left] = sprite(kind.openLeft);
    self[var::spr_open_right] = sprite(kind.openRight);
    self[var::blocker_object] = object(kind.blocker);
    bbox_remember(self);
    description_hotspot_create(self, self[var::text_open].value());
    DeviceInit(self);
    self[var::device_noun] = kDoorNoun;
    self[var::device_sentence] = kDoorSentence;
    self[var::zone_switch_first] = Value::none();
    self[var::zone_switch_second] = Value::none();
    self[var::activate_request] = 0;
    self[var::door_open] = 1;
}

void door_step(Self self)
{
    if (inEditor() || self.real(var::activate_request) != 1)
        return;
    const double x = self.real(builtin::x);
    if (self.real(var::door_open) == 1) {
        const Self blocker = Self::of(gml::instance_create(x, self.real(builtin::y),
                                                           self[var::blocker_object].value().as_object()));
        self[var::door_blocker] = blocker.id();
        blocker[var::owner] = self.id();
        self[var::door_open] = 0;
    } else {
        self[var::door_open] = 1;
        self[builtin::sprite_index] = global(glb::last_activator_x).real() > x ? self[var::spr_open_left]
                                                                                 : self[var::spr_open_right];
        hotspotOverDoor(self);
        if (const Self blocker = self[var::door_blocker].instance())
            gml::instance_destroy(blocker.instance(), self.instance());
    }
    door_bash(self, self);
    ActivateLinkedDevice(self);
    self[var::activate_request] = 0;
}

void door_bash_alarm(Self self)
{
    door_bash(self, self);
}

// The player the swing knocked down starts getting up, unless the controls went off or it was
// moved on to another pose meanwhile.
void door_get_up_alarm(Self self)
{
    const Self player = first(obj::Player);
    if (global(glb::controls_locked).real() != 0 ||
        player.integer(builtin::sprite_index) != spr::PlayerKnockedByDoor)
        return;
    player[builtin::image_index] = 0;
    player[builtin::image_speed] = player[var::get_up_image_speed];
    global(glb::player_state) = state::PickingSelfUp;
    self.alarm(kStandUpAlarm) = player.real(builtin::image_number) / player.real(var::get_up_image_speed);
}

// Moves the player by one pixel while it meets the level's geometry as asked; a search that
// finds no end within the room's height stops there, so a player over a pit is not lowered for
// ever.
void settle(Self player, double step, bool whileMeeting)
{
    const double limit = gml::BuiltinGlobals::room_height.to_real();
    for (double moved = 0; moved < limit; ++moved) {
        const double y = player.real(builtin::y);
        const double probe = whileMeeting ? y : y + 1;
        if (gml::place_meeting(player.handle(), player.real(builtin::x), probe, object(obj::LevelGeometry)) !=
            whileMeeting)
            return;
        player[builtin::y] = y + step;
    }
    Vudad::printMessage(Vudad::MessageWarning, "Door: no %s for the player at x %g within the room's height\n",
                        whileMeeting ? "free place above" : "floor below", player.real(builtin::x));
}

void door_stand_up_alarm(Self)
{
    global(glb::player_can_move) = 1;
    global(glb::player_can_act) = 1;
    first(obj::Player)[builtin::sprite_index] = sprite(spr::PlayerStand);
    with(obj::Player, [](Self player) {
        settle(player, -1, true);
        settle(player, 1, false);
    });
    global(glb::player_state) = state::Down;
    first(obj::Player)[builtin::visible] = 1;
}

void door_draw(Self self)
{
    if (self.real(var::door_open) == 1) {
        const int32_t shown = self.integer(builtin::sprite_index);
        if (shown == self.integer(var::spr_open_left))
            device_draw_dedazirav(self, sprite(spr::Sprite219));
        else if (shown == self.integer(var::spr_open_right))
            device_draw_dedazirav(self, sprite(spr::Sprite220));
        if (!inEditor()) {
            self[var::hotspot].instance()[var::description_text] = self[var::text_open];
            hotspotOverDoor(self);
        }
        return;
    }
    if (dedazirav_view_on())
        device_draw_dedazirav(self, sprite(spr::Sprite217));
    else
        JoinCircuits(self);
    const Self blocker = self[var::door_blocker].instance();
    if (!inEditor() && blocker) {
        self[var::hotspot].instance()[var::description_text] = self[var::text_closed];
        hotspotBox(self, var::remembered_bbox_bottom, var::remembered_bbox_left, var::remembered_bbox_right,
                   var::remembered_bbox_top, blocker);
    }
}

void mover_create(Self self)
{
    self[var::link_target] = Value::none();
    self[var::link_source] = Value::none();
}

void mover_step(Self self)
{
    if (const Self target = self[var::link_target].instance()) {
        const bool reached = std::abs(self.real(builtin::x) - target.real(builtin::x)) < kMoverReach &&
                             std::abs(self.real(builtin::y) - target.real(builtin::y)) < kMoverReach;
        if (reached || target.real(var::mover_flag) == 1) {
            gml::instance_destroy(self.instance(), self.instance());
            return;
        }
    }
    const bool view = dedazirav_view_on();
    self[builtin::speed] = view ? kMoverSpeed : 0;
    self[builtin::visible] = view;
    const Var source = self[var::link_source];
    if (gml::instance_exists(source.value()) &&
        gml::place_meeting(self.handle(), self.real(builtin::x), self.real(builtin::y), source.value()))
        self[builtin::visible] = 0;
}

void mover_draw(Self self)
{
    draw_sprite_ext(self[builtin::sprite_index].value().as_sprite(), 0, self.real(builtin::x), self.real(builtin::y),
                    1, 1, 0, colour_of(self[var::circuit_colour]), 1);
}

constexpr ObjectEvent kDoorEvents[] = {
    {obj::LockedDoor, EventType::Create, 0, event<locked_door_create>},
    {obj::DoorFrameA, EventType::Create, 0, event<door_frame_create>},
    {obj::DoorFrameB, EventType::Create, 0, event<door_frame_create>},
    {obj::DoorFrameC, EventType::Create, 0, event<door_frame_create>},
    {obj::Door, EventType::Create, 0, event<door_create>},
    {obj::Door, EventType::Step, EventSub::NormalStep, event<door_step>},
    {obj::Door, EventType::Alarm, kBashAlarm, event<door_bash_alarm>},
    {obj::Door, EventType::Alarm, kGetUpAlarm, event<door_get_up_alarm>},
    {obj::Door, EventType::Alarm, kStandUpAlarm, event<door_stand_up_alarm>},
    {obj::Door, EventType::Draw, 0, event<door_draw>},
    {obj::DedaziravMover, EventType::Create, 0, event<mover_create>},
    {obj::DedaziravMover, EventType::Step, EventSub::NormalStep, event<mover_step>},
    {obj::DedaziravMover, EventType::Draw, 0, event<mover_draw>},
};

} // namespace

ObjectEventList doorEvents()
{
    return kDoorEvents;
}

} // namespace game
