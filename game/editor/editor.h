#pragma once

#include "game/tables/game.h"

// The level editor module: so far the editor room's code and the way back from a level played in it.

namespace editor {

game::GameModule editorModule();

} // namespace editor
