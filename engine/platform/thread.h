#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/platform/assertion.h"

// For the engine parts that only the main thread may use: windows, input, the application, the
// engine start and stop, the clock.
#define VUDAD_ASSERT_MAIN_THREAD() VUDAD_ASSERT_MSG(::Vudad::Platform::isMainThread(), "main thread only")

namespace Vudad::Platform {

struct WaitObject;

using ThreadEntry = uint32_t (*)(void* argument);

enum class ThreadPriority : uint8_t
{
    Normal,
    AboveNormal,
    BelowNormal
};

// The kernel keeps at most this many characters of a thread name.
constexpr size_t kMaxThreadNameLength = 15;

// Starts entry(argument) on a new thread, named (cut to kMaxThreadNameLength) and prioritised before
// this returns. The stack is at least the system default: stackSize only ever asks for more, as a
// Windows stack size is only the initial commit of a larger reservation. The priority is set against
// the process's normal one, not the creator's. Raising a priority needs privileges that a normal user
// may lack; without them the thread keeps the priority it started with, silently.
// Returns a wait object that becomes signalled when the thread ends, or null when none was started
// (also for a null entry).
WaitObject* createThread(ThreadEntry entry, void* argument, uint32_t stackSize, const char* name,
                         ThreadPriority priority);

// Waits for the thread to end and writes its exit code when exitCode is not null; false for a null
// object or one that is not a thread. May be called again after the thread has ended.
bool joinThread(WaitObject* thread, uint32_t* exitCode);

// The kernel's id of the calling thread; never 0.
uint32_t currentThreadId();

// Whether the caller is the process's first thread, the one main() runs on. Asked of the kernel
// every time: the one thread of a forked child is the child's first, whatever it inherited.
bool isMainThread();

// 0 only gives up the rest of the time slice.
void sleepMilliseconds(uint32_t milliseconds);

// The calling thread's name, for diagnostics; false when it cannot be read.
bool currentThreadName(char* name, size_t size);

// The calling thread's stack size in bytes, for diagnostics; 0 when it cannot be read.
size_t currentThreadStackSize();

// The scheduler's nice value of a thread (lower runs first), for diagnostics.
int threadNiceValue(uint32_t threadId);

} // namespace Vudad::Platform
