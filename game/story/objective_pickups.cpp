// ObjectivePickup: what a story mission sends the player to get. Three take pickups (659, 669,
// 670) disappear when used; the camera (661) is retrieved once and then removes the nearest
// MainObjectiveMarker on every use while one is left.
//   create  the description hotspot (the whole box; the camera's 25 px square at its top right),
//           75, 291 := 0, 154 := empty; the camera 441 := 0 and its frame still
//   step    the objective pointer, the prompt "<key>: Take" / "<key>: Retrieve" (empty once
//           retrieved), then the use
//   draw    the Dedazirav symbol in that view, the outline (the camera only until retrieved)
#include "app/builtins.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/tables/texts/story_texts.h"

namespace story {
namespace {

namespace builtin = game::builtin;

constexpr int32_t kRetrieved = var::offers_read;
constexpr double kCameraBox = 25;
constexpr char16_t kTakePrompt[] = u": Take";
constexpr char16_t kRetrievePrompt[] = u": Retrieve";

struct TakeKind
{
    int32_t object;
    int32_t description;
    int32_t sound;
    int32_t symbol;
    // The receipt's sound comes after its prompt is cleared, the others' before: both in one step.
    bool soundFirst;
};

constexpr TakeKind kTakeKinds[] = {
    {obj::ObjectivePickup, txt::PickupReceiptDescription, snd::Landing, spr::Sprite760, false},
    {obj::ObjectivePickup669, txt::PickupPrototypeDescription, snd::Sound38, spr::Sprite792, true},
    {obj::ObjectivePickup670, txt::PickupWeaponDescription, snd::Sound38, spr::Sprite792, true},
};

// A descendant the data gives one of these parents takes the receipt's row.
const TakeKind& takeKind(int32_t object)
{
    for (const TakeKind& kind : kTakeKinds)
        if (kind.object == object)
            return kind;
    return kTakeKinds[0];
}

std::u16string usePrompt(const char16_t* action)
{
    return gml::keyboard_key_name(global(glb::key_up).integer()) + action;
}

void unused(Self self)
{
    self[var::objective_pointer] = Value::none();
    self[var::activate_request] = 0;
    self[var::objective_reached] = 0;
}

void take_create(Self self)
{
    unused(self);
    game::bbox_remember(self);
    game::description_hotspot_create(self, Value::from_cstring(game::storyText(takeKind(self.object()).description)));
}

void take_step(Self self)
{
    const TakeKind& kind = takeKind(self.object());
    game::objective_pointer_update(self);
    game::interaction_target_claim(self, usePrompt(kTakePrompt));
    if (self.real(var::activate_request) != 1)
        return;
    if (kind.soundFirst)
        gml::sound_play(game::sound(kind.sound));
    game::interaction_target_claim(self, u"");
    self[var::activate_request] = 0;
    if (!kind.soundFirst)
        gml::sound_play(game::sound(kind.sound));
    gml::instance_destroy(self.instance(), self.instance());
}

void take_draw(Self self)
{
    game::draw_self_dedazirav_sprite(self, game::sprite(takeKind(self.object()).symbol));
    game::objective_highlight_draw(self, self.handle());
}

void camera_create(Self self)
{
    const double right = self.real(builtin::bbox_right), top = self.real(builtin::bbox_top);
    self[var::remembered_bbox_left] = right - kCameraBox;
    self[var::remembered_bbox_right] = right;
    self[var::remembered_bbox_bottom] = top + kCameraBox;
    self[var::remembered_bbox_top] = top;
    game::description_hotspot_create(self, Value::from_cstring(game::storyText(txt::PickupCameraDescription)));
    self[builtin::image_speed] = 0;
    unused(self);
    self[kRetrieved] = 0;
}

void camera_step(Self self)
{
    game::objective_pointer_update(self);
    const bool retrieved = self.real(kRetrieved) != 0;
    game::interaction_target_claim(self, retrieved ? std::u16string() : usePrompt(kRetrievePrompt));
    if (self.real(var::activate_request) != 1)
        return;
    if (count(obj::MainObjectiveMarker) > 0) {
        const Self marker = Self::of(gml::instance_nearest(self.real(builtin::x), self.real(builtin::y),
                                                           gml::ObjectPointerTable[obj::MainObjectiveMarker]));
        gml::instance_destroy(marker.instance(), self.instance());
        gml::sound_play(game::sound(snd::Sound38));
    }
    self[var::activate_request] = 0;
    self[kRetrieved] = 1;
}

void camera_draw(Self self)
{
    game::draw_self_dedazirav_sprite(self, game::sprite(spr::Sprite773));
    if (self.real(kRetrieved) == 0)
        game::objective_highlight_draw(self, self.handle());
}

} // namespace

const ObjectEvent kObjectivePickupEvents[] = {
    {obj::ObjectivePickup, EventType::Create, 0, game::event<take_create>},
    {obj::ObjectivePickup, EventType::Step, EventSub::NormalStep, game::event<take_step>},
    {obj::ObjectivePickup, EventType::Draw, 0, game::event<take_draw>},
    {obj::ObjectivePickup669, EventType::Create, 0, game::event<take_create>},
    {obj::ObjectivePickup669, EventType::Step, EventSub::NormalStep, game::event<take_step>},
    {obj::ObjectivePickup669, EventType::Draw, 0, game::event<take_draw>},
    {obj::ObjectivePickup670, EventType::Create, 0, game::event<take_create>},
    {obj::ObjectivePickup670, EventType::Step, EventSub::NormalStep, game::event<take_step>},
    {obj::ObjectivePickup670, EventType::Draw, 0, game::event<take_draw>},
    {obj::ObjectiveCamera, EventType::Create, 0, game::event<camera_create>},
    {obj::ObjectiveCamera, EventType::Step, EventSub::NormalStep, game::event<camera_step>},
    {obj::ObjectiveCamera, EventType::Draw, 0, game::event<camera_draw>},
};
const ObjectEventList kObjectivePickupEventList = kObjectivePickupEvents;

} // namespace story
