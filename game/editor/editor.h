#pragma once

#include <span>

#include "game/story/story_access.h"
#include "game/story/story_module.h"

// The level editor module: so far the editor room's code.

namespace editor {

extern const std::span<const story::RoomCode> kEditorRoomCodeList; // editor_room.cpp

} // namespace editor
