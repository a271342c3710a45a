#pragma once

#include <atomic>
#include <cstdint>

#include "engine/platform/result.h"

namespace Vudad::PRendering {

class PRendererBase;
struct PRenderCallbackContext;

// Vertex memory the main thread writes straight into: one GL buffer, mapped once for good
// (persistent and coherent), cut into regions that whole frames take in turn. Nothing is copied
// or re-specified per draw: a draw names its place in the buffer.
//
// A region is written again only once the GPU is done with the frames that draw from it: the
// frame that wrote it, and the next one, which may still draw what was written last (a batch left
// waiting over the frame's start). The fence of frame f is recorded as frame f + 1 starts; when
// the render thread sets it, it waits for the fence of frame f - 2 (long done in practice) and
// publishes that frame as done. The main thread starting frame g has passed the presentation
// that waited for the swap of frame g - 2, so the fences up to frame g - 3 are set and frames up
// to g - 5 published: with six regions it finds the region of frame g - 6 free without waiting.
//
// The regions start small and grow (up to a largest size) when a frame fills its region: most
// frames write little, and the device keeps the whole buffer in memory.
class PStreamRingGL
{
public:
    static constexpr uint32_t kRegionCount = 6;

    PStreamRingGL(uint32_t firstRegionBytes, uint32_t largestRegionBytes)
        : m_regionBytes(firstRegionBytes), m_largestRegionBytes(largestRegionBytes)
    {
    }
    ~PStreamRingGL();
    PStreamRingGL(const PStreamRingGL&) = delete;
    PStreamRingGL& operator=(const PStreamRingGL&) = delete;

    // Whether the current context offers persistent buffer storage and fences; under the
    // render-context lock.
    static bool isAvailable();
    // Under the render-context lock: the buffer made and mapped. Result::NotSupported without
    // persistent storage or fences (the caller streams its data as before), Result::UnknownError
    // when GL refuses the buffer or its mapping.
    PResult create();
    // Under the render-context lock, once the render thread has run every record that uses the
    // buffer: the fences, the mapping and the buffer go.
    void destroy();
    bool isCreated() const { return m_memory != nullptr; }
    uint32_t glName() const { return m_name; }

    // Main thread, at the start of each frame once created: records the fence of the frame that
    // ended and moves to the next region, first waiting (with what is recorded submitted) until
    // the GPU has read the frame that wrote that region last.
    void nextFrame(PRendererBase& renderer);
    // bytes of this frame's region, in order: where to write them, and their offset in the buffer;
    // null when the region has no room left. Offsets stay multiples of 16.
    uint8_t* allocate(uint32_t bytes, uint32_t* offset);
    // Main thread, when allocate found no room: the buffer made again with regions large enough
    // for the keptBytes at keptOffset (given out this frame or the one before and not drawn yet),
    // copied to the start of this frame's region, and bytes more; the old buffer goes once the
    // render thread has run what was recorded before. The kept bytes' new offset, or false (the
    // ring as it was) when that needs more than the largest region or GL refuses the buffer.
    bool grow(PRendererBase& renderer, uint32_t bytes, uint32_t keptOffset, uint32_t keptBytes, uint32_t* newOffset);
    uint32_t regionBytes() const { return m_regionBytes; }

private:
    static void fenceFrame(const PRenderCallbackContext* context);
    static void deleteRetired(const PRenderCallbackContext* context);
    bool makeBuffer(uint32_t regionBytes); // under the render-context lock

    uint32_t m_regionBytes;
    const uint32_t m_largestRegionBytes;
    uint32_t m_name = 0;
    uint8_t* m_memory = nullptr;
    uint64_t m_frame = 0; // frames begun (main thread)
    uint32_t m_used = 0;  // bytes of the current region given out
    // Render thread: the fences of the last frames by frame number modulo the regions, and the
    // number of frames fenced.
    void* m_fences[kRegionCount] = {};
    uint64_t m_fencedFrames = 0;
    std::atomic<uint64_t> m_doneFrames{0}; // frames 1..n the GPU is known to be done with
};

} // namespace Vudad::PRendering
