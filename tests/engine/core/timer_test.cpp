#include "engine/core/thread.h"
#include "engine/core/timer.h"
#include "engine/platform/clock.h"
#include "engine/platform/thread.h"
#include "tests/engine/core/fake_clocks.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using namespace Vudad;

namespace {

using vtest::FakeClocks;

class EngineClock : public testing::Test
{
protected:
    void SetUp() override { setClockSources(&FakeClocks::kSources); }
    void TearDown() override { setClockSources(nullptr); }

    // Starts the clock with the given sources working.
    void start(uint32_t milliseconds, int64_t counter, bool period = true, bool hasCounter = true)
    {
        FakeClocks::reset(milliseconds, counter);
        FakeClocks::periodGranted = period;
        FakeClocks::counterPresent = hasCounter;
        initializeTimer();
    }
};

constexpr double kTick = 1e-6;

} // namespace

TEST_F(EngineClock, InitializeFailsOnlyWhenNeitherSourceWorks)
{
    struct Case
    {
        bool period, counter;
        PResult expected;
    } const cases[] = {
        {true, true, Result::Ok},
        {true, false, Result::Ok},
        {false, true, Result::Ok},
        {false, false, Result::NotSupported},
    };
    for (const Case& c : cases) {
        FakeClocks::reset(0, 0);
        FakeClocks::periodGranted = c.period;
        FakeClocks::counterPresent = c.counter;
        EXPECT_EQ(initializeTimer(), c.expected) << c.period << c.counter;
        terminateTimer();
        EXPECT_EQ(FakeClocks::periodsEnded, 1) << "the period is ended whether or not it was granted";
    }
}

TEST_F(EngineClock, FollowsTheCounterWhileTheClocksAgree)
{
    start(1000, 123456789);
    EXPECT_EQ(getElapsedSeconds(), 0.0);
    FakeClocks::advance(500, 1500); // counter 1.5 ms ahead: within the 2 ms
    EXPECT_NEAR(getElapsedSeconds(), 0.5015, kTick);
    FakeClocks::advance(0, 300); // sub-millisecond steps come from the counter
    EXPECT_NEAR(getElapsedSeconds(), 0.5018, kTick);
}

TEST_F(EngineClock, NeverRunsBackwardsWhenTheCounterJumpsBackOrStalls)
{
    start(0, 0);
    FakeClocks::advance(1000, 1000); // counter 1 ms ahead
    const double first = getElapsedSeconds();
    EXPECT_NEAR(first, 1.001, kTick);

    FakeClocks::counter -= 500000; // jumps back half a second
    FakeClocks::advance(0);
    EXPECT_EQ(getElapsedSeconds(), first) << "the millisecond clock is behind the last result";

    FakeClocks::advance(10);
    FakeClocks::counter -= 10000; // stalls while the millisecond clock moves on
    EXPECT_NEAR(getElapsedSeconds(), 1.010, kTick);
}

TEST_F(EngineClock, WithoutThePeriodTheCounterAloneIsReadButStillNeverBackwards)
{
    start(0, 0, /*period=*/false);
    FakeClocks::advance(1000, 5000); // far off the millisecond clock: no comparison is made
    EXPECT_NEAR(getElapsedSeconds(), 1.005, kTick);
    FakeClocks::counter -= 100000;
    EXPECT_NEAR(getElapsedSeconds(), 1.005, kTick);
}

TEST_F(EngineClock, WithoutEitherSourceTheMillisecondClockIsRead)
{
    start(7, 0, /*period=*/false, /*hasCounter=*/false);
    FakeClocks::advance(250, 999999);
    EXPECT_NEAR(getElapsedSeconds(), 0.250, kTick);
}

TEST_F(EngineClock, DriftBeyondTwoMillisecondsIsCorrectedForGood)
{
    start(0, 0);
    FakeClocks::advance(1000, 10000); // counter 10 ms fast
    EXPECT_NEAR(getElapsedSeconds(), 1.000, kTick);

    // The correction carries forward: the counter's 10 ms lead is gone from later readings.
    FakeClocks::advance(100, 500);
    EXPECT_NEAR(getElapsedSeconds(), 1.1005, kTick);
    FakeClocks::advance(0, 200);
    EXPECT_NEAR(getElapsedSeconds(), 1.1007, kTick);

    // A slow counter is pulled forward the same way.
    FakeClocks::advance(100, -5000);
    EXPECT_NEAR(getElapsedSeconds(), 1.200, kTick);
    FakeClocks::advance(10);
    EXPECT_NEAR(getElapsedSeconds(), 1.210, kTick);
}

TEST_F(EngineClock, SurvivesTheWrapOfTheMillisecondClock)
{
    // Started 50 days into the system's run: the millisecond clock has wrapped once already.
    const int64_t fiftyDays = int64_t(50) * 86400 * FakeClocks::kTicksPerSecond;
    start(0xFFFFFFFFu - 499, fiftyDays);
    FakeClocks::advance(400);
    EXPECT_NEAR(getElapsedSeconds(), 0.400, kTick);
    FakeClocks::advance(600); // past 2^32
    EXPECT_LT(FakeClocks::milliseconds, 1000u);
    EXPECT_NEAR(getElapsedSeconds(), 1.000, kTick);

    // Also when only the millisecond clock is read (the counter stands still).
    FakeClocks::milliseconds += 0xFFFFFFFFu; // almost a full turn: wraps again
    EXPECT_NEAR(getElapsedSeconds(), 1.0 + 4294967.295, 1e-3);
}

TEST(EngineClockOnTheSystem, ElapsedSecondsRiseWithRealTime)
{
    ASSERT_EQ(initializeTimer(), Result::Ok);
    double previous = getElapsedSeconds();
    EXPECT_GE(previous, 0.0);
    EXPECT_LT(previous, 0.5);
    for (int i = 0; i < 3; ++i) {
        PThread::sleep(3);
        double now = getElapsedSeconds();
        EXPECT_GT(now, previous);
        previous = now;
    }
    EXPECT_GE(previous, 0.009);
    terminateTimer();
}

TEST(EngineClockOnTheSystem, KeepsTheEngineStartTime)
{
    setEngineStartTime(12.5);
    EXPECT_EQ(getEngineStartTime(), 12.5);
    setEngineStartTime(0.0);
}

// The clock is one of the main-thread-only parts; a read from another thread is a caller's
// error. A forked child's one thread is its main thread, though it inherited the parent's
// thread-local values.
TEST(EngineClockDeathTest, IsReadOnlyOnTheMainThread)
{
    if (!VUDAD_ASSERTS_ENABLED)
        GTEST_SKIP() << "asserts are compiled out of this build";
    ASSERT_TRUE(Platform::isMainThread());
    EXPECT_EXIT(std::thread([] { std::_Exit(Platform::isMainThread() ? 1 : 0); }).join(),
                testing::ExitedWithCode(0), "");
    EXPECT_DEATH(std::thread([] { getElapsedSeconds(); }).join(),
                 "Assertion failed: .*isMainThread\\(\\) \\(main thread only\\) at .*timer.cpp:[0-9]+");
    EXPECT_EXIT(std::exit(getElapsedSeconds() >= 0.0 && Platform::isMainThread() ? 0 : 1),
                testing::ExitedWithCode(0), "");
}
