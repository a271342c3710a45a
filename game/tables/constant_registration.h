#pragma once

#include "gml/value.h"

#include <cstdint>

// Binding of the game code's resource constants at the simulation start and their release at
// the stop. The frees that take a flag empty their per-index table only when it is set (the
// simulation had started); every holder is released in any case, in the order of binding.

// Sprites: each named sprite's constant and the sprite table share one handle (count 2); every
// other sprite of the asset tables gets an anonymous handle of the table's (count 1).
void SpriteConstantsInit();
void SpriteConstantsFree(bool clear);

// Backgrounds, as sprites.
void BackgroundConstantsInit();
void BackgroundConstantsFree(bool clear);

// Objects: every object of the asset tables gets its runtime object (a named one missing from
// the tables too, built without record), and each named object's constant holds an object
// value of it. The free with the flag set destroys the objects and empties their table.
void ObjectHandleRegistry();
void ObjectHandleRegistryFree(bool clear);

// Rooms: each named room's constant holds a room value on the table's one record of the room;
// other rooms get their record when first asked for.
void InitRoomRefs();
void FreeRoomRefs(bool clear);

// Sounds: each constant holds a sound value on an index record of its own, which the free
// deletes.
void SoundConstantsInit();
void SoundConstantsFree();
// A handle of a new sound value on a new record of the index.
gml::GMLVarHandle MakeSoundConstant(int32_t index);

// Fonts: each constant holds a font value that owns its index record.
void FontConstantsInit();
void FontConstantsFree();
gml::IndexRecord* NewFontRef(int32_t index);

namespace gml {
struct GameRegistrations;
}
// The bindings above for the simulation's start and stop, which the program installs.
const gml::GameRegistrations& GameConstantRegistrations();
