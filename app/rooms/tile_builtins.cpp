/*
 * Turns script calls that pass doubles into integer calls on the tile list of the room being
 * played. The list is looked up afresh on each call through the drawing managers, so no pointer to
 * it outlives a room change. Without a room manager or a current room nothing is touched.
 */
#include "app/rooms/tile_builtins.h"

#include "app/drawing/drawing_builtins.h"
#include "app/rooms/room_instance.h"
#include "app/rooms/room_manager.h"
#include "gml/arithmetic.h"
#include "gml/resource_handles.h"

using namespace shell;

namespace {

TileLayerList* currentTileLayers()
{
    const RoomManager* rooms = drawingManagers().m_rooms;
    RoomInstance* room = rooms ? rooms->GetCurrentRoom() : nullptr;
    return room ? &room->tileLayers : nullptr;
}

} // namespace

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
    // A null background becomes index -1; the tile is still made and still takes an id.
    return layers->AddTileId(truncateToInt(x), truncateToInt(y), background ? background->index : -1,
                             truncateToInt(left), truncateToInt(top), truncateToInt(width), truncateToInt(height),
                             truncateToInt(depth), 1.0f);
}
