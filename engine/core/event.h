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

    // Result::Ok, or Result::UnknownError when the event cannot be created.
    PResult initialize(uint32_t flags);
    PResult set();                      // Result::Ok or Result::UnknownError
    PResult reset();                    // Result::Ok or Result::UnknownError

    // Waits without time-out. Only an abandoned object gives Result::UnknownError, and these never
    // are; a failed wait (such as one on a handle never created) returns Result::Ok at once.
    PResult wait();

    // Takes the object when it is signalled at this moment; never blocks.
    bool tryWait();
    // Takes the object when it is signalled within the time; false when the time ran out.
    bool waitUpTo(uint32_t microseconds);

    PResult terminate(); // closes the handle; 0

protected:
    Platform::WaitObject* m_handle = nullptr;
};

class PSemaphore : public PEvent
{
public:
    // The maximum is limited to 0x7fffffff. Result::Ok, or Result::UnknownError when the semaphore
    // cannot be created.
    PResult initialize(int32_t initialCount, uint32_t maximumCount);

    // Releases count; previousCount, when not null, receives the count before. Result::Ok or
    // Result::UnknownError (too many releases for the maximum change nothing).
    PResult signal(int32_t count, int32_t* previousCount);
};

} // namespace Vudad
