#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/core/memory.h"

using namespace Vudad;

TEST(EngineAllocate, BlocksHaveTheRequestedAlignmentAndFreeCleanly)
{
    for (size_t alignment : {1u, 2u, 4u, 16u, 128u}) {
        for (size_t size : {0u, 1u, 7u, 100u, 4096u}) {
            void* block = engineAllocate(size, alignment);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << "alignment " << alignment;
            std::memset(block, 0xAB, size); // the whole block is ours to write
            engineFree(block);
        }
    }
}

TEST(EngineAllocate, EngineNewIsSixteenByteAlignedAndNullFreeIsIgnored)
{
    void* block = engineNew(33);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    engineDelete(block);
    engineFree(nullptr);
}

TEST(EngineAllocate, ExhaustedMemoryGivesNull)
{
    EXPECT_EQ(engineAllocate(SIZE_MAX / 2, 16), nullptr);
}
