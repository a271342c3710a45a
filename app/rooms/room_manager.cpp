/*
 * Takes the game from one room to the next and shows the current one through its views.
 * RequestRoom, GotoNextRoom and Restart only mark a room as pending, and GML asks by assigning
 * `room`; LoadRoom acts on either once per frame. changeRoom then stores or releases the room
 * left, swaps cluster lists, lets StartRoom copy the new record into the built-in globals, and
 * runs the room events. Left persistent rooms wait in m_rooms, while m_roomBuffers owns the memory
 * under them and under the current room. The object and asset managers should be set before the
 * first change, since steps that need a missing one are skipped.
 */
#include "app/rooms/room_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/application.h"
#include "app/cluster_manager.h"
#include "app/collision/collision_body.h"
#include "app/collision/collision_manager.h"
#include "app/drawing/atlas_manager.h"
#include "app/drawing/sprite_manager.h"
#include "app/input/input_manager.h"
#include "app/objects/instance_builtins.h"
#include "app/rooms/room_instance.h"
#include "assets/byte_stream.h"
#include "assets/gmk_data_manager.h"
#include "engine/core/log.h"
#include "engine/core/thread.h"
#include "engine/platform/assertion.h"
#include "gml/asset_tables.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"

namespace shell {

namespace {

// In room order, for the binary search.
constexpr std::array<int32_t, 27> kFrontEndRooms = {
    rm::Hub, rm::ActOne1Brief, rm::Results, rm::ActOne2Brief, rm::ActOne3Brief, rm::ActTwo1Brief,
    rm::ActTwo2Brief, rm::ActTwo3Brief, rm::ActTwo4Brief, rm::ActPolice1Brief, rm::ActPolice2Brief,
    rm::ActPolice3Brief, rm::ActPolice4Brief, rm::ActPolice5Brief, rm::ActCorp1Brief, rm::ActCorp2Brief,
    rm::ActCorp3Brief, rm::ActCorp4Brief, rm::CorpOffer, rm::CorpMarloBrief, rm::StoryScene,
    rm::PictureScreen1, rm::PictureScreen2, rm::PictureScreen3, rm::ActOne5Brief, rm::StoryScene2,
    rm::ResolutionChooser};
// IsFrontEndRoom uses a binary search, which misses entries in an unsorted list; a room added out
// of place stops the build here instead.
static_assert(std::is_sorted(kFrontEndRooms.begin(), kFrontEndRooms.end()));

// An atlas cluster name: "AssetScripts/" + atlas name + ".ags".
constexpr size_t kAtlasPrefix = 13;
constexpr size_t kAtlasSuffix = 4;

uint32_t g_startRoomSleep = 250;

int32_t roomOfGML()
{
    return gml::BuiltinGlobals::room.to_int();
}

const GMKDataManager* tables()
{
    return gml::assetTables();
}


// Each name of the room's cluster list that the other room's list lacks (all of them when other
// is -1).
template <class Action>
void forEachNameNotIn(int32_t room, int32_t other, Action action)
{
    // A room without a record has no names to offer, so action is not called at all.
    const RoomRecord* record = RoomManager::GetRecord(room);
    if (!record)
        return;
    // An other room that the table lacks gives null here as well, and so counts as an empty list
    // just as -1 does.
    const RoomRecord* otherRecord = other == -1 ? nullptr : RoomManager::GetRecord(other);
    for (const std::string& name : record->clusterNames) {
        if (otherRecord && std::find(otherRecord->clusterNames.begin(), otherRecord->clusterNames.end(), name) !=
                               otherRecord->clusterNames.end())
            continue;
        action(name);
    }
}

// The size test keeps the subtraction in atlasOf from wrapping below zero; a name of exactly 17
// characters yields an empty atlas name.
bool isAtlasName(const std::string& name)
{
    return name.find("AssetScripts") != std::string::npos && name.size() >= kAtlasPrefix + kAtlasSuffix;
}

// Call only after isAtlasName has said yes. "AssetScripts/Foo.ags" has 20 characters, so 20 - 13 -
// 4 = 3 are taken from position 13: "Foo".
std::string atlasOf(const std::string& name)
{
    return name.substr(kAtlasPrefix, name.size() - kAtlasPrefix - kAtlasSuffix);
}

// Callers keep view within 0..7; a negative one would become a huge index through the cast.
gml::GMLVarHandle viewValue(gml::GMLVarHandle& array, int32_t view)
{
    return array.element(static_cast<uint32_t>(view));
}

} // namespace

RoomManager::RoomManager(Application* application)
    : m_application(application)
{
}

RoomManager::~RoomManager()
{
    // Must come before the loop: a persistent room that was brought back is both current and in
    // m_rooms, and ReleaseRoom clears its slot so that the loop does not delete it a second time.
    ReleaseRoom(m_currentRoom);
    m_currentRoom = nullptr;
    // The kept rooms go too: their buffers are ours.
    for (RoomInstance* room : m_rooms)
        delete room;
    // The application's cameras outlive this manager: none may keep pointing at its placement.
    if (Application* application = m_application)
        for (Vudad::PCameraOrthographic* camera : {&application->GetGameCamera(), &application->GetScreenCamera()})
            if (camera->m_localToWorldMatrix == &m_viewWorld)
                camera->m_localToWorldMatrix = nullptr;
}

void RoomManager::SetAssetManagers(ClusterManager* clusters, AtlasManager* atlases)
{
    // Both are borrowed and not deleted here. CreateRoomInstance passes the atlas manager to each
    // room it makes, so set them before any room exists.
    m_clusters = clusters;
    m_atlases = atlases;
}

// Doubles as the test whether a room exists: callers take null as "cannot be entered". The range
// is checked before the table is asked.
const RoomRecord* RoomManager::GetRecord(int32_t room)
{
    const GMKDataManager* data = tables();
    return data && room >= 0 && room < kRoomCount ? data->GetRoom(room) : nullptr;
}

// Shared by all managers, since the value is not a member. 0 turns the wait off.
void RoomManager::SetStartRoomSleep(uint32_t milliseconds)
{
    g_startRoomSleep = milliseconds;
}

void RoomManager::Init(const RoomBackgroundContext& context)
{
    for (RoomBackgroundRenderer& background : m_backgrounds) {
        // Asked before each renderer, so a quit waits for one Init at the most; the renderers
        // after it are left uninitialised.
        if (m_application && m_application->IsQuitRequested())
            return;
        background.Init(context);
    }
}

int32_t RoomManager::GetCurrentRoomIndex() const
{
    return m_currentRoom ? m_currentRoom->index : -1;
}

// Finds kept rooms, not just any live one: a room entered for the first time is missing here until
// it is left and KeepRoom files it.
RoomInstance* RoomManager::GetRoom(int32_t room) const
{
    return room >= 0 && room < kRoomCount ? m_rooms[room] : nullptr;
}

int32_t RoomManager::GetBuffersInUse() const
{
    // A null entry is a free buffer, so with seven nulls among the ten the answer is 3.
    return static_cast<int32_t>(m_roomBuffers.size() -
                                std::count(m_roomBuffers.begin(), m_roomBuffers.end(), nullptr));
}

// Keeps a refusal that comes back each frame to a single line. Room 200 refused three times
// running logs once; 200, 201, 200 logs three times. The starting INT32_MIN is no room number, so
// even a first refusal of -1 is logged.
void RoomManager::logRefusal(int32_t room, const char* reason)
{
    if (room != m_refusedRoom)
        Vudad::printMessage(Vudad::MessageError, "RoomManager: room %i is not entered from room %i: %s\n", room,
                            GetCurrentRoomIndex(), reason);
    m_refusedRoom = room;
}

// Drops the pending room as well as putting GML's `room` back. Without a current room there is no
// value to put back, so `room` stays and the next LoadRoom tries it again.
void RoomManager::refuseChange(int32_t room, const char* reason)
{
    m_pendingRoom = -1;
    logRefusal(room, reason);
    // Else the object manager's stop test would hold every frame.
    if (m_currentRoom)
        gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(m_currentRoom->index));
}

