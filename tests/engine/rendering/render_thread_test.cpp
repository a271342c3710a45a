#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/render_context_lock.h"
#include "engine/rendering/render_thread.h"
#include "tests/engine/rendering/render_test_support.h"
#include "tests/support/wait_until.h"

using namespace Vudad;
using namespace Vudad::PRendering;
using vtest::RendererTest;

namespace {

PRenderThread& renderThread()
{
    return PRenderThread::getInstance();
}

} // namespace

TEST(RenderThread, FinishAndTerminateBeforeInitializeReturnAtOnce)
{
    ASSERT_NE(renderThread().getState(), static_cast<uint32_t>(PRenderThread::StateRunning));
    EXPECT_EQ(renderThread().finish(), 0u);
    renderThread().terminate();
    // Submitting takes no slot either, so a later start still sees the first slot first.
    EXPECT_EQ(renderThread().submit(nullptr, nullptr, nullptr), 21u);

    ASSERT_EQ(initializeRenderMutex(), 0u);
    ASSERT_EQ(renderThread().initialize(), 0u);
    EXPECT_EQ(renderThread().initialize(), 0u);
    PSemaphore done;
    ASSERT_EQ(done.initialize(0, 1), 0u);
    EXPECT_EQ(renderThread().submit(nullptr, nullptr, &done), 0u);
    EXPECT_EQ(done.wait(), 0u); // an empty batch still signals its completion
    done.terminate();
    renderThread().terminate();
    EXPECT_EQ(renderThread().getState(), static_cast<uint32_t>(PRenderThread::StateStopped));
    renderThread().terminate();
    EXPECT_EQ(renderThread().finish(), 0u);
}

TEST_F(RendererTest, TheSeventeenthSubmitBlocksUntilTheThreadFreesASlot)
{
    std::atomic<int> submitted{0};
    std::thread submitter;
    {
        // The thread takes the first slot and then waits for the context.
        PRenderContextLock lock;
        submitter = std::thread([&] {
            for (int i = 0; i < 17; ++i) {
                renderThread().submit(nullptr, nullptr, nullptr);
                ++submitted;
            }
        });
        ASSERT_TRUE(vtest::waitUntil([&] { return submitted == 16; }));
        std::this_thread::sleep_for(vtest::kQuietPeriod);
        EXPECT_EQ(submitted, 16);
    }
    submitter.join();
    EXPECT_EQ(submitted, 17);
    EXPECT_EQ(renderThread().finish(), 0u);
}

TEST_F(RendererTest, TheSecondPresentWaitsForTheFirstSwap)
{
    std::atomic<bool> presented{false};
    std::thread second;
    {
        PRenderContextLock lock;
        ASSERT_EQ(renderer.present(), 0u); // the first does not wait
        ASSERT_EQ(renderer.submit(), 0u);
        second = std::thread([&] {
            EXPECT_EQ(renderer.present(), 0u);
            presented = true;
        });
        std::this_thread::sleep_for(vtest::kQuietPeriod);
        EXPECT_FALSE(presented);
    }
    second.join();
    EXPECT_TRUE(presented);
    EXPECT_EQ(renderer.getPresentedFrameCount(), 2u);
}

// Counts the bindings of the context on the render thread.
struct CountingHooks
{
    static inline std::atomic<int> made{0};
    static constexpr PRenderContextHooks kHooks{[] {
                                                    ++made;
                                                    return PResult(Result::Ok);
                                                },
                                                [] { return PResult(Result::Ok); }};
};

TEST_F(RendererTest, TheThreadKeepsTheContextThroughAShortWaitAndLetsItGoWhenAnotherThreadAsks)
{
    setRenderContextHooks(&CountingHooks::kHooks);
    // A batch that comes right after the last one ran finds the context still bound. The gap is
    // far below the thread's keeping time; a few tries leave room for a preempted test thread.
    bool kept = false;
    for (int attempt = 0; attempt < 5 && !kept; ++attempt) {
        ASSERT_EQ(renderer.finish(), 0u);
        const int before = CountingHooks::made;
        ASSERT_EQ(renderThread().submit(nullptr, nullptr, nullptr), 0u);
        ASSERT_EQ(renderer.finish(), 0u);
        kept = CountingHooks::made == before;
    }
    EXPECT_TRUE(kept);
    // Meanwhile another thread that asks gets the context (the thread's wait is a few
    // milliseconds at most, far below what a wall-clock check on a busy machine could tell).
    ASSERT_EQ(renderThread().submit(nullptr, nullptr, nullptr), 0u);
    {
        PRenderContextLock lock;
        EXPECT_TRUE(holdsRenderContext());
    }
    setRenderContextHooks(nullptr);
}

TEST_F(RendererTest, FinishReturnsOnceEverySubmittedBatchHasRun)
{
    std::atomic<int> calls{0};
    struct Counter
    {
        static void count(const PRenderCallbackContext* context)
        {
            ++*static_cast<std::atomic<int>*>(context->m_argument);
        }
    };
    PRenderCommand records[3]{};
    for (PRenderCommand& record : records) {
        record.m_opcode = OpcodeCallback;
        record.word(2).p = reinterpret_cast<void*>(&Counter::count);
        record.word(3).p = &calls;
    }
    ASSERT_EQ(renderThread().submit(records, records + 2, nullptr), 0u);
    ASSERT_EQ(renderThread().submit(records + 2, records + 3, nullptr), 0u);
    EXPECT_EQ(renderer.finish(), 0u);
    EXPECT_EQ(calls, 3);
}
