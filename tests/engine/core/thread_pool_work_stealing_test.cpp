#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "engine/core/thread_pool_work_stealing.h"
#include "tests/engine/core/thread_pool_jobs.h"

using namespace Vudad;
using vtest::JobStepper;
using vtest::RecordingJob;

namespace {

constexpr uint32_t kScratchSize = 4096;

// The pool is stopped only after every held job is let go, and the jobs outlive the pool's work.
class WorkStealingPool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PThreadPool::setScratchSize(kScratchSize);
        PThreadPool::setStackSize(0x8000);
    }

    void TearDown() override
    {
        m_stepper.releaseAll();
        if (m_pool)
            m_pool->stop();
    }

    PThreadPoolWorkStealing& startPool(uint32_t workerCount, uint32_t jobCapacity)
    {
        m_workerCount = workerCount;
        m_pool.emplace(workerCount, jobCapacity);
        EXPECT_EQ(m_pool->start(), Result::Ok);
        return *m_pool;
    }

    RecordingJob& makeJob(RecordingJob::Body body = {})
    {
        return m_jobs.emplace_back(std::move(body));
    }

    // A job that waits in the stepper under the given number until released.
    RecordingJob& makeHeldJob(int number)
    {
        return makeJob([this, number](uint32_t worker) {
            m_stepper.hold(number, worker);
            return Result::Ok;
        });
    }

    // Kicks held jobs 0 to count - 1 and waits until every worker holds one. While all are held no
    // worker can have finished its own share, so each holds the first job of its own.
    bool kickHeldJobsUntilEveryWorkerHoldsOne(int count)
    {
        for (int i = 0; i < count; ++i)
            m_pool->addJob(&makeHeldJob(i));
        m_pool->kick();
        return m_stepper.waitForStarts(m_workerCount);
    }

    JobStepper m_stepper;
    std::deque<RecordingJob> m_jobs;
    std::optional<PThreadPoolWorkStealing> m_pool;
    uint32_t m_workerCount = 0;
};

} // namespace

TEST_F(WorkStealingPool, StopIsHarmlessBeforeStartAfterARefusedStartAndTwice)
{
    struct Case
    {
        uint32_t workers;
        uint32_t capacity;
        PResult start;
    } const cases[] = {{0, 16, Result::InsufficientInformation},
                       {4, 0, Result::InsufficientInformation},
                       {2, 16, Result::Ok}};
    for (const Case& c : cases) {
        PThreadPoolWorkStealing pool(c.workers, c.capacity);
        pool.stop();
        EXPECT_EQ(pool.start(), c.start) << c.workers << " workers, capacity " << c.capacity;
        pool.stop();
        pool.stop();
    }
}

TEST_F(WorkStealingPool, WorkersAreNamedBelowNormalThreadsEachWithItsOwnAlignedScratch)
{
    auto& pool = startPool(4, 4);
    ASSERT_TRUE(kickHeldJobsUntilEveryWorkerHoldsOne(4));

    const int mainNice = Platform::threadNiceValue(Platform::currentThreadId());
    auto* scratch0 = static_cast<uint8_t*>(m_jobs[0].m_scratch);
    std::set<uint32_t> threads;
    for (uint32_t i = 0; i < 4; ++i) {
        const RecordingJob& job = m_jobs[i];
        EXPECT_EQ(job.m_workerIndex, i);
        EXPECT_EQ(job.m_scratch, scratch0 + i * kScratchSize);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(job.m_scratch) % 128, 0u);
        EXPECT_EQ(job.m_scratchSize, kScratchSize);
        // "VudadEngineWorkerThread<i>", cut by the platform to the kernel's 15 characters.
        EXPECT_STREQ(job.m_threadName, "VudadEngineWork");
        EXPECT_GT(job.m_nice, mainNice) << "below normal priority";
        EXPECT_NE(job.m_threadId, Platform::currentThreadId());
        threads.insert(job.m_threadId);
    }
    EXPECT_EQ(threads.size(), 4u);
    m_stepper.releaseAll();
    pool.waitForJob(&m_jobs[0]);
}