bool RoomManager::LoadRoom()
{
    bool changed = false;
    // GML may switch persistence while the room runs. It is copied to the room before any change,
    // because changeRoom decides by it whether the room left is kept.
    if (m_currentRoom && gml::BuiltinGlobals::room_persistent.is_true() != (m_currentRoom->persistent != 0))
        m_currentRoom->persistent = gml::BuiltinGlobals::room_persistent.is_true();
    // A room already pending wins over GML's `room`. With no current room `room` is taken whatever
    // it says, which is how the first room gets entered.
    if (m_pendingRoom == -1 && (!m_currentRoom || roomOfGML() != m_currentRoom->index)) {
        if (GetRecord(roomOfGML()))
            m_pendingRoom = roomOfGML();
        else
            refuseChange(roomOfGML(), "the room table has no such room");
    }
    if (m_pendingRoom != -1)
        changed = changeRoom();
    // After the change, so that in the frame of a room entry the views follow instances of the new
    // room.
    for (int32_t view = 0; view < kViewCount; ++view)
        FollowView(view);
    return changed;
}

bool RoomManager::changeRoom()
{
    RoomInstance* old = m_currentRoom;
    // Read once: an event run below may request another room, and that must not divert this change
    // halfway.
    const int32_t next = m_pendingRoom;
    // Restart sets m_discardCurrent, which overrides persistence for this one change.
    const bool keepOld = old && old->persistent && !m_discardCurrent;
    // A persistent room entered again is set aside and brought back: the room itself is the
    // target, never a second room of its index.
    const bool reentered = keepOld && old->index == next;
    RoomInstance* target = reentered ? old : m_rooms[next];
    if (target && target != old) {
        // Reads the stored instances back into the room's list; StartRoom hands them to the object
        // manager later. A failure is logged and the room is entered all the same.
        if (Vudad::PResult result = target->ReloadStoredInstances())
            Vudad::printMessage(Vudad::MessageError, "Room %i: its stored instances cannot be read back (%u)\n", next,
                                result);
    } else if (!reentered) {
        // Also reached when a room that is not kept is entered again. The new instance then needs
        // a second buffer, because the old one holds its own until the end of the change.
        target = CreateRoomInstance(next);
    }
    // Tested before anything is done to the old room, so a refusal leaves it running with its end
    // event not yet run.
    if (!target) {
        refuseChange(next, "all room buffers are in use");
        return false;
    }
    // A room is being entered, so the next refusal is logged even if it names the same room as the
    // last.
    m_refusedRoom = INT32_MIN;

    int32_t previous = -1;
    if (old) {
        previous = old->index;
        old->RunRoomEnd();
        // Destroys still waiting, including those the end event asked for, are dealt with before
        // the stash, so such instances are not stored with the room.
        gml::processDeferredDestroys();
        if (m_objects)
            m_objects->StashRoomInstances(old, old->storedInstances);
        // Stashing has just filled storedInstances, which StoreInstances now writes out; hence the
        // stash comes first.
        if (keepOld) {
            old->StoreInstances();
            old->SaveState();
            KeepRoom(old);
        }
        // Storing and reading back gives a re-entered room the same path as any returning one:
        // StartRoom expects its instances in storedInstances.
        if (reentered)
            target->ReloadStoredInstances();
        // Persistent instances travel along. Moved now, they no longer belong to the old room when
        // its instances are destroyed further down.
        if (m_objects)
            for (InstanceRecord* moved : m_objects->updateList())
                if (moved->room == old && moved->persistent > 0)
                    moved->SetRoom(target);
        changeClusters(previous, next);
    }
    // From here on m_currentRoom is the target, and GetCurrentRoomIndex answers for the new room.
    StartRoom(target);
    if (m_objects)
        m_objects->ClearDeactivated();
    // A persistent room seen before already has its instances and state back from StartRoom;
    // populating it again would double its instances and rerun its creation code.
    if (target->persistent && target->firstVisit == 0) {
        if (!old)
            target->RunOther7Event();
    } else {
        target->firstVisit = 0;
        if (const RoomRecord* record = GetRecord(target->index))
            target->Populate(*record);
        // Run only when no room was left, as for the first room. It falls after the instances
        // exist and before the creation code.
        if (!old)
            target->RunOther7Event();
        target->RunCreationCode();
        Vudad::printMessage(Vudad::MessageInfo, "Loaded Room %i\n", target->index);
    }
    target->RunRoomStart();
    // Clears the request just carried out. If an event above asked for a different room, that
    // request stays and the next LoadRoom takes it.
    if (m_pendingRoom == GetCurrentRoomIndex())
        m_pendingRoom = -1;
    // The room left goes only now that the target is current, so ReleaseRoom does not clear
    // m_currentRoom. Its instances are destroyed first, while the room still exists.
    if (old && !keepOld && old != target) {
        if (m_objects)
            m_objects->DestroyRoomInstances(old);
        ReleaseRoom(old);
    }
    m_discardCurrent = false;

    Application* application = m_application;
    SpriteManager* sprites = application ? application->GetSpriteManager() : nullptr;
    // Front-end rooms end the stay of every kept room, even the persistent one left a moment ago.
    // The old pointer may be dead after this, so the code below uses only its index, previous.
    if (IsFrontEndRoom(GetCurrentRoomIndex())) {
        ReleaseOtherRooms();
        if (m_objects)
            m_objects->ClearPooledObjects();
        if (sprites)
            sprites->QueueAllDynamicForRemoval();
    }
    // Entering the interlude unloads nothing and notes where to go back to. Going back to that
    // room skips the unloading too; any other change drops the clusters that only the previous
    // room needed.
    if (next == kInterludeRoom) {
        m_savedRoom = previous;
    } else if (!(previous == kInterludeRoom && next == m_savedRoom)) {
        UnloadRoomClusters(previous, next);
        if (sprites)
            sprites->ReleaseUnreferenced();
        if (m_atlases)
            m_atlases->ReleaseUnusedAtlases();
    }
    return true;
}

