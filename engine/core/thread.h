#pragma once

#include "engine/core/event.h"

#include <cstdint>

namespace Vudad {

using PThreadEntry = uint32_t (*)(void* argument);

enum PThreadPriority : int32_t
{
    ThreadPriorityAboveNormal = 0,
    ThreadPriorityNormal = 1,
    ThreadPriorityBelowNormal = 2
};

// The parameters of a new thread; the caller changes what it needs after construction.
struct PThreadDescription
{
    explicit PThreadDescription(PThreadEntry entry) : m_entry(entry) {}

    PThreadEntry m_entry;
    uint32_t m_stackSize = 0x10000; // 0 = the system default
    void* m_argument = nullptr;
    int32_t m_priority = ThreadPriorityNormal; // any value but 0 and 2 means normal
    const char* m_name = kDefaultName;         // null also means kDefaultName

    static constexpr const char* kDefaultName = "VudadEngineThread";
};

// A thread handle. Like an event it can be waited on (signalled once the thread has ended), and
// PEvent::terminate closes it; closing does not stop the thread.
class PThread : public PEvent
{
public:
    // Result::Ok, or Result::UnknownError when no thread was started.
    PResult create(const PThreadDescription& description);
    PResult join(uint32_t* exitCode); // Result::Ok; waits for the end, stores the exit code
    static void sleep(uint32_t milliseconds);
};

} // namespace Vudad
