#pragma once

#include <cstdint>

namespace gml {

// One fixed array of equal blocks, never resized. Free blocks are linked through their first
// four bytes by block number (an address does not fit in four bytes, and the smallest blocks
// are four bytes). Blocks are handed out in address order until returned ones come back, which
// are handed out first; no block is cleared on either path. Not locked: one thread at a time.
class FixedBlockPool
{
public:
    // Block sizes are at least 4; the area is 16-byte aligned. A failed allocation leaves a
    // pool that has no blocks.
    FixedBlockPool(uint32_t count, uint32_t blockSize, const char* name);
    ~FixedBlockPool();
    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;

    // A block, or null when every block is in use (logged once at level 2).
    void* take();
    // Gives back a block that take handed out.
    void give(void* block);

    bool owns(const void* block) const;
    // The number of the pool's block that starts at the address, or -1 when none does.
    int64_t numberOf(const void* block) const
    {
        return owns(block) ? (static_cast<const uint8_t*>(block) - m_base) / m_blockSize : -1;
    }
    uint32_t inUse() const { return m_inUse; }
    uint32_t blockCount() const { return m_count; }
    uint32_t blockSize() const { return m_blockSize; }
    uint64_t totalBytes() const { return uint64_t(m_count) * m_blockSize; }
    const char* name() const { return m_name; }

private:
    static constexpr uint32_t kNoBlock = 0xFFFFFFFFu;

    uint8_t* block(uint32_t number) const { return m_base + uint64_t(number) * m_blockSize; }

    void* m_raw = nullptr;
    uint8_t* m_base = nullptr;
    uint32_t m_count = 0;
    uint32_t m_blockSize;
    uint32_t m_freeHead = kNoBlock; // returned blocks, most recent first
    uint32_t m_untouched = 0;       // blocks from here on were never handed out
    uint32_t m_inUse = 0;
    bool m_exhaustionLogged = false;
    const char* m_name;
};

// The five pools of the runtime. Each is made once, by whichever user comes first (static
// handles are built before main), or by Initialize.
class GMLPools
{
public:
    enum Pool
    {
        RefCounts = 0,     // 850000 reference counts of handles
        Values = 1,        // 800000 values (GMLVar and the other IGMLVar implementations)
        VariableSlots = 2, // 200000 handles of instance variable slots
        Instances = 3,     // 2048 instances
        Records = 4,       // 2048 instance records
        PoolCount = 5
    };
    static constexpr uint32_t kBlockCounts[PoolCount] = {850000, 800000, 200000, 2048, 2048};
    static constexpr uint32_t kRefCountBlockSize = 4;
    // The largest implementation of IGMLVar: a value's vtable pointer, kind and eight-byte
    // payload (natively 24 bytes). Every implementation asserts that it fits.
    static constexpr uint32_t kValueBlockSize = 24;
    // A variable slot is a handle: two pointers.
    static constexpr uint32_t kVariableSlotBlockSize = 16;
    // Pools 4 and 5 take blocks of sizeof(GMLObjectInstance) and sizeof(InstanceRecord).

    // Makes every pool that does not exist yet, in table order. Always true.
    static bool Initialize();
    // Frees the pools of counts, values and variable slots; nothing may use their blocks
    // after it. The instance pools live until the process ends.
    static void ReleaseValuePools();

    static int32_t* allocRefCount() { return static_cast<int32_t*>(take(RefCounts)); }
    static void* allocValue() { return take(Values); }
    static void* allocVariableSlot() { return take(VariableSlots); }
    static void* allocInstance() { return take(Instances); }
    static void* allocRecord() { return take(Records); }
    static void freeRefCount(int32_t* block) { give(RefCounts, block); }
    static void freeValue(void* block) { give(Values, block); }
    static void freeVariableSlot(void* block) { give(VariableSlots, block); }
    static void freeInstance(void* block) { give(Instances, block); }
    static void freeRecord(void* block) { give(Records, block); }

    // The pool, or null when it does not exist (never made, or released).
    static FixedBlockPool* pool(Pool which);

    // The tallies a checking read of a save keeps (ByteStreamReader::Tally): the blocks its load
    // takes of each pool, numbered as the pools, then the bytes of the surfaces it makes.
    static constexpr int32_t kSurfaceBytesTally = PoolCount;

private:
    static void* take(Pool which);
    static void give(Pool which, void* block);
};

} // namespace gml