// Leaving the interlude room goes back to the room it was entered from without reloading that room's
// clusters; leaving it for any other room unloads them.
void RoomManager::changeClusters(int32_t previous, int32_t next)
{
    if (previous != kInterludeRoom) {
        LoadRoomClusters(previous, next);
        return;
    }
    // With room 12 saved and 30 next, 12's names that the interlude lacks are unloaded here.
    // Resetting m_savedRoom makes the test below pass, so 30's names that the interlude lacks are
    // loaded. changeRoom later unloads the interlude's names that 30 lacks.
    if (m_savedRoom != -1 && next != m_savedRoom) {
        UnloadRoomClusters(m_savedRoom, kInterludeRoom);
        m_savedRoom = -1;
    }
    if (next != m_savedRoom)
        LoadRoomClusters(kInterludeRoom, next);
}

// Called when a room starts, on a restart and when all rooms are released, so that vibration begun
// in one room does not run on into the next.
void RoomManager::stopPadVibration()
{
    Application* application = m_application;
    if (InputManager* input = application ? application->GetInputManager() : nullptr)
        input->SetPadVibration(0, 0.0f, 0.0f);
}

void RoomManager::setupBackgrounds(const RoomRecord* record)
{
    // Without a record each renderer is set up with no layer, -1, so no background of an earlier
    // room is left.
    if (!record) {
        for (RoomBackgroundRenderer& background : m_backgrounds)
            background.Setup(nullptr, -1);
        return;
    }
    for (uint32_t b = 0; b < record->backgroundCount; ++b) {
        const RoomBackground& entry = record->backgrounds[b];
        m_backgrounds[b].Setup(record, static_cast<int32_t>(b));
        gml::BuiltinGlobals::background_x.element(b).assign_int(entry.x);
        gml::BuiltinGlobals::background_y.element(b).assign_int(entry.y);
        gml::BuiltinGlobals::background_visible.element(b).assign_int(entry.visible);
    }
}

