#include "engine/platform/crash_signals.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>

namespace Vudad::Platform {

namespace {

constexpr int kCaughtSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::atomic<CrashHook> g_hook{nullptr};
std::atomic_flag g_inHook = ATOMIC_FLAG_INIT;

void restoreDefault(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void onCrash(int signal, siginfo_t* info, void* context)
{
    // Only the first fault reports; one inside the report ends the process without it.
    if (!g_inHook.test_and_set()) {
        if (CrashHook hook = g_hook.load()) {
            CrashPointers pointers{info, context};
            hook(static_cast<uint32_t>(signal), &pointers);
        }
    }
    restoreDefault(signal);
    // A fault re-executes the faulting instruction on return; a raised signal needs raising again.
    raise(signal);
}

} // namespace

void installCrashHandler(CrashHook hook)
{
    g_hook.store(hook);
    // The handler must run when the fault is a stack overflow, so it gets a stack of its own.
    // It lives as long as the process.
    static void* alternateStack = nullptr;
    if (!alternateStack) {
        stack_t stack = {};
        stack.ss_size = 64 * 1024;
        alternateStack = stack.ss_sp = std::malloc(stack.ss_size);
        if (alternateStack)
            sigaltstack(&stack, nullptr);
    }
    for (int signal : kCaughtSignals) {
        struct sigaction action = {};
        action.sa_sigaction = onCrash;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

} // namespace Vudad::Platform
