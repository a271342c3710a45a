#pragma once

#include "gml/value.h"
#include "gml/value_builtins.h"

namespace gml {
class GMLObject;
struct IndexRecord;
} // namespace gml

namespace shell {

// GML's room built-ins over the application's room manager and asset tables. Without them they
// do nothing and room_next answers a room value naming none.

} // namespace shell

namespace gml {

// The room becomes pending when the tables have it; it is entered at the next room update. A
// null room is ignored.
void room_goto(const IndexRecord* room);
// The room after the current one in the room order, the first after the last.
void room_goto_next();
// The room after room in the room order, the first after the last; none when the order is empty,
// does not hold the room or holds a negative entry there.
GMLVarHandle room_next(const IndexRecord* room);
// Rewrites view `view` (0..7) of the room's record, which the room reads when it next starts:
// visible as 0 or 1, the numbers truncated, the followed object as its index (-1 for none). A
// view outside 0..7, a null room, room 0 and a room the tables lack change nothing.
void room_set_view(const IndexRecord* room, double view, bool visible, double xview, double yview, double wview,
                   double hview, double xport, double yport, double wport, double hport, double hborder,
                   double vborder, double hspeed, double vspeed, const GMLObject* object);
// The width and height of a room as its record gives them (our own: GML reads only the current
// room's size), so a view can be placed before the room is entered; 0 for a null room or one the
// tables lack.
int32_t room_get_width(const IndexRecord* room);
int32_t room_get_height(const IndexRecord* room);
// Only logs its stub line.
template <class... Arguments> void room_set_view_enabled(const Arguments&...)
{
    logStubLine("room_set_view_enabled");
}

} // namespace gml