void RoomManager::StartRoom(RoomInstance* room)
{
    m_currentRoom = room;
    // Lets SetView warn about a sizeless view once more in the new room.
    m_sizelessViewLogged = false;
    const RoomRecord* record = room ? GetRecord(room->index) : nullptr;
    // Reached for null and for a room without a record. The room is current by now all the same,
    // and GML's `room` is left as it was.
    if (!record) {
        setupBackgrounds(nullptr);
        gml::BuiltinGlobals::room_width.assign_int(0);
        gml::BuiltinGlobals::room_height.assign_int(0);
        return;
    }
    stopPadVibration();
    gml::BuiltinGlobals::room_width.assign_int(record->head.width);
    gml::BuiltinGlobals::room_height.assign_int(record->head.height);
    gml::BuiltinGlobals::room_speed.assign_int(record->head.speed);
    // Brings GML's `room` in line with the current room; otherwise LoadRoom would see a difference
    // next frame and start another change.
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(room->index));
    // Taken from the room and not from its record, since GML may have changed it on an earlier
    // visit.
    gml::BuiltinGlobals::room_persistent.assign_int(room->persistent);
    const gml::GMLColor colour = gml::GMLColor::fromInteger(record->head.backgroundColour);
    gml::BuiltinGlobals::background_color.assign_color(&colour);
    gml::BuiltinGlobals::view_angle.assign_int(0);
    // Rooms are entered without an application in the tests of instances alone.
    Application* application = m_application;
    // The grid gets the room's size before the instances are restored below or populated by
    // changeRoom.
    if (CollisionManager* collisions = application ? application->GetCollisionManager() : nullptr)
        collisions->SetupGrid(float(record->head.width), float(record->head.height));
    // Blocks the calling thread for the whole time.
    if (g_startRoomSleep)
        Vudad::PThread::sleep(g_startRoomSleep);
    setupBackgrounds(record);
    for (int32_t v = 0; v < kViewCount; ++v) {
        const RoomView& view = record->head.views[v];
        const std::pair<gml::GMLVarHandle*, int32_t> values[] = {
            {&gml::BuiltinGlobals::view_xview, view.xview},     {&gml::BuiltinGlobals::view_yview, view.yview},
            {&gml::BuiltinGlobals::view_wview, view.wview},     {&gml::BuiltinGlobals::view_hview, view.hview},
            {&gml::BuiltinGlobals::view_xport, view.xport},     {&gml::BuiltinGlobals::view_yport, view.yport},
            {&gml::BuiltinGlobals::view_wport, view.wport},     {&gml::BuiltinGlobals::view_hport, view.hport},
            {&gml::BuiltinGlobals::view_hborder, view.hborder}, {&gml::BuiltinGlobals::view_vborder, view.vborder},
            {&gml::BuiltinGlobals::view_hspeed, view.hspeed},   {&gml::BuiltinGlobals::view_vspeed, view.vspeed},
            {&gml::BuiltinGlobals::view_visible, view.visible}};
        // Each pair's value goes to element v of its global array, so a further view property
        // needs only another pair.
        for (const auto& [global, value] : values)
            viewValue(*global, v).assign_int(value);
    }
    gml::BuiltinGlobals::view_enabled.assign_int(record->head.viewsEnabled);
    // Comes after the record's values have been written, so that they cannot overwrite what
    // RestoreState brings back. Instances are restored before the state.
    if (room->persistent && room->firstVisit == 0) {
        if (m_objects)
            m_objects->RestoreRoomInstances(room->storedInstances);
        if (Vudad::PResult result = room->RestoreState())
            Vudad::printMessage(Vudad::MessageError, "Room %i: its saved state cannot be read back (%u)\n",
                                room->index, result);
    }
}

