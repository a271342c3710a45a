/*
 * Exercises PEvent and PSemaphore through their result codes and through threads that block on
 * them. The single-threaded tests read the state with tryWait, which takes the signal of an
 * auto-reset event or one count of a semaphore, so the order of calls is part of what is expected.
 * The threaded tests count the waits that have returned in an atomic: a quiet period shows that
 * none returns early, and a bounded poll or a join shows that the release arrives.
 */
#include "engine/core/event.h"
#include "tests/support/wait_until.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Vudad;

namespace {

struct EventCase
{
    const char* name;
    uint32_t flags;
    // Calls set() between initialize and the first tryWait. The "created signalled" rows leave it
    // false, so their signal can only come from the flag.
    bool setFirst;
    std::vector<bool> tryWaits; // successive tryWait results after that
};

} // namespace

TEST(PEvent, ResetModeAndInitialStateDecideWhatTryWaitTakes)
{
    const EventCase cases[] = {
        {"manual, unsignalled", 0, false, {false, false}},
        {"manual, set", 0, true, {true, true, true}},
        {"manual, created signalled", PEvent::InitiallySignalled, false, {true, true}},
        {"auto, unsignalled", PEvent::AutoReset, false, {false}},
        {"auto, set", PEvent::AutoReset, true, {true, false}},
        {"auto, created signalled", PEvent::AutoReset | PEvent::InitiallySignalled, false, {true, false}},
    };
    for (const EventCase& c : cases) {
        // A fresh event for each row keeps a signal left by one row from reaching the next.
        PEvent event;
        ASSERT_EQ(event.initialize(c.flags), Result::Ok) << c.name;
        if (c.setFirst) {
            EXPECT_EQ(event.set(), Result::Ok) << c.name;
        }
        for (size_t i = 0; i < c.tryWaits.size(); ++i)
            EXPECT_EQ(event.tryWait(), c.tryWaits[i]) << c.name << ", tryWait " << i;
        // The signalled manual rows are still signalled here, so reset has something to clear; for
        // the other rows it must succeed with nothing to do.
        EXPECT_EQ(event.reset(), Result::Ok) << c.name;
        EXPECT_FALSE(event.tryWait()) << c.name << " after reset";
        EXPECT_EQ(event.terminate(), Result::Ok);
    }
}

TEST(PEvent, WithoutAHandleSetAndResetFailAndWaitsReturnAtOnce)
{
    PEvent event;
    EXPECT_EQ(event.set(), Result::UnknownError);
    EXPECT_EQ(event.reset(), Result::UnknownError);
    // Ok without a handle means that an Ok from wait() does not prove a signal was taken; tryWait
    // reports false in the same state.
    EXPECT_EQ(event.wait(), Result::Ok);
    EXPECT_FALSE(event.tryWait());
    EXPECT_EQ(event.terminate(), Result::Ok);

    event.initialize(0);
    event.terminate(); // a closed event is back to having no handle
    EXPECT_EQ(event.set(), Result::UnknownError);
}

TEST(PEvent, EachSetOfAnAutoResetEventLetsOneWaiterThrough)
{
    PEvent event;
    ASSERT_EQ(event.initialize(PEvent::AutoReset), Result::Ok);
    std::atomic<int> through{0};
    std::vector<std::thread> waiters;
    // The waiters hold references to event and through, so they must be joined before either goes
    // away. Until then the checks are EXPECT, not ASSERT: an early return would destroy joinable
    // threads and end the process.
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            EXPECT_EQ(event.wait(), Result::Ok);
            ++through;
        });
    std::this_thread::sleep_for(vtest::kQuietPeriod);
    EXPECT_EQ(through, 0);

    event.set();
    EXPECT_TRUE(vtest::waitUntil([&] { return through == 1; }));
    // The poll stops as soon as it sees 1, so a second waiter wrongly let through by the same set
    // would only show up after this pause.
    std::this_thread::sleep_for(vtest::kQuietPeriod);
    EXPECT_EQ(through, 1);

    // Set again only after the first waiter has passed, so the test does not depend on two sets in
    // a row being counted separately.
    event.set();
    EXPECT_TRUE(vtest::waitUntil([&] { return through == 2; }));
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_FALSE(event.tryWait()); // both sets were taken
    event.terminate();
}

