#pragma once

// The inside of a wait object, shared by the wait-object and thread modules of this layer only.

#include "engine/platform/wait_object.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Vudad::Platform {

struct WaitObject
{
    enum class Kind : uint8_t
    {
        Event,
        Semaphore,
        Thread
    };

    WaitObject(Kind kind, bool manualReset, int32_t count, int32_t maximum)
        : kind(kind), manualReset(manualReset), count(count), maximum(maximum)
    {
    }
    virtual ~WaitObject() = default;

    // Called once when the owner closes its handle, before the owner's reference is dropped.
    virtual void onClose() {}

    // Sets count under the lock and wakes whoever can now get through.
    void signal(int32_t newCount);

    // Drops one reference; the last one frees the object. A running thread holds one of its own.
    void release();

    std::mutex mutex;
    std::condition_variable signalled;
    const Kind kind;
    const bool manualReset;
    int32_t count; // events and threads: 0 or 1
    const int32_t maximum;
    std::atomic<int32_t> references{1};
};

} // namespace Vudad::Platform
