// Mouse editing: the editor's global mouse events pick the front-most placed item under the
// pointer, drop what is held (or remove it over the palette and tabs), delete with the right
// button and start the typing of the level name; every change ends with one snapshot.
#include "app/builtins.h"
#include "engine/platform/assertion.h"
#include "game/editor/editor_scripts.h"
#include "game/frontend/frontend_module.h"
#include "game/player/player.h"
#include "gml/globals.h"

namespace editor {
namespace {

using game::global;
using game::Value;
namespace BuiltinGlobals = gml::BuiltinGlobals;
namespace builtin = gml::builtin;

constexpr int32_t kLeftButton = 0;
constexpr double kAside = -200;
constexpr double kNoDepthYet = 99999999;
// The removal zone reaches the palette and the tabs only while the view lies this close to the
// room's left or top edge.
constexpr double kRemovalReach = 50;
constexpr int32_t kObjectives[] = {obj::ObjectiveTerminal, obj::ObjectiveLaptop};
constexpr char16_t kObjectiveAchievement[] = u"CustomMission";

bool publishing()
{
    return global(glb::workshop_publish_busy).real() == 1;
}

Self held(Self self)
{
    return Self::of(self[var::held_instance].value());
}

bool holding(Self self)
{
    return gml::instance_exists(self[var::held_instance].value());
}

// Only placed items carry a slot of the editor's list; any other instance under the pointer (the
// hidden Player, a play piece) is never picked, so the list stays as it is.
bool placedItem(Self self, Self instance)
{
    const game::Var slot = instance[var::item_slot];
    return slot.kind() != game::GMLVarKind::None && slot.real() >= 0 && slot.real() < self.real(var::item_count);
}

bool alreadyFound(Self self, const Self& instance)
{
    for (uint32_t found = 0; found < uint32_t(self.integer(var::loop_i)); ++found)
        if (Self::of(self[var::pick_found][found].value()) == instance)
            return true;
    return false;
}

// The front-most item under the pointer becomes the held instance. Each instance found is moved
// aside so that the next search finds the one beneath, then all go back; an instance found again
// (one whose mask covers the pointer even aside) ends the search.
void editor_pick_instance(Self self)
{
    self[var::held_instance] = Value::none();
    self[var::loop_i] = 0;
    self[var::pick_depth] = kNoDepthYet;
    for (;;) {
        const Self found = Self::of(gml::instance_position(BuiltinGlobals::mouse_x.to_real(),
                                                           BuiltinGlobals::mouse_y.to_real(), gml::BuiltinGlobals::all));
        if (!found || alreadyFound(self, found))
            break;
        if (placedItem(self, found) && found.real(builtin::depth) <= self.real(var::pick_depth)) {
            self[var::held_instance] = found;
            self[var::pick_depth] = found[builtin::depth];
        }
        const uint32_t n = uint32_t(self.integer(var::loop_i));
        self[var::pick_found][n] = found;
        self[var::preview_saved_x][n] = found[builtin::x];
        self[var::preview_saved_y][n] = found[builtin::y];
        found[builtin::x] = kAside;
        found[builtin::y] = kAside;
        self[var::loop_i] += 1;
    }
    for (uint32_t n = 0; n < uint32_t(self.integer(var::loop_i)); ++n) {
        const Self found = Self::of(self[var::pick_found][n].value());
        found[builtin::x] = self[var::preview_saved_x][n];
        found[builtin::y] = self[var::preview_saved_y][n];
    }
    if (!holding(self))
        return;
    self[var::grab_dx] = held(self).real(builtin::x) - BuiltinGlobals::mouse_x.to_real();
    self[var::grab_dy] = held(self).real(builtin::y) - BuiltinGlobals::mouse_y.to_real();
    gml::sound_play(game::sound(snd::GripC));
}

void editor_delete_item(Self self, Self item)
{
    VUDAD_ASSERT(placedItem(self, item));
    self[var::item_object][uint32_t(item.integer(var::item_slot))] = obj::LevelEditor;
    gml::instance_destroy(item.instance(), nullptr);
    gml::sound_play(game::sound(snd::LinkLost));
    self[var::level_changed] = 1;
}

void editor_record_item(Self self, uint32_t slot)
{
    const Self item = held(self);
    VUDAD_ASSERT(placedItem(self, item));
    for (const int32_t objective : kObjectives)
        if (item.object() == objective)
            game::achievement_award(self, Value::from_string(kObjectiveAchievement));
    self[var::item_object][slot] = game::object(item.object());
    self[var::item_x][slot] = item[builtin::x];
    self[var::item_y][slot] = item[builtin::y];
    self[var::held_instance] = Value::none();
    self[var::level_changed] = 1;
}

bool inNameBox(Self self)
{
    const double left = self.real(var::name_box_left);
    const double top = self.real(var::name_box_top);
    return frontend::mouseStrictlyIn(left, top, left + self.real(var::name_box_width),
                                     top + self.real(var::name_box_height));
}

// A click in the name box starts typing from the name (the default name from nothing); a click
// elsewhere while typing confirms the name, which ends typing only when the name is valid.
void nameBoxClick(Self self)
{
    if (!inNameBox(self)) {
        if (self.real(var::name_typing) == 1)
            editor_confirm_name(self);
        return;
    }
    if (self.real(var::name_typing) == 0)
        self[var::name_before_typing] = self[var::level_name];
    self[var::name_typing] = 1;
    global(glb::debug_allowed) = 0;
    if (self.text(var::level_name) == self.text(var::default_level_name))
        self[var::level_name] = u"";
    BuiltinGlobals::keyboard_string.assign_string(self.text(var::level_name));
}

bool inRemovalZone(Self self)
{
    const frontend::ViewBox seen = frontend::view();
    return (BuiltinGlobals::mouse_x.to_real() < self.real(var::palette_right) && seen.x < kRemovalReach) ||
           (BuiltinGlobals::mouse_y.to_real() < self.real(var::tabs_bottom) && seen.y < kRemovalReach);
}

void drop(Self self)
{
    if (inRemovalZone(self)) {
        editor_delete_item(self, held(self));
        self[var::last_dropped] = Value::none();
    } else {
        self[var::last_dropped] = self[var::held_instance];
        editor_record_item(self, uint32_t(held(self).integer(var::item_slot)));
        gml::sound_play(game::sound(snd::GripA));
    }
    AutosaveLevel(self);
}

} // namespace

void level_editor_left_pressed(Self self)
{
    if (self.real(var::name_typing) != 0 || publishing())
        return;
    if (self.real(var::pointer_over_ui) == 0)
        editor_pick_instance(self);
    if (!holding(self))
        self[var::last_dropped] = Value::none();
}

void level_editor_right_pressed(Self self)
{
    if (gml::mouse_check_button(kLeftButton) || publishing())
        return;
    if (self.real(var::pointer_over_ui) == 0)
        editor_pick_instance(self);
    if (holding(self)) {
        editor_delete_item(self, held(self));
        self[var::held_instance] = Value::none();
        AutosaveLevel(self);
    }
    self[var::last_dropped] = Value::none();
}

void level_editor_left_released(Self self)
{
    if (publishing())
        return;
    nameBoxClick(self);
    if (holding(self))
        drop(self);
}

} // namespace editor
