/*
 * Checks the 32-bit millisecond clock and the table of clock sources against the monotonic tick
 * counter.
 */
#include "engine/platform/clock.h"

#include <gtest/gtest.h>

using namespace Vudad::Platform;

TEST(SystemClocks, TheMillisecondClockIsTheCounterInMillisecondsCutTo32Bits)
{
    auto inMilliseconds = [](int64_t ticks) { return static_cast<uint32_t>(ticks / 1000000); };
    // The clock is read between two counter readings, which must bracket it. Across a wrap, before
    // = 4294967295, milliseconds = 0 and after = 1 compare as 1 <= 2.
    const uint32_t before = inMilliseconds(monotonicTicks());
    const uint32_t milliseconds = millisecondClock();
    const uint32_t after = inMilliseconds(monotonicTicks());
    // Unsigned differences, so a wrap in between still compares right.
    EXPECT_LE(uint32_t(milliseconds - before), uint32_t(after - before));
}

TEST(SystemClocks, TheSourcesReportANanosecondCounterAndAGrantedPeriod)
{
    const ClockSources& sources = systemClockSources();
    int64_t frequency = 0;
    EXPECT_TRUE(sources.counterFrequency(&frequency));
    EXPECT_EQ(frequency, kMonotonicTicksPerSecond);
    EXPECT_TRUE(sources.beginPeriod(5));
    sources.endPeriod(5);
    const int64_t first = sources.counter();
    const int64_t second = monotonicTicks();
    EXPECT_LE(first, second);
}
