#include "engine/platform/stop_signals.h"

#include <signal.h>
#include <unistd.h>

namespace Vudad::Platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM};
constexpr int kUnansweredExitCode = 1;

volatile sig_atomic_t g_stopSignal = 0;
volatile sig_atomic_t g_answerSeconds = kStopAnswerSeconds;

// Signal-safe work only: a flag and the alarm that watches for its answer, or the default action
// for a second signal.
void onStopSignal(int signal)
{
    if (g_stopSignal == 0) {
        g_stopSignal = signal;
        alarm(static_cast<unsigned>(g_answerSeconds));
        return;
    }
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

// Appends the decimal digits of value (0 or more) at the end of text.
char* appendNumber(char* text, long value)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0)
        *text++ = digits[--count];
    return text;
}

char* appendText(char* text, const char* more)
{
    while (*more)
        *text++ = *more++;
    return text;
}

// The alarm of an unanswered stop: signal-safe work only.
void onUnansweredStop(int)
{
    char line[160];
    char* end = appendText(line, "Stopping on signal ");
    end = appendNumber(end, g_stopSignal);
    end = appendText(end, ": the program did not stop within ");
    end = appendNumber(end, g_answerSeconds);
    end = appendText(end, " s and ends at once\n");
    const ssize_t written = write(STDERR_FILENO, line, static_cast<size_t>(end - line));
    (void)written; // nothing is left to tell a failure to
    _exit(kUnansweredExitCode);
}

} // namespace

void installStopSignalHandler(unsigned answerSeconds)
{
    g_answerSeconds = static_cast<sig_atomic_t>(answerSeconds);
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // A blocking call the signal interrupts carries on.
    action.sa_flags = SA_RESTART;
    for (int signal : kStopSignals)
        sigaction(signal, &action, nullptr);
    action.sa_handler = onUnansweredStop;
    sigaction(SIGALRM, &action, nullptr);
}

int stopRequestSignal()
{
    return g_stopSignal;
}

void answerStopRequest()
{
    alarm(0);
}

} // namespace Vudad::Platform
