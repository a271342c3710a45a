#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/platform/heap.h"

namespace {

long residentKiB()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

char* volatile g_escaped = nullptr; // keeps the compiler from eliding the block

} // namespace

// The heap's default raises its limits once a large block is freed, and the same block again stays
// resident after its free; under the policy every round gives its memory back.
TEST(Heap, EveryFreedLargeBlockLeavesTheProcess)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's heap is its own";
#endif
    Vudad::Platform::returnFreedHeapMemory();
    constexpr size_t kBytes = 16u << 20;
    for (int round = 0; round < 3; ++round) {
        const long before = residentKiB();
        g_escaped = static_cast<char*>(std::malloc(kBytes));
        ASSERT_NE(g_escaped, nullptr);
        std::memset(g_escaped, 1, kBytes);
        EXPECT_GT(residentKiB(), before + long(kBytes / 1024) / 2) << round;
        std::free(g_escaped);
        EXPECT_LT(residentKiB(), before + long(kBytes / 1024) / 4) << round;
    }
}