// Enters nothing by itself; of several valid requests before the next LoadRoom, the last one wins.
void RoomManager::RequestRoom(int32_t room)
{
    if (GetRecord(room))
        m_pendingRoom = room;
    else
        logRefusal(room, "the room table has no such room");
}

void RoomManager::GotoNextRoom()
{
    if (!m_currentRoom)
        return;
    const GMKDataManager* data = tables();
    const int32_t count = data ? data->GetRoomOrderCount() : 0;
    // Also covers missing tables, so past this test data is not null and the modulo below has a
    // divisor.
    if (count == 0) {
        refuseChange(-1, "the room order is empty");
        return;
    }
    const int32_t position = data->FindRoomOrderPosition(m_currentRoom->index);
    // In an order of five rooms, position 4 gives (4 + 1) % 5 = 0, the first room again.
    const int32_t next = data->GetRoomOrderEntry((position + 1) % count);
    if (!GetRecord(next)) {
        refuseChange(next, "the room order names a room the room table lacks");
        return;
    }
    m_pendingRoom = next;
}

// The current room object itself lives on until the next LoadRoom, where changeRoom still runs its
// end event. As m_discardCurrent bars it from being kept, it is built anew even if it is also the
// first room of the order.
void RoomManager::Restart()
{
    stopPadVibration();
    if (m_currentRoom) {
        if (m_objects)
            m_objects->DestroyRoomInstances(m_currentRoom);
        // Its instances are gone: kept, it would come back empty and never run its creation code.
        m_discardCurrent = true;
    }
    ReleaseOtherRooms();
    const GMKDataManager* data = tables();
    if (data && data->GetRoomOrderCount() > 0)
        m_pendingRoom = data->GetRoomOrderEntry(0);
}

