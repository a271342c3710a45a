/*
 * Splits each kicked batch into one range of jobs per worker and wakes the workers through the
 * start semaphore of the batch's parity. A worker drains its own range, then the others', and
 * reports once on the matching done semaphore. collect takes those reports before addJob reuses
 * that parity's list and queues. The batch number, job count and collected flags are plain fields,
 * so calls that add, kick, wait or stop must not overlap, and start must succeed before the first
 * job.
 */
#include "engine/core/thread_pool_work_stealing.h"

#include <initializer_list>
#include <new>

#include "engine/core/memory.h"

namespace Vudad {

namespace {

uint32_t parityOf(uint32_t batchNumber)
{
    return batchNumber & 1;
}

// Worker i's share of n jobs over w workers starts here and ends where worker i + 1's starts.
uint32_t firstJobOfShare(uint32_t jobCount, uint32_t worker, uint32_t workerCount)
{
    // For 10 jobs and 4 workers the starts are 0, 2, 5 and 7 and the end is 10, giving shares of
    // 2, 3, 2 and 3. The 64-bit product keeps large counts from overflowing.
    return static_cast<uint32_t>(uint64_t(jobCount) * worker / workerCount);
}

} // namespace

PThreadPoolWorkStealing::PThreadPoolWorkStealing(uint32_t workerCount, uint32_t jobCapacity)
    : PThreadPool(workerCount, jobCapacity)
{
}

PThreadPoolWorkStealing::~PThreadPoolWorkStealing()
{
    stop();
}

PThreadPoolJob** PThreadPoolWorkStealing::jobList(uint32_t batchNumber) const
{
    return parityOf(batchNumber) ? m_oddJobs : m_evenJobs;
}

PResult PThreadPoolWorkStealing::start()
{
    if (m_workerCount == 0 || m_jobCapacity == 0)
        return Result::InsufficientInformation;

    m_timelines = static_cast<PProfiling::PProcessorProfileTimelineCpu*>(
        engineNew(sizeof(PProfiling::PProcessorProfileTimelineCpu) * m_workerCount));
    if (!m_timelines)
        return Result::OutOfMemory;
    for (uint32_t i = 0; i < m_workerCount; ++i)
        new (&m_timelines[i]) PProfiling::PProcessorProfileTimelineCpu();

    auto* queues = static_cast<PQueueRecord*>(engineNew(sizeof(PQueueRecord) * 2 * m_workerCount));
    if (!queues)
        return Result::OutOfMemory;
    for (uint32_t i = 0; i < 2 * m_workerCount; ++i)
        new (&queues[i]) PQueueRecord{&m_timelines[i % m_workerCount]};
    m_queues[0] = queues;
    m_queues[1] = queues + m_workerCount;

    if (PResult result = createSemaphores())
        return result;
    m_oddJobs = allocateJobList(m_jobCapacity);
    if (!m_oddJobs)
        return Result::OutOfMemory;
    m_parityCollected[0] = m_parityCollected[1] = 1;
    // Threads come last because a running worker uses the semaphores and queues straight away.
    return startThreads(scratchSizeSetting(), stackSizeSetting());
}

PResult PThreadPoolWorkStealing::createSemaphores()
{
    for (PCreatedSemaphore* semaphores : {m_doneSemaphores, m_startSemaphores}) {
        for (uint32_t parity = 0; parity < 2; ++parity) {
            if (PResult result = semaphores[parity].m_semaphore.initialize(0, m_workerCount))
                return result;
            semaphores[parity].m_created = 1;
        }
    }
    return Result::Ok;
}

void PThreadPoolWorkStealing::closeSemaphores()
{
    for (PCreatedSemaphore* semaphores : {m_doneSemaphores, m_startSemaphores}) {
        for (uint32_t parity = 0; parity < 2; ++parity) {
            if (semaphores[parity].m_created)
                semaphores[parity].m_semaphore.terminate();
            semaphores[parity].m_created = 0;
        }
    }
}

void PThreadPoolWorkStealing::destroyTimelines()
{
    if (!m_timelines)
        return;
    for (uint32_t i = 0; i < m_workerCount; ++i)
        m_timelines[i].~PProcessorProfileTimelineCpu();
    engineDelete(m_timelines);
    m_timelines = nullptr;
}

void PThreadPoolWorkStealing::stop()
{
    // Null before start gets this far and again after a stop, so a repeated stop skips this work.
    const bool started = m_queues[0] != nullptr;
    if (started) {
        // Workers wait on the filling batch's parity only once nothing kicked is left; releasing it
        // while a batch is still out could pass the semaphore's maximum and leave a worker waiting.
        collect(0);
        collect(1);
        if (m_workers) {
            for (uint32_t i = 0; i < m_workerCount; ++i)
                m_workers[i].m_stopRequested = 1;
        }
        m_startSemaphores[parityOf(m_batchNumber)].m_semaphore.signal(static_cast<int32_t>(m_workerCount), nullptr);
    }
    stopThreads();
    if (started) {
        closeSemaphores();
        engineFree(m_oddJobs);
        m_oddJobs = nullptr;
        // Both parities' records are one block, so m_queues[0] reaches all of them and is the one
        // pointer to delete.
        for (uint32_t i = 0; i < 2 * m_workerCount; ++i)
            m_queues[0][i].~PQueueRecord();
        engineDelete(m_queues[0]);
        m_queues[0] = m_queues[1] = nullptr;
    }
    // Outside the test above, since start can fail after making the timelines but before m_queues
    // is set.
    destroyTimelines();
    m_jobsInFillingBatch = 0; // its job list is gone
}

void PThreadPoolWorkStealing::collect(uint32_t parity)
{
    if (m_parityCollected[parity])
        return;
    // Each worker reports after its pass over every queue, so one count from each means no job of
    // the batch is still running. Without the flag, a second call would wait for counts already
    // taken.
    for (uint32_t i = 0; i < m_workerCount; ++i)
        m_doneSemaphores[parity].m_semaphore.wait();
    m_parityCollected[parity] = 1;
}

PResult PThreadPoolWorkStealing::addJob(PThreadPoolJob* job)
{
    collect(parityOf(m_batchNumber)); // the batch two back shares this batch's job list
    job->m_batchNumber = m_batchNumber;
    if (m_jobsInFillingBatch >= m_jobCapacity)
        return Result::ResourceUnavailable;
    jobList(m_batchNumber)[m_jobsInFillingBatch++] = job;
    return Result::Ok;
}

PResult PThreadPoolWorkStealing::addJobAndKickWhenFull(PThreadPoolJob* job)
{
    // A batch filled through addJob goes out first, so the job never lands past the list's end.
    if (m_jobsInFillingBatch >= m_jobCapacity)
        kick();
    PResult result = addJob(job);
    if (result == Result::Ok && m_jobsInFillingBatch == m_jobCapacity)
        kick();
    return result;
}

void PThreadPoolWorkStealing::kick()
{
    if (m_jobsInFillingBatch == 0)
        return;
    m_kickedBatchNumber = m_batchNumber;
    const uint32_t parity = parityOf(m_kickedBatchNumber);
    const uint32_t jobCount = m_jobsInFillingBatch;
    m_jobsInKickedBatch = jobCount;
    m_parityCollected[parity] = 0;
    ++m_batchNumber;
    m_jobsInFillingBatch = 0;

    PThreadPoolJob** jobs = jobList(m_kickedBatchNumber);
    for (uint32_t i = 0; i < m_workerCount; ++i) {
        PQueueRecord& queue = m_queues[parity][i];
        queue.m_nextJob = jobs + firstJobOfShare(jobCount, i, m_workerCount);
        queue.m_end = jobs + firstJobOfShare(jobCount, i + 1, m_workerCount);
    }
    // The ranges must be written before this signal, which lets the workers read the non-atomic
    // m_end.
    m_startSemaphores[parity].m_semaphore.signal(static_cast<int32_t>(m_workerCount), nullptr);
}

void PThreadPoolWorkStealing::waitForJob(PThreadPoolJob* job)
{
    if (job->m_batchNumber == m_batchNumber)
        kick();
    // While batch 5 fills, a job of batch 2 is 3 back: batch 4 collected it before taking its
    // list. A job of batch 3 or 4 may still be running. The unsigned difference holds when the
    // numbers wrap.
    if (m_batchNumber - job->m_batchNumber > 2)
        return; // its job list has been reused since, so it has finished
    collect(parityOf(job->m_batchNumber));
}

void PThreadPoolWorkStealing::runQueue(PQueueRecord& queue, const PWorkerRecord& worker)
{
    PThreadPoolJob** next = queue.m_nextJob.load();
    while (next < queue.m_end) {
        // Success moves the shared pointer on and leaves next at the slot this worker now owns. A
        // weak exchange can also fail with next unchanged, and then the loop simply tries again.
        if (!queue.m_nextJob.compare_exchange_weak(next, next + 1))
            continue; // another worker claimed it; next now holds the fresh address
        PThreadPoolJob* job = *next;
        if (!job)
            return;
        job->execute(worker.m_scratch, m_scratchSize, worker.m_workerIndex);
        next = queue.m_nextJob.load();
    }
}

uint32_t PThreadPoolWorkStealing::workerMain(PWorkerRecord* worker)
{
    const uint32_t index = worker->m_workerIndex;
    const uint32_t count = worker->m_workerCount;
    // Batch numbers rise by one per kick, so alternating parity meets the batches in order and a
    // worker takes one start count per batch.
    for (uint32_t parity = 0;; parity ^= 1) {
        m_startSemaphores[parity].m_semaphore.wait();
        if (worker->m_stopRequested)
            return 0;
        // Worker 2 of 4 visits shares 2, 3, 0 and 1.
        for (uint32_t j = 0; j < count; ++j)
            runQueue(m_queues[parity][(index + j) % count], *worker);
        m_doneSemaphores[parity].m_semaphore.signal(1, nullptr);
    }
}

} // namespace Vudad
