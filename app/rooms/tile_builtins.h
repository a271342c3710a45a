#pragma once

#include <cstdint>

namespace gml {
struct ResourceHandle;
} // namespace gml

// GML's tile built-ins over the current room of the room manager the drawing built-ins reach
// (drawingManagers). Numbers become integers by the runtime's truncation (0x80000000 for NaN and
// what no integer holds).

// The current room's tile layer of that depth hidden or shown; nothing without one.
void tile_layer_hide(double depth);
void tile_layer_show(double depth);
// A tile of the background's part (left, top, width, height) at (x, y) on the current room's layer
// of that depth (made when missing), opaque: its id, or -1 without a current room.
int32_t tile_add(gml::ResourceHandle* background, double left, double top, double width, double height, double x,
                 double y, double depth);
