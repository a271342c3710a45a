/*
 * Turns two system clocks into one time since initializeTimer: the counter gives resolution and
 * the millisecond clock keeps it from straying. Each getElapsedSeconds call reads both, corrects
 * the counter when it is too far off and updates g_timer, so initializeTimer must have set the
 * bases first and a reading has side effects.
 */
#include "engine/core/timer.h"

#include "engine/platform/clock.h"
#include "engine/platform/thread.h"

#include <cmath>
#include <cstdint>

namespace Vudad {

namespace {

constexpr uint32_t kTimerPeriodMilliseconds = 5;
constexpr double kMaximumDrift = 0.002; // seconds the counter may stray from the millisecond clock
// 2^32, the span of a 32-bit millisecond count, about 49.7 days.
constexpr double kMillisecondWrap = 4294967296.0;

struct TimerState
{
    bool periodSet = false;
    bool counterAvailable = false;
    double secondsPerTick = 1.0;
    double counterBase = 0.0;
    double counterCorrection = 0.0;
    double lastCounterTime = 0.0;
    uint32_t millisecondWraps = 0;
    uint32_t lastMilliseconds = 0;
    double millisecondBase = 0.0;
    double lastResult = 0.0;
};

TimerState g_timer;
const Platform::ClockSources* g_sources = &Platform::systemClockSources();
double g_engineStartTime = 0.0;

} // namespace

void setClockSources(const Platform::ClockSources* sources)
{
    g_sources = sources ? sources : &Platform::systemClockSources();
}

PResult initializeTimer()
{
    VUDAD_ASSERT_MAIN_THREAD();
    TimerState& timer = g_timer;
    timer.periodSet = g_sources->beginPeriod(kTimerPeriodMilliseconds);
    Platform::sleepMilliseconds(0);
    timer.lastMilliseconds = g_sources->milliseconds();

    int64_t frequency = 1;
    timer.counterAvailable = g_sources->counterFrequency(&frequency);
    if (!timer.counterAvailable)
        frequency = 1;
    timer.secondsPerTick = 1.0 / static_cast<double>(frequency);
    timer.counterBase = static_cast<double>(g_sources->counter()) * timer.secondsPerTick;

    // Both clocks count from the system start: give the millisecond clock the wraps it has already made.
    timer.millisecondWraps = static_cast<uint32_t>(timer.counterBase * 1000.0 / kMillisecondWrap);
    // A counter base of 5,000,000 s is 5e9 ms, or 1.16 wraps, so one whole wrap is added to the
    // reading.
    timer.millisecondBase = timer.millisecondWraps * kMillisecondWrap + timer.lastMilliseconds;

    timer.lastResult = 0.0;
    timer.lastCounterTime = 0.0;
    timer.counterCorrection = 0.0;
    return timer.periodSet || timer.counterAvailable ? Result::Ok : Result::NotSupported;
}

double getElapsedSeconds()
{
    VUDAD_ASSERT_MAIN_THREAD();
    TimerState& timer = g_timer;
    uint32_t milliseconds = g_sources->milliseconds();
    // One wrap at most is noticed per call, so calls must come less than 2^32 ms apart.
    if (milliseconds < timer.lastMilliseconds)
        ++timer.millisecondWraps;
    timer.lastMilliseconds = milliseconds;
    double millisecondTime =
        (timer.millisecondWraps * kMillisecondWrap + milliseconds - timer.millisecondBase) / 1000.0;

    double counterTime = static_cast<double>(g_sources->counter()) * timer.secondsPerTick -
                         timer.counterBase - timer.counterCorrection;
    double movement = counterTime - timer.lastCounterTime;
    timer.lastCounterTime = counterTime;

    double candidate;
    if (timer.periodSet) {
        candidate = millisecondTime;
        if (movement > 0.0) {
            double drift = counterTime - millisecondTime;
            // With the counter at 10.005 s and the millisecond clock at 10.000 s, the drift of
            // 0.005 s joins the correction and 10.000 is used. The next counter time can then lie
            // below the stored one; the movement test sends that reading to the millisecond clock
            // as well.
            if (std::fabs(drift) > kMaximumDrift)
                timer.counterCorrection += drift; // later readings stay on the millisecond clock
            else
                candidate = counterTime;
        }
    } else {
        candidate = timer.counterAvailable ? counterTime : millisecondTime;
    }

    // Changing from one clock to the other can step back slightly, so a smaller candidate repeats
    // the last result.
    if (candidate > timer.lastResult)
        timer.lastResult = candidate;
    return timer.lastResult;
}

void terminateTimer()
{
    VUDAD_ASSERT_MAIN_THREAD();
    g_sources->endPeriod(kTimerPeriodMilliseconds);
}

void setEngineStartTime(double seconds)
{
    g_engineStartTime = seconds;
}

double getEngineStartTime()
{
    return g_engineStartTime;
}

} // namespace Vudad