TEST_F(WorkStealingPool, SplitsTenJobsOverFourWorkersAndStealsFromTheFollowingShares)
{
    auto& pool = startPool(4, 16);
    // Shares 0-1, 2-4, 5-6 and 7-9: each worker starts on the first job of its own.
    ASSERT_TRUE(kickHeldJobsUntilEveryWorkerHoldsOne(10));
    std::map<int, uint32_t> firstJobs;
    for (const JobStepper::Start& start : m_stepper.starts())
        firstJobs[start.job] = start.worker;
    EXPECT_EQ(firstJobs, (std::map<int, uint32_t>{{0, 0}, {2, 1}, {5, 2}, {7, 3}}));

    // Only worker 3 is let go: it finishes its share, then takes what is left of worker 0's, 1's
    // and 2's in that order, while their owners are still busy with their first jobs.
    const struct
    {
        int finished;
        int next;
    } steps[] = {{7, 8}, {8, 9}, {9, 1}, {1, 3}, {3, 4}, {4, 6}};
    size_t started = 4;
    for (const auto& step : steps) {
        m_stepper.release(step.finished);
        ASSERT_TRUE(m_stepper.waitForStarts(++started)) << "after job " << step.finished;
        EXPECT_EQ(m_stepper.starts().back(), (JobStepper::Start{step.next, 3})) << "after job " << step.finished;
    }

    m_stepper.releaseAll();
    pool.waitForJob(&m_jobs[0]);
    EXPECT_EQ(m_stepper.starts().size(), 10u);
    for (const RecordingJob& job : m_jobs)
        EXPECT_EQ(job.m_runs, 1);
}

TEST_F(WorkStealingPool, RunsEveryJobOnceOverManyBatchesAndItsResultIsVisibleAfterTheWait)
{
    constexpr uint32_t kCapacity = 32;
    constexpr uint32_t kJobCount = 40 * kCapacity + 5;
    auto& pool = startPool(4, kCapacity);
    std::vector<uint64_t> results(kJobCount);
    for (uint32_t i = 0; i < kJobCount; ++i) {
        RecordingJob& job = makeJob([&results, i](uint32_t) {
            results[i] = uint64_t(i) * i + 1; // plain memory, published by the wait
            return Result::Ok;
        });
        pool.addJobAndKickWhenFull(&job);
        EXPECT_EQ(job.m_batchNumber, i / kCapacity);
    }
    for (RecordingJob& job : m_jobs)
        pool.waitForJob(&job); // the last batch is kicked here; older ones have finished or are waited for

    std::map<uint32_t, uint32_t> jobsPerWorker;
    for (uint32_t i = 0; i < kJobCount; ++i) {
        EXPECT_EQ(m_jobs[i].m_runs, 1) << "job " << i;
        EXPECT_EQ(results[i], uint64_t(i) * i + 1) << "job " << i;
        ++jobsPerWorker[m_jobs[i].m_workerIndex];
    }
    EXPECT_LE(jobsPerWorker.rbegin()->first, 3u);
}

TEST_F(WorkStealingPool, TheJobPastTheCapacityIsRefusedWith14AndAFullBatchIsKickedBeforeMore)
{
    constexpr uint32_t kCapacity = 2048;
    auto& pool = startPool(2, kCapacity);
    for (uint32_t i = 0; i < kCapacity; ++i)
        ASSERT_EQ(pool.addJob(&makeJob()), Result::Ok);
    RecordingJob& extra = makeJob();
    EXPECT_EQ(pool.addJob(&extra), Result::ResourceUnavailable);

    // The batch is full through addJob: kicking and retrying keeps the job list's end intact.
    pool.addJobAndKickWhenFull(&extra);
    EXPECT_EQ(extra.m_batchNumber, 1u);
    pool.waitForJob(&m_jobs[0]);
    pool.waitForJob(&extra);
    for (const RecordingJob& job : m_jobs)
        EXPECT_EQ(job.m_runs, 1);
}

