/*
 * Carries a room through its life: filled from its record by Populate, put aside as bytes when
 * left, and brought back from them later. Built-in globals and tiles go through SaveState and
 * RestoreState, instances through StoreInstances and ReloadStoredInstances, each pair over its own
 * part of one buffer. The static readers serve two purposes, loading into a room or walking a
 * stream just to check it, so both follow the same layout. Room events reach instances through the
 * object manager's update list, not through the instances set aside here.
 */
#include "app/rooms/room_instance.h"

#include <array>
#include <new>
#include <vector>

#include "app/objects/object_manager.h"
#include "assets/asset_records.h"
#include "engine/core/log.h"
#include "engine/platform/assertion.h"
#include "gml/events.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/pools.h"

namespace shell {

namespace {

// A room's saved state: these built-in globals in this order, then its tiles.
const std::array<gml::GMLVarHandle*, 22> kStateValues = {
    &gml::BuiltinGlobals::view_angle,   &gml::BuiltinGlobals::view_hport,      &gml::BuiltinGlobals::view_hview,
    &gml::BuiltinGlobals::view_wport,   &gml::BuiltinGlobals::view_xport,      &gml::BuiltinGlobals::view_xview,
    &gml::BuiltinGlobals::view_yport,   &gml::BuiltinGlobals::view_yview,      &gml::BuiltinGlobals::view_wview,
    &gml::BuiltinGlobals::view_object,  &gml::BuiltinGlobals::view_hspeed,     &gml::BuiltinGlobals::view_vspeed,
    &gml::BuiltinGlobals::view_hborder, &gml::BuiltinGlobals::view_vborder,    &gml::BuiltinGlobals::view_visible,
    &gml::BuiltinGlobals::view_enabled, &gml::BuiltinGlobals::view_current,    &gml::BuiltinGlobals::room_speed,
    &gml::BuiltinGlobals::background_x, &gml::BuiltinGlobals::background_y,   &gml::BuiltinGlobals::background_color,
    &gml::BuiltinGlobals::background_visible};

// The cast relies on the registered manager being an ObjectManager; a null stays null.
ObjectManager* objectManager()
{
    return static_cast<ObjectManager*>(gml::objectManager());
}

// The record's block back to the pool, its instance (made by the read) freed with it.
void discardReadRecord(InstanceRecord* record)
{
    // The instance goes first, since its pointer is held in the record. Both live in pool blocks,
    // so destructors are called by hand before the blocks are returned.
    if (record->instance) {
        record->instance->~GMLObjectInstance();
        gml::GMLPools::freeInstance(record->instance);
    }
    record->~InstanceRecord();
    gml::GMLPools::freeRecord(record);
}

} // namespace

// Splits the buffer in two: 100000 bytes give 32768 for the state and 67232 for the instances. A
// buffer of exactly kStateBytes is accepted and leaves no room for instances.
RoomInstance::RoomInstance(int32_t roomIndex, uint8_t* roomBuffer, int32_t size, int32_t number,
                           AtlasManager* atlases)
    : index(roomIndex), buffer(roomBuffer), bufferSize(size), bufferIndex(number), tileLayers(atlases)
{
    VUDAD_ASSERT(roomBuffer && size >= kStateBytes);
    stateStream = {kStateBytes, 0, roomBuffer, 1, 0};
    instanceStream = {size - kStateBytes, 0, roomBuffer + kStateBytes, 1, 0};
}

// The buffer itself is not freed here, as the two streams over it do not own it; a state kept in
// largeState goes with its stream.
RoomInstance::~RoomInstance()
{
    dropStoredInstances();
    stateStream.Close();
    largeState.Close();
    instanceStream.Close();
}

void RoomInstance::dropStoredInstances()
{
    for (InstanceRecord* record : storedInstances)
        ObjectManager::DestroyRecord(record);
    storedInstances.clear();
}

// Works in separate passes so that every placed instance exists before any instance code runs, and
// all that code has run before the first create event. Code of the first instance can therefore
// refer to the last one.
void RoomInstance::Populate(const RoomRecord& record)
{
    index = record.head.index;
    persistent = record.head.persistent > 0;
    tileLayers.LoadFromRoom(record);
    std::vector<InstanceRecord*> placed;
    placed.reserve(record.instances.size());
    for (const RoomPlacedInstance& entry : record.instances) {
        // An entry for which no instance could be made is skipped and takes no part in the later
        // passes.
        if (InstanceRecord* made = createPlacedInstance(entry.object, entry, this))
            placed.push_back(made);
    }
    for (InstanceRecord* made : placed) {
        if (EventFunction code = gml::instanceCreationCode(index, made->id))
            code(made->instance, made->instance);
    }
    // Walks the placed list, not the update list, so instances that the code above creates get no
    // create event from here.
    for (InstanceRecord* made : placed)
        made->RunCreate();
}

void RoomInstance::RunCreationCode()
{
    EventFunction code = gml::roomCreationCode(index);
    if (!code)
        return;
    // Both placeholders live on the stack and end with this call, so they are not instances of the
    // room.
    gml::GMLObjectInstance self;
    gml::GMLObjectInstance other;
    self.markAlive();
    other.markAlive();
    code(&self, &other);
}

// Walked by successor, as the object manager's passes are: events may add instances.
void RoomInstance::runEvent(unsigned type, int sub)
{
    ObjectManager* objects = objectManager();
    if (!objects)
        return;
    const ObjectManager::RecordList& records = objects->updateList();
    for (auto at = records.begin(); at != records.end(); ++at) {
        InstanceRecord* record = *at;
        // The list covers more than this room and can hold records already marked destroyed or
        // deactivated, so each is tested when its turn comes; an earlier event may have changed
        // it.
        if (record->room == this && !record->destroyed && !record->deactivated)
            record->RunEvent(type, sub);
    }
}

void RoomInstance::RunRoomStart()
{
    runEvent(EventType::Other, EventSub::RoomStart);
}

void RoomInstance::RunRoomEnd()
{
    runEvent(EventType::Other, EventSub::RoomEnd);
}

void RoomInstance::RunOther7Event()
{
    runEvent(EventType::Other, EventSub::AnimationEnd);
}

// ReadState walks the same array in the same order, so adding, removing or moving an entry in
// kStateValues changes the layout of states already written.
void RoomInstance::WriteState(ByteStreamWriter& out) const
{
    for (gml::GMLVarHandle* value : kStateValues)
        value->serialize(out);
    tileLayers.Write(out);
}

Vudad::PResult RoomInstance::SaveState()
{
    // Closed first, so that HasLargeState speaks for this save and not for an earlier one.
    largeState.Close();
    stateStream.position = 0;
    ByteStreamWriter out(stateStream);
    WriteState(out);
    if (!out.HasError())
        return Vudad::Result::Ok;
    // The area's size is the save layout's; the return needs the whole state, so it goes to a
    // buffer of its own, which grows as it is written.
    if (Vudad::PResult result = largeState.Allocate(2 * kStateBytes))
        return result;
    // The state is written again from its beginning, not continued from where the area ran out, so
    // the large stream holds it whole. It starts at 65536 bytes.
    ByteStreamWriter large(largeState);
    WriteState(large);
    if (large.HasError()) {
        // Closing makes HasLargeState false again. The state area then holds just a cut state, so
        // the caller must heed the error.
        largeState.Close();
        Vudad::printMessage(Vudad::MessageError, "Room %i: no memory to keep its state\n", index);
        return Vudad::Result::OutOfMemory;
    }
    Vudad::printMessage(Vudad::MessageInfo, "Room %i: its state of %i bytes is over its %i-byte area: kept in memory\n",
                        index, largeState.position, kStateBytes);
    return Vudad::Result::Ok;
}

// Without a room each value is read into a scratch variable, which moves the reader on and leaves
// the globals alone. With one, an error stops the reading at once, and globals before it may
// already have their new values.
Vudad::PResult RoomInstance::ReadState(ByteStreamReader& in, RoomInstance* into)
{
    VUDAD_ASSERT(into || in.IsCheckOnly());
    for (gml::GMLVarHandle* value : kStateValues) {
        gml::GMLVar scratch;
        if (Vudad::PResult result = into ? value->deserialize(in) : scratch.deserialize(in))
            return result;
    }
    if (into)
        return into->tileLayers.Read(in);
    TileLayerList scratch;
    return scratch.Read(in);
}

Vudad::PResult RoomInstance::RestoreState()
{
    // The large stream is open exactly when the last save needed it, and the state area is then
    // incomplete.
    ByteStream& kept = HasLargeState() ? largeState : stateStream;
    kept.position = 0;
    ByteStreamReader in(kept);
    return ReadState(in, this);
}

Vudad::PResult RoomInstance::StoreInstances()
{
    instanceStream.position = 0;
    ByteStreamWriter out(instanceStream);
    // Taken before the list is emptied, as the message below needs it too. These 4 bytes lead the
    // area and tell the reader how many records follow.
    const auto count = static_cast<int32_t>(storedInstances.size());
    out.Write(&count, 4);
    for (const InstanceRecord* record : storedInstances)
        record->Serialize(out);
    // The live records go whether or not the writing succeeded, so the bytes are what remains of
    // them.
    dropStoredInstances();
    if (!out.HasError())
        return Vudad::Result::Ok;
    // The count promises more than the area holds: a reload stops at the cut and keeps nothing.
    Vudad::printMessage(Vudad::MessageError, "Room %i: its %i instances do not fit its %i bytes\n", index, count,
                        instanceStream.size);
    return Vudad::Result::OutOfRange;
}

Vudad::PResult RoomInstance::LoadStoredInstances(ByteStreamReader& in)
{
    return ReadStoredInstances(in, this, nullptr);
}

Vudad::PResult RoomInstance::ReadStoredInstances(ByteStreamReader& in, RoomInstance* into, std::vector<int32_t>* ids)
{
    VUDAD_ASSERT(into || in.IsCheckOnly());
    // Dropped before anything is read, so a failure at any later point leaves the room with none
    // set aside.
    if (into)
        into->dropStoredInstances();
    int32_t count = 0;
    if (!in.Read(&count, 4))
        return Vudad::Result::InsufficientData;
    // Every record takes more than a byte: a count beyond the bytes left is damage.
    if (count < 0 || count > in.BytesLeft())
        return in.Refuse("an instance count is beyond the bytes left");
    for (int32_t n = 0; n < count; ++n) {
        if (!into) {
            InstanceRecord scratch;
            if (Vudad::PResult result = scratch.Deserialize(in))
                return result;
            // Ids are appended as records are read, so after an error the vector holds those that
            // came before it.
            if (ids)
                ids->push_back(scratch.id);
            continue;
        }
        void* block = gml::GMLPools::allocRecord();
        if (!block) {
            into->dropStoredInstances();
            return Vudad::Result::OutOfMemory;
        }
        auto* record = new (block) InstanceRecord;
        if (Vudad::PResult result = record->Deserialize(in)) {
            // The failed record has not joined storedInstances, so dropStoredInstances would miss
            // it and it is freed separately.
            discardReadRecord(record);
            into->dropStoredInstances();
            return result;
        }
        // The record is tied to this room and its sprite synchronised before it joins the list.
        record->room = into;
        record->SyncSprite();
        into->storedInstances.push_back(record);
        if (ids)
            ids->push_back(record->id);
    }
    return Vudad::Result::Ok;
}

Vudad::PResult RoomInstance::ReloadStoredInstances()
{
    // StoreInstances leaves the position at the end of what it wrote, so the stream is rewound to
    // the count.
    instanceStream.position = 0;
    ByteStreamReader in(instanceStream);
    return LoadStoredInstances(in);
}

} // namespace shell
