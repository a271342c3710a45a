#include "engine/platform/crash_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Vudad::Platform {

namespace {

constexpr int kCaughtSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kCrashStackBytes = 64 * 1024;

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

CrashStack::CrashStack()
{
    stack_t current = {};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return;
    stack_t stack = {};
    stack.ss_size = kCrashStackBytes;
    stack.ss_sp = m_memory = std::malloc(stack.ss_size);
    if (m_memory && sigaltstack(&stack, nullptr) != 0) {
        std::free(m_memory);
        m_memory = nullptr;
    }
}

CrashStack::~CrashStack()
{
    if (!m_memory)
        return;
    stack_t disabled = {};
    disabled.ss_flags = SS_DISABLE;
    sigaltstack(&disabled, nullptr);
    std::free(m_memory);
}

void ignoreFileSizeLimitSignal()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, nullptr);
}

void appendCrashText(const char* path, const char* text)
{
    const int file = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0)
        return;
    size_t count = std::strlen(text);
    while (count > 0) {
        const ssize_t written = ::write(file, text, count);
        if (written <= 0)
            break;
        text += written;
        count -= static_cast<size_t>(written);
    }
    ::close(file);
}

void installCrashHandler(CrashHook hook)
{
    g_hook.store(hook);
    // The handler must run when the fault is a stack overflow, so it gets a stack of its own.
    // The main thread's lives as long as the process; other threads make theirs. Nothing reads
    // the pointer: kept all the same, or an optimising build drops it and the leak check at the
    // exit finds the stack unreachable.
    [[gnu::used]] static CrashStack* mainStack = new CrashStack;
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
