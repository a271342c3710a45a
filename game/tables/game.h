#pragma once

// The game code's one include: the names of the game's numbered things (obj::, spr::, bg::, rm::,
// snd::, fnt::, glb::, var::; built-ins are builtin::), values and instances through the Self
// view, event types and rows, the entry table and the module record. A module's files include
// this and their own module's headers; the shell's built-ins are listed in app/builtins.h.

#include "game/tables/backgrounds.h"
#include "game/tables/entries.h"
#include "game/tables/fonts.h"
#include "game/tables/globals.h"
#include "game/tables/module.h"
#include "game/tables/objects.h"
#include "game/tables/rooms.h"
#include "game/tables/self.h"
#include "game/tables/sounds.h"
#include "game/tables/sprites.h"
#include "game/tables/variables.h"
#include "gml/events.h"
