#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "app/rooms/tile_layer_list.h"
#include "assets/byte_stream.h"
#include "engine/platform/result.h"

struct InstanceRecord;
struct RoomRecord;

namespace shell {

class AtlasManager;

// One loaded room over one of the room manager's buffers: its flags, the instances set aside
// while it is not current, its tile layers, and two streams over the buffer: the first
// kStateBytes hold its saved built-in globals and tiles, the rest its set-aside instances.
class RoomInstance
{
public:
    static constexpr int32_t kStateBytes = 32768;

    // The streams over buffer (size bytes, at least kStateBytes), open at 0 and not owning it.
    RoomInstance(int32_t roomIndex, uint8_t* roomBuffer, int32_t size, int32_t number, AtlasManager* atlases = nullptr);
    // Destroys the instances set aside, without events.
    ~RoomInstance();
    RoomInstance(const RoomInstance&) = delete;
    RoomInstance& operator=(const RoomInstance&) = delete;

    // The tiles, then the placed instances in file order with their instance codes, then their
    // create events in the same order.
    void Populate(const RoomRecord& record);
    // The room's creation code, with two placeholder instances as self and other.
    void RunCreationCode();
    // The event of every live, active instance of this room, in update-list order.
    void RunRoomStart();
    void RunRoomEnd();
    void RunOther7Event();

    // The room's 22 state values from the built-in globals, then its tiles, into the state area;
    // a state that does not fit (a room of many tiles) is kept whole in memory instead, with a
    // line in the log. Result::OutOfMemory when not even that can be had.
    Vudad::PResult SaveState();
    // Those values back into the built-in globals, then the tiles, from wherever SaveState kept
    // them; the stream's error when it holds no such state.
    Vudad::PResult RestoreState();
    // Whether the state SaveState kept lies outside the state area: such a room cannot be saved
    // in a save game.
    bool HasLargeState() const { return largeState.open != 0; }
    // The 22 values of the live built-in globals, then the tiles, as SaveState lays them out.
    void WriteState(ByteStreamWriter& out) const;
    // What WriteState wrote, read into the built-in globals and the room's tiles, or only checked
    // when there is no room (the reader must then be checking).
    static Vudad::PResult ReadState(ByteStreamReader& in, RoomInstance* into);
    // The set-aside instances serialised into the instance area and destroyed. Result::OutOfRange
    // (logged) when they do not fit; those that did not fit are lost.
    Vudad::PResult StoreInstances();
    // Replaces the set-aside instances by a count and that many records read from in. A cut or
    // damaged stream frees what was read and gives the reader's error, with none set aside.
    Vudad::PResult LoadStoredInstances(ByteStreamReader& in);
    // The layout LoadStoredInstances reads, into a room, or only checked when there is none (the
    // reader must then be checking); the ids read are appended to ids when given.
    static Vudad::PResult ReadStoredInstances(ByteStreamReader& in, RoomInstance* into, std::vector<int32_t>* ids);
    // LoadStoredInstances from the instance area.
    Vudad::PResult ReloadStoredInstances();

    uint8_t persistent = 0;
    uint8_t firstVisit = 1;
    int32_t index;
    uint8_t* buffer;
    int32_t bufferSize;
    int32_t bufferIndex;
    std::list<InstanceRecord*> storedInstances;
    ByteStream stateStream;
    ByteStream largeState; // owning; open only while the kept state is too large for its area
    ByteStream instanceStream;
    TileLayerList tileLayers;

private:
    void runEvent(unsigned type, int sub);
    void dropStoredInstances();
};

} // namespace shell
