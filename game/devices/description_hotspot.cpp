// DescriptionHotspot: an invisible hover area laid over another instance's remembered box,
// carrying the text the message box shows while the mouse rests over it.
//   bbox_remember   the bounding box into remembered_bbox_left, right, bottom, top
//   create script   outside the editor: a hotspot at the box's rounded centre, holding the text,
//                   the box and its owner; the owner keeps the hotspot and the box's edges as
//                   distances from the hotspot's first position
//   follow script   outside the editor: the hotspot at the owner's origin, its box at the
//                   owner's origin plus the kept distances
//   step            the hotspot goes once its owner is gone, and at once while a level is edited
#include "app/objects/instance_builtins.h"
#include "game/devices/devices.h"
#include "gml/deferred_destroys.h"
#include "gml/maths.h"

namespace game {
namespace {

bool editing()
{
    return global(glb::editor_mode).real() == 1;
}

// One edge of the remembered box and the owner's distance to it from the hotspot's origin.
struct BoxEdge
{
    int32_t edge;
    int32_t distance;
    int32_t axis;
};

constexpr BoxEdge kBoxEdges[] = {
    {var::remembered_bbox_left, var::hotspot_left_dx, builtin::x},
    {var::remembered_bbox_right, var::hotspot_right_dx, builtin::x},
    {var::remembered_bbox_top, var::hotspot_top_dy, builtin::y},
    {var::remembered_bbox_bottom, var::hotspot_bottom_dy, builtin::y},
};

void description_hotspot_step(Self self, Self)
{
    if (!gml::instance_exists(self[var::owner].value()) || editing())
        gml::destroyInstance(self.handle());
}

constexpr ObjectEvent kHotspotEvents[] = {
    {obj::DescriptionHotspot, EventType::Step, EventSub::NormalStep, event<description_hotspot_step>},
};

} // namespace

void bbox_remember(Self self)
{
    self[var::remembered_bbox_left] = self[builtin::bbox_left];
    self[var::remembered_bbox_right] = self[builtin::bbox_right];
    self[var::remembered_bbox_bottom] = self[builtin::bbox_bottom];
    self[var::remembered_bbox_top] = self[builtin::bbox_top];
}

void description_hotspot_create(Self self, const Value& text)
{
    if (editing())
        return;
    const double x = gml::round((self.real(var::remembered_bbox_left) + self.real(var::remembered_bbox_right)) / 2);
    const double y = gml::round((self.real(var::remembered_bbox_top) + self.real(var::remembered_bbox_bottom)) / 2);
    self[var::hotspot] = gml::instance_create(x, y, gml::ObjectPointerTable[obj::DescriptionHotspot]);
    const Self hotspot = self[var::hotspot].instance();
    hotspot[var::description_text] = text;
    for (const BoxEdge& box : kBoxEdges)
        hotspot[box.edge] = self[box.edge];
    for (const BoxEdge& box : kBoxEdges)
        self[box.distance] = self.real(box.edge) - hotspot.real(box.axis);
    hotspot[var::owner] = self.id();
}

void description_hotspot_follow(Self self)
{
    if (editing())
        return;
    const Self hotspot = self[var::hotspot].instance();
    hotspot[builtin::x] = self[builtin::x];
    hotspot[builtin::y] = self[builtin::y];
    for (const BoxEdge& box : kBoxEdges)
        hotspot[box.edge] = self.real(box.axis) + self.real(box.distance);
}

ObjectEventList descriptionHotspotEvents()
{
    return kHotspotEvents;
}

} // namespace game
