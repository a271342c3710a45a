#include "engine/platform/stop_signals.h"

#include <signal.h>

namespace Vudad::Platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

volatile sig_atomic_t g_stopSignal = 0;

// Signal-safe work only: a flag, or the default action for a second signal.
void onStopSignal(int signal)
{
    if (g_stopSignal == 0) {
        g_stopSignal = signal;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

} // namespace

void installStopSignalHandler()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // A blocking call the signal interrupts carries on.
    action.sa_flags = SA_RESTART;
    for (int signal : kStopSignals)
        sigaction(signal, &action, nullptr);
}

int stopRequestSignal()
{
    return g_stopSignal;
}

} // namespace Vudad::Platform
