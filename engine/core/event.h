#pragma once

#include "engine/platform/result.h"

#include <cstdint>

namespace Vudad {

namespace Platform {
struct WaitObject;
}

// One system wait handle: an event here, a semaphore or a thread in the derived classes, which share
// the waits and the close. Copies share the handle; terminate it once.
class PEvent
{
public:
    enum Flags : uint32_t
    {
        AutoReset = 1, // clear: manual reset
        InitiallySignalled = 2
    };

    PEvent() = default;

    PResult initialize(uint32_t flags); // 0, or 9 when the event cannot be created
    PResult set();                      // 0 or 9
    PResult reset();                    // 0 or 9

    // Waits without time-out. Only an abandoned object gives 9, and these never are; a failed wait
    // (such as one on a handle never created) returns 0 at once.
    PResult wait();

    // Takes the object when it is signalled at this moment; never blocks.
    bool tryWait();

    PResult terminate(); // closes the handle; 0

protected:
    Platform::WaitObject* m_handle = nullptr;
};

class PSemaphore : public PEvent
{
public:
    // The maximum is limited to 0x7fffffff. 0, or 9 when the semaphore cannot be created.
    PResult initialize(int32_t initialCount, uint32_t maximumCount);

    // Releases count; previousCount, when not null, receives the count before. 0 or 9 (too many
    // releases for the maximum change nothing).
    PResult signal(int32_t count, int32_t* previousCount);
};

} // namespace Vudad
