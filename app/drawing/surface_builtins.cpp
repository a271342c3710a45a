#include "app/drawing/surface_builtins.h"

#include <new>

#include "app/drawing/drawing_builtins.h"
#include "app/drawing/surface_manager.h"
#include "app/rooms/room_instance.h"
#include "app/rooms/room_manager.h"
#include "gml/arithmetic.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"

namespace {

// The application's surface manager is the only implementation of the runtime's surface slots.
SurfaceManager* surfaces()
{
    return static_cast<SurfaceManager*>(gml::installedSurfaceSlots());
}

TileLayerList* currentTileLayers()
{
    const RoomManager* rooms = drawingManagers().m_rooms;
    RoomInstance* room = rooms ? rooms->GetCurrentRoom() : nullptr;
    return room ? &room->tileLayers : nullptr;
}

} // namespace

gml::IndexRecord* surface_create(double w, double h)
{
    SurfaceManager* manager = surfaces();
    const int32_t slot = manager ? manager->AcquireSurface(gml::truncateToInt(w), gml::truncateToInt(h)) : -1;
    auto* record = new (std::nothrow) gml::IndexRecord{slot};
    if (!record && slot >= 0)
        manager->ReleaseSurface(slot);
    return record;
}

void surface_set_target(const gml::IndexRecord* surface)
{
    SurfaceManager* manager = surfaces();
    if (manager && surface && surface->index != -1)
        manager->SetTarget(surface->index);
}

void surface_reset_target()
{
    if (SurfaceManager* manager = surfaces())
        manager->ResetTarget();
}

void tile_layer_hide(double depth)
{
    if (TileLayerList* layers = currentTileLayers())
        layers->HideLayer(gml::truncateToInt(depth));
}

void tile_layer_show(double depth)
{
    if (TileLayerList* layers = currentTileLayers())
        layers->ShowLayer(gml::truncateToInt(depth));
}

int32_t tile_add(gml::ResourceHandle* background, double left, double top, double width, double height, double x,
                 double y, double depth)
{
    TileLayerList* layers = currentTileLayers();
    if (!layers)
        return -1;
    using gml::truncateToInt;
    return layers->AddTileId(truncateToInt(x), truncateToInt(y), background ? background->index : -1,
                             truncateToInt(left), truncateToInt(top), truncateToInt(width), truncateToInt(height),
                             truncateToInt(depth), 1.0f);
}
