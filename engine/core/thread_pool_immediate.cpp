/*
 * Runs each job inside the call that adds it, on the caller's thread, so kick and waitForJob have
 * nothing left to do. Call start first: it allocates the one scratch buffer that the jobs are
 * handed in turn, and stop frees it.
 */
#include "engine/core/thread_pool_immediate.h"

#include "engine/core/memory.h"

namespace Vudad {

PThreadPoolImmediate::PThreadPoolImmediate() : PThreadPool(0, 0) {}

PThreadPoolImmediate::~PThreadPoolImmediate()
{
    stop();
}

PThreadPoolImmediate* PThreadPoolImmediate::getInstance()
{
    static PThreadPoolImmediate instance;
    return &instance;
}

uint32_t PThreadPoolImmediate::workerMain(PWorkerRecord*)
{
    return 0;
}

PResult PThreadPoolImmediate::start()
{
    m_scratchSize = scratchSizeSetting();
    if (m_scratchSize > 0) {
        m_scratch = static_cast<uint8_t*>(engineAllocate(m_scratchSize, kScratchAlignment));
        if (!m_scratch)
            return Result::OutOfMemory;
    }
    return Result::Ok;
}

void PThreadPoolImmediate::stop()
{
    engineFree(m_scratch);
    // Cleared so the destructor's stop after an explicit one does not free the buffer twice.
    m_scratch = nullptr;
}

PResult PThreadPoolImmediate::addJob(PThreadPoolJob* job)
{
    job->execute(m_scratch, m_scratchSize, 0);
    return Result::Ok;
}

PResult PThreadPoolImmediate::addJobAndKickWhenFull(PThreadPoolJob* job)
{
    return job->execute(m_scratch, m_scratchSize, 0);
}

void PThreadPoolImmediate::kick() {}

void PThreadPoolImmediate::waitForJob(PThreadPoolJob*) {}

} // namespace Vudad
