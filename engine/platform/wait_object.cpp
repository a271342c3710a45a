/*
 * Events, semaphores and the waiting side of threads share one mechanism: a count guarded by the
 * object's mutex, and a condition variable that announces changes to it. A wait passes once the
 * count is above zero and, unless the object is manual-reset, takes one from it. A reference count
 * decides when the object is freed.
 */
#include "engine/platform/wait_object.h"

#include "engine/platform/wait_object_impl.h"

#include <chrono>
#include <new>

namespace Vudad::Platform {

void WaitObject::signal(int32_t newCount)
{
    {
        std::lock_guard guard(mutex);
        // The count is replaced, not added to, so setting an auto-reset event twice before a wait
        // lets only one wait through.
        count = newCount;
    }
    // An auto-reset event lets one waiter through; anything else may release several.
    if (kind == Kind::Event && !manualReset)
        signalled.notify_one();
    else
        signalled.notify_all();
}

void WaitObject::release()
{
    if (references.fetch_sub(1) == 1)
        delete this;
}

namespace {

bool isKind(const WaitObject* object, WaitObject::Kind kind)
{
    return object && object->kind == kind;
}

// Caller holds the object's mutex.
bool takeIfSignalled(WaitObject& object)
{
    if (object.count <= 0)
        return false;
    // Manual-reset objects, threads among them, keep their count, so later waits pass too; a
    // semaphore at 3 goes to 2.
    if (!object.manualReset)
        --object.count;
    return true;
}

} // namespace

WaitObject* createEvent(bool manualReset, bool initiallySignalled)
{
    return new (std::nothrow) WaitObject(WaitObject::Kind::Event, manualReset, initiallySignalled ? 1 : 0, 1);
}

WaitObject* createSemaphore(int32_t initialCount, int32_t maximumCount)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount)
        return nullptr;
    return new (std::nothrow) WaitObject(WaitObject::Kind::Semaphore, false, initialCount, maximumCount);
}

bool setEvent(WaitObject* event)
{
    if (!isKind(event, WaitObject::Kind::Event))
        return false;
    event->signal(1);
    return true;
}

bool resetEvent(WaitObject* event)
{
    if (!isKind(event, WaitObject::Kind::Event))
        return false;
    std::lock_guard guard(event->mutex);
    event->count = 0;
    return true;
}

bool releaseSemaphore(WaitObject* semaphore, int32_t count, int32_t* previousCount)
{
    if (!isKind(semaphore, WaitObject::Kind::Semaphore) || count <= 0)
        return false;
    int32_t previous;
    {
        std::lock_guard guard(semaphore->mutex);
        previous = semaphore->count;
        // Subtracting avoids the overflow that previous + count could have. With maximum 5 and
        // previous 4, a count of 2 exceeds the 1 left and changes nothing.
        if (count > semaphore->maximum - previous)
            return false;
        semaphore->count = previous + count;
    }
    semaphore->signalled.notify_all();
    if (previousCount)
        *previousCount = previous;
    return true;
}

bool waitFor(WaitObject* object)
{
    if (!object)
        return false;
    std::unique_lock guard(object->mutex);
    // The predicate runs under the mutex, before the first sleep and after each wake-up: a
    // signalled object is taken without blocking, and a spurious wake-up sleeps again.
    object->signalled.wait(guard, [object] { return takeIfSignalled(*object); });
    return true;
}

bool waitForUpTo(WaitObject* object, uint32_t microseconds)
{
    if (!object)
        return false;
    std::unique_lock guard(object->mutex);
    return object->signalled.wait_for(guard, std::chrono::microseconds(microseconds),
                                      [object] { return takeIfSignalled(*object); });
}

bool tryWaitFor(WaitObject* object)
{
    if (!object)
        return false;
    std::lock_guard guard(object->mutex);
    return takeIfSignalled(*object);
}

void closeObject(WaitObject* object)
{
    if (!object)
        return;
    // onClose has to come first, because release may delete the object.
    object->onClose();
    object->release();
}

} // namespace Vudad::Platform
