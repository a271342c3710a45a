/*
 * Checks that a scoped render lock nests on one thread, keeps other threads out, and calls the
 * context hooks only at the outermost entry and exit. The hooks append their name and thread to a
 * shared list, and the tests compare that list with the exact expected sequence. The fixture sets
 * up the mutex before installing the hooks and undoes both in reverse order.
 */
#include "engine/core/mutex.h"
#include "engine/core/render_context_lock.h"
#include "tests/support/wait_until.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Vudad;

namespace {

struct HookCall
{
    std::string what;
    std::thread::id thread;
    bool operator==(const HookCall&) const = default;
};

// Records which hook ran on which thread.
struct RecordingHooks
{
    // Hooks run on whichever thread takes the lock, so appending to the list is guarded.
    static inline std::mutex guard;
    static inline std::vector<HookCall> calls;

    static PResult record(const char* what)
    {
        std::lock_guard lock(guard);
        calls.push_back({what, std::this_thread::get_id()});
        return Result::Ok;
    }
    // Static storage keeps the table alive for as long as its address is installed.
    static constexpr PRenderContextHooks kHooks{[] { return record("makeCurrent"); },
                                                [] { return record("release"); }};
};

class RenderContextLock : public testing::Test
{
protected:
    void SetUp() override
    {
        RecordingHooks::calls.clear();
        ASSERT_EQ(initializeRenderMutex(), Result::Ok);
        setRenderContextHooks(&RecordingHooks::kHooks);
    }
    void TearDown() override
    {
        setRenderContextHooks(nullptr);
        EXPECT_EQ(terminateRenderMutex(), Result::Ok);
    }
};

} // namespace

TEST_F(RenderContextLock, NestedScopesMakeTheContextCurrentOnceAndReleaseItOnce)
{
    const auto self = std::this_thread::get_id();
    {
        PRenderContextLock outer;
        EXPECT_EQ(getRenderMutex().getLockCount(), 1);
        {
            PRenderContextLock middle;
            PRenderContextLock inner;
            EXPECT_EQ(getRenderMutex().getLockCount(), 3);
        }
        // The two inner scopes have ended by now, yet no release has been recorded.
        EXPECT_EQ(RecordingHooks::calls, (std::vector<HookCall>{{"makeCurrent", self}}));
    }
    EXPECT_EQ(RecordingHooks::calls, (std::vector<HookCall>{{"makeCurrent", self}, {"release", self}}));
    EXPECT_EQ(getRenderMutex().getLockCount(), 0);
}

TEST_F(RenderContextLock, AnotherThreadGetsTheContextOnlyAfterTheOutermostScopeEnds)
{
    const auto self = std::this_thread::get_id();
    std::thread::id other;
    std::atomic<bool> otherInside{false};
    std::thread contender;
    {
        PRenderContextLock outer;
        PRenderContextLock inner;
        contender = std::thread([&] {
            // Stored before locking, so the id is set even while this thread is blocked.
            other = std::this_thread::get_id();
            PRenderContextLock lock;
            otherInside = true;
        });
        std::this_thread::sleep_for(vtest::kQuietPeriod);
        // The pause gives a wrongly admitted thread time to show itself.
        EXPECT_FALSE(otherInside);
        // The holder can tell that someone waits; its own nested scopes never counted.
        EXPECT_TRUE(vtest::waitUntil([] { return isRenderContextWanted(); }));
    }
    // After the join, the id and the recorded calls can be read without a race.
    contender.join();
    EXPECT_TRUE(otherInside);
    EXPECT_FALSE(isRenderContextWanted());
    // The order matters: this thread's release must precede the other thread's makeCurrent.
    EXPECT_EQ(RecordingHooks::calls,
              (std::vector<HookCall>{
                  {"makeCurrent", self}, {"release", self}, {"makeCurrent", other}, {"release", other}}));
}

TEST_F(RenderContextLock, WithoutHooksItOnlyLocks)
{
    setRenderContextHooks(nullptr);
    {
        PRenderContextLock outer;
        PRenderContextLock inner;
        EXPECT_EQ(getRenderMutex().getLockCount(), 2);
    }
    EXPECT_TRUE(RecordingHooks::calls.empty());
    // Repeated calls must yield the same mutex object.
    EXPECT_EQ(&getRenderMutex(), &getRenderMutex());
}
