/*
 * Checks the pool that runs a job inside the call that adds it, on the calling thread, and the
 * rule that picks this pool for the whole process. A RecordingJob notes its thread, worker index,
 * scratch memory and number of runs, which the tests read straight after adding it, with no need
 * to wait.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/core/thread_pool.h"
#include "engine/core/thread_pool_immediate.h"
#include "tests/engine/core/thread_pool_jobs.h"

using namespace Vudad;
using vtest::RecordingJob;

TEST(PThreadPoolImmediate, RunsEachJobAtOnceOnTheCallerAsWorkerZeroWithItsScratch)
{
    // The scratch size is shared by all pools rather than kept per object, so each test sets the
    // one it needs before start.
    PThreadPool::setScratchSize(1000);
    PThreadPoolImmediate pool;
    ASSERT_EQ(pool.start(), Result::Ok);

    // A result other than Ok tells the two ways of adding apart: addJob answers Ok,
    // addJobAndKickWhenFull hands on NotFound.
    RecordingJob job([](uint32_t) { return Result::NotFound; });
    EXPECT_EQ(pool.addJob(&job), Result::Ok) << "addJob does not pass the job's result on";
    EXPECT_EQ(job.m_runs, 1);
    EXPECT_EQ(job.m_workerIndex, 0u);
    EXPECT_EQ(job.m_threadId, Platform::currentThreadId());
    EXPECT_EQ(job.m_scratchSize, 1000u);
    ASSERT_NE(job.m_scratch, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(job.m_scratch) % 128, 0u);

    EXPECT_EQ(pool.addJobAndKickWhenFull(&job), Result::NotFound);
    EXPECT_EQ(job.m_runs, 2);
    // Nothing is queued, so neither call runs the job again and the count stays at 2.
    pool.kick();
    pool.waitForJob(&job);
    EXPECT_EQ(job.m_runs, 2);
    EXPECT_EQ(job.m_batchNumber, 0u);
    EXPECT_EQ(pool.workerMain(nullptr), 0u);

    pool.stop();
    pool.stop();
}

TEST(PThreadPoolImmediate, WithoutAScratchSizeJobsGetNoScratch)
{
    PThreadPool::setScratchSize(0);
    PThreadPoolImmediate pool;
    ASSERT_EQ(pool.start(), Result::Ok);
    RecordingJob job;
    pool.addJob(&job);
    EXPECT_EQ(job.m_scratch, nullptr);
    EXPECT_EQ(job.m_scratchSize, 0u);
}

// Runs in a process of its own under CTest; the process pool is chosen once per process.
TEST(PThreadPool, TheProcessPoolBelowTwoWorkersIsTheImmediateOneAndStaysChosen)
{
    // Must come before the first getThreadPool call, which makes the choice.
    setWorkerThreadCount(1);
    EXPECT_EQ(PThreadPool::getWorkerCount(), 1u);
    PThreadPool* pool = PThreadPool::getThreadPool();
    EXPECT_EQ(pool, PThreadPoolImmediate::getInstance());

    setWorkerThreadCount(4);
    EXPECT_EQ(PThreadPool::getWorkerCount(), 4u);
    EXPECT_EQ(PThreadPool::getThreadPool(), pool);
    setWorkerThreadCount(1);
}
