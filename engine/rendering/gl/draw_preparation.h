#pragma once

#include <cstdint>

#include "engine/rendering/render_command.h"

namespace Vudad::PGeometry {
class PDynamicMesh;
}

namespace Vudad::PRendering {

class PRenderInterface;

// The dynamic geometry of a run of draw records, written into one streaming buffer pair while
// the draws of the other pair execute. Lives on the render thread's stack.
class PDrawPreparation
{
public:
    static constexpr uint32_t kMaxEntries = 32;

    explicit PDrawPreparation(uint32_t pair) : m_pair(pair) {}

    // Walks the draws from `from`, mapping the pair on the first draw that needs dynamic data,
    // placing each such draw's blocks and letting its mesh fill them. Stops at a draw once 32
    // jobs are held or the pair is too full for it; a draw that does not fit the freshly mapped,
    // empty pair never will, and is dropped with a level-1 line giving its size. The record
    // where the walk stopped, or end.
    const PRenderCommand* prepare(PRenderInterface& device, const PRenderCommand* from, const PRenderCommand* end);
    // Before the prepared draws execute: waits for their jobs and unmaps the pair. The end of
    // the prepared records, which is forgotten.
    const PRenderCommand* retire(PRenderInterface& device);
    // A dropped draw is passed over when the records execute.
    bool isDropped(const PRenderCommand* record) const;

private:
    struct PEntry
    {
        PGeometry::PDynamicMesh* m_mesh;
        void* m_job;
    };

    bool place(PRenderInterface& device, const PRenderCommand& record);

    uint32_t m_pair;
    bool m_active = false;
    bool m_placedAny = false; // since the pair was mapped
    const PRenderCommand* m_preparedEnd = nullptr;
    PEntry m_entries[kMaxEntries];
    uint32_t m_count = 0;
    const PRenderCommand* m_dropped[kMaxEntries];
    uint32_t m_droppedCount = 0;
};

// The dynamic mesh's vertex count for a draw without index block: the first non-zero element
// count among its per-vertex stream records; the recorded count when it has none.
uint32_t dynamicDrawCount(const PRenderCommand& record);
// The instance count of an instanced draw: word 16, or for kInstanceCountFromDynamicData the
// element count of the first of its stream records that has data and a per-instance stream.
uint32_t drawInstanceCount(const PRenderCommand& record);

} // namespace Vudad::PRendering
