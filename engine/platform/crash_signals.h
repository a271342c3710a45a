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

} // namespace Vudad::Platform