bool RoomManager::IsRoomChangePending() const
{
    // Mirrors the conditions under which LoadRoom acts: a request, no room at all, or GML's `room`
    // differing from the current one.
    return m_pendingRoom != -1 || !HasCurrentRoom() || roomOfGML() != GetCurrentRoomIndex();
}

bool RoomManager::IsFrontEndRoom(int32_t room)
{
    return std::binary_search(kFrontEndRooms.begin(), kFrontEndRooms.end(), room);
}

RoomInstance* RoomManager::CreateRoomInstance(int32_t room)
{
    // The slot number found here is stored in the room, and ReleaseRoom uses it to free the right
    // buffer.
    const auto free = std::find(m_roomBuffers.begin(), m_roomBuffers.end(), nullptr);
    if (free == m_roomBuffers.end()) {
        Vudad::printMessage(Vudad::MessageError, "RoomManager: no room buffer is free for room %i\n", room);
        return nullptr;
    }
    const auto number = static_cast<int32_t>(free - m_roomBuffers.begin());
    // Made per room: zeroing writes every page, so ten made at the start would all be resident.
    *free = std::make_unique<uint8_t[]>(kBufferBytes);
    // The room only borrows the buffer, which m_roomBuffers owns. The room itself belongs to the
    // manager by plain pointer: nothing frees it until ReleaseRoom or the destructor does.
    auto* made = new RoomInstance(room, free->get(), kBufferBytes, number, m_atlases);
    // Only a starting value: LoadRoom later replaces it with GML's room_persistent while the room
    // is current.
    if (const RoomRecord* record = GetRecord(room))
        made->persistent = record->head.persistent != 0;
    return made;
}

// Leaves the room's instances in the object manager alone; callers destroy them beforehand.
void RoomManager::ReleaseRoom(RoomInstance* room)
{
    if (!room)
        return;
    Vudad::printMessage(Vudad::MessageInfo, "Releasing room %i\n", room->index);
    // The slot is cleared only if it holds this very room, as another one may be kept under the
    // same index.
    if (room->index >= 0 && room->index < kRoomCount && m_rooms[room->index] == room)
        m_rooms[room->index] = nullptr;
    if (room == m_currentRoom)
        m_currentRoom = nullptr;
    // Read before the delete, and the buffer freed after it, so the room's destructor still has
    // its memory.
    const int32_t number = room->bufferIndex;
    delete room;
    if (number >= 0 && number < kBufferCount)
        m_roomBuffers[number].reset();
}

void RoomManager::ReleaseOtherRooms()
{
    // ReleaseRoom nulls slots of this array during the loop; that is fine, as the array never
    // changes size and room is a copy of the pointer.
    for (RoomInstance* room : m_rooms) {
        if (!room || room == m_currentRoom)
            continue;
        if (m_objects)
            m_objects->DestroyRoomInstances(room);
        ReleaseRoom(room);
    }
}

void RoomManager::KeepRoom(RoomInstance* room)
{
    VUDAD_ASSERT(room && room->index >= 0 && room->index < kRoomCount);
    // Overwriting a different room would lose the only pointer to it, and its buffer would stay in
    // use.
    VUDAD_ASSERT(!m_rooms[room->index] || m_rooms[room->index] == room);
    m_rooms[room->index] = room;
}

// Kept rooms go first, then the current one. ReleaseRoom clears m_currentRoom, so the next
// LoadRoom enters a room as if none had been left. Clusters and the pending room are not touched.
void RoomManager::ReleaseAllRooms()
{
    stopPadVibration();
    ReleaseOtherRooms();
    if (!m_currentRoom)
        return;
    gml::processDeferredDestroys();
    if (m_objects)
        m_objects->DestroyRoomInstances(m_currentRoom);
    ReleaseRoom(m_currentRoom);
}

