/*
 * Checks a ring buffer that hands out blocks from one piece of memory, each behind a 16-byte
 * header. A busy block holds its space until it is released; an allocation that reaches one has to
 * wait for it, and one that does not fit before the end starts again at the front. The ring is a
 * single shared instance, so the fixture gives it memory before each test and takes it away
 * afterwards.
 */
#include <atomic>
#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/memory.h"
#include "engine/rendering/preprocess_ring_buffer.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

// The ring over the framework's 1 MiB block.
class PreprocessRingTest : public ::testing::Test
{
protected:
    static constexpr uint32_t kSize = 0x100000;

    void SetUp() override
    {
        memory = static_cast<uint8_t*>(engineAllocate(kSize, 16));
        ASSERT_EQ(ring.initialize(memory, kSize), 0u);
    }
    void TearDown() override
    {
        // The ring has to let go of the memory before it is freed, since the instance outlives the
        // test.
        ring.terminate();
        engineFree(memory);
    }

    PPreprocessRingBuffer& ring = PPreprocessRingBuffer::getInstance();
    uint8_t* memory = nullptr;
};

} // namespace

TEST(PreprocessRing, BeforeInitializeEveryAllocationIsNull)
{
    EXPECT_EQ(PPreprocessRingBuffer::getInstance().allocateBusy(16), nullptr);
    // Terminating a ring that has no memory is not an error.
    EXPECT_EQ(PPreprocessRingBuffer::getInstance().terminate(), 0u);
}

TEST_F(PreprocessRingTest, ABlockAsLargeAsTheRingIsRefusedOneHeaderLessFits)
{
    EXPECT_EQ(ring.allocate(1048560), nullptr); // 1,048,560 + 16 = the whole ring
    // With its header the block takes 1,048,560 bytes, which leaves exactly 16 at the end: room
    // for one more header, where m_next points.
    PPreprocessRingBufferBlock* block = ring.allocateBusy(1048544);
    ASSERT_EQ(reinterpret_cast<uint8_t*>(block), memory);
    EXPECT_EQ(block->m_busy, 1u);
    EXPECT_EQ(block->m_size, 1048544u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(block->m_next), memory + kSize - 16);
    EXPECT_EQ(block->getData(), memory + 16);
    block->release();
}

TEST_F(PreprocessRingTest, BlocksTakeTheirSizeRoundedTo16PlusAHeader)
{
    PPreprocessRingBufferBlock* first = ring.allocate(1);
    PPreprocessRingBufferBlock* second = ring.allocate(17);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(second), memory + 32);
    EXPECT_EQ(first->m_next, second);
    // The sizes round up to 16 and 32; with headers the blocks take 32 and 48 bytes.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(ring.getHead()), memory + 32 + 48);
    // Plain allocate does not mark the block as busy, so later allocations may take its space
    // without a release.
    EXPECT_EQ(first->m_busy, 0u);
}

TEST_F(PreprocessRingTest, ARequestThatPassesTheEndLeavesAFillerAndStartsAtTheStart)
{
    PPreprocessRingBufferBlock* big = ring.allocateBusy(kSize / 2);
    PPreprocessRingBufferBlock* middle = ring.allocateBusy(kSize / 4);
    // Frees the front half while middle stays busy, so the wrapped request finds room without
    // waiting.
    big->release();
    // 192 KiB are left before the end; 256 KiB do not fit there but do at the start.
    PPreprocessRingBufferBlock* wrapped = ring.allocateBusy(kSize / 4);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(wrapped), memory);
    PPreprocessRingBufferBlock* filler = middle->m_next;
    EXPECT_EQ(reinterpret_cast<uint8_t*>(filler), memory + kSize / 2 + kSize / 4 + 32);
    EXPECT_EQ(filler->m_busy, 0u);
    // The filler's size is the whole rest up to the end, its own header included.
    EXPECT_EQ(filler->m_size, kSize / 4 - 32);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(filler->m_next), memory);
    middle->release();
    wrapped->release();
}

TEST_F(PreprocessRingTest, AFullRingWaitsOnTheOldestBusyBlockAndSaysWhich)
{
    PPreprocessRingBufferBlock* small = ring.allocateBusy(16);
    // The two blocks take 32 bytes and 768 KiB + 16, so half the ring fits neither behind the
    // large block nor in the 32 bytes before it.
    PPreprocessRingBufferBlock* large = ring.allocateBusy(kSize / 4 * 3);
    small->release();
    // Started before the thread, so that the message cannot be missed.
    vtest::LogCapture log;
    char expected[160];
    std::snprintf(expected, sizeof(expected),
                  "Trying to make space in PPreprocessRingBuffer, waiting on PPreprocessRingBufferBlock %p to be "
                  "not busy\n",
                  static_cast<void*>(large));
    // Written by the allocating thread and read by this one while it may still be running.
    std::atomic<PPreprocessRingBufferBlock*> waited{nullptr};
    std::thread allocator([&] { waited = ring.allocateBusy(kSize / 2); });
    // Release only once the allocator is seen waiting, however slowly it starts.
    EXPECT_TRUE(vtest::waitUntil([&] { return log.contains(MessageInfo, expected); }));
    // The large block is still busy, so the allocation cannot have returned yet.
    EXPECT_EQ(waited.load(), nullptr);
    large->release();
    allocator.join();
    ASSERT_NE(waited.load(), nullptr);
    // With the large block gone, the request wraps to the front.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(waited.load()), memory);
    waited.load()->release();
}
