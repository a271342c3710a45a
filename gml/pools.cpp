/*
 * Carves fixed blocks out of one allocation per pool and keeps the runtime's pools in a table
 * indexed by kind. A request through GMLPools builds the pools if none were made yet, then takes a
 * returned block or, failing that, the next untouched one. Callers get raw memory: constructing
 * and destroying what lives in a block is their part.
 */
#include "gml/pools.h"

#include <initializer_list>

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/platform/assertion.h"
#include "gml/instance.h"
#include "gml/instance_record.h"

namespace gml {

FixedBlockPool::FixedBlockPool(uint32_t count, uint32_t blockSize, const char* name)
    : m_blockSize(blockSize < 4 ? 4 : blockSize), m_name(name)
{
    m_raw = Vudad::engineAllocate(size_t(count) * m_blockSize, 16);
    // With m_base null and m_count 0, take answers null and owns answers false, so a failed pool
    // needs no further checks.
    if (!m_raw) {
        Vudad::printMessage(Vudad::MessageError, "GML pool %s: no memory for %u blocks of %u bytes\n", name, count,
                            m_blockSize);
        return;
    }
    m_base = static_cast<uint8_t*>(m_raw);
    m_count = count;
}

FixedBlockPool::~FixedBlockPool()
{
    Vudad::engineFree(m_raw);
}

// Blocks that were never handed out are taken from the untouched tail in address order, so a
// fresh pool touches no page of its area until it is used; the order in which blocks come out
// is that of a free list linked in address order.
void* FixedBlockPool::take()
{
    uint8_t* taken;
    if (m_freeHead != kNoBlock) {
        taken = block(m_freeHead);
        // The link must be read before the block leaves, since its new user overwrites it. After
        // blocks 3 and 7 are given back in that order, 7 comes out first and its link leads to 3.
        m_freeHead = *reinterpret_cast<uint32_t*>(taken);
    } else if (m_untouched < m_count) {
        taken = block(m_untouched++);
    } else {
        if (!m_exhaustionLogged) {
            m_exhaustionLogged = true;
            Vudad::printMessage(Vudad::MessageInfo, "GML pool %s exhausted: all %u blocks in use\n", m_name, m_count);
        }
        return nullptr;
    }
    ++m_inUse;
    return taken;
}

void FixedBlockPool::give(void* given)
{
    VUDAD_ASSERT_MSG(owns(given), "a block goes back to the pool it came from");
    uint8_t* bytes = static_cast<uint8_t*>(given);
    *reinterpret_cast<uint32_t*>(bytes) = m_freeHead;
    m_freeHead = uint32_t((bytes - m_base) / m_blockSize);
    --m_inUse;
}

bool FixedBlockPool::owns(const void* candidate) const
{
    const uint8_t* bytes = static_cast<const uint8_t*>(candidate);
    // The remainder rejects addresses inside a block: with 24-byte blocks, offset 48 is block 2
    // and offset 50 is none.
    return m_base && bytes >= m_base && bytes < m_base + totalBytes() && (bytes - m_base) % m_blockSize == 0;
}

namespace {

// Indexed by Pool, like the names below, so both must keep the order of the enum.
constexpr uint32_t kBlockSizes[GMLPools::PoolCount] = {
    GMLPools::kRefCountBlockSize, GMLPools::kValueBlockSize, GMLPools::kVariableSlotBlockSize,
    uint32_t(sizeof(GMLObjectInstance)), uint32_t(sizeof(InstanceRecord))};
constexpr const char* kPoolNames[GMLPools::PoolCount] = {"RefCounts", "Values", "VariableSlots", "Instances",
                                                         "Records"};

// Constant initialization puts the nulls in place before any static constructor runs, so a pool
// made by an early static handle is not overwritten later.
constinit FixedBlockPool* g_pools[GMLPools::PoolCount] = {};
// Set by the first Initialize, whoever runs it: pools released later stay released.
constinit bool g_poolsMade = false;

} // namespace

bool GMLPools::Initialize()
{
    g_poolsMade = true;
    for (int which = 0; which < PoolCount; ++which) {
        if (!g_pools[which])
            g_pools[which] = new FixedBlockPool(kBlockCounts[which], kBlockSizes[which], kPoolNames[which]);
    }
    return true;
}

void GMLPools::ReleaseValuePools()
{
    // Only the memory goes; no destructor of an object still in a block is run.
    for (Pool which : {RefCounts, Values, VariableSlots}) {
        delete g_pools[which];
        g_pools[which] = nullptr;
    }
}

FixedBlockPool* GMLPools::pool(Pool which)
{
    return g_pools[which];
}

void* GMLPools::take(Pool which)
{
    // The flag is tested, not the pool pointer, so a request after ReleaseValuePools gets null
    // instead of quietly building a new pool.
    if (!g_poolsMade)
        Initialize();
    FixedBlockPool* from = g_pools[which];
    return from ? from->take() : nullptr;
}

void GMLPools::give(Pool which, void* block)
{
    VUDAD_ASSERT_MSG(g_pools[which], "no block is returned after its pool was released");
    g_pools[which]->give(block);
}

} // namespace gml
