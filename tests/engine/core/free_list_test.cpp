/*
 * Tests PFreeList, a pool of equal-sized elements that are linked through their own memory while
 * free. Elements enter the chain from a grown chunk, from caller memory, by insertion at a chosen
 * place, from another pool or by being freed. Allocation takes the head of the chain, and when the
 * chain is empty it grows by one chunk, unless the pool was made with 0 elements per chunk. The
 * tests compare the chain and the chunk list before and after such calls.
 */
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/free_list.h"

using namespace Vudad;

namespace {

uintptr_t address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Lists the free elements from the head to the null link without allocating any, so a test can
// check count and order and leave the pool unchanged.
std::vector<void*> freeChain(const PFreeList& pool)
{
    std::vector<void*> chain;
    for (void* e = pool.getFreeHead(); e; e = PFreeList::getNextFree(e))
        chain.push_back(e);
    return chain;
}

} // namespace

TEST(PFreeList, ConstructionRoundsSizesAndTakesNoMemory)
{
    struct Case
    {
        uint32_t size, alignment, expectedSize, expectedAlignment;
    };
    // A free element holds a native pointer link, so nothing is smaller than a pointer;
    // sizes also stay multiples of the alignment so every element is aligned.
    const Case cases[] = {
        {76, 4, 76, 4}, {12, 4, 12, 4}, {64, 1, 64, 4}, {13, 4, 16, 4},
        {3, 1, uint32_t(sizeof(void*)), 4}, {20, 16, 32, 16},
    };
    // The alignment has a floor of 4, as the rows that ask for 1 show. Size 13 rounds up to 16 at
    // alignment 4, and 20 to 32 at alignment 16.
    for (const Case& c : cases) {
        PFreeList pool(c.size, 8, c.alignment, "case");
        EXPECT_EQ(pool.getElementSize(), c.expectedSize) << c.size;
        EXPECT_EQ(pool.getAlignment(), c.expectedAlignment) << c.alignment;
        EXPECT_EQ(pool.getFreeHead(), nullptr);
        EXPECT_EQ(pool.getChunkList(), nullptr);
    }
    EXPECT_STREQ(PFreeList(4, 1, 4, "PInstanceList").getName(), "PInstanceList");
}

TEST(PFreeList, ChunkHeaderIsThreeWordsPaddedToTheAlignment)
{
    // {next chunk, first element, count}: 12 bytes with 4-byte pointers; natively two
    // 8-byte pointers and a count, 24 bytes with the struct's padding.
    EXPECT_EQ(PFreeList(16, 1, 4, "h").getChunkHeaderSize(), 24u);
    // 24 rounds up to 32 here and to 64 below, so the first element, which follows the header
    // directly, is aligned too.
    EXPECT_EQ(PFreeList(16, 1, 16, "h").getChunkHeaderSize(), 32u);
    EXPECT_EQ(PFreeList(16, 1, 64, "h").getChunkHeaderSize(), 64u);
}

TEST(PFreeList, GrowHandsOutTheNewChunkInAddressOrderAfterWhichFreedElementsComeBackFirst)
{
    PFreeList pool(24, 0, 16, "PContextSwitch");
    EXPECT_FALSE(pool.grow(0));
    ASSERT_TRUE(pool.grow(5));
    uintptr_t chunk = address(pool.getChunkList());
    std::vector<void*> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(pool.allocate());
    for (int i = 0; i < 5; ++i) {
        // At alignment 16 the size 24 becomes 32 and the header is 32 bytes, so got[3] lies at
        // chunk + 32 + 3 * 32 = chunk + 128.
        EXPECT_EQ(address(got[i]), chunk + pool.getChunkHeaderSize() + i * pool.getElementSize());
        EXPECT_EQ(address(got[i]) % 16, 0u);
    }
    EXPECT_EQ(pool.allocate(), nullptr); // 0 per chunk: never grows by itself

    EXPECT_EQ(pool.free(got[3]), got[3]);
    EXPECT_EQ(pool.free(nullptr), nullptr); // ignored, the chain stays intact
    // Freed elements go to the head, so got[1], freed last, comes back before got[3].
    pool.free(got[1]);
    EXPECT_EQ(pool.allocate(), got[1]);
    EXPECT_EQ(pool.allocate(), got[3]);
    EXPECT_EQ(pool.allocate(), nullptr);
}

