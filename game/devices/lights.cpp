// Lights, light switches and lighting zones.
//   LightSwitch       a device with a 4 px description box; the player's use key or a guard
//                     flips it (sound 17) and it passes the activation on
//   Light (kinds)     on unless it starts in a dark zone; activated, it swaps its zone for one
//                     of the other kind at the same place and passes on; picture by its state
//   LightingZone      dark (31) or lit (57): 601 marks its first 20 steps; alarm 1 sizes a zone
//                     placed at scale 1 from the nearest SizedMarker strictly inside it (the dark
//                     one then shows); touching lights take its state, touching switches are
//                     remembered and linked to its light while they have no link
//   LitFrameObject    a frame for inside a dark zone and one for elsewhere (68 the reverse)
#include <array>

#include "app/builtins.h"
#include "game/devices/devices.h"
#include "game/player/player.h"

namespace game {
namespace {

// Alarm slots shared by both zone kinds. zone_start arms both, so the two Create handlers and the
// Alarm rows in lightRows must agree on these indexes.
constexpr int32_t kFreshAlarm = 0;
constexpr int32_t kFreshSteps = 20;
constexpr int32_t kSizeAlarm = 1;
// GameMaker draws lower depths in front, so a new dark zone at -4000 lies over nearly everything
// until its first step moves it to kZoneDepth.
constexpr double kNewDarkZoneDepth = -4000;
constexpr double kZoneDepth = -1024;
constexpr double kSwitchHalfWidth = 2;
constexpr char16_t kSwitchNoun[] = u"a lightswitch";
constexpr char16_t kSwitchSentence[] = u"This lightswitch will activate";
constexpr char16_t kSwitchDescription[] = u"A lightswitch.";
constexpr char16_t kSwitchPrompt[] = u": Switch";
constexpr char16_t kLightNoun[] = u"a light";
constexpr char16_t kLightSentence[] = u"This light will activate";
constexpr char16_t kLightDescription[] = u"A light. Turns on or off when activated.";

// One row per light object. light_create looks the row up by the instance's own object, so every
// object that runs that handler needs one here.
struct LightKind
{
    int32_t object;
    int32_t on, off, symbol;
};

constexpr LightKind kLightKinds[] = {
    {obj::Light, spr::Sprite58, spr::Sprite221, spr::Sprite222},
    {obj::Light374, spr::Sprite433, spr::Sprite434, spr::Sprite435},
    {obj::Light430, spr::Sprite513, spr::Sprite514, spr::Sprite515},
    {obj::Light591, spr::Sprite691, spr::Sprite692, spr::Sprite693},
};

// Frames and symbol of one object. Each row also makes lightRows add a Step and a Draw event, so
// adding a row is enough to register a new object.
struct LitFrameKind
{
    int32_t object;
    int32_t frameInDark, frameElsewhere, symbol;
};

constexpr LitFrameKind kLitFrameKinds[] = {
    {obj::LitFrameObject, 1, 0, spr::Sprite625},
    {obj::LitFrameObject553, 1, 0, spr::Sprite649},
    {obj::LitFrameObject590, 1, 0, spr::Sprite690},
    {obj::InverseLitFrameObject, 0, 1, spr::Sprite319},
};

// True only for a variable that holds no value at all. An id whose instance has since been
// destroyed still counts as filled.
bool empty(const Var& value)
{
    return value.kind() == GMLVarKind::None;
}

// Tests the caller's own mask at its present position, so the answer changes as zones are swapped.
// light_create asks once, lit_frame_step every step.
bool inDarkZone(Self self)
{
    return gml::place_meeting(self.handle(), self.real(builtin::x), self.real(builtin::y), object(obj::LightingZone));
}

void light_switch_create(Self self)
{
    DeviceInit(self);
    self[var::device_noun] = kSwitchNoun;
    self[var::device_sentence] = kSwitchSentence;
    self[var::activate_request] = 0;
    // The box is fixed at creation from the origin: a switch at (100, 50) remembers 98 to 102
    // across and 48 to 52 down.
    self[var::remembered_bbox_left] = self.real(builtin::x) - kSwitchHalfWidth;
    self[var::remembered_bbox_right] = self.real(builtin::x) + kSwitchHalfWidth;
    self[var::remembered_bbox_bottom] = self.real(builtin::y) + kSwitchHalfWidth;
    self[var::remembered_bbox_top] = self.real(builtin::y) - kSwitchHalfWidth;
    description_hotspot_create(self, Value::from_cstring(kSwitchDescription));
}

void light_switch_step(Self self)
{
    interaction_target_claim(self, gml::keyboard_key_name(global(glb::key_up).integer()) + kSwitchPrompt);
    // The request is a flag raised on the switch and lowered here, so one request gives one sound
    // and one activation. Lowering it last also drops a request raised on this switch while the
    // activation is being passed on.
    if (self.real(var::activate_request) == 1) {
        gml::sound_play(sound(snd::LightSwitchFlip));
        ActivateLinkedDevice(self);
        self[var::activate_request] = 0;
    }
}

void light_switch_draw(Self self)
{
    device_draw_dedazirav(self, sprite(spr::Sprite223));
}

// The light starts on and without a zone; light_target is filled later by the collision event of
// whichever zone touches it. Until then an activation finds no zone to swap.
void light_create(Self self)
{
    self[var::light_target] = Value::none();
    self[var::light_on] = 1;
    DeviceInit(self);
    self[var::device_noun] = kLightNoun;
    self[var::device_sentence] = kLightSentence;
    if (inDarkZone(self)) {
        self[var::light_on] = 0;
        // A starting picture only, the same for every kind: light_step sets the kind's own sprite
        // from light_on on each step.
        self[builtin::sprite_index] = sprite(spr::Sprite221);
    }
    const LightKind& kind = kind_row(kLightKinds, &LightKind::object, self.object());
    self[var::sprite_on] = sprite(kind.on);
    self[var::sprite_off] = sprite(kind.off);
    self[var::light_symbol] = sprite(kind.symbol);
}

// Handles a pending activation first and picks the sprite afterwards, so a flipped light shows its
// new state in the same step. Without a live zone the light keeps its state but still passes the
// activation on.
void light_step(Self self)
{
    if (self.real(var::activate_request) == 1) {
        const Value zone = self[var::light_target].value();
        if (gml::instance_exists(zone)) {
            const Self old = self[var::light_target].instance();
            // Read before the old zone goes, since it decides both the replacement and the light's
            // state. For a light in a dark zone this is true: a LightingZone57 is created and
            // light_on becomes 1.
            const bool dark = old.object() == obj::LightingZone;
            // Only the position carries over. The replacement's size comes from its own size alarm
            // one step later.
            self[var::zone_replacement] =
                gml::instance_create(old.real(builtin::x), old.real(builtin::y),
                                     object(dark ? obj::LightingZone57 : obj::LightingZone).as_object());
            self[var::light_on] = dark ? 1 : 0;
            // Destroyed after the replacement is made, because the old zone supplies its
            // coordinates.
            gml::instance_destroy(old.instance(), self.instance());
            // Without this the light would point at the destroyed zone until the new one's
            // collision event runs, and an activation in between would swap nothing.
            self[var::light_target] = self[var::zone_replacement];
        }
        ActivateLinkedDevice(self);
        self[var::activate_request] = 0;
    }
    // Chosen anew on each step because the zones' collision handlers change light_on without
    // touching the sprite.
    self[builtin::sprite_index] = self[self.real(var::light_on) == 1 ? var::sprite_on : var::sprite_off];
    if (dedazirav_view_on())
        description_step_noop(self, Value::from_cstring(kLightDescription), Value::none());
}

void light_draw(Self self)
{
    device_draw_dedazirav(self, self[var::light_symbol].value());
}

// Common start of both zone kinds, called first by their Create handlers, which then add their own
// light variables and depth.
void zone_start(Self self)
{
    self[var::zone_switch_first] = Value::none();
    self[var::zone_switch_second] = Value::none();
    // A zone begins as its own claimer, so the existence test in dark_zone_step holds until
    // another instance's id is stored here.
    self[var::zone_claimer] = self.id();
    self[var::zone_fresh] = 1;
    self.alarm(kFreshAlarm) = kFreshSteps;
    self.alarm(kSizeAlarm) = 1;
}

void dark_zone_create(Self self)
{
    zone_start(self);
    self[var::zone_light] = Value::none();
    self[builtin::depth] = kNewDarkZoneDepth;
}

void lit_zone_create(Self self)
{
    zone_start(self);
    self[var::zone_light_first] = Value::none();
    self[var::zone_light_recent] = Value::none();
    // The lit zone has no Step event to correct its depth later, so it takes the final value at
    // once.
    self[builtin::depth] = kZoneDepth;
}

void zone_fresh_alarm(Self self)
{
    self[var::zone_fresh] = 0;
}

// Only the marker nearest the origin counts, and only strictly inside the unscaled box.
void lit_zone_size_alarm(Self self)
{
    // Leaves alone a zone scaled on either axis, such as the copy dark_zone_step makes. It also
    // means sprite_width and sprite_height below are the unscaled sizes.
    if (self.real(builtin::image_xscale) != 1 || self.real(builtin::image_yscale) != 1)
        return;
    const Self marker = Self::of(
        gml::instance_nearest(self.real(builtin::x), self.real(builtin::y), object(obj::SizedMarker).as_object()));
    if (!marker)
        return;
    const double mx = marker.real(builtin::x);
    const double my = marker.real(builtin::y);
    if (mx > self.real(builtin::bbox_left) && mx < self.real(builtin::bbox_right) &&
        my > self.real(builtin::bbox_top) && my < self.real(builtin::bbox_bottom)) {
        // Scale is wanted size over sprite size: a marker_width of 96 on a sprite 32 wide gives 3.
        // Setting the x scale first does not disturb sprite_height, which follows the y scale
        // alone.
        self[builtin::image_xscale] = marker.real(var::marker_width) / self.real(builtin::sprite_width);
        self[builtin::image_yscale] = marker.real(var::marker_height) / self.real(builtin::sprite_height);
    }
}

// Sizes first and shows afterwards, so the zone is not revealed at its unscaled size. It becomes
// visible even when no marker fits.
void dark_zone_size_alarm(Self self)
{
    lit_zone_size_alarm(self);
    self[builtin::visible] = 1;
}

// The guard that claimed the zone is gone: a fresh zone of the same size takes its place.
void dark_zone_step(Self self)
{
    if (!gml::instance_exists(self[var::zone_claimer].value())) {
        const Self fresh = Self::of(gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                                                         object(obj::LightingZone).as_object()));
        // The scale is copied because the new zone starts unscaled. If either copied scale differs
        // from 1, its size alarm then keeps it.
        fresh[builtin::image_xscale] = self[builtin::image_xscale];
        fresh[builtin::image_yscale] = self[builtin::image_yscale];
        // Shown at once instead of waiting for the size alarm, so the darkness has no gap.
        fresh[builtin::visible] = 1;
        gml::instance_destroy(self.instance(), nullptr);
        return;
    }
    self[builtin::depth] = kZoneDepth;
}

// Links zone and light both ways and turns the light off. A collision event repeats while the two
// overlap, so with several lights zone_light holds the last one handled.
void dark_zone_meets_light(Self self, Self light)
{
    light[var::light_target] = self.id();
    self[var::zone_light] = light.id();
    if (light.real(var::light_on) == 1)
        light[var::light_on] = 0;
}

// The first light met keeps its slot and each later meeting overwrites zone_light_recent. With a
// single light, the second meeting puts that same light in both slots.
void lit_zone_meets_light(Self self, Self light)
{
    light[var::light_target] = self.id();
    if (empty(self[var::zone_light_first]))
        self[var::zone_light_first] = light.id();
    else
        self[var::zone_light_recent] = light.id();
    if (light.real(var::light_on) == 0)
        light[var::light_on] = 1;
}

// Repeated meetings with the first switch change nothing. A different switch goes into the second
// slot, and a third one would replace it there.
void zone_remember_switch(Self self, Self lightSwitch)
{
    if (empty(self[var::zone_switch_first]))
        self[var::zone_switch_first] = lightSwitch.id();
    else if (self.real(var::zone_switch_first) != lightSwitch.id())
        self[var::zone_switch_second] = lightSwitch.id();
}

// A link the player made or removed is no longer empty and stays.
void switch_take_light(Self lightSwitch)
{
    // The light arrives through the global, so each caller must set zone_switch_light just before
    // calling.
    if (empty(lightSwitch[var::link_target]))
        lightSwitch[var::link_target] = global(glb::zone_switch_light);
}

void dark_zone_meets_switch(Self self, Self lightSwitch)
{
    zone_remember_switch(self, lightSwitch);
    // If the zone has met no light yet this is empty, the switch's link stays empty too, and a
    // later meeting tries again.
    global(glb::zone_switch_light) = self[var::zone_light];
    switch_take_light(lightSwitch);
}

// Of two lights the strictly nearer one; a tie keeps the first.
void lit_zone_meets_switch(Self self, Self lightSwitch)
{
    zone_remember_switch(self, lightSwitch);
    const Var first = self[var::zone_light_first];
    const Var recent = self[var::zone_light_recent];
    global(glb::zone_switch_light) = first;
    // lit_zone_meets_light fills the recent slot only once the first is taken, so a filled recent
    // means there are two entries to compare.
    if (!empty(recent)) {
        const double x = lightSwitch.real(builtin::x);
        const double y = lightSwitch.real(builtin::y);
        const auto distance = [&](const Var& light) {
            const Self each = light.instance();
            return gml::point_distance(x, y, each.real(builtin::x), each.real(builtin::y));
        };
        // With the switch at x 100, the first light at 160 and the recent one at 130, all at the
        // same height, 30 is less than 60 and the recent light is linked.
        if (distance(recent) < distance(first))
            global(glb::zone_switch_light) = recent;
    }
    switch_take_light(lightSwitch);
}

void lit_frame_step(Self self)
{
    const LitFrameKind& kind = kind_row(kLitFrameKinds, &LitFrameKind::object, self.object());
    // Written on each step, which makes the frame follow a zone swap and keeps the sprite from
    // animating on its own.
    self[builtin::image_index] = inDarkZone(self) ? kind.frameInDark : kind.frameElsewhere;
}

void lit_frame_draw(Self self)
{
    draw_self_dedazirav_sprite(self, sprite(kind_row(kLitFrameKinds, &LitFrameKind::object, self.object()).symbol));
}

// Must equal the number of rows written out in lightRows. Too small a value lets the loop there
// overwrite the last of them; too large a value leaves default rows in the gap.
constexpr size_t kFixedRows = 17;
constexpr size_t kRowCount = kFixedRows + 2 * std::size(kLitFrameKinds);

constexpr std::array<ObjectEvent, kRowCount> lightRows()
{
    std::array<ObjectEvent, kRowCount> rows = {{
        {obj::LightSwitch, EventType::Create, 0, event<light_switch_create>},
        {obj::LightSwitch, EventType::Step, EventSub::NormalStep, event<light_switch_step>},
        {obj::LightSwitch, EventType::Draw, 0, event<light_switch_draw>},
        {obj::Light, EventType::Create, 0, event<light_create>},
        {obj::Light, EventType::Step, EventSub::NormalStep, event<light_step>},
        {obj::Light, EventType::Draw, 0, event<light_draw>},
        {obj::LightingZone, EventType::Create, 0, event<dark_zone_create>},
        {obj::LightingZone, EventType::Alarm, kFreshAlarm, event<zone_fresh_alarm>},
        {obj::LightingZone, EventType::Alarm, kSizeAlarm, event<dark_zone_size_alarm>},
        {obj::LightingZone, EventType::Step, EventSub::NormalStep, event<dark_zone_step>},
        {obj::LightingZone, EventType::Collision, obj::Light, event<dark_zone_meets_light>},
        {obj::LightingZone, EventType::Collision, obj::LightSwitch, event<dark_zone_meets_switch>},
        {obj::LightingZone57, EventType::Create, 0, event<lit_zone_create>},
        {obj::LightingZone57, EventType::Alarm, kFreshAlarm, event<zone_fresh_alarm>},
        {obj::LightingZone57, EventType::Alarm, kSizeAlarm, event<lit_zone_size_alarm>},
        {obj::LightingZone57, EventType::Collision, obj::Light, event<lit_zone_meets_light>},
        {obj::LightingZone57, EventType::Collision, obj::LightSwitch, event<lit_zone_meets_switch>},
    }};
    size_t n = kFixedRows;
    // Appends two rows per kind behind the fixed ones: with 17 fixed rows and 4 kinds they fill
    // indexes 17 to 24, the end of the 25 rows.
    for (const LitFrameKind& kind : kLitFrameKinds) {
        rows[n++] = {kind.object, EventType::Step, EventSub::NormalStep, event<lit_frame_step>};
        rows[n++] = {kind.object, EventType::Draw, 0, event<lit_frame_draw>};
    }
    return rows;
}

// Built at compile time, so an index past the end of the array in lightRows stops the build.
constexpr std::array<ObjectEvent, kRowCount> kLightEvents = lightRows();

} // namespace

ObjectEventList lightEvents()
{
    return kLightEvents;
}

} // namespace game
