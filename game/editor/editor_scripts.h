#pragma once

#include <string>

#include "game/tables/event_dispatch.h"
#include "game/tables/self.h"
#include "names/variables.h"

// The editor object and the scripts that move between editing and playing a level in the
// editor room.

namespace editor {

using game::Self;

inline constexpr char16_t kEditorSnapshot[] = u"Savegames\\EditorSave.vmk";
// Undo snapshot n is the level of this name followed by n.
inline constexpr char16_t kSnapshotFolder[] = u"Autosaves\\";

// The LevelEditor's events.
extern const ObjectEventList kLevelEditorEventList;

// The height the controls take above the palette: variable 206, which the Player's drawing knows as
// draw_dy.
inline constexpr int32_t kControlsHeight = var::draw_dy;

// The palette (palette.cpp): built once per edit-mode start, its cells drawn by the draw event.
void BuildEditorPalette(Self self);
void editor_palette_draw(Self self);

// The box of the interface's buttons (61 left, 62 top, 70 right, 64 bottom): black, or white
// under the pointer (which sets 303); whether the left button was pressed in it this frame.
bool boxHoverColour(Self self);
// The box filled at alpha 0.2 in the current colour; its outline.
void boxPanel(Self self);
void boxOutline(Self self);

// The Workshop row below Save and Play while the Steam client is present, and the publish step
// with its screens while a publish is under way (workshop_screens.cpp).
void workshop_buttons(Self self);
void workshop_publish_step(Self self);

// The level list of the menu's level-editor page, run as the MenuController (level_browser.cpp).
void level_browser_draw(Self self);

// The draw event (editor_interface.cpp) and the global mouse events (mouse_editing.cpp).
void level_editor_draw(Self self);
void level_editor_left_pressed(Self self);
void level_editor_right_pressed(Self self);
void level_editor_left_released(Self self);

// Snapshots and test play.
void AutosaveLevel(Self self);
void editor_autosave_counter_reset();
void editor_confirm_name(Self self);
void TestPlayLevel(Self self);
void level_play_start(Self self);

} // namespace editor
