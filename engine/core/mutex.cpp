/*
 * Implements the plain and the recursive lock on one shared pair of steps. Taking a lock repeats a
 * compare-exchange on the owner word and waits on the event between tries; unlocking sets that
 * event when a waiter is counted. The plain lock stores 1 as owner, the recursive one the thread
 * id.
 */
#include "engine/core/mutex.h"

#include "engine/platform/thread.h"

namespace Vudad {

namespace {

constexpr uint32_t kFree = 0;
constexpr uint32_t kHeld = 1;

// Counts the caller as a waiter while it competes: an unlock sets the event only when someone is.
template <typename TryAcquire>
void acquire(std::atomic<int32_t>& waiterCount, PEvent& event, TryAcquire tryAcquire)
{
    // Counted before the first try: an unlock that falls between a failed try and the wait then
    // sees the count and sets the event, so the wake-up is not lost.
    waiterCount.fetch_add(1);
    while (!tryAcquire()) {
        if (event.wait() != Result::Ok)
            break;
    }
    waiterCount.fetch_sub(1);
}

PResult wakeWaiter(const std::atomic<int32_t>& waiterCount, PEvent& event)
{
    return waiterCount.load() > 0 ? event.set() : Result::Ok;
}

} // namespace

PResult PMutex::initialize()
{
    if (m_initialized)
        return Result::Ok;
    PResult result = m_event.initialize(PEvent::AutoReset);
    m_eventCreated = 1;
    if (result == Result::Ok)
        m_initialized = 1;
    return result;
}

PResult PMutex::terminate()
{
    if (m_initialized) {
        m_initialized = 0;
        m_event.terminate();
        m_eventCreated = 0;
    }
    return Result::Ok;
}

void PMutex::lock()
{
    acquire(m_waiterCount, m_event, [this] {
        uint32_t expected = kFree;
        if (!m_owner.compare_exchange_strong(expected, kHeld))
            return false;
        ++m_lockCount;
        return true;
    });
}

PResult PMutex::unlock()
{
    // Changed before the owner word is freed, since the count is a plain integer that the next
    // holder may touch at once.
    --m_lockCount;
    uint32_t expected = kHeld;
    m_owner.compare_exchange_strong(expected, kFree);
    return wakeWaiter(m_waiterCount, m_event);
}

void PRecursiveMutex::lock()
{
    const uint32_t self = Platform::currentThreadId();
    acquire(m_waiterCount, m_event, [this, self] {
        uint32_t expected = kFree;
        if (m_owner.load() != self && !m_owner.compare_exchange_strong(expected, self))
            return false;
        ++m_lockCount;
        return true;
    });
}

PResult PRecursiveMutex::unlock()
{
    const uint32_t self = Platform::currentThreadId();
    // After two locks the count goes 2, 1, 0 and only 0 frees the owner word. The owner test comes
    // first, so another thread never alters the count.
    if (m_owner.load() == self && --m_lockCount == 0) {
        uint32_t expected = self;
        m_owner.compare_exchange_strong(expected, kFree);
    }
    return wakeWaiter(m_waiterCount, m_event);
}

bool PRecursiveMutex::isHeldByCurrentThread() const
{
    return m_owner.load() == Platform::currentThreadId();
}

} // namespace Vudad
