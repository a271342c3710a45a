#pragma once

#include "engine/core/event.h"
#include "engine/core/profile_timeline.h"
#include "engine/core/thread_pool.h"

namespace Vudad {

// A fixed set of workers that share each kicked batch evenly; a worker out of its own share takes
// jobs from the following workers' shares. Job lists and queues are double-buffered by the parity
// of the batch number, so the next batch fills while the last one runs; at most two kicked batches
// are unfinished at any time.
class PThreadPoolWorkStealing final : public PThreadPool
{
public:
    PThreadPoolWorkStealing(uint32_t workerCount, uint32_t jobCapacity);
    ~PThreadPoolWorkStealing() override;

    uint32_t workerMain(PWorkerRecord* worker) override;
    // Result::Ok, Result::InsufficientInformation (no workers or no capacity), Result::OutOfMemory or
    // Result::UnknownError.
    PResult start() override;
    void stop() override; // first lets every kicked batch finish
    // Result::Ok, or Result::ResourceUnavailable when the batch is full (the job is not added).
    PResult addJob(PThreadPoolJob* job) override;
    PResult addJobAndKickWhenFull(PThreadPoolJob* job) override; // kicks a full batch before and after adding
    void kick() override;
    void waitForJob(PThreadPoolJob* job) override;

private:
    // One worker's share of a kicked batch: [next job, end) of the batch's job list.
    struct PQueueRecord
    {
        PProfiling::PProcessorProfileTimelineCpu* m_timeline = nullptr;
        std::atomic<PThreadPoolJob**> m_nextJob{nullptr}; // claimed by owner and thieves alike
        PThreadPoolJob** m_end = nullptr;
    };

    struct PCreatedSemaphore
    {
        PSemaphore m_semaphore;
        uint8_t m_created = 0;
    };

    PThreadPoolJob** jobList(uint32_t batchNumber) const;
    void runQueue(PQueueRecord& queue, const PWorkerRecord& worker);
    void collect(uint32_t parity); // waits until the last batch of that parity has finished
    PResult createSemaphores();
    void closeSemaphores();
    void destroyTimelines();

    PProfiling::PProcessorProfileTimelineCpu* m_timelines = nullptr;
    PCreatedSemaphore m_startSemaphores[2];
    PCreatedSemaphore m_doneSemaphores[2];
    uint32_t m_batchNumber = 0;       // the batch being filled
    uint32_t m_kickedBatchNumber = 0; // the batch last kicked
    PThreadPoolJob** m_oddJobs = nullptr;
    uint32_t m_jobsInFillingBatch = 0;
    uint32_t m_jobsInKickedBatch = 0;
    uint8_t m_parityCollected[2] = {1, 1}; // every worker's report of that parity's last batch taken
    PQueueRecord* m_queues[2] = {};       // worker count records per parity, in one block
};

} // namespace Vudad
