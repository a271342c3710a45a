#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "gml/instance.h"
#include "gml/instance_record.h"
#include "gml/pools.h"
#include "gml/value.h"
#include "tests/support/log_capture.h"

using namespace gml;

TEST(FixedBlockPool, HandsOutBlocksInAddressOrderAndReturnedBlocksFirst)
{
    FixedBlockPool pool(4, 4, "test");
    std::vector<uint8_t*> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(static_cast<uint8_t*>(pool.take()));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(blocks[i] - blocks[i - 1], 4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[0]) % 16, 0u);
    EXPECT_EQ(pool.inUse(), 4u);

    pool.give(blocks[1]);
    pool.give(blocks[3]);
    EXPECT_EQ(pool.inUse(), 2u);
    EXPECT_EQ(pool.take(), blocks[3]);
    EXPECT_EQ(pool.take(), blocks[1]);
    EXPECT_TRUE(pool.owns(blocks[2]));
    EXPECT_FALSE(pool.owns(blocks[2] + 1));
}

TEST(FixedBlockPool, AnEmptyPoolAnswersNullAndLogsItsExhaustionOnce)
{
    vtest::LogCapture log;
    FixedBlockPool pool(2, 8, "Tiny");
    void* a = pool.take();
    void* b = pool.take();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(pool.take(), nullptr);
    EXPECT_EQ(pool.take(), nullptr);
    EXPECT_EQ(pool.inUse(), 2u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], std::make_pair(2, std::string("GML pool Tiny exhausted: all 2 blocks in use\n")));
    pool.give(a);
    EXPECT_EQ(pool.take(), a);
}

// The blocks are those of a 32-bit build where they hold native pointers: a value is its
// vtable pointer, the kind and the 8-byte payload (24 bytes natively, 16 with 4-byte pointers),
// a handle two pointers (16, not 8), an instance 1128 slot pointers and 29 handles (9544 bytes
// natively, 4784 with 4-byte pointers), an instance record its pointer fields (224, not 200).
// Reference counts keep 4-byte blocks, which is why free blocks are linked by 32-bit block
// number rather than by address.
TEST(GMLPools, TheFivePoolsHaveTheirCountsAndNativeBlockSizes)
{
    GMLPools::Initialize();
    const uint32_t counts[] = {850000, 800000, 200000, 2048, 2048};
    const uint32_t sizes[] = {4, 24, 16, 9544, 224};
    for (int which = 0; which < GMLPools::PoolCount; ++which) {
        FixedBlockPool* pool = GMLPools::pool(GMLPools::Pool(which));
        ASSERT_NE(pool, nullptr) << which;
        EXPECT_EQ(pool->blockCount(), counts[which]) << which;
        EXPECT_EQ(pool->blockSize(), sizes[which]) << which;
    }
    EXPECT_EQ(sizeof(GMLVar), 24u);
    EXPECT_EQ(sizeof(GMLVarHandle), 16u);
    EXPECT_EQ(sizeof(GMLObjectInstance), 9544u);
    EXPECT_EQ(sizeof(InstanceRecord), 224u);
}

TEST(GMLPools, WithEveryValueBlockInUseAllocValueAnswersNull)
{
    GMLPools::Initialize();
    FixedBlockPool& values = *GMLPools::pool(GMLPools::Values);
    std::vector<void*> taken;
    uint32_t before = values.inUse();
    while (void* block = GMLPools::allocValue())
        taken.push_back(block);
    EXPECT_EQ(values.inUse(), 800000u);
    EXPECT_EQ(taken.size(), 800000u - before);
    EXPECT_EQ(GMLPools::allocValue(), nullptr);
    EXPECT_EQ(values.inUse(), 800000u);

    // A handle that cannot have its value holds nothing, reads as none and ignores writes.
    GMLVarHandle handle = GMLVarHandle::from_int(5);
    EXPECT_FALSE(handle.holds_value());
    EXPECT_EQ(handle.use_count(), 0);
    handle.assign_int(7).add_assign_int(1);
    EXPECT_EQ(handle.type(), GMLVarKind::None);
    EXPECT_EQ(handle.to_int(), 0);
    EXPECT_TRUE(handle.as_string().empty());
    EXPECT_FALSE(handle.element(3).holds_value());

    for (void* block : taken)
        GMLPools::freeValue(block);
    EXPECT_EQ(values.inUse(), before);
}
