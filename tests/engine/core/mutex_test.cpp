/*
 * Tests the plain and the recursive mutex from several threads and, through a probe that exposes
 * protected fields, the state behind them. A Contender runs a second thread that tries to take the
 * lock, and the tests watch whether it gets in while they hold, release or wrongly release it.
 * Staying out is judged by a quiet period and getting in by a bounded or polled wait, so the lock
 * must be released before a Contender goes out of scope.
 */
#include "engine/core/mutex.h"
#include "tests/support/wait_until.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Vudad;

namespace {

// Shows the fields the algorithms work on.
struct RecursiveProbe : PRecursiveMutex
{
    using PMutex::m_event;
    using PMutex::m_eventCreated;
    using PMutex::m_initialized;
    using PMutex::m_owner;
    using PMutex::m_waiterCount;
};

// Another thread that takes the lock, says so, and lets it go when told.
template <typename Mutex> class Contender
{
public:
    // The thread starts during construction and blocks in lock() if the mutex is taken, so a test
    // can create a Contender while it holds the lock itself.
    explicit Contender(Mutex& mutex)
        : m_thread([this, &mutex] {
              mutex.lock();
              m_inside = true;
              vtest::waitUntil([this] { return m_leave.load(); });
              mutex.unlock();
          })
    {
    }
    // Leaving is signalled before the join, since the thread holds the lock until it sees m_leave.
    // If the lock never became free, the join would wait for a thread stuck in lock().
    ~Contender()
    {
        m_leave = true;
        m_thread.join();
    }

    bool inside() const { return m_inside; }
    // Sleeps first, so the answer covers a whole quiet period and not just the moment of the call.
    bool stillOutside() const
    {
        std::this_thread::sleep_for(vtest::kQuietPeriod);
        return !m_inside;
    }
    bool getsIn() const
    {
        return vtest::waitUntil([this] { return m_inside.load(); });
    }

private:
    std::atomic<bool> m_inside{false};
    std::atomic<bool> m_leave{false};
    // Declared last because members are initialised in order: the thread uses both flags at once,
    // so they must exist before it starts.
    std::thread m_thread;
};

} // namespace

TEST(PMutex, InitializeCreatesTheEventOnceAndTerminateClosesIt)
{
    RecursiveProbe mutex;
    EXPECT_EQ(mutex.m_initialized, 0);
    EXPECT_EQ(mutex.initialize(), Result::Ok);
    // A second initialize() is accepted and leaves both flags at 1.
    EXPECT_EQ(mutex.initialize(), Result::Ok);
    EXPECT_EQ(mutex.m_initialized, 1);
    EXPECT_EQ(mutex.m_eventCreated, 1);
    EXPECT_EQ(mutex.m_event.set(), Result::Ok); // there is an event to set

    EXPECT_EQ(mutex.terminate(), Result::Ok);
    EXPECT_EQ(mutex.m_initialized, 0);
    EXPECT_EQ(mutex.m_eventCreated, 0);
    // With the event closed, set() reports an error, which shows that the handle is gone and not
    // just the flag cleared.
    EXPECT_EQ(mutex.m_event.set(), Result::UnknownError);
    EXPECT_EQ(mutex.terminate(), Result::Ok);
}

TEST(PMutex, DoesNotRecurseAndAnyThreadMayUnlockIt)
{
    PMutex mutex;
    ASSERT_EQ(mutex.initialize(), Result::Ok);
    std::atomic<int> locksTaken{0};
    std::thread holder([&] {
        mutex.lock();
        ++locksTaken;
        mutex.lock(); // its own hold keeps it out
        ++locksTaken;
        mutex.unlock();
    });
    ASSERT_TRUE(vtest::waitUntil([&] { return locksTaken == 1; }));
    std::this_thread::sleep_for(vtest::kQuietPeriod);
    EXPECT_EQ(locksTaken, 1);

    // This thread never locked the mutex, yet its unlock succeeds: the plain mutex does not check
    // who holds it. The holder's second lock() then returns and locksTaken goes from 1 to 2.
    EXPECT_EQ(mutex.unlock(), Result::Ok); // ends the holder's first hold and wakes it
    holder.join();
    EXPECT_EQ(locksTaken, 2);
    {
        Contender<PMutex> contender(mutex);
        EXPECT_TRUE(contender.getsIn());
    }
    mutex.terminate();
}

