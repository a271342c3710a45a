#pragma once

#include <cstdint>

namespace Vudad::PRendering {

// Per-frame scratch memory for the vertex and index data that buffer-update commands point at:
// two equal regions, one per frame, so a region is written again only after the render thread
// has executed the frame that read it. Ordinary engine memory, main thread only.
class VRAMAllocator
{
public:
    static constexpr uint32_t kRegionCount = 2;

    explicit VRAMAllocator(uint32_t regionSize);
    ~VRAMAllocator();
    VRAMAllocator(const VRAMAllocator&) = delete;
    VRAMAllocator& operator=(const VRAMAllocator&) = delete;

    // n bytes of the current region, the used count rounded up to 4; null (with a log line) when
    // they pass the region's end or the region has no storage.
    void* allocate(uint32_t n);
    // The other region becomes current and empty.
    void nextFrame();

    struct PRegion
    {
        uint32_t m_used = 0;
        uint32_t m_size = 0;
        uint8_t m_ownsStorage = 0;
        uint8_t* m_storage = nullptr;
    };

    const PRegion& getRegion(uint32_t index) const { return m_regions[index]; }
    uint32_t getCurrentRegion() const { return m_currentRegion; }

private:
    PRegion m_regions[kRegionCount];
    uint32_t m_currentRegion = 0;
};

} // namespace Vudad::PRendering
