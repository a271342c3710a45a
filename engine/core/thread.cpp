/*
 * Implements PThread as a thin layer over the Platform thread functions, translating priorities
 * and filling in a default name.
 */
#include "engine/core/thread.h"

#include "engine/platform/thread.h"

namespace Vudad {

namespace {

Platform::ThreadPriority platformPriority(int32_t priority)
{
    switch (priority) {
    case ThreadPriorityAboveNormal:
        return Platform::ThreadPriority::AboveNormal;
    case ThreadPriorityBelowNormal:
        return Platform::ThreadPriority::BelowNormal;
    // Unknown values land here too, so a priority of 7 runs as Normal.
    default:
        return Platform::ThreadPriority::Normal;
    }
}

} // namespace

PResult PThread::create(const PThreadDescription& description)
{
    const char* name = description.m_name ? description.m_name : PThreadDescription::kDefaultName;
    m_handle = Platform::createThread(description.m_entry, description.m_argument, description.m_stackSize,
                                      name, platformPriority(description.m_priority));
    // A null handle is the only sign of failure, so the cause is not passed on.
    return m_handle ? Result::Ok : Result::UnknownError;
}

PResult PThread::join(uint32_t* exitCode)
{
    // Blocks until the thread ends; the pool passes null when it does not want the exit code.
    Platform::joinThread(m_handle, exitCode);
    return Result::Ok;
}

void PThread::sleep(uint32_t milliseconds)
{
    Platform::sleepMilliseconds(milliseconds);
}

} // namespace Vudad
