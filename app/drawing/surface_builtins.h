#pragma once


namespace gml {
struct IndexRecord;
} // namespace gml

// GML's surface built-ins over the surface slots the application installed for the runtime.
// Numbers become integers by the runtime's truncation (0x80000000 for NaN and what no integer
// holds).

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
