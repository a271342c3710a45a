/*
 * Moves the game from one room to the next. A change is asked for through the pending index or by
 * a GML room global that differs from the current room, and LoadRoom carries it out: it sets the
 * old room's instances aside, makes the new room current, fills it and then deletes the old one.
 * IsRoomChangePending answers true while a change is waiting or no room is current. The current
 * room is owned here and deleted with the manager.
 */
#include "app/room_manager.h"

#include <algorithm>
#include <array>

#include "app/application.h"
#include "app/collision_manager.h"
#include "app/data/gmk_data_manager.h"
#include "app/room_instance.h"
#include "engine/core/log.h"
#include "gml/asset_tables.h"
#include "gml/globals.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"

namespace {

// Kept in ascending order for the binary search in IsFrontEndRoom.
constexpr std::array<int32_t, 27> kFrontEndRooms = {39,  103, 104, 106, 107, 111, 113, 115, 117,
                                                    124, 126, 128, 130, 132, 134, 136, 138, 142,
                                                    145, 146, 152, 154, 155, 156, 157, 161, 162};

int32_t roomOfGML()
{
    return gml::BuiltinGlobals::room.to_int();
}

const GMKDataManager* tables()
{
    return gml::assetTables();
}

} // namespace

RoomManager::~RoomManager()
{
    delete m_currentRoom;
}

int32_t RoomManager::GetCurrentRoomIndex() const
{
    return m_currentRoom ? m_currentRoom->index : -1;
}

bool RoomManager::LoadRoom()
{
    // An explicit request wins over the global: with nothing pending, current room 39 and the
    // global at 41, room 41 becomes the request.
    if (m_pendingRoom == -1 && (!HasCurrentRoom() || roomOfGML() != GetCurrentRoomIndex()))
        m_pendingRoom = roomOfGML();
    if (m_pendingRoom == -1)
        return false;
    RoomInstance* old = m_currentRoom;
    auto* target = new RoomInstance(m_pendingRoom);
    const GMKDataManager* data = tables();
    const RoomRecord* record = data ? data->GetRoom(m_pendingRoom) : nullptr;
    if (record)
        target->persistent = record->head.persistent != 0;
    if (old && m_objects) {
        // The left room's own instances are set aside (and destroyed with it below); persistent
        // ones go with the game.
        m_objects->StashRoomInstances(old);
        // Compared by pointer, since a room may be entered again under the same index. Persistent
        // instances move to the new room here, so destroying the old room's instances below passes
        // them by.
        for (InstanceRecord* moved : m_objects->updateList())
            if (moved->room == old && moved->persistent > 0)
                moved->SetRoom(target);
    }
    // Made current before Populate, so that create events see the new room's globals.
    StartRoom(target);
    if (m_objects)
        m_objects->ClearDeactivated();
    if (record) {
        target->firstVisit = 0;
        target->Populate(*record);
        Vudad::printMessage(Vudad::MessageInfo, "Loaded Room %i\n", target->index);
    }
    // A create event may have asked for another room: entering 39, a request for 41 stays pending
    // for the next LoadRoom.
    if (m_pendingRoom == GetCurrentRoomIndex())
        m_pendingRoom = -1;
    if (old) {
        // Live records that still name the old room go before it is deleted.
        if (m_objects)
            m_objects->DestroyRoomInstances(old);
        delete old;
    }
    return true;
}

void RoomManager::StartRoom(RoomInstance* room)
{
    m_currentRoom = room;
    const GMKDataManager* data = tables();
    const RoomRecord* record = data ? data->GetRoom(room->index) : nullptr;
    if (!record) {
        for (RoomBackgroundRenderer& background : backgrounds)
            background.Setup(nullptr, -1);
        gml::BuiltinGlobals::room_width.assign_int(0);
        gml::BuiltinGlobals::room_height.assign_int(0);
        return;
    }
    gml::BuiltinGlobals::room_width.assign_int(record->head.width);
    gml::BuiltinGlobals::room_height.assign_int(record->head.height);
    gml::BuiltinGlobals::room_speed.assign_int(record->head.speed);
    // Brings the global in line with the current index; after RequestRoom it may still hold the
    // old room, which would read as another change.
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(room->index));
    gml::BuiltinGlobals::room_persistent.assign_int(room->persistent);
    const gml::GMLColor colour = gml::GMLColor::fromInteger(record->head.backgroundColour);
    gml::BuiltinGlobals::background_color.assign_color(&colour);
    gml::BuiltinGlobals::view_angle.assign_int(0);
    // Rooms are entered without an application in the tests of instances alone.
    Application* application = Application::GetInstance();
    if (CollisionManager* collisions = application ? application->GetCollisionManager() : nullptr)
        collisions->SetupGrid(float(record->head.width), float(record->head.height));
    // backgroundCount must not exceed the number of slots in backgrounds, which this loop indexes.
    for (uint32_t b = 0; b < record->backgroundCount; ++b)
        backgrounds[b].Setup(record, int32_t(b));
}

void RoomManager::Init()
{
    Application* application = Application::GetInstance();
    for (RoomBackgroundRenderer& background : backgrounds) {
        if (application && application->IsQuitRequested())
            return;
        background.Init();
    }
}

void RoomManager::UpdateBackgrounds()
{
    for (RoomBackgroundRenderer& background : backgrounds)
        background.Update();
}

void RoomManager::DrawBackgrounds(Vudad::PRendering::PRenderer& renderer)
{
    for (RoomBackgroundRenderer& background : backgrounds)
        background.Draw(renderer);
}

void RoomManager::RequestRoom(int32_t room)
{
    const GMKDataManager* data = tables();
    // A room out of range or without a record leaves an earlier request standing.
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
    return m_pendingRoom != -1 || !HasCurrentRoom() || roomOfGML() != GetCurrentRoomIndex();
}

bool RoomManager::IsFrontEndRoom(int32_t room)
{
    return std::binary_search(kFrontEndRooms.begin(), kFrontEndRooms.end(), room);
}
