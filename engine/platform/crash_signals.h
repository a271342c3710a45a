#pragma once

#include <cstdint>

namespace Vudad::Platform {

// What a crash hook is given about the fault: the signal's information record (siginfo_t) and
// the interrupted context (ucontext_t).
struct CrashPointers
{
    const void* m_signalInfo;
    void* m_context;
};

// Called once, on an alternate stack, from inside the signal handler: only signal-safe work.
using CrashHook = void (*)(uint32_t code, CrashPointers* pointers);

// Catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on an alternate stack and calls the hook
// with the signal number as the code; the signal is then raised again with its default action,
// so the process still dies by it. A fault of the program itself (not a signal sent to it) is
// first handed to the handler installed before, such as a sanitizer's reporter. A second fault
// inside the hook goes straight on. Installing again replaces the hook.
void installCrashHandler(CrashHook hook);

// A write past the process's file-size limit fails with EFBIG, as every writer expects, instead
// of ending the process by SIGXFSZ.
void ignoreFileSizeLimitSignal();

// While it lives, the calling thread has a stack of its own for the crash handler, so that a
// stack overflow of the thread is reported too. A thread that has one already keeps it.
class CrashStack
{
public:
    CrashStack();
    ~CrashStack();
    CrashStack(const CrashStack&) = delete;
    CrashStack& operator=(const CrashStack&) = delete;

private:
    void* m_memory = nullptr;
};

// Appends the text to the file at path (made when missing) from inside a crash hook: signal-safe,
// no allocation. Failures are ignored.
void appendCrashText(const char* path, const char* text);

} // namespace Vudad::Platform