void RoomManager::LoadRoomClusters(int32_t previousRoom, int32_t newRoom)
{
    if (newRoom == -1)
        return;
    // If the previous room lists A and B and the new one B and C, only C is loaded here and
    // UnloadRoomClusters later drops only A; B stays loaded throughout.
    forEachNameNotIn(newRoom, previousRoom, [&](const std::string& name) {
        if (isAtlasName(name)) {
            if (m_atlases)
                m_atlases->AcquireAtlas(atlasOf(name).c_str());
        } else if (m_clusters) {
            m_clusters->Load(name.c_str(), true);
        }
    });
}

void RoomManager::UnloadRoomClusters(int32_t previousRoom, int32_t newRoom)
{
    // Unlike loading, this needs the cluster manager even for atlas names, because each name is
    // first looked up there.
    if (previousRoom == -1 || !m_clusters)
        return;
    forEachNameNotIn(previousRoom, newRoom, [&](const std::string& name) {
        // Null means there is nothing to give back for this name; an atlas is then not released
        // either.
        Vudad::PCluster* loaded = m_clusters->Load(name.c_str(), false);
        if (!loaded)
            return;
        if (isAtlasName(name)) {
            if (m_atlases)
                m_atlases->ReleaseAtlas(atlasOf(name).c_str());
        } else {
            m_clusters->Release(loaded);
        }
    });
}

void RoomManager::UpdateBackgrounds()
{
    for (RoomBackgroundRenderer& background : m_backgrounds)
        background.Update();
}

void RoomManager::DrawBackgrounds(Vudad::PRendering::PRenderer& renderer)
{
    for (RoomBackgroundRenderer& background : m_backgrounds)
        background.Draw(renderer);
}

void RoomManager::DrawTiles(int32_t from, int32_t to)
{
    if (m_currentRoom)
        m_currentRoom->tileLayers.Draw(from, to);
}

void RoomManager::FollowView(int32_t view)
{
    VUDAD_ASSERT(view >= 0 && view < kViewCount);
    using gml::BuiltinGlobals::view_object;
    gml::GMLVarHandle followed = viewValue(view_object, view);
    gml::GMLObjectInstance* instance = nullptr;
    // view_object may name an object, in which case its first instance is followed, or one
    // particular instance.
    if (followed.type() == gml::GMLVarKind::Object) {
        gml::GMLObject* object = followed.as_object();
        instance = object ? object->firstInstance() : nullptr;
    } else if (gml::instance_exists(followed)) {
        instance = followed.as_instance();
    }
    const InstanceRecord* record = instance ? instance->record() : nullptr;
    // With nothing to follow, the view stays where GML or the record put it.
    if (!record)
        return;
    // Whole units keep the view from jittering by fractions. An x of 100.7 becomes 100, and a body
    // origin of 12.5 then gives 112.5, cut to 112.
    double tx = std::trunc(record->x);
    double ty = std::trunc(record->y);
    if (const CollisionBody* body = record->collisionBody) {
        tx = std::trunc(tx + body->originX);
        ty = std::trunc(ty + body->originY);
    }
    const auto real = [view](gml::GMLVarHandle& array) { return viewValue(array, view).to_real(); };
    using namespace gml::BuiltinGlobals;
    const double xview = real(view_xview), yview = real(view_yview);
    const double wview = real(view_wview), hview = real(view_hview);
    const double hborder = real(view_hborder), vborder = real(view_vborder);
    // One axis: the view's edge moved to keep the target within the border, at most speed far.
    const auto follow = [](double at, double size, double target, double border, double speed) {
        const double low = target - border;
        const double high = target + border;
        // With the view at 0, size 640, border 200 and target 500, high is 700, past the edge at
        // 640, so the view moves to 60. A speed of 10 cuts that to 10; a negative speed sets no
        // limit and 0 holds the view still. If the border is too wide for both sides to fit, the
        // low side wins.
        double moved = low < at ? low : at + size < high ? high - size : at;
        if (speed >= 0.0 && std::fabs(moved - at) > speed)
            moved = moved >= at ? at + speed : at - speed;
        return moved;
    };
    // Within the room, or left alone on an axis where the room is smaller than the view: there
    // the room's start placed the view (centred it) and following would pin the room to one edge.
    const auto within = [](double moved, double at, double size, double roomSize) {
        // A room 1000 wide and a view of 640 allow positions from 0 to 360.
        return roomSize < size ? at : std::min(std::max(moved, 0.0), roomSize - size);
    };
    const double nx = within(follow(xview, wview, tx, hborder, real(view_hspeed)), xview, wview, room_width.to_real());
    const double ny = within(follow(yview, hview, ty, vborder, real(view_vspeed)), yview, hview, room_height.to_real());
    viewValue(view_xview, view).assign_real(nx);
    viewValue(view_yview, view).assign_real(ny);
}

