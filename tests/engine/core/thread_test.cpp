/*
 * Runs real threads through PThread and checks what the creator and the new thread can each
 * observe: name, priority, exit code and signalled state. The name and priority tests pass a
 * ThreadReport to reportAndExit through runToEnd, which joins the thread before the caller reads
 * the report, so its plain fields need no lock. The handle test uses its own entry, held back by
 * an event, so that a thread can be looked at while it is certain to be running.
 */
#include "engine/core/thread.h"
#include "engine/platform/thread.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace Vudad;

namespace {

struct ThreadReport
{
    uint32_t exitCode = 0;
    char name[32] = {};
    int nice = 0;
    uint32_t threadId = 0;
};

// Runs on the new thread, because the current name and id are those of the calling thread.
// exitCode is filled in by the creator beforehand; the other fields are results.
uint32_t reportAndExit(void* argument)
{
    auto* report = static_cast<ThreadReport*>(argument);
    Platform::currentThreadName(report->name, sizeof(report->name));
    report->threadId = Platform::currentThreadId();
    report->nice = Platform::threadNiceValue(report->threadId);
    return report->exitCode;
}

// Runs one thread from the description and joins it.
uint32_t runToEnd(PThreadDescription description, ThreadReport& report)
{
    description.m_argument = &report;
    PThread thread;
    EXPECT_EQ(thread.create(description), Result::Ok);
    // The marker survives if join does not write a code, so a comparison with the expected exit
    // code then fails.
    uint32_t exitCode = 0xDEAD;
    EXPECT_EQ(thread.join(&exitCode), Result::Ok);
    thread.terminate();
    return exitCode;
}

} // namespace

TEST(PThreadDescription, StartsWithTheEngineDefaults)
{
    PThreadDescription description(reportAndExit);
    EXPECT_EQ(description.m_entry, &reportAndExit);
    EXPECT_EQ(description.m_stackSize, 0x10000u);
    EXPECT_EQ(description.m_argument, nullptr);
    EXPECT_EQ(description.m_priority, 1);
    EXPECT_STREQ(description.m_name, "VudadEngineThread");
}

TEST(PThread, CarriesItsNameCutTo15CharactersAndReturnsItsExitCode)
{
    // A null name gives the default one, 17 characters long and seen as 15. The exit code
    // 0xFFFFFFFF shows that all 32 bits come back.
    struct Case
    {
        const char* name;
        const char* seen;
        uint32_t exitCode;
    } const cases[] = {
        {"VudadEngineThread", "VudadEngineThre", 0},
        {nullptr, "VudadEngineThre", 42},
        {"LoadingThread", "LoadingThread", 0xFFFFFFFFu},
        {"VudadEngineWorkerThread", "VudadEngineWork", 7},
    };
    for (const Case& c : cases) {
        PThreadDescription description(reportAndExit);
        description.m_name = c.name;
        ThreadReport report;
        report.exitCode = c.exitCode;
        EXPECT_EQ(runToEnd(description, report), c.exitCode) << c.seen;
        EXPECT_STREQ(report.name, c.seen);
        EXPECT_NE(report.threadId, 0u);
        EXPECT_NE(report.threadId, Platform::currentThreadId());
    }
}

TEST(PThread, PriorityZeroRaisesTwoLowersAnyOtherLeavesItNormal)
{
    // The baseline is the test's own nice value, not 0, as the whole run may have been started at
    // another level.
    const int normal = Platform::threadNiceValue(Platform::currentThreadId());
    auto niceOf = [](int32_t priority) {
        PThreadDescription description(reportAndExit);
        description.m_priority = priority;
        ThreadReport report;
        runToEnd(description, report);
        return report.nice;
    };
    EXPECT_EQ(niceOf(1), normal);
    EXPECT_EQ(niceOf(7), normal);
    // A larger nice value means a lower priority.
    const int below = niceOf(2);
    EXPECT_GT(below, normal);
    // Raising needs privileges; without them the thread quietly keeps what it started with.
    const int above = niceOf(0);
    EXPECT_LE(above, normal);
    const bool mayRaise = above < normal;

    // A normal thread started by a below-normal one is normal again, as on Windows.
    ThreadReport grandchild;
    // The parent thread passes its argument on to the grandchild and joins it, so the outer join
    // also covers the write to the report.
    PThreadDescription parent([](void* argument) -> uint32_t {
        return runToEnd(PThreadDescription(reportAndExit), *static_cast<ThreadReport*>(argument));
    });
    parent.m_priority = ThreadPriorityBelowNormal;
    runToEnd(parent, grandchild);
    EXPECT_EQ(grandchild.nice, mayRaise ? normal : below);
}

TEST(PThread, TheHandleIsSignalledWhenTheThreadEndsAndClosesWithTerminate)
{
    PEvent release;
    ASSERT_EQ(release.initialize(0), Result::Ok);
    PThreadDescription description([](void* argument) -> uint32_t {
        static_cast<PEvent*>(argument)->wait();
        return 5;
    });
    description.m_argument = &release;
    PThread thread;
    ASSERT_EQ(thread.create(description), Result::Ok);
    // The entry is still blocked on the event here; without it this check would race with the
    // thread's end.
    EXPECT_FALSE(thread.tryWait());
    release.set();
    EXPECT_EQ(thread.wait(), Result::Ok);
    EXPECT_TRUE(thread.tryWait()) << "an ended thread stays signalled";
    uint32_t exitCode = 0;
    EXPECT_EQ(thread.join(&exitCode), Result::Ok);
    EXPECT_EQ(exitCode, 5u);
    EXPECT_EQ(thread.set(), Result::UnknownError); // a thread is not an event
    EXPECT_EQ(thread.terminate(), Result::Ok);
    release.terminate();
}

TEST(PThread, ANullEntryIsNotStarted)
{
    PThread thread;
    EXPECT_EQ(thread.create(PThreadDescription(nullptr)), Result::UnknownError);
    uint32_t exitCode = 3;
    // Joining a thread that never started succeeds at once and leaves the exit code variable
    // untouched.
    EXPECT_EQ(thread.join(&exitCode), Result::Ok);
    EXPECT_EQ(exitCode, 3u);
}

TEST(PThread, SleepSuspendsForAtLeastTheTimeAsked)
{
    auto start = std::chrono::steady_clock::now();
    PThread::sleep(0);
    PThread::sleep(15);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
}
