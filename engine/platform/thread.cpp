#include "engine/platform/thread.h"

#include "engine/platform/crash_signals.h"
#include "engine/platform/wait_object_impl.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Vudad::Platform {

namespace {

// Windows moves an above- or below-normal thread one priority level; on Linux a few nice steps
// give a comparable share of the processor.
constexpr int kNiceStep = 5;
constexpr int kHighestNice = -20;
constexpr int kLowestNice = 19;

struct ThreadObject final : WaitObject
{
    ThreadObject(ThreadEntry entry, void* argument, const char* name, ThreadPriority priority)
        : WaitObject(Kind::Thread, true, 0, 1), entry(entry), argument(argument), priority(priority)
    {
        if (name)
            std::strncpy(this->name, name, kMaxThreadNameLength);
        references = 2; // the handle and the running thread
    }

    void onClose() override
    {
        std::lock_guard guard(mutex);
        if (!joined)
            pthread_detach(handle);
        joined = true;
    }

    const ThreadEntry entry;
    void* const argument;
    char name[kMaxThreadNameLength + 1] = {};
    const ThreadPriority priority;
    std::atomic<bool> started{false};
    pthread_t handle{};
    bool joined = false;   // pthread_join or pthread_detach done; under the mutex
    uint32_t exitCode = 0; // valid once signalled
};

// Linux threads inherit their creator's nice value; a Windows thread starts normal whoever made it.
void applyPriority(ThreadPriority priority)
{
    const int normal = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    int nice = normal;
    if (priority == ThreadPriority::AboveNormal)
        nice -= kNiceStep;
    else if (priority == ThreadPriority::BelowNormal)
        nice += kNiceStep;
    nice = std::clamp(nice, kHighestNice, kLowestNice);
    const auto self = static_cast<id_t>(currentThreadId());
    // Lowering the nice value fails with EACCES without privileges; the thread then keeps what it has.
    if (getpriority(PRIO_PROCESS, self) != nice)
        setpriority(PRIO_PROCESS, self, nice);
}

void* runThread(void* parameter)
{
    auto* thread = static_cast<ThreadObject*>(parameter);
    const CrashStack crashStack;
    pthread_setname_np(pthread_self(), thread->name);
    applyPriority(thread->priority);
    thread->started = true;
    thread->started.notify_one();

    thread->exitCode = thread->entry(thread->argument); // published by signal's lock
    thread->signal(1);
    thread->release();
    return nullptr;
}

size_t pageRounded(size_t size)
{
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (size + page - 1) / page * page;
}

} // namespace

WaitObject* createThread(ThreadEntry entry, void* argument, uint32_t stackSize, const char* name,
                         ThreadPriority priority)
{
    if (!entry)
        return nullptr;
    auto* thread = new (std::nothrow) ThreadObject(entry, argument, name, priority);
    if (!thread)
        return nullptr;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        delete thread;
        return nullptr;
    }
    size_t defaultStack = 0;
    pthread_attr_getstacksize(&attributes, &defaultStack);
    if (stackSize > defaultStack)
        pthread_attr_setstacksize(&attributes, pageRounded(stackSize));
    int failed = pthread_create(&thread->handle, &attributes, runThread, thread);
    pthread_attr_destroy(&attributes);
    if (failed) {
        delete thread;
        return nullptr;
    }
    thread->started.wait(false);
    return thread;
}

bool joinThread(WaitObject* object, uint32_t* exitCode)
{
    if (!object || object->kind != WaitObject::Kind::Thread)
        return false;
    auto* thread = static_cast<ThreadObject*>(object);
    waitFor(thread);
    std::lock_guard guard(thread->mutex);
    if (!thread->joined)
        pthread_join(thread->handle, nullptr); // returns at once: the entry has already finished
    thread->joined = true;
    if (exitCode)
        *exitCode = thread->exitCode;
    return true;
}

uint32_t currentThreadId()
{
    // Cached: locks read it on every call and the kernel call would cost more than the lock.
    thread_local uint32_t id = static_cast<uint32_t>(gettid());
    return id;
}

bool isMainThread()
{
    return gettid() == getpid();
}

void sleepMilliseconds(uint32_t milliseconds)
{
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

bool currentThreadName(char* name, size_t size)
{
    return pthread_getname_np(pthread_self(), name, size) == 0;
}

size_t currentThreadStackSize()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    size_t size = 0;
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
}

int threadNiceValue(uint32_t threadId)
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
}

} // namespace Vudad::Platform
