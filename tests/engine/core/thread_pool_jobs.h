#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/thread_pool.h"
#include "engine/platform/thread.h"

namespace vtest {

// A job that notes where and how it ran, then runs its body.
class RecordingJob : public Vudad::PThreadPoolJob
{
public:
    using Body = std::function<Vudad::PResult(uint32_t workerIndex)>;

    explicit RecordingJob(Body body = {}) : m_body(std::move(body)) {}

    Vudad::PResult execute(void* scratch, uint32_t scratchSize, uint32_t workerIndex) override
    {
        m_scratch = scratch;
        m_scratchSize = scratchSize;
        m_workerIndex = workerIndex;
        m_threadId = Vudad::Platform::currentThreadId();
        m_nice = Vudad::Platform::threadNiceValue(m_threadId);
        Vudad::Platform::currentThreadName(m_threadName, sizeof(m_threadName));
        m_runs.fetch_add(1);
        return m_body ? m_body(workerIndex) : Vudad::Result::Ok;
    }

    void* m_scratch = nullptr;
    uint32_t m_scratchSize = 0;
    uint32_t m_workerIndex = 0;
    uint32_t m_threadId = 0;
    int m_nice = 0;
    char m_threadName[32] = {};
    std::atomic<int> m_runs{0};

private:
    Body m_body;
};

// Holds jobs inside execute until the test lets each go. With every other worker held, the one
// worker the test frees is the only one claiming, so the job it takes next is fully determined.
class JobStepper
{
public:
    struct Start
    {
        int job;
        uint32_t worker;
        bool operator==(const Start&) const = default;
    };

    // Guards against a hang when the pool is wrong; correct code never comes near it.
    static constexpr std::chrono::seconds kHangGuard{10};

    void hold(int job, uint32_t worker)
    {
        std::unique_lock lock(m_mutex);
        m_starts.push_back({job, worker});
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_releasedAll || m_released.count(job) != 0; });
    }

    // False when fewer than count jobs ever start.
    bool waitForStarts(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kHangGuard, [&] { return m_starts.size() >= count; });
    }

    void release(int job)
    {
        std::lock_guard lock(m_mutex);
        m_released.insert(job);
        m_changed.notify_all();
    }

    void releaseAll()
    {
        std::lock_guard lock(m_mutex);
        m_releasedAll = true;
        m_changed.notify_all();
    }

    std::vector<Start> starts()
    {
        std::lock_guard lock(m_mutex);
        return m_starts;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Start> m_starts;
    std::set<int> m_released;
    bool m_releasedAll = false;
};

} // namespace vtest
