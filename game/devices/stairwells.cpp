// Stairwells: doors through which a character walks to the stairwell directly above or below.
// Each floor kind links, at its create, to the nearest stairwell of the kind one floor up and one
// floor down (a kind's search finds its second looks and variants too, as they descend from it);
// kind 1 has nothing below, kind 7 nothing above.
//   create      no links, alarm 2 = 10; out of the floor, its box remembered, its hotspot "A
//               stairwell."; door effect 6 below the origin; floor level unknown (0)
//   alarm 2     a link more than 150 pixels away across is dropped, and so is one to a stairwell
//               that no longer exists
//   step        the prompt "<up key>: Up##<down key>: Down" claimed as the player's target,
//               whether or not a link lies that way
// StairwellArrival: the door at the end of a passage; when its animation ends the character it
// carries shows again (a Player whose controls are off stays hidden) and the door goes.
#include <cmath>

#include "app/input/input_builtins.h"
#include "app/objects/instance_builtins.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "gml/deferred_destroys.h"

namespace game {
namespace {

constexpr int32_t kLinkCheckAlarm = 2;
constexpr int32_t kLinkCheckSteps = 10;
constexpr double kDoorEffectDy = 6;
// Further apart across than this, a link was found on another column of stairwells.
constexpr double kLinkReach = 150;
constexpr char16_t kDescription[] = u"A stairwell.";

// The floor kinds, lowest floor first.
constexpr int32_t kFloorKinds[] = {obj::StairwellFloor1, obj::StairwellFloor2, obj::StairwellFloor3,
                                   obj::StairwellFloor4, obj::StairwellFloor5, obj::StairwellFloor6,
                                   obj::StairwellFloor7};
constexpr int kFloorCount = int(std::size(kFloorKinds));

void stairwell_create(Self self, Self)
{
    self[var::stairwell_up] = Value::none();
    self[var::stairwell_down] = Value::none();
    self.alarm(kLinkCheckAlarm) = kLinkCheckSteps;
    unstick_vertically(self);
    bbox_remember(self);
    description_hotspot_create(self, Value::from_string(kDescription));
    self[var::door_effect_dy] = kDoorEffectDy;
    self[var::floor_y] = 0;
}

// The nearest stairwell of floor `floor` (0 the lowest), or empty outside the floors or without one.
Value nearestOfFloor(Self self, int floor)
{
    if (floor < 0 || floor >= kFloorCount || count(kFloorKinds[floor]) == 0)
        return Value::none();
    return gml::instance_nearest(self.real(builtin::x), self.real(builtin::y),
                                 gml::ObjectPointerTable[kFloorKinds[floor]]);
}

template <int Floor> void floor_kind_create(Self self, Self other)
{
    stairwell_create(self, other);
    self[var::stairwell_down] = nearestOfFloor(self, Floor - 1);
    self[var::stairwell_up] = nearestOfFloor(self, Floor + 1);
}

// The link check reads the linked stairwell's x: a link to one that is gone is dropped too.
void stairwell_link_check_alarm(Self self, Self)
{
    for (int32_t link : {var::stairwell_up, var::stairwell_down}) {
        const Var linked = self[link];
        if (linked.kind() == GMLVarKind::None)
            continue;
        const Self other = linked.instance();
        if (!other || std::abs(self.real(builtin::x) - other.real(builtin::x)) > kLinkReach)
            self[link] = Value::none();
    }
}

void stairwell_step(Self self, Self)
{
    const std::u16string prompt = gml::keyboard_key_name(global(glb::key_up).integer()) + u": Up##" +
                                  gml::keyboard_key_name(global(glb::key_down).integer()) + u": Down";
    interaction_target_claim(self, prompt);
}

void arrival_create(Self self, Self)
{
    self[var::effect_owner] = Value::none();
}

void arrival_animation_end(Self self, Self)
{
    const Self owner = self[var::effect_owner].instance();
    const bool heldBack = owner.object() == obj::Player && global(glb::controls_locked).truthy();
    if (owner && !heldBack)
        owner[builtin::visible] = 1;
    gml::destroyInstance(self.handle());
}

template <int Floor> constexpr ObjectEvent floorCreate()
{
    return {kFloorKinds[Floor], EventType::Create, 0, event<floor_kind_create<Floor>>};
}

constexpr ObjectEvent kStairwellEvents[] = {
    {obj::Stairwell, EventType::Create, 0, event<stairwell_create>},
    {obj::Stairwell, EventType::Alarm, kLinkCheckAlarm, event<stairwell_link_check_alarm>},
    {obj::Stairwell, EventType::Step, EventSub::NormalStep, event<stairwell_step>},
    floorCreate<0>(),
    floorCreate<1>(),
    floorCreate<2>(),
    floorCreate<3>(),
    floorCreate<4>(),
    floorCreate<5>(),
    floorCreate<6>(),
    {obj::StairwellArrival, EventType::Create, 0, event<arrival_create>},
    {obj::StairwellArrival, EventType::Other, EventSub::AnimationEnd, event<arrival_animation_end>},
};

} // namespace

ObjectEventList stairwellEvents()
{
    return kStairwellEvents;
}

} // namespace game
