// The LevelEditor: its set-up and the choice of the level it opens, the held instance on the
// placing grid, and the shortcut keys (save, test play, revert, undo, grid sizes).
#include <cmath>

#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "app/steam/workshop_builtins.h"
#include "game/editor/editor_scripts.h"
#include "game/editor/level_file.h"
#include "game/story/story.h"
#include "gml/value_builtins.h"
#include "gml/globals.h"
#include "gml/string_builtins.h"

namespace editor {
namespace {

using game::global;
using game::Value;
namespace BuiltinGlobals = gml::BuiltinGlobals;
namespace builtin = gml::builtin;

// The editor object's own place on both axes, left of and above the room; items follow the
// pointer, not this position.
constexpr double kOffRoom = -200;
constexpr double kNameBoxInset = 20;
constexpr int32_t kNameBoxWidth = 251;
constexpr int32_t kNameBoxHeight = 30;
constexpr int32_t kFirstGrid = 8;
constexpr int32_t kUiMargin = 70;
constexpr int32_t kCellSize = 50;
// The icon fills 0.8 of its cell.
constexpr int32_t kIconBox = 40;
constexpr int32_t kTabPadding = 3;
constexpr int32_t kHighlight[] = {210, 167, 123};
constexpr char16_t kDefaultName[] = u"Untitled";
// ReadLevelFile adds the levels folder in front and ".lvl" behind, so neither belongs here.
constexpr char16_t kTemplate[] = u"Template\\Template";

// Element 0 of one of the view arrays, given as a variable so that it can be assigned too:
// editor_player_setup moves the view through it.
game::Var view(const Value& array)
{
    return game::Var(array)[0];
}

// While this holds, the step and the save, play, revert and undo keys do nothing; the grid keys
// still work.
bool publishing()
{
    return global(glb::workshop_publish_busy).real() == 1;
}

// Asked by undo and the grid keys only; Enter, F5 and F9 work without it.
bool shortcutsOn()
{
    return global(glb::debug_allowed).real() == 1;
}

// The Player stands hidden and still while the level is edited; the view shows the room's floor.
void editor_player_setup(Self self)
{
    gml::instance_create(0, 0, game::object(obj::Player).as_object());
    const Self player = game::first(obj::Player);
    player[builtin::visible] = 0;
    player[builtin::gravity] = 0;
    global(glb::player_can_act) = 0;
    global(glb::player_can_move) = 0;
    // Without a marker in the room the Player stays at (0, 0).
    if (const Self marker = game::first(obj::PlayerStartMarker)) {
        player[builtin::x] = marker[builtin::x];
        player[builtin::y] = marker[builtin::y];
    }
    // Puts the view's bottom edge on the room's: a room 2000 high seen through a view 600 high
    // gives 1400. The name box below is placed from this value, so the view must move first.
    view(BuiltinGlobals::view_yview) = BuiltinGlobals::room_height.to_real() - view(BuiltinGlobals::view_hview).real();
    self[builtin::x] = kOffRoom;
    self[builtin::y] = kOffRoom;
    self[var::name_box_left] = view(BuiltinGlobals::view_xview).real() + kNameBoxInset;
    self[var::name_box_top] = view(BuiltinGlobals::view_yview).real() + kNameBoxInset;
    self[var::name_box_width] = kNameBoxWidth;
    self[var::name_box_height] = kNameBoxHeight;
    self[var::name_typing] = 0;
    self[var::level_changed] = 0;
    // A flag left set from before would keep the step and most keys dead in the new editor.
    global(glb::workshop_publish_busy) = 0;
}

void editor_first_values(Self self)
{
    self[var::palette_taken] = obj::NormalFloor;
    self[var::held_instance] = Value::none();
    // An empty item list: no object in slot 0 and a count of 0. A level that ReadLevelFile refuses
    // leaves the list like this.
    self[var::item_object][0] = Value::none();
    self[var::item_x][0] = 0;
    self[var::item_y][0] = 0;
    self[var::item_object][1] = Value::none();
    self[var::tab_padding] = kTabPadding;
    self[var::item_count] = 0;
    self[var::name_before_typing] = u"";
    self[var::pointer_over_ui] = 0;
    self[var::save_indicator] = 0.3;
    self[var::ui_margin] = kUiMargin;
    self[var::highlight_colour] = gml::make_color_rgb(kHighlight[0], kHighlight[1], kHighlight[2]);
    self[var::grab_dx] = 0;
    self[var::grab_dy] = 0;
    self[var::palette_first] = 0;
    self[var::last_dropped] = Value::none();
    self[var::grid] = kFirstGrid;
    self[var::default_level_name] = kDefaultName;
    self[var::cell_size] = kCellSize;
    self[var::icon_box] = kIconBox;
}

// The level the room opens: a new one from the template, the name kept over an undo, a Workshop
// item's own file under its title, or the level named.
void editor_level_choose(Self self)
{
    if (global(glb::editor_level_name).text().empty()) {
        // Only the contents come from the template; a save goes to the default name.
        self[var::level_name] = self[var::default_level_name];
        ReadLevelFile(self, kTemplate);
        return;
    }
    // Stands before the Workshop test, so that undo in an item's level reads the snapshot and not
    // the item's file. Undoing in "Tower" reads the snapshot, yet the level is still called
    // "Tower".
    if (!global(glb::undo_level_name).text().empty()) {
        self[var::level_name] = global(glb::undo_level_name);
        // Used once; left set, it would name the next level opened as well.
        global(glb::undo_level_name) = u"";
    } else if (gml::workshop_level_is_item()) {
        global(glb::editor_level_name) = workshopItemLevel();
        self[var::level_name] = gml::workshop_get_item_title(global(glb::workshop_item_id).value());
    } else {
        self[var::level_name] = global(glb::editor_level_name);
    }
    ReadLevelFile(self, global(glb::editor_level_name).text());
}

// The first values must be set before the level is chosen, since reading it fills the item list
// and the count they clear. In play mode the object goes on to level_play_start and builds no
// palette.
void level_editor_create(Self self)
{
    editor_player_setup(self);
    editor_first_values(self);
    editor_level_choose(self);
    if (!global(glb::editor_mode).truthy()) {
        level_play_start(self);
        return;
    }
    // Cleared only after the read. Whoever reopens the room for a given level must set the name
    // again, or the template opens.
    global(glb::editor_level_name) = u"";
    BuildEditorPalette(self);
    // The first snapshot, for undo to return to. Undo never takes the counter below 1, so
    // reopening after it takes no new one.
    if (global(glb::editor_snapshot_counter).real() == 0)
        AutosaveLevel(self);
}

// round(v) is floor(v + 0.5): halves go up, also below zero.
double snapped(double at, double grid)
{
    // With grid 8, 12 goes to 16 and -12 to -8.
    return std::floor(at / grid + 0.5) * grid;
}

void level_editor_step(Self self)
{
    if (!global(glb::editor_mode).truthy() || publishing())
        return;
    const Self held = Self::of(self[var::held_instance].value());
    if (!gml::instance_exists(held.handle()))
        return;
    const double grid = self.real(var::grid);
    // The grab offset is added before snapping, so the item's own position lands on the grid, not
    // the pointer: pointer 101, offset -6 and grid 8 give 96.
    held[builtin::x] = snapped(BuiltinGlobals::mouse_x.to_real() + self.real(var::grab_dx), grid);
    held[builtin::y] = snapped(BuiltinGlobals::mouse_y.to_real() + self.real(var::grab_dy), grid);
}

// Callers set editor_level_name first, because the new editor object reads it on creation. The
// level's item instances are destroyed before the room is entered again.
void restartEditor()
{
    ReleaseLevelItems();
    global(glb::editor_mode) = 1;
    story::room_goto_scaled(game::room(rm::Editor));
}

// While a name is typed F5 is the Save button: the name box's checks decide, so a name the box
// refuses (an existing file among them) writes nothing and keeps its refusal line.
void level_editor_save_key(Self self)
{
    if (publishing())
        return;
    if (self.real(var::name_typing) == 1) {
        editor_confirm_name(self);
        return;
    }
    WriteLevelFile(self, self.text(var::level_name));
    gml::sound_play(game::sound(snd::MenuClick));
}

void level_editor_play_key(Self self)
{
    if (!publishing())
        TestPlayLevel(self);
}

// Reads the level again from its file, so unsaved changes are dropped. The snapshot counter stays
// as it is.
void level_editor_revert_key(Self self)
{
    if (publishing())
        return;
    global(glb::editor_level_name) = self[var::level_name];
    restartEditor();
}

void level_editor_undo_key(Self self)
{
    // At 1 there is no earlier snapshot to go back to.
    if (publishing() || global(glb::editor_snapshot_counter).real() <= 1 || !shortcutsOn())
        return;
    // Lowered before the name is built: from 4 it becomes 3, and snapshot 3 is opened.
    global(glb::editor_snapshot_counter) -= 1;
    global(glb::editor_level_name) =
        kSnapshotFolder + gml::string(global(glb::editor_snapshot_counter).value()).as_string();
    global(glb::undo_level_name) = self[var::level_name];
    restartEditor();
}

// The size is a template argument because an event body takes nothing but the instance; each size
// thus has a function of its own.
template <int32_t Grid> void level_editor_grid_key(Self self)
{
    if (shortcutsOn())
        self[var::grid] = Grid;
}

// Sub-event numbers of GameMaker's global mouse events, which come wherever the pointer is, so the
// editor object can stand outside the room.
constexpr int kGlobalLeftPressed = 53;
constexpr int kGlobalRightPressed = 54;
constexpr int kGlobalLeftReleased = 56;
constexpr int kEnter = 13;
constexpr int kF5 = 116;
constexpr int kF9 = 120;

// The key code is the event's sub-number. For digits and capital letters it equals the character,
// hence '1' and 'Z' in the table.
template <int Key, void (*Body)(Self)> constexpr ObjectEvent keyRelease()
{
    return {obj::LevelEditor, EventType::KeyRelease, Key, game::event<Body>};
}

constexpr ObjectEvent kEvents[] = {
    {obj::LevelEditor, EventType::Create, 0, game::event<level_editor_create>},
    {obj::LevelEditor, EventType::Step, EventSub::NormalStep, game::event<level_editor_step>},
    {obj::LevelEditor, EventType::Draw, 0, game::event<level_editor_draw>},
    {obj::LevelEditor, EventType::Mouse, kGlobalLeftPressed, game::event<level_editor_left_pressed>},
    {obj::LevelEditor, EventType::Mouse, kGlobalRightPressed, game::event<level_editor_right_pressed>},
    {obj::LevelEditor, EventType::Mouse, kGlobalLeftReleased, game::event<level_editor_left_released>},
    keyRelease<kEnter, level_editor_play_key>(),
    keyRelease<'1', level_editor_grid_key<2>>(),
    keyRelease<'2', level_editor_grid_key<8>>(),
    keyRelease<'3', level_editor_grid_key<16>>(),
    keyRelease<'4', level_editor_grid_key<32>>(),
    keyRelease<'Z', level_editor_undo_key>(),
    keyRelease<kF5, level_editor_save_key>(),
    keyRelease<kF9, level_editor_revert_key>(),
};

} // namespace

const ObjectEventList kLevelEditorEventList = kEvents;

} // namespace editor
