#pragma once

#include <cstdint>

namespace Vudad::Platform {

constexpr int64_t kMonotonicTicksPerSecond = 1000000000;

// The monotonic clock in nanosecond ticks.
int64_t monotonicTicks();

// Milliseconds of the same clock in 32 bits, wrapping at 2^32 like the Windows multimedia clock.
uint32_t millisecondClock();

// The two clock sources that the engine clock reads, as plain function pointers so that tests can
// drive wraps, drift and stalls.
struct ClockSources
{
    bool (*beginPeriod)(uint32_t milliseconds); // true when the timer resolution was granted
    void (*endPeriod)(uint32_t milliseconds);
    uint32_t (*milliseconds)();
    bool (*counterFrequency)(int64_t* ticksPerSecond); // false when there is no counter
    int64_t (*counter)();
};

const ClockSources& systemClockSources();

} // namespace Vudad::Platform
