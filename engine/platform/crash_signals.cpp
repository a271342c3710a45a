#include "engine/platform/crash_signals.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>

namespace Vudad::Platform {

namespace {

constexpr int kCaughtSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::atomic<CrashHook> g_hook{nullptr};
std::atomic_flag g_inHook = ATOMIC_FLAG_INIT;
// What each signal did before: a sanitizer's reporter, in the sanitizer build.
struct sigaction g_previous[sizeof(kCaughtSignals) / sizeof(kCaughtSignals[0])];
bool g_previousSaved = false;

const struct sigaction* previousAction(int signal)
{
    for (size_t i = 0; i < sizeof(kCaughtSignals) / sizeof(kCaughtSignals[0]); ++i) {
        if (kCaughtSignals[i] == signal)
            return &g_previous[i];
    }
    return nullptr;
}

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
    // A fault of the program (not a signal sent to it) also goes to the handler that was there
    // before, so a sanitizer still reports where it happened.
    const struct sigaction* previous = previousAction(signal);
    if (info && info->si_code > 0 && previous && (previous->sa_flags & SA_SIGINFO) && previous->sa_sigaction) {
        previous->sa_sigaction(signal, info, context);
    } else if (info && info->si_code > 0 && previous && !(previous->sa_flags & SA_SIGINFO) &&
               previous->sa_handler != SIG_DFL && previous->sa_handler != SIG_IGN) {
        previous->sa_handler(signal);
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
    for (size_t i = 0; i < sizeof(kCaughtSignals) / sizeof(kCaughtSignals[0]); ++i) {
        struct sigaction action = {};
        action.sa_sigaction = onCrash;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kCaughtSignals[i], &action, g_previousSaved ? nullptr : &g_previous[i]);
    }
    g_previousSaved = true;
}

} // namespace Vudad::Platform
