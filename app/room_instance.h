#pragma once

#include <cstdint>
#include <list>

struct InstanceRecord;
struct RoomRecord;

// One loaded room. First form: its index and flags, the instances set aside while it is not
// current, and the placing of its instances on entry; state streams and tiles come later.
class RoomInstance
{
public:
    explicit RoomInstance(int32_t roomIndex) : index(roomIndex) {}
    // Destroys the instances set aside, without events.
    ~RoomInstance();
    RoomInstance(const RoomInstance&) = delete;
    RoomInstance& operator=(const RoomInstance&) = delete;

    // The placed instances made in file order, then their create events in the same order.
    void Populate(const RoomRecord& record);

    uint8_t persistent = 0;
    uint8_t firstVisit = 1;
    int32_t index;
    std::list<InstanceRecord*> storedInstances;
};