TEST(PRecursiveMutex, NeedsAsManyUnlocksAsLocksBeforeAnotherThreadGetsIn)
{
    PRecursiveMutex mutex;
    ASSERT_EQ(mutex.initialize(), Result::Ok);
    mutex.lock();
    mutex.lock();
    EXPECT_EQ(mutex.getLockCount(), 2);
    {
        Contender<PRecursiveMutex> contender(mutex);
        EXPECT_TRUE(contender.stillOutside());
        mutex.unlock();
        EXPECT_EQ(mutex.getLockCount(), 1);
        // Two locks and one unlock leave a count of 1, so the contender must still be kept out.
        EXPECT_TRUE(contender.stillOutside());
        mutex.unlock();
        EXPECT_TRUE(contender.getsIn());
    }
    mutex.lock();
    // The count starts again at 1 after the contender has held and released the lock, so nothing
    // is left over from the earlier nesting.
    EXPECT_EQ(mutex.getLockCount(), 1);
    mutex.unlock();
    mutex.terminate();
}

TEST(PRecursiveMutex, UnlockByANonOwnerChangesNothingButWakesACountedWaiter)
{
    RecursiveProbe mutex;
    ASSERT_EQ(mutex.initialize(), Result::Ok);
    mutex.lock();
    const uint32_t owner = mutex.m_owner;
    // Runs unlock() on a short-lived thread that is joined before the result is read. The result
    // starts as an error, so Ok can only come from the call.
    auto unlockElsewhere = [&] {
        PResult result = Result::UnknownError;
        std::thread([&] { result = mutex.unlock(); }).join();
        return result;
    };

    EXPECT_EQ(unlockElsewhere(), Result::Ok);
    EXPECT_EQ(mutex.m_owner.load(), owner);
    EXPECT_EQ(mutex.getLockCount(), 1);
    EXPECT_FALSE(mutex.m_event.tryWait()) << "nobody was waiting, so nobody was woken";

    // The waiter is faked by setting the count by hand. No thread consumes the event, so tryWait()
    // can show whether the unlock set it.
    mutex.m_waiterCount = 1;
    EXPECT_EQ(unlockElsewhere(), Result::Ok);
    EXPECT_EQ(mutex.m_owner.load(), owner);
    EXPECT_EQ(mutex.getLockCount(), 1);
    EXPECT_TRUE(mutex.m_event.tryWait()) << "the counted waiter was woken";
    // Back to 0, or the count would not be exactly 1 when the real waiter below arrives.
    mutex.m_waiterCount = 0;

    // A real waiter that is woken this way competes again and stays out.
    {
        Contender<RecursiveProbe> contender(mutex);
        // The contender must be counted before the foreign unlock, otherwise that unlock would
        // find nobody to wake and the check would prove nothing.
        ASSERT_TRUE(vtest::waitUntil([&] { return mutex.m_waiterCount.load() == 1; }));
        EXPECT_EQ(unlockElsewhere(), Result::Ok);
        EXPECT_TRUE(contender.stillOutside());
        mutex.unlock();
        EXPECT_TRUE(contender.getsIn());
    }
    mutex.terminate();
}

TEST(PRecursiveMutex, AnUninitialisedLockStillExcludes)
{
    PRecursiveMutex mutex;
    mutex.lock();
    {
        Contender<PRecursiveMutex> contender(mutex);
        EXPECT_TRUE(contender.stillOutside());
        // 9 when the spinning waiter is still counted (there is no event to set), 0 when it got in first.
        PResult result = mutex.unlock();
        EXPECT_TRUE(result == Result::UnknownError || result == Result::Ok) << result;
        EXPECT_TRUE(contender.getsIn());
    }
}

TEST(PMutex, KeepsCountersConsistentUnderContention)
{
    PMutex plain;
    PRecursiveMutex recursive;
    ASSERT_EQ(plain.initialize(), Result::Ok);
    ASSERT_EQ(recursive.initialize(), Result::Ok);
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    // Both totals are plain longs guarded by nothing but the mutexes, so a failure to exclude can
    // show up as lost increments. The expected value is 4 * 5000 = 20000 for each.
    long plainTotal = 0;
    long recursiveTotal = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                plain.lock();
                ++plainTotal;
                plain.unlock();
                recursive.lock();
                recursive.lock();
                ++recursiveTotal;
                recursive.unlock();
                recursive.unlock();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(plainTotal, kThreads * kRounds);
    EXPECT_EQ(recursiveTotal, kThreads * kRounds);
    plain.terminate();
    recursive.terminate();
}
