/*
 * Wraps the platform's wait objects, turning their handles and success flags into engine result
 * codes, with the semaphore reusing the event's handle, waits and close.
 */
#include "engine/core/event.h"

#include "engine/platform/wait_object.h"

#include <algorithm>

namespace Vudad {

namespace {

PResult succeeded(bool ok)
{
    return ok ? Result::Ok : Result::UnknownError;
}

constexpr uint32_t kMaximumSemaphoreCount = 0x7fffffff;

} // namespace

PResult PEvent::initialize(uint32_t flags)
{
    // The platform call takes a manual-reset flag, so AutoReset is inverted: flags 3 pass false
    // and true, an auto-reset event that starts signalled.
    m_handle = Platform::createEvent((flags & AutoReset) == 0, (flags & InitiallySignalled) != 0);
    return succeeded(m_handle != nullptr);
}

PResult PEvent::set()
{
    return succeeded(Platform::setEvent(m_handle));
}

PResult PEvent::reset()
{
    return succeeded(Platform::resetEvent(m_handle));
}

PResult PEvent::wait()
{
    Platform::waitFor(m_handle);
    return Result::Ok;
}

bool PEvent::tryWait()
{
    return Platform::tryWaitFor(m_handle);
}

bool PEvent::waitUpTo(uint32_t microseconds)
{
    return Platform::waitForUpTo(m_handle, microseconds);
}

PResult PEvent::terminate()
{
    Platform::closeObject(m_handle);
    m_handle = nullptr;
    return Result::Ok;
}

PResult PSemaphore::initialize(int32_t initialCount, uint32_t maximumCount)
{
    // The limit comes before the cast: 0xffffffff becomes 0x7fffffff, where a bare cast would give
    // -1.
    auto maximum = static_cast<int32_t>(std::min(maximumCount, kMaximumSemaphoreCount));
    m_handle = Platform::createSemaphore(initialCount, maximum);
    return succeeded(m_handle != nullptr);
}

PResult PSemaphore::signal(int32_t count, int32_t* previousCount)
{
    return succeeded(Platform::releaseSemaphore(m_handle, count, previousCount));
}

} // namespace Vudad
