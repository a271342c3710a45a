#pragma once

#include "engine/platform/clock.h"

#include <cstdint>

namespace vtest {

// Two clocks the test moves by hand: a 32-bit millisecond clock and a microsecond counter.
struct FakeClocks
{
    static inline bool periodGranted = true;
    static inline bool counterPresent = true;
    static inline int periodsEnded = 0;
    static inline uint32_t milliseconds = 0;
    static inline int64_t counter = 0;
    static constexpr int64_t kTicksPerSecond = 1000000;

    static void reset(uint32_t startMilliseconds, int64_t startCounter)
    {
        periodGranted = counterPresent = true;
        periodsEnded = 0;
        milliseconds = startMilliseconds;
        counter = startCounter;
    }

    // Both clocks move on together by whole milliseconds; the counter may add drift.
    static void advance(uint32_t ms, int64_t extraTicks = 0)
    {
        milliseconds += ms;
        counter += int64_t(ms) * (kTicksPerSecond / 1000) + extraTicks;
    }

    static constexpr Vudad::Platform::ClockSources kSources{
        [](uint32_t period) { return period == 5 && periodGranted; },
        [](uint32_t period) { periodsEnded += period == 5; },
        [] { return milliseconds; },
        [](int64_t* frequency) {
            if (counterPresent)
                *frequency = kTicksPerSecond;
            return counterPresent;
        },
        [] { return counter; },
    };
};

} // namespace vtest
