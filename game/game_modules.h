#pragma once

#include <vector>

#include "game/devices/devices.h"
#include "game/editor/editor.h"
#include "game/frontend/frontend.h"
#include "game/guards/guards.h"
#include "game/player/player.h"
#include "game/story/story.h"
#include "game/tables/module.h"

// The game's own modules, lowest first, as the program installs them for the game's data (and the
// benchmark's game phase does too).
inline std::vector<game::GameModule> gameModules()
{
    return {game::playerModule(),       game::devicesModule(), game::guardsModule(),
            frontend::frontendModule(), story::storyModule(),  editor::editorModule()};
}
