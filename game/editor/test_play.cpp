// Snapshots and test play: undo snapshots with the automatic copy, the confirmation of a typed
// name, the start of play in the editor room and the level made playable there.
#include <algorithm>
#include <cmath>

#include "app/objects/instance_builtins.h"
#include "app/rooms/tile_builtins.h"
#include "app/sound/sound_builtins.h"
#include "engine/core/log.h"
#include "game/editor/editor_scripts.h"
#include "game/editor/level_file.h"
#include "game/player/player.h"
#include "game/story/snapshots.h"
#include "game/story/story.h"
#include "gml/crt.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"
#include "gml/string_builtins.h"

namespace editor {
namespace {

using game::global;
using game::Value;

constexpr std::u16string_view kAutosavedPrefix = u"(Autosaved) ";
constexpr char16_t kLevelsFolder[] = u"Levels\\";
constexpr char16_t kExtension[] = u".lvl";
// The tile layers of the level's backgrounds, hidden while it is edited.
constexpr double kTileLayers[] = {900000, 899990};

void destroyAll(int32_t object)
{
    game::with(object, [](Self instance) { gml::instance_destroy(instance.instance(), nullptr); });
}

bool solidAt(Self player, double x, double y)
{
    return gml::place_meeting(player.handle(), x, y, game::object(obj::SolidParent));
}

// A marker stands on a floor with its origin on the floor's line, as every piece drawn from its
// foot does, while the Player keeps his origin on his bottom row: placed there he would stand one
// row inside the floor, and the un-sticking would push him aside and drop him. He stands on it.
void standOnTheFloor(Self player)
{
    const double x = player.real(gml::builtin::x);
    const double y = player.real(gml::builtin::y);
    if (solidAt(player, x, y) && !solidAt(player, x, y - 1))
        player[gml::builtin::y] = y - 1;
}

// Without a marker the Player starts where the editor's set-up put him, the room's corner, where a
// level seldom has a floor: he would fall out of the room, or stand stuck in a block built there.
// He starts instead where his fall from there meets a floor: over the floor nearest his column
// (the top one where several lie under it), wholly over it when it is wide enough, clear of every
// solid and inside the room. A level with nothing to stand on leaves him where he was (false).
bool standOnTheNearestFloor(Self player)
{
    using gml::builtin::bbox_bottom, gml::builtin::bbox_left, gml::builtin::bbox_right, gml::builtin::bbox_top;
    const double fromX = player.real(gml::builtin::x);
    const double fromY = player.real(gml::builtin::y);
    const double left = player.real(bbox_left) - fromX, right = player.real(bbox_right) - fromX;
    const double top = player.real(bbox_top) - fromY, bottom = player.real(bbox_bottom) - fromY;
    const double roomWidth = gml::BuiltinGlobals::room_width.to_real();
    const double roomHeight = gml::BuiltinGlobals::room_height.to_real();
    bool found = false;
    double bestX = 0, bestY = 0;
    game::with(obj::SolidParent, [&](Self solid) {
        double lowest = solid.real(bbox_left) - left, highest = solid.real(bbox_right) - right;
        if (lowest > highest)
            lowest = highest = std::floor((lowest + highest) / 2);
        lowest = std::max(lowest, -left);
        highest = std::min(highest, roomWidth - 1 - right);
        if (lowest > highest)
            return;
        const double x = std::clamp(fromX, lowest, highest);
        const double y = solid.real(bbox_top) - 1 - bottom;
        if (y + top < 0 || y >= roomHeight)
            return;
        const double distance = std::abs(x - fromX), bestDistance = std::abs(bestX - fromX);
        const bool nearer = !found || distance < bestDistance || (distance == bestDistance && y < bestY);
        if (!nearer || solidAt(player, x, y) || !solidAt(player, x, y + 1))
            return;
        found = true;
        bestX = x;
        bestY = y;
    });
    if (!found)
        return false;
    player[gml::builtin::x] = bestX;
    player[gml::builtin::y] = bestY;
    return true;
}

// The nearest place where his box lies inside the room's sides and top.
void keepInsideTheRoom(Self player)
{
    using gml::builtin::bbox_left, gml::builtin::bbox_right, gml::builtin::bbox_top;
    const double x = player.real(gml::builtin::x), y = player.real(gml::builtin::y);
    const double roomWidth = gml::BuiltinGlobals::room_width.to_real();
    player[gml::builtin::x] =
        std::clamp(x, x - player.real(bbox_left), roomWidth - 1 - (player.real(bbox_right) - x));
    player[gml::builtin::y] = std::max(y, y - player.real(bbox_top));
}

// A level's start marker may stand anywhere the reader takes (the editor itself drops an item
// where the pointer holds it, grabbed anywhere on it and snapped to the grid, so a piece of a level
// it wrote may reach past the room's sides). Past the room's sides or top every test of the Player
// meets a solid (meets_solid) and he would stand there for good: a marker that puts him there
// counts as no marker, and he starts on the floor nearest it, or, in a level with nothing to stand
// on, inside the room nearest it. The log names the level and the marker. (Under the room's bottom
// the bounds pass holds him at it, as it does any Player.)
void standAtTheMarker(Self self, Self player, Self marker)
{
    const double x = marker.real(gml::builtin::x), y = marker.real(gml::builtin::y);
    player[gml::builtin::x] = x;
    player[gml::builtin::y] = y;
    standOnTheFloor(player);
    if (!game::box_past_room_edge(player, player.real(gml::builtin::x), player.real(gml::builtin::y)))
        return;
    const bool floor = standOnTheNearestFloor(player);
    if (!floor)
        keepInsideTheRoom(player);
    // The marker's place as the level file holds it.
    const auto written = [](double at) { return story::story_file::text(Value::from_real(at)); };
    Vudad::printMessage(
        Vudad::MessageWarning,
        "Level file %s: the start marker at (%s, %s) lies outside the room; the Player starts %s\n",
        gml::narrowLowByte(self.text(var::level_path)).c_str(), written(x).c_str(), written(y).c_str(),
        floor ? "on the floor nearest it" : "inside the room nearest it, the level having no floor");
}

} // namespace

void AutosaveLevel(Self self)
{
    global(glb::editor_snapshot_counter) += 1;
    WriteLevelFile(self, kSnapshotFolder + gml::string(global(glb::editor_snapshot_counter).value()).as_string());
    if (global(glb::editor_snapshot_counter).real() > 1) {
        const std::u16string name = self.text(var::level_name);
        self[var::autosave_copy_name] = name.starts_with(kAutosavedPrefix) ? name : std::u16string(kAutosavedPrefix) + name;
        WriteLevelFile(self, self.text(var::autosave_copy_name));
    }
    self[var::save_indicator] = 1;
}

void editor_autosave_counter_reset()
{
    global(glb::editor_snapshot_counter) = 0;
}

void editor_confirm_name(Self self)
{
    if (self.real(var::name_valid) != 1)
        return;
    WriteLevelFile(self, self.text(var::level_name));
    gml::sound_play(game::sound(snd::MenuClick));
    self[var::autosave_copy_path] = global(glb::save_root).text() + kLevelsFolder + std::u16string(kAutosavedPrefix) +
                                    self.text(var::name_before_typing) + kExtension;
    if (gml::file_exists(self.text(var::autosave_copy_path)))
        gml::file_delete(self.text(var::autosave_copy_path));
    self[var::name_typing] = 0;
    global(glb::debug_allowed) = 1;
}

void TestPlayLevel(Self self)
{
    if (gml::BuiltinGlobals::room.to_int() != rm::Editor)
        return;
    // The snapshot is the way back from this play only: one left from an earlier play would bring
    // back that game (its money and progress) instead. When this one cannot be written the return
    // finds none and opens the level in the editor again.
    const std::u16string snapshot = global(glb::save_root).text() + kEditorSnapshot;
    gml::file_delete(snapshot);
    story::game_state_save(self, Value::from_string(snapshot));
    if (self.real(var::name_typing) == 1) {
        editor_confirm_name(self);
        return;
    }
    // A level that could not be written keeps its items here: the snapshot and the way back
    // still hold them. A file the editor could not keep is not played either: its reader refuses
    // it again, and the player, told, stays to save the level under another name.
    if (WriteLevelFile(self, self.text(var::level_name)))
        ReleaseLevelItems();
    else if (levelFileUnkept(self.text(var::level_name)))
        return;
    global(glb::editor_mode) = 0;
    global(glb::editor_level_name) = self[var::level_name];
    gml::sound_play(game::sound(snd::DedaziravLeave));
    story::room_goto_scaled(game::room(rm::Editor));
}

void level_play_start(Self self)
{
    story::player_equipment_from_globals(self);
    const Self player = game::first(obj::Player);
    if (const Self marker = game::first(obj::PlayerStartMarker)) {
        standAtTheMarker(self, player, marker);
    } else {
        standOnTheNearestFloor(player);
    }
    player[gml::builtin::visible] = 1;
    player[gml::builtin::gravity] = global(glb::gravity_step);
    // The Play button's click started this play and its release comes to the Player: standing, he
    // would leap toward the pointer over the button. A press made in play clears this again.
    global(glb::ignore_next_release) = 1;
    global(glb::player_can_move) = 1;
    global(glb::player_can_act) = 1;
    game::view_follow_instance(self, player.handle());
    for (const double depth : kTileLayers)
        ::tile_layer_show(depth);
    game::with(obj::Player, [](Self each) {
        if (const Self ground = game::first(obj::Ground))
            game::view_set_center_y(each, ground.real(gml::builtin::bbox_top));
    });
    destroyAll(obj::PlayerStartMarker);
    destroyAll(obj::LevelEditor);
    story::setEach(obj::MenuController, var::next_room, game::room(rm::Editor));
}

} // namespace editor
