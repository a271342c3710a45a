#pragma once

#include "game/tables/game.h"

// The level editor module: so far the editor room's code.

namespace editor {

game::GameModule editorModule();

} // namespace editor
