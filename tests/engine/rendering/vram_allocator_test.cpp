/*
 * Checks an allocator that hands out memory front to back from two regions which take turns by
 * frame. Each request is rounded up to a multiple of four and advances the region's used count; a
 * request that does not fit returns null, logs a line and leaves the count alone. Entering a
 * region again resets its count, so its memory is handed out anew.
 */
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/rendering/vram_allocator.h"
#include "tests/support/log_capture.h"

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

constexpr uint32_t kRegionSize = 0x400000; // as the shell builds it

// The process's mapped address space in bytes (the sanitizer's shadow makes it large).
uint64_t currentAddressSpace()
{
    // Reads word by word up to the VmSize key, whose value is in kilobytes; the shift by 10 turns
    // it into bytes. Returns 0 if the key is not found.
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        if (key == "VmSize:") {
            uint64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes << 10;
        }
    }
    return 0;
}

} // namespace

TEST(VRAMAllocator, AllocationsPackInFoursAndFramesAlternateTheRegions)
{
    VRAMAllocator allocator(kRegionSize);
    EXPECT_EQ(allocator.getCurrentRegion(), 0u);
    uint8_t* const region0 = allocator.getRegion(0).m_storage;
    uint8_t* const region1 = allocator.getRegion(1).m_storage;
    ASSERT_NE(region0, nullptr);
    ASSERT_NE(region1, nullptr);
    EXPECT_EQ(allocator.allocate(112), region0);
    EXPECT_EQ(allocator.allocate(6), region0 + 112);
    // 6 was rounded up to 8, and 112 + 8 = 120.
    EXPECT_EQ(allocator.getRegion(0).m_used, 120u);

    allocator.nextFrame();
    EXPECT_EQ(allocator.allocate(4), region1);
    // Back to region 0, whose earlier allocations are now given up: the next request gets the same
    // address as the first.
    allocator.nextFrame();
    EXPECT_EQ(allocator.getRegion(0).m_used, 0u);
    EXPECT_EQ(allocator.allocate(4), region0);
}

TEST(VRAMAllocator, ARequestPastTheRegionsEndIsRefusedWithALine)
{
    VRAMAllocator allocator(kRegionSize);
    vtest::LogCapture log;
    ASSERT_NE(allocator.allocate(kRegionSize - 4), nullptr);
    EXPECT_EQ(allocator.allocate(5), nullptr); // rounded to 8, four are left
    // The refusal consumed nothing, so the last four bytes can still be had.
    EXPECT_NE(allocator.allocate(4), nullptr);
    EXPECT_EQ(allocator.allocate(1), nullptr);
    EXPECT_EQ(allocator.getRegion(0).m_used, kRegionSize);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0].first, MessageError);
    // The line names the 5 bytes asked for, not the rounded 8.
    EXPECT_EQ(log.lines[0].second, "VRAMAllocator: 5 bytes do not fit region 0 (4194300 of 4194304 bytes used)\n");
}

// A region whose storage the system would not give keeps its size and refuses every request. The
// address space is capped in a child process of its own, so the big request fails on any allocator.
TEST(VRAMAllocatorDeathTest, ARegionWithoutStorageRefusesEveryRequestWithALine)
{
    // This style runs the test binary afresh for the child, so the lowered limit ends with that
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr uint32_t kUnobtainable = 0xFFFFFFF0u;
    // The cap leaves 256 MB above the present use, enough for ordinary work but far below the
    // nearly 4 GB requested. The capture starts after construction, so the single expected line is
    // that of the refused request. The checks run left to right, which puts the allocation before
    // the look at the used count and the log. The exit code carries the verdict to the parent.
    EXPECT_EXIT(
        {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = currentAddressSpace() + (uint64_t{256} << 20);
            setrlimit(RLIMIT_AS, &limit);
            VRAMAllocator allocator(kUnobtainable);
            vtest::LogCapture log;
            const bool refused = allocator.getRegion(0).m_storage == nullptr &&
                                 allocator.getRegion(0).m_size == kUnobtainable && allocator.allocate(4) == nullptr &&
                                 allocator.getRegion(0).m_used == 0 && log.lines.size() == 1 &&
                                 log.lines[0].first == MessageError &&
                                 log.lines[0].second ==
                                     "VRAMAllocator: 4 bytes do not fit region 0 (0 of 4294967280 bytes used, no storage)\n";
            std::_Exit(refused ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