TEST(PSemaphore, SignalAddsToTheCountAndReportsThePreviousOne)
{
    PSemaphore semaphore;
    ASSERT_EQ(semaphore.initialize(2, 5), Result::Ok);
    int32_t previous = -1;
    EXPECT_EQ(semaphore.signal(1, &previous), Result::Ok);
    EXPECT_EQ(previous, 2);
    // 2 + 1 = 3 counts, so three tries succeed and the fourth fails.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(semaphore.tryWait()) << i;
    EXPECT_FALSE(semaphore.tryWait());

    EXPECT_EQ(semaphore.signal(3, &previous), Result::Ok);
    EXPECT_EQ(previous, 0);
    // The previous count is optional. This signal brings the count from 3 to 4, one below the
    // maximum of 5, so the next signal of 2 would reach 6.
    EXPECT_EQ(semaphore.signal(1, nullptr), Result::Ok);

    // Past the maximum, or a count that is not positive: refused, nothing changes.
    previous = -1;
    EXPECT_EQ(semaphore.signal(2, &previous), Result::UnknownError);
    EXPECT_EQ(semaphore.signal(0, &previous), Result::UnknownError);
    EXPECT_EQ(semaphore.signal(-1, &previous), Result::UnknownError);
    EXPECT_EQ(previous, -1);
    // Four successes show that the refused signals left the count at 4, just as the untouched -1
    // shows that they wrote no previous count.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(semaphore.tryWait()) << i;
    EXPECT_FALSE(semaphore.tryWait());

    // A semaphore is not an event.
    EXPECT_EQ(semaphore.set(), Result::UnknownError);
    semaphore.terminate();
}

TEST(PSemaphore, CountsOutsideTheLimitsAreRefusedAndTheMaximumIsClamped)
{
    struct Case
    {
        int32_t initial;
        uint32_t maximum;
        PResult expected;
    } const cases[] = {
        {0, 1, Result::Ok},
        {1, 1, Result::Ok},
        {2, 1, Result::UnknownError},
        {-1, 5, Result::UnknownError},
        {0, 0, Result::UnknownError},
        {0, 0xFFFFFFFFu, Result::Ok},
        {0x7fffffff, 0x80000000u, Result::Ok},
    };
    for (const Case& c : cases) {
        PSemaphore semaphore;
        EXPECT_EQ(semaphore.initialize(c.initial, c.maximum), c.expected) << c.initial << " of " << c.maximum;
        // Also runs for the rows whose initialize was refused.
        semaphore.terminate();
    }

    PSemaphore clamped;
    ASSERT_EQ(clamped.initialize(0, 0xFFFFFFFFu), Result::Ok);
    // The clamped maximum is 0x7fffffff: one signal fills the semaphore from 0, and one more is
    // refused.
    EXPECT_EQ(clamped.signal(0x7fffffff, nullptr), Result::Ok);
    EXPECT_EQ(clamped.signal(1, nullptr), Result::UnknownError);
    clamped.terminate();
}

TEST(PEvent, ABoundedWaitTakesASetEventAndOtherwiseGivesUpAfterItsTime)
{
    PEvent event;
    ASSERT_EQ(event.initialize(PEvent::AutoReset), Result::Ok);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.waitUpTo(2000));
    // The argument is in microseconds. Only the lower bound is checked, as a busy machine may wake
    // the thread late.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(2000));
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        event.set();
    });
    // A limit of 60 seconds against a set after about 1 ms: a slow machine still passes, and a
    // lost signal ends in a failure, not a hang.
    EXPECT_TRUE(event.waitUpTo(60000000));
    // The wait can return while the setter is still inside set(), so join before terminate.
    setter.join();
    EXPECT_FALSE(event.tryWait()); // the wait took it
    event.terminate();
    EXPECT_FALSE(event.waitUpTo(10)); // no handle
}

TEST(PSemaphore, WaitBlocksUntilACountIsReleased)
{
    PSemaphore semaphore;
    ASSERT_EQ(semaphore.initialize(0, 2), Result::Ok);
    std::atomic<int> through{0};
    std::thread waiter([&] {
        for (int i = 0; i < 2; ++i) {
            semaphore.wait();
            ++through;
        }
    });
    std::this_thread::sleep_for(vtest::kQuietPeriod);
    EXPECT_EQ(through, 0);
    // A single signal of 2 fills the semaphore to its maximum and must satisfy both waits of the
    // one thread, or the join never returns.
    semaphore.signal(2, nullptr);
    waiter.join();
    EXPECT_EQ(through, 2);
    EXPECT_FALSE(semaphore.tryWait());
    semaphore.terminate();
}