TEST(PFreeList, AllocateGrowsByOneChunkWhenEmpty)
{
    PFreeList pool(76, 20, 4, "PInstanceList");
    std::set<void*> seen;
    for (int i = 0; i < 20; ++i)
        seen.insert(pool.allocate());
    void* firstChunk = pool.getChunkList();
    // The first 20 calls used up the first chunk, so this one has to grow the pool. The new chunk
    // goes to the front of the chunk list and leaves 19 of its 20 elements free.
    void* next = pool.allocate();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(pool.getChunkList(), firstChunk);
    EXPECT_EQ(seen.count(next), 0u);
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(freeChain(pool).size(), 19u);
    pool.releaseAll();
    EXPECT_EQ(pool.getFreeHead(), nullptr);
    EXPECT_EQ(pool.getChunkList(), nullptr);
}

TEST(PFreeList, ZeroPerChunkPoolsServeOnlyAddedElements)
{
    // The caller owns this memory. It is declared before the pool so that it outlives it, and its
    // alignment matches the one the pool is given.
    alignas(8) unsigned char slots[4 * 16];
    PFreeList pool(16, 0, 8, "slots");
    EXPECT_EQ(pool.allocate(), nullptr);
    // A null block is refused only when there are elements to add; a count of 0 succeeds.
    EXPECT_EQ(pool.addElements(nullptr, 2), Result::NullPointer);
    EXPECT_EQ(pool.addElements(nullptr, 0), Result::Ok);
    ASSERT_EQ(pool.addElements(slots, 4), Result::Ok);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pool.allocate(), slots + 16 * i);
    EXPECT_EQ(pool.allocate(), nullptr);
}

TEST(PFreeList, InsertAfterKeepsAChainInAddressOrder)
{
    alignas(8) unsigned char slots[5 * 8];
    PFreeList pool(8, 0, 8, "deleted slots");
    // A null predecessor makes the element the new head. The chain grows by offset: 24; then 8,
    // 24; then 8, 16, 24; then 8, 16, 24, 32.
    pool.insertAfter(slots + 24, nullptr);
    pool.insertAfter(slots + 8, nullptr);  // before the head
    pool.insertAfter(slots + 16, slots + 8);
    pool.insertAfter(slots + 32, slots + 24);
    std::vector<void*> expected = {slots + 8, slots + 16, slots + 24, slots + 32};
    EXPECT_EQ(freeChain(pool), expected);
}

TEST(PFreeList, AbsorbMovesChunksAndFreeElementsOrRefusesOtherSizes)
{
    PFreeList pool(16, 4, 4, "a");
    PFreeList other(16, 4, 4, "b");
    PFreeList wider(32, 4, 4, "c");
    ASSERT_TRUE(other.grow(3));
    // Stays handed out while its pool is absorbed. Its chunk moves to the other pool, so it has to
    // be freed there.
    void* used = other.allocate();
    ASSERT_TRUE(wider.grow(2));

    // Elements of 16 and 32 bytes cannot share a chain. The refusal must leave both pools as they
    // were.
    EXPECT_EQ(pool.absorb(wider), Result::InvalidArgument);
    EXPECT_NE(wider.getChunkList(), nullptr);
    EXPECT_EQ(freeChain(wider).size(), 2u);
    EXPECT_EQ(pool.getChunkList(), nullptr);

    ASSERT_TRUE(pool.grow(2));
    ASSERT_EQ(pool.absorb(other), Result::Ok);
    EXPECT_EQ(other.getChunkList(), nullptr);
    EXPECT_EQ(other.getFreeHead(), nullptr);
    // Two free elements from the pool's own chunk plus the two left in other after one was handed
    // out.
    EXPECT_EQ(freeChain(pool).size(), 4u);
    EXPECT_EQ(pool.absorb(pool), Result::Ok); // itself: nothing to move
    EXPECT_EQ(freeChain(pool).size(), 4u);
    pool.free(used);
    EXPECT_EQ(pool.allocate(), used);
    // Both chunks now belong to pool; its destructor frees them (the leak checker watches).
}

TEST(PFreeList, GrowthThatCannotAllocateFails)
{
    // 2^20 bytes times 0x7fffffff elements is about 2^51 bytes, which does not fit in 32 bits. The
    // growth must fail and not work with a wrapped, smaller size.
    PFreeList pool(1u << 20, 0x7fffffff, 4, "huge");
    EXPECT_FALSE(pool.grow(0x7fffffff));
    // Allocation on the empty pool tries to grow by the same huge per-chunk count, and reports the
    // failure as null.
    EXPECT_EQ(pool.allocate(), nullptr);
    EXPECT_FALSE(pool.grow(0xffffffffu));
    EXPECT_EQ(pool.getChunkList(), nullptr);
}
