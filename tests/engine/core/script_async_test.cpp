/*
 * Tests deferred jobs held in headers, the buffer that queues and runs them, and the batches
 * attached to such a buffer. A header runs its job through run or getAsyncResult and ends in the
 * Done state, with the result stored in the header itself. The job functions count their runs in a
 * global that the fixture resets, which lets tests tell a real run from a skipped one. Headers,
 * batches and blocks are owned by the tests; the buffer only links to them.
 */
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "engine/core/script_async.h"
#include "engine/core/script_object.h"
#include "tests/engine/core/script_test_support.h"

using namespace Vudad;
using namespace Vudad::PScripting;

namespace {

int g_jobRuns = 0;

// Makes the header its own result.
PResult markDone(PAsyncProcessHeader* header)
{
    ++g_jobRuns;
    header->m_resultObject = header;
    header->m_resultClass = getClassDescriptor<PAsyncProcessHeader>();
    return Result::Ok;
}

PResult fail(PAsyncProcessHeader*)
{
    ++g_jobRuns;
    return Result::CorruptData;
}

class Batch final : public PAsyncProcessBatch
{
public:
    PResult process() override { return Result::Ok; }
};

class AsyncProcessing : public testing::Test
{
protected:
    void SetUp() override { g_jobRuns = 0; }
};

} // namespace

TEST_F(AsyncProcessing, AHeaderRunsItsJobOnce)
{
    PAsyncProcessHeader header;
    header.m_job = &markDone;
    EXPECT_EQ(header.run(), Result::Ok);
    EXPECT_EQ(header.m_state.load(), uint32_t(PAsyncProcessHeader::Done));
    // A header already Done returns Ok without calling the job again, so the counter stays at 1.
    EXPECT_EQ(header.run(), Result::Ok);
    EXPECT_EQ(g_jobRuns, 1);

    PAsyncProcessHeader failing;
    failing.m_job = &fail;
    EXPECT_EQ(failing.run(), Result::CorruptData);
    // Done means finished, not successful; here the failure shows only in the value run returned.
    EXPECT_EQ(failing.m_state.load(), uint32_t(PAsyncProcessHeader::Done));

    PAsyncProcessHeader empty; // no job: done at once, not a call through null
    EXPECT_EQ(empty.run(), Result::Ok);
}

TEST_F(AsyncProcessing, GetAsyncResultRunsANewJobAndWaitsForARunningOne)
{
    PAsyncProcessHeader header;
    header.m_job = &markDone;
    PTypedObject result = header.getAsyncResult();
    EXPECT_EQ(result.m_object, &header);
    EXPECT_EQ(result.m_classDescriptor, getClassDescriptor<PAsyncProcessHeader>());

    PAsyncProcessHeader running;
    // Set by hand to imitate a job under way on another thread, so getAsyncResult has to wait
    // instead of starting one.
    running.m_state = PAsyncProcessHeader::Running;
    std::thread finisher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        running.m_state = PAsyncProcessHeader::Done;
    });
    // No job stored a result in this header, so the wait ends with a null object.
    EXPECT_EQ(running.getAsyncResult().m_object, nullptr);
    EXPECT_EQ(running.m_state.load(), uint32_t(PAsyncProcessHeader::Done));
    finisher.join();
    EXPECT_EQ(g_jobRuns, 1);
}

TEST_F(AsyncProcessing, ScriptsWaitForTheResultThroughTheHeader)
{
    ScriptTest::LuaState lua;
    getClassDescriptor<PAsyncProcessHeader>()->registerMembers();
    PAsyncProcessHeader header;
    header.m_job = &markDone;
    pushScriptObject(lua.L, &header, getClassDescriptor<PAsyncProcessHeader>());
    lua_setglobal(lua.L, "header");
    // An empty string from run means the script raised no error.
    ASSERT_EQ(lua.run("result = header:getAsyncResult()"), "");
    lua_getglobal(lua.L, "result");
    ASSERT_NE(checkScriptObject(lua.L, -1), nullptr);
    EXPECT_EQ(checkScriptObject(lua.L, -1)->m_handle, &header);
}

TEST_F(AsyncProcessing, TheBufferRunsItsQueueUntilTheFirstFailure)
{
    PAsyncProcessBuffer buffer;
    PAsyncProcessHeader first, failing, last;
    first.m_job = &markDone;
    failing.m_job = &fail;
    last.m_job = &markDone;
    buffer.append(&first);
    buffer.append(&failing);
    buffer.append(&last);
    EXPECT_EQ(buffer.process(), Result::CorruptData);
    // The first job and the failing one ran; the third was left untouched.
    EXPECT_EQ(g_jobRuns, 2);
    EXPECT_EQ(last.m_state.load(), uint32_t(PAsyncProcessHeader::NotStarted));
    // The tail is the address of the last header's link field, still in place after the failed
    // run.
    EXPECT_EQ(buffer.m_tail, &last.m_next);
}

TEST_F(AsyncProcessing, BatchesLeaveTheirBufferWhicheverGoesFirst)
{
    auto buffer = std::make_unique<PAsyncProcessBuffer>();
    PAsyncProcessBuffer other;
    Batch kept;
    {
        Batch shortLived;
        buffer->addBatch(&kept);
        buffer->addBatch(&shortLived);
        EXPECT_EQ(other.removeBatch(&kept), Result::NotFound);
        // Batches are added at the front, so the later one heads the list.
        EXPECT_EQ(buffer->m_batches, &shortLived);
    }
    EXPECT_EQ(buffer->m_batches, &kept);
    EXPECT_EQ(buffer->removeBatch(&kept), Result::Ok);
    EXPECT_EQ(buffer->removeBatch(&kept), Result::NotFound);
    buffer->addBatch(&kept);
    // Destroying the buffer with a batch still attached must detach it, or the batch would keep a
    // dangling owner.
    buffer.reset();
    EXPECT_EQ(kept.m_owner, nullptr);
    EXPECT_EQ(kept.m_nextBatch, nullptr);
}

TEST_F(AsyncProcessing, DrainingGivesUpAtABlockThatStaysBusy)
{
    PAsyncProcessHeader done, busy;
    // The busy header below is never run or marked Done, so waiting for it without limit would
    // hang the test.
    done.m_state = PAsyncProcessHeader::Done;
    // From the last block round to the busy second one; the writer is beyond it.
    PAsyncProcessBufferBlock blocks[4] = {{nullptr}, {&busy}, {&done}, {&done}};
    PAsyncProcessBuffer buffer;
    ASSERT_EQ(buffer.m_lock.initialize(), Result::Ok);
    buffer.m_start = blocks;
    buffer.m_end = blocks + 4;
    // Reading goes from index 3, wraps to the empty block 0 and meets the busy header at 1, before
    // the write position at 2.
    buffer.m_read = blocks + 3;
    buffer.m_write = blocks + 2;
    buffer.drain(); // returns although the busy block never finishes
    EXPECT_EQ(buffer.m_read, nullptr);
    EXPECT_EQ(buffer.m_write, nullptr);
    EXPECT_EQ(buffer.m_start, nullptr);
}
