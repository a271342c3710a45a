#include "engine/platform/clock.h"

#include <ctime>

namespace Vudad::Platform {

int64_t monotonicTicks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before multiplying: 2 s and 5 ns give 2000000005.
    return int64_t(now.tv_sec) * kMonotonicTicksPerSecond + now.tv_nsec;
}

uint32_t millisecondClock()
{
    // The cast keeps the low 32 bits, so the value returns to 0 after about 49.7 days.
    return static_cast<uint32_t>(monotonicTicks() / (kMonotonicTicksPerSecond / 1000));
}

namespace {

// Linux timers and sleeps already have sub-millisecond resolution: there is no period to request.
bool beginSystemPeriod(uint32_t)
{
    return true;
}

void endSystemPeriod(uint32_t) {}

bool systemCounterFrequency(int64_t* ticksPerSecond)
{
    timespec resolution{};
    // Only checks that the clock exists; the resolution itself is not used.
    if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0)
        return false;
    *ticksPerSecond = kMonotonicTicksPerSecond;
    return true;
}

constexpr ClockSources kSystemClockSources{beginSystemPeriod, endSystemPeriod, millisecondClock,
                                           systemCounterFrequency, monotonicTicks};

} // namespace

const ClockSources& systemClockSources()
{
    return kSystemClockSources;
}

} // namespace Vudad::Platform
