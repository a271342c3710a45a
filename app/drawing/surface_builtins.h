#pragma once

#include <cstdint>

namespace gml {
struct IndexRecord;
struct ResourceHandle;
} // namespace gml

// GML's surface built-ins over the surface slots the application installed for the runtime, and
// its tile built-ins over the current room of the installed room manager. Numbers become integers
// by the runtime's truncation (0x80000000 for NaN and what no integer holds).

// A new record holding the slot of a cleared w x h surface, or -1 when the surface manager gives
// none (or none is installed); null only when the record cannot be made. The caller's surface
// value owns it.
gml::IndexRecord* surface_create(double w, double h);
// Drawing goes into the surface: the waiting sprites are drawn first. Nothing for a null record,
// a slot not in use, or while a surface is the target already (no nesting).
void surface_set_target(const gml::IndexRecord* surface);
// Back to the frame's own target, the waiting sprites drawn into the surface first; nothing when
// no surface is the target.
void surface_reset_target();

// The current room's tile layer of that depth hidden or shown; nothing without one.
void tile_layer_hide(double depth);
void tile_layer_show(double depth);
// A tile of the background's part (left, top, width, height) at (x, y) on the current room's layer
// of that depth (made when missing), opaque: its id, or -1 without a current room.
int32_t tile_add(gml::ResourceHandle* background, double left, double top, double width, double height, double x,
                 double y, double depth);
