#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/core/thread.h"
#include "engine/platform/result.h"

namespace Vudad {

// Any unit of work handed to a pool. The pool never owns or frees a job.
class PThreadPoolJob
{
public:
    virtual ~PThreadPoolJob() = default;

    // Runs on a worker, with memory that only this worker uses while the job runs.
    virtual PResult execute(void* scratch, uint32_t scratchSize, uint32_t workerIndex) = 0;

    uint32_t m_userData = 0;    // the job's own; the pool never touches it
    uint32_t m_batchNumber = 0; // written when the job is added, read by waitForJob
};

// The engine's job pool. Jobs are collected into a batch and handed to the workers at once by kick.
// One thread submits; the pool is not safe for several submitters at once.
class PThreadPool
{
public:
    struct PWorkerRecord
    {
        PThreadPool* m_pool = nullptr;
        uint8_t* m_scratch = nullptr;
        PThread m_thread;
        uint8_t m_started = 0;
        uint16_t m_workerIndex = 0;
        uint16_t m_workerCount = 0;
        std::atomic<uint8_t> m_stopRequested{0};
    };

    PThreadPool(uint32_t workerCount, uint32_t jobCapacity);
    PThreadPool(const PThreadPool&) = delete;
    PThreadPool& operator=(const PThreadPool&) = delete;

    virtual uint32_t workerMain(PWorkerRecord* worker) = 0; // the thread's exit code
    virtual ~PThreadPool();
    virtual PResult start() = 0;
    virtual void stop() = 0; // harmless on a pool never started or already stopped
    virtual PResult addJob(PThreadPoolJob* job) = 0;
    virtual PResult addJobAndKickWhenFull(PThreadPoolJob* job) = 0;
    virtual void kick() = 0;
    virtual void waitForJob(PThreadPoolJob* job) = 0;

    // Process-wide parameters, read when the process pool is created and started.
    static void setWorkerCount(uint32_t count);
    static void setScratchSize(uint32_t bytes);
    static void setStackSize(uint32_t bytes);
    static void setMaxJobs(uint32_t count);
    static uint32_t getWorkerCount();

    // The process pool, chosen by the worker count on the first call and kept from then on.
    static PThreadPool* getThreadPool();

protected:
    static constexpr size_t kScratchAlignment = 128; // keeps workers' scratch off each other's cache lines

    static uint32_t scratchSizeSetting();
    static uint32_t stackSizeSetting();

    // Zeroed; null when out of memory.
    static PThreadPoolJob** allocateJobList(uint32_t capacity);

    // Result::Ok, Result::OutOfMemory, or Result::UnknownError from the first worker that cannot be
    // created (those before it keep running).
    PResult startThreads(uint32_t scratchSize, uint32_t stackSize);
    void stopThreads(); // joins the workers and frees what startThreads allocated

    PWorkerRecord* m_workers = nullptr;
    uint32_t m_workerCount;
    uint8_t* m_scratch = nullptr; // one block per worker, each scratch size bytes from the last
    uint32_t m_scratchSize = 0;
    uint32_t m_jobCapacity;
    PThreadPoolJob** m_evenJobs = nullptr; // the job list of even-numbered batches
};

// The engine's worker-count setting; must precede the engine start, which creates the pool.
void setWorkerThreadCount(uint32_t count);

} // namespace Vudad
