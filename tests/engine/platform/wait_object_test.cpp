#include "engine/platform/thread.h"
#include "engine/platform/wait_object.h"
#include "tests/support/wait_until.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace Vudad::Platform;

TEST(WaitObject, EachCallRefusesTheWrongKindAndANullObject)
{
    WaitObject* event = createEvent(true, false);
    WaitObject* semaphore = createSemaphore(0, 3);
    ASSERT_NE(event, nullptr);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_FALSE(releaseSemaphore(event, 1, nullptr));
    EXPECT_FALSE(setEvent(semaphore));
    EXPECT_FALSE(resetEvent(semaphore));
    EXPECT_FALSE(joinThread(event, nullptr));
    EXPECT_FALSE(setEvent(nullptr));
    EXPECT_FALSE(waitFor(nullptr));
    EXPECT_FALSE(tryWaitFor(nullptr));
    closeObject(nullptr);
    closeObject(event);
    closeObject(semaphore);
}

TEST(PlatformThread, JoinCanBeRepeatedAndAClosedRunningThreadCleansUpAfterItself)
{
    static std::atomic<bool> leave{false};
    static std::atomic<bool> finished{false};
    auto entry = [](void*) -> uint32_t {
        vtest::waitUntil([] { return leave.load(); });
        finished = true;
        return 9;
    };

    WaitObject* joined = createThread(entry, nullptr, 0, "joined", ThreadPriority::Normal);
    ASSERT_NE(joined, nullptr);
    leave = true;
    uint32_t first = 0, second = 0;
    EXPECT_TRUE(joinThread(joined, &first));
    EXPECT_TRUE(joinThread(joined, &second));
    EXPECT_EQ(first, 9u);
    EXPECT_EQ(second, 9u);
    closeObject(joined);

    // Closed while it still runs: it is detached and frees its own state when it ends.
    leave = false;
    finished = false;
    WaitObject* detached = createThread(entry, nullptr, 0, "detached", ThreadPriority::Normal);
    ASSERT_NE(detached, nullptr);
    closeObject(detached);
    leave = true;
    EXPECT_TRUE(vtest::waitUntil([] { return finished.load(); }));
    std::this_thread::sleep_for(vtest::kQuietPeriod); // let it reach its end before the leak check
}

TEST(PlatformThread, TheStackIsAtLeastTheSystemDefaultAndLargerSizesAreHonoured)
{
    static size_t seen = 0;
    auto entry = [](void*) -> uint32_t {
        seen = currentThreadStackSize();
        return 0;
    };
    auto stackOf = [&](uint32_t requested) {
        WaitObject* thread = createThread(entry, nullptr, requested, "stack", ThreadPriority::Normal);
        EXPECT_TRUE(joinThread(thread, nullptr));
        closeObject(thread);
        return seen;
    };
    const size_t systemDefault = stackOf(0);
    EXPECT_GT(systemDefault, 0x10000u);
    EXPECT_EQ(stackOf(0x8000), systemDefault);
    EXPECT_GE(stackOf(uint32_t(systemDefault) + 0x100001), systemDefault + 0x100001);
}

TEST(PlatformThread, ThreadIdsAreStableNonZeroAndDistinct)
{
    const uint32_t self = currentThreadId();
    EXPECT_NE(self, 0u);
    EXPECT_EQ(currentThreadId(), self);
    uint32_t other = 0;
    std::thread([&] { other = currentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, self);
}
