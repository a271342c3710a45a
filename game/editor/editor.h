#pragma once

#include "game/tables/game.h"

// The level editor module: so far the editor room's code and the least form of link_undo_forget.

namespace editor {

game::GameModule editorModule();

} // namespace editor
