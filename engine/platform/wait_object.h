#pragma once

#include <cstdint>

namespace Vudad::Platform {

// A waitable object, in the manner of a kernel handle: an event (manual or auto reset), a counting
// semaphore or a thread (signalled once it has ended). Every call takes a null object and fails.
struct WaitObject;

WaitObject* createEvent(bool manualReset, bool initiallySignalled); // null on failure
WaitObject* createSemaphore(int32_t initialCount,
                            int32_t maximumCount); // null unless 0 <= initial <= maximum, maximum > 0

bool setEvent(WaitObject* event);
bool resetEvent(WaitObject* event);

// Adds count (> 0) unless that would pass the maximum; previousCount is written on success when not null.
bool releaseSemaphore(WaitObject* semaphore, int32_t count, int32_t* previousCount);

// Blocks until the object is signalled and takes it (auto-reset events and semaphores).
// False when the wait itself failed (a null object); none of these objects can be abandoned.
bool waitFor(WaitObject* object);

// Takes the object when it is signalled right now; never blocks.
bool tryWaitFor(WaitObject* object);

// Takes the object when it is signalled within the time; false when the time ran out first (or
// for a null object).
bool waitForUpTo(WaitObject* object, uint32_t microseconds);

// Closes the handle. A thread that is still running goes on and cleans up after itself.
void closeObject(WaitObject* object);

} // namespace Vudad::Platform
