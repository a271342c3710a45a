#pragma once

#include "engine/core/thread_pool.h"

namespace Vudad {

// The pool of a machine without workers: every job runs at once on the calling thread, as worker 0.
class PThreadPoolImmediate final : public PThreadPool
{
public:
    PThreadPoolImmediate();
    ~PThreadPoolImmediate() override;

    static PThreadPoolImmediate* getInstance();

    uint32_t workerMain(PWorkerRecord* worker) override; // 0; there are no workers
    PResult start() override;                            // Result::Ok or Result::OutOfMemory
    void stop() override;
    PResult addJob(PThreadPoolJob* job) override;                // runs the job; 0
    PResult addJobAndKickWhenFull(PThreadPoolJob* job) override; // runs the job; its result
    void kick() override;
    void waitForJob(PThreadPoolJob* job) override;
};

} // namespace Vudad
