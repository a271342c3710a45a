#pragma once

#include "game/tables/game.h"

// The level editor module: the editor room's code, the LevelEditor object, level files, snapshots and
// test play.

namespace editor {

game::GameModule editorModule();

} // namespace editor
