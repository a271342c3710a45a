// Animated scenery, spawners and props that hide in dark zones.
//   AnimatedScenery   224 and 228 at 0.2 and depth -2048, 225 and 226 at 2.5, 244 at 0.2 behind
//                     everything; 224 draws itself light blue in the Dedazirav view; 219 takes
//                     its view sprite when the view comes on, if it has one, and its own back
//   ColumnSpawner     a 244 every 512 px upwards from itself, the last not above y -256; gone
//   Spawner           668 leaves a 228 and goes; 264 replaces itself by a new 264 each step
//   ZoneHiddenProp    hidden while it overlaps a dark zone, shown elsewhere
#include "app/builtins.h"
#include "game/devices/devices.h"
#include "gml/value_builtins.h"

namespace game {
namespace {

constexpr int32_t kDedaziravView = 2;
constexpr double kSlowAnimation = 0.2;
constexpr double kFastAnimation = 2.5;
constexpr double kFrontDepth = -2048;
constexpr double kBackmostDepth = 10000001;
constexpr double kSpawnerDepth = -1024;
constexpr double kColumnSpacing = 512;
constexpr double kColumnTop = -256;
constexpr double kViewTint[] = {104, 184, 235};

void destroySelf(Self self)
{
    gml::instance_destroy(self.instance(), self.instance());
}

void front_scenery_create(Self self)
{
    self[builtin::image_speed] = kSlowAnimation;
    self[builtin::depth] = kFrontDepth;
}

void fast_scenery_create(Self self)
{
    self[builtin::image_speed] = kFastAnimation;
}

void backmost_scenery_create(Self self)
{
    self[builtin::image_speed] = kSlowAnimation;
    self[builtin::depth] = kBackmostDepth;
}

void tinted_scenery_draw(Self self)
{
    self[var::shown_sprite] = self[builtin::sprite_index];
    draw_self_view_tinted(self, var::scenery_tint, gml::make_color_rgb(kViewTint[0], kViewTint[1], kViewTint[2]));
}

// Nothing gives a 219 a view sprite, so it keeps its own unless one is set; its own is kept in
// shown_sprite before the switch so the way back has one.
void view_scenery_step(Self self)
{
    const bool viewOn = dedazirav_view_on();
    const bool viewApplied = first(obj::MenuController).real(var::applied_view_mode) == kDedaziravView;
    if (viewOn && !viewApplied && self[var::view_sprite].value().as_sprite()) {
        self[var::shown_sprite] = self[builtin::sprite_index];
        self[builtin::sprite_index] = self[var::view_sprite];
    } else if (!viewOn && viewApplied && self[var::shown_sprite].value().as_sprite()) {
        self[builtin::sprite_index] = self[var::shown_sprite];
    }
}

void column_spawner_create(Self self)
{
    self[var::column_offset] = 0;
    do {
        gml::instance_create(self.real(builtin::x), self.real(builtin::y) - self.real(var::column_offset),
                             object(obj::AnimatedScenery244).as_object());
        self[var::column_offset] = self.real(var::column_offset) + kColumnSpacing;
    } while (self.real(builtin::y) - self.real(var::column_offset) >= kColumnTop);
    destroySelf(self);
}

void scenery_spawner_create(Self self)
{
    gml::instance_create(self.real(builtin::x), self.real(builtin::y), object(obj::AnimatedScenery228).as_object());
    destroySelf(self);
}

// A replacement made in the step pass is walked by the same pass; it waits for the next step,
// or the pass would never end.
void spawner_step(Self self)
{
    if (!self.truthy(var::replaced_this_step) && !gml::instance_exists(self[var::zone_claimer].value())) {
        const Self replacement = Self::of(gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                                                               object(obj::Spawner).as_object()));
        replacement[var::replaced_this_step] = 1;
        destroySelf(self);
    } else {
        self[var::replaced_this_step] = 0;
    }
    self[builtin::depth] = kSpawnerDepth;
}

void zone_hidden_step(Self self)
{
    self[builtin::visible] = in_dark_zone(self) ? 0 : 1;
}

constexpr ObjectEvent kSceneryEvents[] = {
    {obj::AnimatedScenery224, EventType::Create, 0, event<front_scenery_create>},
    {obj::AnimatedScenery228, EventType::Create, 0, event<front_scenery_create>},
    {obj::AnimatedScenery225, EventType::Create, 0, event<fast_scenery_create>},
    {obj::AnimatedScenery226, EventType::Create, 0, event<fast_scenery_create>},
    {obj::AnimatedScenery244, EventType::Create, 0, event<backmost_scenery_create>},
    {obj::AnimatedScenery224, EventType::Draw, 0, event<tinted_scenery_draw>},
    {obj::AnimatedScenery, EventType::Step, EventSub::NormalStep, event<view_scenery_step>},
    {obj::ColumnSpawner, EventType::Create, 0, event<column_spawner_create>},
    {obj::Spawner668, EventType::Create, 0, event<scenery_spawner_create>},
    {obj::Spawner, EventType::Step, EventSub::NormalStep, event<spawner_step>},
    {obj::ZoneHiddenProp, EventType::Step, EventSub::NormalStep, event<zone_hidden_step>},
    {obj::ZoneHiddenProp240, EventType::Step, EventSub::NormalStep, event<zone_hidden_step>},
    {obj::ZoneHiddenProp693, EventType::Step, EventSub::NormalStep, event<zone_hidden_step>},
    {obj::ZoneHiddenProp694, EventType::Step, EventSub::NormalStep, event<zone_hidden_step>},
};

} // namespace

ObjectEventList sceneryEvents()
{
    return kSceneryEvents;
}

} // namespace game
