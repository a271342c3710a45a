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
//   draw        its symbol in the Dedazirav view (the second looks 441 to 445 their own)
// EditorStairwell (610, 627, 658): no kind, so it links one step after creation, when the whole
// level exists: to the one its tall probe meets 160 pixels below (else 240), and 160 above (else
// 232); then it takes the look of the level's door frames.
// StairColumnDecor: a column piece that draws the stairs up to the piece 240 pixels below it.
// StairwellArrival: the door at the end of a passage; when its animation ends the character it
// carries shows again (a Player whose controls are off stays hidden) and the door goes.
#include <cmath>

#include "app/builtins.h"
#include "app/input/input_builtins.h"
#include "app/objects/instance_builtins.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "gml/deferred_destroys.h"
#include "gml/resource_handles.h"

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

void stairwell_draw(Self self)
{
    draw_self_dedazirav_sprite(self, sprite(spr::Sprite235));
}

void second_look_draw(Self self)
{
    draw_self_dedazirav_sprite(self, sprite(spr::Sprite527));
}

// Probe distances of the editor stairwell, nearer first: a level's floors lie 160 or 240 pixels
// apart (232 upwards).
constexpr double kProbesBelow[] = {160, 240};
constexpr double kProbesAbove[] = {-160, -232};
constexpr int32_t kEditorLinkAlarm = 0;
constexpr double kColumnStep = 240;

// The level's door frames choose the look: the first kind present, else the plain stairwell.
struct EditorLook
{
    int32_t doorFrame;
    int32_t sprite;
};

constexpr EditorLook kEditorLooks[] = {{obj::DoorFrameA, spr::Sprite699}, {obj::DoorFrameC, spr::Sprite526}};

Value probe(Self self, int32_t object, double dy)
{
    return gml::instance_place(self.handle(), self.real(builtin::x), self.real(builtin::y) + dy, game::object(object));
}

template <size_t N> Value probeNearerFirst(Self self, const double (&distances)[N])
{
    for (double dy : distances)
        if (const Value found = probe(self, obj::EditorStairwell, dy); found.type() != GMLVarKind::None)
            return found;
    return Value::none();
}

void editor_stairwell_create(Self self, Self other)
{
    stairwell_create(self, other);
    self.alarm(kEditorLinkAlarm) = 1;
}

void editor_stairwell_link_alarm(Self self)
{
    self[builtin::sprite_index] = sprite(spr::Sprite705);
    self[var::stairwell_down] = probeNearerFirst(self, kProbesBelow);
    self[var::stairwell_up] = probeNearerFirst(self, kProbesAbove);
    self[builtin::sprite_index] = sprite(spr::Sprite22);
    for (const EditorLook& look : kEditorLooks) {
        if (count(look.doorFrame) > 0) {
            self[builtin::sprite_index] = sprite(look.sprite);
            break;
        }
    }
}

void column_decor_create(Self self)
{
    self.alarm(kEditorLinkAlarm) = 1;
    self[var::decor_below] = Value::none();
}

void column_decor_step(Self self)
{
    self[builtin::sprite_index] = sprite(spr::Sprite705);
    self[var::decor_below] = probe(self, obj::StairColumnDecor, kColumnStep);
    self[builtin::sprite_index] = sprite(spr::Sprite22);
}

void column_decor_draw(Self self)
{
    if (const Self below = self[var::decor_below].instance())
        draw_sprite(gml::GetSpriteHandle(spr::Sprite706), 0, below.real(builtin::x), below.real(builtin::y));
    draw_sprite(self[builtin::sprite_index].value().as_sprite(), 0, self.real(builtin::x), self.real(builtin::y));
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
    {obj::Stairwell, EventType::Draw, 0, event<stairwell_draw>},
    {obj::StairwellFloor1Alt, EventType::Draw, 0, event<second_look_draw>},
    {obj::StairwellFloor2Alt, EventType::Draw, 0, event<second_look_draw>},
    {obj::StairwellFloor3Alt, EventType::Draw, 0, event<second_look_draw>},
    {obj::StairwellFloor4Alt, EventType::Draw, 0, event<second_look_draw>},
    {obj::StairwellFloor5Alt, EventType::Draw, 0, event<second_look_draw>},
    {obj::EditorStairwell, EventType::Create, 0, event<editor_stairwell_create>},
    {obj::EditorStairwell, EventType::Alarm, kEditorLinkAlarm, event<editor_stairwell_link_alarm>},
    {obj::StairColumnDecor, EventType::Create, 0, event<column_decor_create>},
    {obj::StairColumnDecor, EventType::Step, EventSub::NormalStep, event<column_decor_step>},
    {obj::StairColumnDecor, EventType::Draw, 0, event<column_decor_draw>},
    {obj::StairwellArrival, EventType::Create, 0, event<arrival_create>},
    {obj::StairwellArrival, EventType::Other, EventSub::AnimationEnd, event<arrival_animation_end>},
};

} // namespace

ObjectEventList stairwellEvents()
{
    return kStairwellEvents;
}

} // namespace game
