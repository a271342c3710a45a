/*
 * Implements GML's room functions as thin calls on two sources: the room manager for changing
 * rooms, and the asset tables for the room order and the room records. Both are looked up again at
 * each call, so the functions hold no state and can be called before either exists. room_set_view
 * writes into the table's own record, the same one the size getters read through roomRecord.
 */
#include "app/rooms/room_builtins.h"

#include "app/application.h"
#include "app/rooms/room_manager.h"
#include "assets/asset_records.h"
#include "assets/gmk_data_manager.h"
#include "gml/arithmetic.h"
#include "gml/asset_tables.h"
#include "gml/object.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"

using namespace shell;

namespace gml {

namespace {

RoomManager* rooms()
{
    const Application* application = Application::GetInstance();
    return application ? application->GetRoomManager() : nullptr;
}

// Wraps a room index as a GML value of kind Room; room_next passes -1 when it has no room to name.
GMLVarHandle roomValue(int32_t room)
{
    GMLVarHandle value = GMLVarHandle::from_type(GMLVarKind::Room);
    value.assign_room(GetRoomRef(room));
    return value;
}

// Null when the tables or the room are missing, so callers need a single check.
const RoomRecord* roomRecord(const IndexRecord* room)
{
    const GMKDataManager* tables = assetTables();
    return tables && room ? tables->GetRoom(room->index) : nullptr;
}

} // namespace

void room_goto(const IndexRecord* room)
{
    if (RoomManager* manager = rooms(); manager && room)
        manager->RequestRoom(room->index);
}

void room_goto_next()
{
    if (RoomManager* manager = rooms())
        manager->GotoNextRoom();
}

GMLVarHandle room_next(const IndexRecord* room)
{
    const GMKDataManager* tables = assetTables();
    const int32_t count = tables ? tables->GetRoomOrderCount() : 0;
    // A position of 0 or more implies that the tables exist and count is above 0, so the next line
    // can use the pointer and the modulo. In an order of 5 rooms, position 4 leads to (4 + 1) % 5
    // = 0, the first.
    const int32_t position = room && count > 0 ? tables->FindRoomOrderPosition(room->index) : -1;
    return roomValue(position < 0 ? -1 : tables->GetRoomOrderEntry((position + 1) % count));
}

void room_set_view(const IndexRecord* room, double view, bool visible, double xview, double yview, double wview,
                   double hview, double xport, double yport, double wport, double hport, double hborder,
                   double vborder, double hspeed, double vspeed, const GMLObject* object)
{
    const Application* application = Application::GetInstance();
    GMKDataManager* tables = application ? application->GetGMKDataManager() : nullptr;
    // The range is tested after truncation: 7.9 selects view 7, while 8 is refused.
    const int32_t number = truncateToInt(view);
    if (!tables || !room || room->index == 0 || number < 0 || number >= RoomManager::kViewCount)
        return;
    RoomRecord* record = tables->GetRoom(room->index);
    if (!record)
        return;
    // Replaces the whole view by position, so the values must stay in the order of the view's
    // fields.
    record->head.views[number] = {visible ? 1 : 0,          truncateToInt(xview),   truncateToInt(yview),
                                  truncateToInt(wview),     truncateToInt(hview),   truncateToInt(xport),
                                  truncateToInt(yport),     truncateToInt(wport),   truncateToInt(hport),
                                  truncateToInt(hborder),   truncateToInt(vborder), truncateToInt(hspeed),
                                  truncateToInt(vspeed),    object ? object->index() : -1};
}

int32_t room_get_width(const IndexRecord* room)
{
    const RoomRecord* record = roomRecord(room);
    return record ? record->head.width : 0;
}

int32_t room_get_height(const IndexRecord* room)
{
    const RoomRecord* record = roomRecord(room);
    return record ? record->head.height : 0;
}

} // namespace gml