void RoomManager::SetView(int32_t view)
{
    VUDAD_ASSERT(view >= 0 && view < kViewCount);
    using namespace gml::BuiltinGlobals;
    const auto integer = [view](gml::GMLVarHandle& array) { return viewValue(array, view).to_int(); };
    const auto real = [view](gml::GMLVarHandle& array) { return viewValue(array, view).to_real(); };
    const int32_t xview = integer(view_xview), yview = integer(view_yview);
    const int32_t wview = integer(view_wview), hview = integer(view_hview);
    const double xport = real(view_xport), yport = real(view_yport);
    const double wport = real(view_wport), hport = real(view_hport);
    const double angle = real(view_angle);
    m_currentView = view;

    Application* application = m_application;
    if (application) {
        // Sprites queued so far belong to what was drawn before; flushed later, they would go
        // through this view's port and camera.
        if (SpriteManager* sprites = application->GetSpriteManager())
            sprites->Flush();
        application->FlushPendingUnmaps();
        // Applied before the port narrows the scissor: the whole target takes its clear.
        application->EnsureRenderTargetApplied();
        // Ports are places in the frame, which fills the back buffer unless it is letterboxed.
        const int32_t frameHeight = application->GetFrameHeight();
        const auto rounded = [](double value) { return static_cast<int32_t>(value + 0.5); };
        // yport counts down from the top of the frame and the viewport up from its bottom: height
        // 720, yport 100 and hport 200 give 720 - 300 = 420.
        application->PushViewport(rounded(xport), rounded(frameHeight - static_cast<int32_t>(hport + yport)),
                                  rounded(wport), rounded(hport));
    }
    // Also keeps the aspect division below from a zero height. The viewport has been pushed by
    // now; only the matrix and camera keep their values.
    if (wview <= 0 || hview <= 0) {
        if (!m_sizelessViewLogged)
            Vudad::printMessage(Vudad::MessageWarning, "Room %i: view %i is %i x %i; the camera stays as it was\n",
                                GetCurrentRoomIndex(), view, wview, hview);
        m_sizelessViewLogged = true;
        return;
    }
    // Whole turns are removed in double before the cast, so large angles keep their precision: 725
    // degrees becomes 5. The factor turns degrees into radians.
    const float radians = static_cast<float>(std::fmod(angle, 360.0)) * 0.017453292f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    using Vudad::Vectormath::Scalar::Aos::Vector4;
    // The camera's placement in the world: a turn about z, then the centre of the view. y is
    // negated because room coordinates run downwards. A 640 x 480 view at (100, 50) is centred at
    // (420, -290).
    m_viewMatrix = Vudad::Vectormath::Scalar::Aos::Matrix4(
        Vector4(c, s, 0.0f, 0.0f), Vector4(-s, c, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 1.0f, 0.0f),
        Vector4(static_cast<float>(xview) + static_cast<float>(wview) / 2.0f,
                -(static_cast<float>(yview) + static_cast<float>(hview) / 2.0f), 0.0f, 1.0f));
    if (!application)
        return;
    Vudad::PCameraOrthographic* camera = application->GetTopRenderTargetCamera();
    if (!camera)
        return;
    // m_height takes half the view's height, 240 for a view of 480. The projection must be updated
    // after both fields are set.
    camera->m_height = static_cast<float>(hview) / 2.0f;
    camera->m_aspect = static_cast<float>(wview) / static_cast<float>(hview);
    camera->updateProjectionMatrix();
    // Lends the camera this manager's placement, which the destructor takes back from the
    // application's two cameras.
    if (!camera->m_localToWorldMatrix)
        camera->m_localToWorldMatrix = &m_viewWorld;
    camera->m_localToWorldMatrix->setMatrix4x3(Vudad::PMatrix4x3(m_viewMatrix));
    // Last, as the view matrices are derived from the placement just written.
    camera->updateViewMatrices();
}

} // namespace shell
