#pragma once

// The game code's one include: the names of the game's numbered things (obj::, spr::, bg::, rm::,
// snd::, fnt::, glb::, var::; built-ins are builtin::), values and instances through the Self
// view, event types and rows, the entry table and the module record. A module's files include
// this and their own module's headers; the shell's built-ins are listed in app/builtins.h.

#include "names/backgrounds.h"
#include "game/tables/entries.h"
#include "names/fonts.h"
#include "names/globals.h"
#include "game/tables/module.h"
#include "names/objects.h"
#include "names/rooms.h"
#include "game/tables/self.h"
#include "names/sounds.h"
#include "names/sprites.h"
#include "names/variables.h"
#include "gml/events.h"