TEST_F(WorkStealingPool, AddJobAndKickWhenFullKicksAtExactlyTheCapacity)
{
    constexpr uint32_t kCapacity = 8;
    auto& pool = startPool(2, kCapacity);
    for (uint32_t i = 0; i + 1 < kCapacity; ++i)
        pool.addJobAndKickWhenFull(&makeJob());
    for (const RecordingJob& job : m_jobs)
        EXPECT_EQ(job.m_runs, 0) << "not kicked yet";

    pool.addJobAndKickWhenFull(&makeJob());
    RecordingJob& next = makeJob();
    ASSERT_EQ(pool.addJob(&next), Result::Ok);
    EXPECT_EQ(next.m_batchNumber, 1u) << "the full batch went out";
    pool.waitForJob(&m_jobs[0]);
    for (uint32_t i = 0; i < kCapacity; ++i)
        EXPECT_EQ(m_jobs[i].m_runs, 1);
    pool.waitForJob(&next);
    EXPECT_EQ(next.m_runs, 1);
}

TEST_F(WorkStealingPool, TheFirstJobOfABatchWaitsUntilTheBatchTwoBackHasFinished)
{
    auto& pool = startPool(2, 8);
    std::atomic<bool> heldFinished{false};
    pool.addJob(&makeJob([&](uint32_t worker) {
        m_stepper.hold(0, worker);
        heldFinished = true;
        return Result::Ok;
    }));
    pool.kick();
    // Batch 1 runs on the other worker and lets batch 0's job go.
    pool.addJob(&makeJob([&](uint32_t) {
        m_stepper.release(0);
        return Result::Ok;
    }));
    pool.kick();

    ASSERT_EQ(pool.addJob(&makeJob()), Result::Ok);
    EXPECT_TRUE(heldFinished);
    EXPECT_EQ(m_jobs[2].m_batchNumber, 2u);
    pool.waitForJob(&m_jobs[2]);
    EXPECT_EQ(m_jobs[2].m_runs, 1);
}

TEST_F(WorkStealingPool, WaitingForAJobThreeBatchesOldReturnsAtOnce)
{
    auto& pool = startPool(2, 8);
    RecordingJob& old = makeJob();
    pool.addJob(&old);
    pool.kick();
    pool.addJob(&makeJob());
    pool.kick();
    pool.addJob(&makeHeldJob(0)); // batch 2 reuses batch 0's parity and stays busy
    pool.kick();

    auto waiting = std::async(std::launch::async, [&] { pool.waitForJob(&old); });
    const bool returned = waiting.wait_for(JobStepper::kHangGuard) == std::future_status::ready;
    m_stepper.releaseAll();
    waiting.wait();
    EXPECT_TRUE(returned);
    EXPECT_EQ(old.m_runs, 1);
}

// Stopping while kicked batches are still out could leave a worker waiting for ever (the stop's
// release could pass the semaphore's maximum); stop now lets them finish first.
TEST_F(WorkStealingPool, StopWithTwoBatchesStillOutLetsThemFinishAndThePoolStartsAgain)
{
    auto& pool = startPool(2, 8);
    ASSERT_TRUE(kickHeldJobsUntilEveryWorkerHoldsOne(2));
    RecordingJob& later = makeJob();
    pool.addJob(&later);
    pool.kick();

    auto stopping = std::async(std::launch::async, [&] { pool.stop(); });
    m_stepper.releaseAll();
    stopping.get();
    EXPECT_EQ(later.m_runs, 1);
    pool.stop();

    ASSERT_EQ(pool.start(), Result::Ok);
    RecordingJob& again = makeJob();
    ASSERT_EQ(pool.addJob(&again), Result::Ok);
    pool.waitForJob(&again);
    EXPECT_EQ(again.m_runs, 1);
}
