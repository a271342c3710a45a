#include "app/room_manager.h"

#include <algorithm>
#include <array>

#include "app/application.h"
#include "app/collision_manager.h"
#include "app/data/gmk_data_manager.h"
#include "engine/core/log.h"
#include "gml/globals.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"

namespace {

constexpr std::array<int32_t, 27> kFrontEndRooms = {39,  103, 104, 106, 107, 111, 113, 115, 117,
                                                    124, 126, 128, 130, 132, 134, 136, 138, 142,
                                                    145, 146, 152, 154, 155, 156, 157, 161, 162};

int32_t roomOfGML()
{
    return gml::BuiltinGlobals::room.to_int();
}

const GMKDataManager* tables()
{
    Application* application = Application::GetInstance();
    return application ? application->GetGMKDataManager() : nullptr;
}

} // namespace

bool RoomManager::LoadRoom()
{
    if (m_pendingRoom == -1 && (!HasCurrentRoom() || roomOfGML() != m_currentRoom))
        m_pendingRoom = roomOfGML();
    if (m_pendingRoom == -1)
        return false;
    const int32_t target = m_pendingRoom;
    StartRoom(target);
    Vudad::printMessage(Vudad::MessageInfo, "Loaded Room %i\n", target);
    if (m_pendingRoom == m_currentRoom)
        m_pendingRoom = -1;
    return true;
}

void RoomManager::StartRoom(int32_t room)
{
    m_currentRoom = room;
    const GMKDataManager* data = tables();
    const RoomRecord* record = data ? data->GetRoom(room) : nullptr;
    if (!record) {
        gml::BuiltinGlobals::room_width.assign_int(0);
        gml::BuiltinGlobals::room_height.assign_int(0);
        return;
    }
    gml::BuiltinGlobals::room_width.assign_int(record->head.width);
    gml::BuiltinGlobals::room_height.assign_int(record->head.height);
    gml::BuiltinGlobals::room_speed.assign_int(record->head.speed);
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(room));
    gml::BuiltinGlobals::room_persistent.assign_int(record->head.persistent != 0);
    const gml::GMLColor colour = gml::GMLColor::fromInteger(record->head.backgroundColour);
    gml::BuiltinGlobals::background_color.assign_color(&colour);
    gml::BuiltinGlobals::view_angle.assign_int(0);
    if (CollisionManager* collisions = Application::GetInstance()->GetCollisionManager())
        collisions->SetupGrid(float(record->head.width), float(record->head.height));
}

void RoomManager::RequestRoom(int32_t room)
{
    const GMKDataManager* data = tables();
    if (room >= 0 && room < kRoomCount && data && data->GetRoom(room))
        m_pendingRoom = room;
}

void RoomManager::Restart()
{
    const GMKDataManager* data = tables();
    if (data && data->GetRoomOrderCount() > 0)
        m_pendingRoom = data->GetRoomOrderEntry(0);
}

bool RoomManager::IsRoomChangePending() const
{
    return m_pendingRoom != -1 || !HasCurrentRoom() || roomOfGML() != m_currentRoom;
}

bool RoomManager::IsFrontEndRoom(int32_t room)
{
    return std::binary_search(kFrontEndRooms.begin(), kFrontEndRooms.end(), room);
}
