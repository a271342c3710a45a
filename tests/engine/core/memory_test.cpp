/*
 * Exercises the engine's allocation functions directly: alignment and writability over a grid of
 * sizes, zeroing after memory has been dirtied, the new/delete pair, and the null result when a
 * request cannot be met. Successful blocks go back through the matching free function.
 */
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/core/memory.h"

using namespace Vudad;

TEST(EngineAllocate, BlocksHaveTheRequestedAlignmentAndFreeCleanly)
{
    for (auto allocate : {&engineAllocate, &engineAllocateZeroed}) {
        for (size_t alignment : {1u, 2u, 4u, 16u, 128u}) {
            // Size 0 is included because an empty request must also give a non-null, aligned block
            // that can be freed; 3u << 20 is 3 MiB.
            for (size_t size : {0u, 1u, 7u, 100u, 4096u, 3u << 20}) {
                void* block = allocate(size, alignment);
                ASSERT_NE(block, nullptr);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << "alignment " << alignment;
                std::memset(block, 0xAB, size); // the whole block is ours to write
                engineFree(block);
            }
        }
    }
}

TEST(EngineAllocate, AZeroedBlockIsZeroEvenWhereAFreedBlockWasWritten)
{
    // Each size first written and freed, so the zeroed block may be given the same memory.
    for (size_t size : {1u, 24u, 100u, 4096u, 70000u, 3u << 20}) {
        void* dirty = engineAllocate(size, 16);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xAB, size);
        engineFree(dirty);
        const auto* block = static_cast<const uint8_t*>(engineAllocateZeroed(size, 16));
        ASSERT_NE(block, nullptr);
        // Stray bytes are counted so that a failure gives one message per size, not one per byte.
        size_t nonZero = 0;
        for (size_t i = 0; i < size; ++i)
            nonZero += block[i] != 0;
        EXPECT_EQ(nonZero, 0u) << size << " bytes";
        engineFree(const_cast<uint8_t*>(block));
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
    // Half the address space cannot be supplied, so the request has to fail by returning null.
    EXPECT_EQ(engineAllocate(SIZE_MAX / 2, 16), nullptr);
    EXPECT_EQ(engineAllocateZeroed(SIZE_MAX / 2, 16), nullptr);
}
