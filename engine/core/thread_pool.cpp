/*
 * Holds the process-wide pool settings, picks the process pool and provides the thread start and
 * stop shared by pool classes. The first getThreadPool call reads the worker count and job
 * capacity, so setters for those must run before it. startThreads allocates the records, job list
 * and scratch memory, then launches threads that enter the pool's workerMain through runWorker.
 * stopThreads undoes this, including after a start that failed halfway.
 */
#include "engine/core/thread_pool.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/memory.h"
#include "engine/core/thread_pool_immediate.h"
#include "engine/core/thread_pool_work_stealing.h"

namespace Vudad {

namespace {

// The values in force until the engine start sets its own.
uint32_t s_workerCount = 1;
uint32_t s_scratchSize = 262144;
uint32_t s_stackSize = 10240;
uint32_t s_jobCapacity = 1024;

// Thread entries are plain functions, so the record passed as argument leads back to the pool and
// its virtual workerMain.
uint32_t runWorker(void* argument)
{
    auto* worker = static_cast<PThreadPool::PWorkerRecord*>(argument);
    return worker->m_pool->workerMain(worker);
}

PThreadPool* createProcessPool()
{
    // Counts 0 and 1 both take the immediate pool; the work-stealing pool is constructed only from
    // 2 up.
    if (s_workerCount < 2)
        return PThreadPoolImmediate::getInstance();
    static PThreadPoolWorkStealing pool(s_workerCount, s_jobCapacity);
    return &pool;
}

} // namespace

PThreadPool::PThreadPool(uint32_t workerCount, uint32_t jobCapacity)
    : m_workerCount(workerCount), m_jobCapacity(jobCapacity)
{
}

PThreadPool::~PThreadPool() = default;

void PThreadPool::setWorkerCount(uint32_t count)
{
    s_workerCount = count;
}

void PThreadPool::setScratchSize(uint32_t bytes)
{
    s_scratchSize = bytes;
}

void PThreadPool::setStackSize(uint32_t bytes)
{
    s_stackSize = bytes;
}

void PThreadPool::setMaxJobs(uint32_t count)
{
    s_jobCapacity = count;
}

uint32_t PThreadPool::getWorkerCount()
{
    return s_workerCount;
}

uint32_t PThreadPool::scratchSizeSetting()
{
    return s_scratchSize;
}

uint32_t PThreadPool::stackSizeSetting()
{
    return s_stackSize;
}

PThreadPool* PThreadPool::getThreadPool()
{
    static PThreadPool* const pool = createProcessPool();
    return pool;
}

PThreadPoolJob** PThreadPool::allocateJobList(uint32_t capacity)
{
    size_t bytes = size_t(capacity) * sizeof(PThreadPoolJob*);
    auto* jobs = static_cast<PThreadPoolJob**>(engineAllocate(bytes, alignof(PThreadPoolJob*)));
    if (jobs)
        std::memset(jobs, 0, bytes);
    return jobs;
}

PResult PThreadPool::startThreads(uint32_t scratchSize, uint32_t stackSize)
{
    m_workers = static_cast<PWorkerRecord*>(engineNew(sizeof(PWorkerRecord) * m_workerCount));
    if (!m_workers)
        return Result::OutOfMemory;
    // engineNew gives raw memory. Constructing every record before any later step can fail lets
    // stopThreads test m_started and destroy them all.
    for (uint32_t i = 0; i < m_workerCount; ++i)
        new (&m_workers[i]) PWorkerRecord();
    m_evenJobs = allocateJobList(m_jobCapacity);
    if (!m_evenJobs)
        return Result::OutOfMemory;
    m_scratchSize = scratchSize;
    if (scratchSize > 0) {
        m_scratch = static_cast<uint8_t*>(engineAllocate(size_t(m_workerCount) * scratchSize, kScratchAlignment));
        if (!m_scratch)
            return Result::OutOfMemory;
    }

    for (uint32_t i = 0; i < m_workerCount; ++i) {
        PWorkerRecord& worker = m_workers[i];
        worker.m_pool = this;
        // With a scratch size of 262144, worker 2 starts at byte 524288. A size of 0 leaves each
        // worker a null pointer.
        worker.m_scratch = m_scratch + size_t(i) * scratchSize;
        worker.m_workerIndex = static_cast<uint16_t>(i);
        worker.m_workerCount = static_cast<uint16_t>(m_workerCount);

        char name[40];
        std::snprintf(name, sizeof(name), "VudadEngineWorkerThread%u", i);
        // The record must be filled in by now, because the new thread may read it before create
        // returns.
        PThreadDescription description(runWorker);
        description.m_argument = &worker;
        description.m_stackSize = stackSize;
        description.m_priority = ThreadPriorityBelowNormal;
        description.m_name = name; // copied by the thread before create returns
        if (PResult result = worker.m_thread.create(description))
            return result;
        // Set only after a successful create, so stopThreads never joins a thread that does not
        // exist.
        worker.m_started = 1;
    }
    return Result::Ok;
}

// Only joins and does not ask workers to end, so workerMain must already be on its way out or this
// waits forever. Joining comes before freeing because running workers still use the records, job
// list and scratch.
void PThreadPool::stopThreads()
{
    if (m_workers) {
        for (uint32_t i = 0; i < m_workerCount; ++i) {
            PWorkerRecord& worker = m_workers[i];
            if (worker.m_started) {
                worker.m_thread.join(nullptr);
                worker.m_thread.terminate();
                worker.m_started = 0;
            }
            worker.~PWorkerRecord();
        }
        engineDelete(m_workers);
        m_workers = nullptr;
    }
    engineFree(m_evenJobs);
    m_evenJobs = nullptr;
    engineFree(m_scratch);
    m_scratch = nullptr;
}

void setWorkerThreadCount(uint32_t count)
{
    PThreadPool::setWorkerCount(count);
}

} // namespace Vudad
