#pragma once

#include "engine/core/event.h"

#include <atomic>
#include <cstdint>

namespace Vudad {

// A lock built from an interlocked waiter count, an owner word changed by compare-exchange and an
// auto-reset event: taking a free lock makes no kernel call. A constructed but uninitialised lock
// still excludes threads, but has no event: a thread that finds it held retries without sleeping.
// Not recursive: a second lock by the holder waits until somebody unlocks, and any thread may unlock.
class PMutex
{
public:
    PMutex() = default;
    PMutex(const PMutex&) = delete;
    PMutex& operator=(const PMutex&) = delete;

    // Creates the event once; Result::Ok, or Result::UnknownError when it cannot be created.
    PResult initialize();
    PResult terminate(); // closes the event; Result::Ok
    bool isInitialized() const { return m_initialized; }

    void lock();
    PResult unlock(); // Result::Ok, or Result::UnknownError when waking a waiter failed

protected:
    uint8_t m_initialized = 0;
    PEvent m_event;
    uint8_t m_eventCreated = 0;
    std::atomic<int32_t> m_waiterCount{0}; // threads inside a lock call
    std::atomic<uint32_t> m_owner{0};      // 0 free; else 1, or the holder's thread id when recursive
    int32_t m_lockCount = 0;               // touched only by the holder
};

// The same lock taken recursively: the holder may lock again and must unlock as often. An unlock by
// a thread that does not hold it changes nothing, but still wakes a waiter when one is counted.
class PRecursiveMutex : public PMutex
{
public:
    void lock();
    PResult unlock();
    int32_t getLockCount() const { return m_lockCount; }
    bool isHeldByCurrentThread() const;
};

} // namespace Vudad
