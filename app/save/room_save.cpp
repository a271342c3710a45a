/*
 * Lays the rooms out in a save and reads them back. writeRooms goes through the slots in ascending
 * order and hands each room to writeRoomState, which takes live data for the current room and
 * set-aside bytes for another. readRooms parses with the same code for a checking and a building
 * reader, but only the building one releases, creates, fills and enters rooms. The order of the
 * fields is the format, so both directions must change together.
 */
#include "app/save/room_save.h"

#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "app/objects/object_manager.h"
#include "app/rooms/room_instance.h"
#include "app/rooms/room_manager.h"
#include "assets/byte_stream.h"
#include "engine/core/log.h"
#include "engine/platform/assertion.h"
#include "gml/globals.h"

namespace shell {

namespace {

// Stands where the next slot number would, and is far above any valid slot, so the reader can tell
// the two apart.
constexpr uint32_t kEndOfRooms = 0xDEADBEEF;
// A room keeps its tiles in its state area when it is left: no room of a save holds more.
constexpr int32_t kMostSavedTiles = RoomInstance::kStateBytes / TileLayerList::kSavedTileBytes;

// The current room's values and instances are the live ones; another room's are what it set
// aside when it was left, copied byte for byte. Result::OutOfRange for a state over its area.
Vudad::PResult writeRoomState(ByteStreamWriter& out, RoomInstance& room, bool current, const ObjectManager* objects)
{
    out.Write(&room.index, 4);
    out.Write(&room.persistent, 1);
    out.Write(&room.firstVisit, 1);
    const int32_t lengthAt = out.GetPosition();
    out.Write(&lengthAt, 4); // the length, once known
    if (current)
        room.WriteState(out);
    else if (!room.HasLargeState())
        out.Write(room.stateStream.data, RoomInstance::kStateBytes);
    // The length field's own 4 bytes are not counted: with lengthAt at 100 and the position at
    // 1128 after the values, the length is 1024.
    const int32_t length = out.GetPosition() - lengthAt - 4;
    // A large state of a room that is not current was not written at all, so its length is 0 and
    // the size test alone would let it pass.
    if ((room.HasLargeState() && !current) || length > RoomInstance::kStateBytes) {
        Vudad::printMessage(Vudad::MessageError, "Room %i: its state does not fit its %i-byte area in a save\n",
                            room.index, RoomInstance::kStateBytes);
        return Vudad::Result::OutOfRange;
    }
    out.WriteAt(lengthAt, &length, 4);
    room.tileLayers.Write(out);
    if (current) {
        // Taken before the count, so the count's 4 bytes are part of the size tested below, just
        // as readRooms measures it.
        const int32_t instancesAt = out.GetPosition();
        int32_t count = 0;
        if (objects)
            for (const InstanceRecord* record : objects->updateList())
                count += ObjectManager::IsActive(record);
        // The count precedes the records, so the list is walked twice. Both walks must use the
        // same IsActive test, or a reader would expect another number of records than follows.
        out.Write(&count, 4);
        if (objects)
            for (const InstanceRecord* record : objects->updateList())
                if (ObjectManager::IsActive(record))
                    record->Serialize(out);
        // A load reads them into the room's instance area: a save it would refuse is not written.
        const int32_t instanceBytes = out.GetPosition() - instancesAt;
        if (instanceBytes > RoomManager::kInstanceAreaBytes) {
            Vudad::printMessage(Vudad::MessageError, "Room %i: its instances (%i bytes) do not fit their %i-byte area in a save\n",
                                room.index, instanceBytes, RoomManager::kInstanceAreaBytes);
            return Vudad::Result::OutOfRange;
        }
        return Vudad::Result::Ok;
    }
    // The walk moves the position of this copy; the room's own stream keeps its position.
    ByteStream area = room.instanceStream;
    area.position = 0;
    ByteStreamReader stored(area);
    stored.SetCheckOnly(true);
    // Walking the records is how their size is found: afterwards area.position is the end of the
    // last one, and just that many bytes are copied.
    if (RoomInstance::ReadStoredInstances(stored, nullptr, nullptr) == Vudad::Result::Ok) {
        out.Write(area.data, area.position);
        return Vudad::Result::Ok;
    }
    Vudad::printMessage(Vudad::MessageError, "Room %i: its stored instances cannot be read, so none are saved\n",
                        room.index);
    // A count of 0 still fills the instances' place in the layout, so the next room's slot is read
    // from the right offset.
    const int32_t none = 0;
    out.Write(&none, 4);
    return Vudad::Result::Ok;
}

} // namespace

Vudad::PResult writeRooms(const RoomManager& rooms, ByteStreamWriter& out)
{
    const int32_t current = rooms.GetCurrentRoomIndex();
    out.Write(&current, 4);
    for (int32_t index = 0; index < RoomManager::kRoomCount; ++index) {
        RoomInstance* kept = rooms.GetRoom(index);
        // A current room that is not kept has no entry of its own in the manager, so it is taken
        // from GetCurrentRoom when its index comes up.
        RoomInstance* room = kept ? kept : (index == current ? rooms.GetCurrentRoom() : nullptr);
        if (!room)
            continue;
        out.Write(&index, 4);
        if (Vudad::PResult result = writeRoomState(out, *room, room == rooms.GetCurrentRoom(), rooms.GetObjectManager()))
            return result;
    }
    out.Write(&kEndOfRooms, 4);
    return Vudad::Result::Ok;
}

Vudad::PResult readRooms(RoomManager& rooms, ByteStreamReader& in, int32_t* largestId)
{
    const bool building = !in.IsCheckOnly();
    if (building)
        rooms.ReleaseAllRooms();
    int32_t currentIndex;
    if (!in.Read(&currentIndex, 4))
        return Vudad::Result::InsufficientData;
    std::array<bool, RoomManager::kRoomCount> saved{};
    int32_t roomCount = 0;
    std::set<int32_t> ids;
    std::vector<int32_t> roomIds;
    RoomInstance* current = nullptr;
    for (;;) {
        uint32_t slot;
        if (!in.Read(&slot, 4))
            return Vudad::Result::InsufficientData;
        if (slot == kEndOfRooms)
            break;
        // The range is tested first, because slot then indexes the saved array.
        if (slot >= uint32_t(RoomManager::kRoomCount) || !RoomManager::GetRecord(int32_t(slot)))
            return in.Refuse("a room is outside 0..163 or has no record");
        if (saved[slot])
            return in.Refuse("a room is saved twice");
        // Counted before the comparison: with ten buffers the tenth room gives 10 and passes, the
        // eleventh gives 11 and is refused.
        if (++roomCount > RoomManager::kBufferCount)
            return in.Refuse("more than ten rooms are saved");
        saved[slot] = true;
        // A kept room's values and instances stay bytes until it is entered: only the current
        // room's count towards what the load takes.
        std::array<int64_t, ByteStreamReader::kTallyCount> tallies;
        for (int32_t which = 0; which < ByteStreamReader::kTallyCount; ++which)
            tallies[size_t(which)] = in.Tally(which);
        int32_t index;
        uint8_t flags[2];
        int32_t length;
        if (!in.Read(&index, 4) || !in.Read(flags, 2) || !in.Read(&length, 4))
            return Vudad::Result::InsufficientData;
        // Equality with the slot tested above also bounds index, which is used as a room number
        // from here on.
        if (index != int32_t(slot))
            return in.Refuse("a room's two indices differ");
        if (length < 0 || length > RoomInstance::kStateBytes)
            return in.Refuse("a room's state is longer than its 32768-byte area");
        if (length > in.BytesLeft())
            return in.Refuse("a room's state is longer than the bytes left");
        const uint8_t* block = in.GetStream()->data + in.GetStream()->position;
        const int32_t blockEnd = in.GetStream()->position + length;
        {
            // Even a building reader only walks the values here; they reach the room as raw bytes
            // with the copy into its state stream below.
            ByteStreamCheckScope checking(in);
            if (Vudad::PResult result = RoomInstance::ReadState(in, nullptr))
                return result;
        }
        if (in.GetStream()->position > blockEnd)
            return in.Refuse("a room's state runs past its length");
        // The values may end before the block does, since a room that is not current is saved with
        // its whole area: values of 1200 bytes in a block of 32768 leave 31568 to skip.
        in.GetStream()->position = blockEnd;

        RoomInstance* room = building ? rooms.CreateRoomInstance(index) : nullptr;
        VUDAD_ASSERT(room || !building); // every buffer was freed, and at most ten rooms pass
        if (room) {
            room->persistent = flags[0];
            room->firstVisit = flags[1];
            // The length was tested against kStateBytes and the bytes left, so the copy stays
            // inside both buffers.
            std::memcpy(room->stateStream.data, block, size_t(length));
        }
        // Without a room the tiles are read into this scratch list, because they must still be
        // checked and stepped over to reach the instances.
        TileLayerList scratchTiles;
        if (Vudad::PResult result = (room ? room->tileLayers : scratchTiles).Read(in, kMostSavedTiles))
            return result;

        const int32_t instancesAt = in.GetStream()->position;
        const bool live = room && index == currentIndex;
        // Emptied for each room, or the ids of the room before would be inserted again and refused
        // as duplicates. The live branch leaves it empty.
        roomIds.clear();
        if (live) {
            if (Vudad::PResult result = room->LoadStoredInstances(in))
                return result;
        } else {
            ByteStreamCheckScope checking(in);
            if (Vudad::PResult result = RoomInstance::ReadStoredInstances(in, nullptr, &roomIds))
                return result;
        }
        const int32_t instanceBytes = in.GetStream()->position - instancesAt;
        // Must come before the copy into the instance stream below, which relies on this limit.
        if (instanceBytes > RoomManager::kInstanceAreaBytes)
            return in.Refuse("a room's instances do not fit its instance area");
        for (int32_t id : roomIds)
            if (!ids.insert(id).second)
                return in.Refuse("an instance id is saved twice");
        // The walk of a room that is not current is taken back out: a tally of 40 that it raised
        // to 65 is 40 again.
        if (index != currentIndex)
            for (int32_t which = 0; which < ByteStreamReader::kTallyCount; ++which)
                in.Tally(which) = tallies[size_t(which)];
        if (!room)
            continue;
        if (live) {
            current = room;
            // The current room is kept only if its saved flag says so; the other rooms are kept
            // whatever their flag.
            if (room->persistent)
                rooms.KeepRoom(room);
        } else {
            std::memcpy(room->instanceStream.data, in.GetStream()->data + instancesAt, size_t(instanceBytes));
            rooms.KeepRoom(room);
        }
    }
    // Tested after the loop, since the current room may stand anywhere in the list. An index of -1
    // is refused here too.
    if (currentIndex < 0 || currentIndex >= RoomManager::kRoomCount || !saved[currentIndex])
        return in.Refuse("the saved current room is not among the saved rooms");
    // The set is ordered, so its last element is the largest id.
    if (largestId && !ids.empty())
        *largestId = *ids.rbegin();
    // Only a building read sets current, so a checking read ends here.
    if (!current)
        return Vudad::Result::Ok;
    // Entered as a persistent room visited before, so its instances and state come back.
    const uint8_t persistent = current->persistent;
    const uint8_t firstVisit = current->firstVisit;
    current->persistent = 1;
    current->firstVisit = 0;
    rooms.StartRoom(current);
    // The saved flags return only after StartRoom has run with the forced ones; the built-in
    // global then takes the saved value as well.
    current->persistent = persistent;
    current->firstVisit = firstVisit;
    gml::BuiltinGlobals::room_persistent.assign_int(persistent);
    return Vudad::Result::Ok;
}

} // namespace shell
