/*
 * Hands out blocks by advancing a used count in the current region; single blocks are never given
 * back. A block lasts through one nextFrame call, and the second call empties its region for
 * reuse.
 */
#include "engine/rendering/vram_allocator.h"

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/platform/thread.h"

namespace Vudad::PRendering {

VRAMAllocator::VRAMAllocator(uint32_t regionSize)
{
    for (PRegion& region : m_regions) {
        region.m_storage = static_cast<uint8_t*>(engineAllocate(regionSize, 4));
        region.m_size = regionSize;
        region.m_ownsStorage = 1;
    }
}

VRAMAllocator::~VRAMAllocator()
{
    for (PRegion& region : m_regions) {
        engineFree(region.m_storage);
        region = {};
    }
}

void* VRAMAllocator::allocate(uint32_t n)
{
    VUDAD_ASSERT_MAIN_THREAD();
    PRegion& region = m_regions[m_currentRegion];
    // Rounded in 64 bits: 5 becomes 8, and 0xFFFFFFFF becomes 0x100000000, which fails the size
    // test instead of wrapping to 0.
    const uint64_t rounded = (uint64_t{n} + 3) & ~uint64_t{3};
    if (!region.m_storage || region.m_used + rounded > region.m_size) {
        printMessage(MessageError, "VRAMAllocator: %u bytes do not fit region %u (%u of %u bytes used%s)\n", n,
                     m_currentRegion, region.m_used, region.m_size, region.m_storage ? "" : ", no storage");
        return nullptr;
    }
    void* block = region.m_storage + region.m_used;
    region.m_used += static_cast<uint32_t>(rounded);
    return block;
}

void VRAMAllocator::nextFrame()
{
    VUDAD_ASSERT_MAIN_THREAD();
    // The unsigned wrap is harmless under the mask: 0 goes to 1, and 1 to 0.
    m_currentRegion = (m_currentRegion - 1) & 1;
    m_regions[m_currentRegion].m_used = 0;
}

} // namespace Vudad::PRendering
