/*
 * Derives class indices from the parent links. One pass over the global namespace notes each
 * class's depth and adds one to the descendant count of its ancestors. A second pass goes through
 * the classes level by level and gives each one a run of numbers wide enough for its whole
 * subtree.
 */
#include "engine/core/class_descriptor.h"
#include "engine/core/memory.h"
#include "engine/core/namespace.h"

// Pre-order numbering of the global namespace's classes: a class's subclasses directly
// follow it, so B derives from A exactly when A's index <= B's <= A's + A's descendants.

namespace Vudad {

namespace {

// Written only at the end of a successful run, so an OutOfMemory return leaves the previous count
// in place.
uint32_t g_indexedClassCount = 0;

struct IndexRecord
{
    PClassDescriptor* descriptor;
    int32_t descendantCount;
    int32_t depth;
    int32_t parentId;
    int32_t nextFreeIndex;
};

} // namespace

PResult PClassDescriptor::assignClassIndices()
{
    uint32_t classCount = getClassCounter();
    // The extra record at position classCount acts as a common root above the classes without a
    // parent.
    auto* records = static_cast<IndexRecord*>(engineAllocate(sizeof(IndexRecord) * (classCount + 1), alignof(IndexRecord)));
    if (!records)
        return Result::OutOfMemory;
    for (uint32_t i = 0; i <= classCount; ++i)
        records[i] = {nullptr, 0, -1, -1, -1};

    uint32_t visited = 0;
    for (PClassDescriptor* descriptor : PNamespace::GetGlobalNamespace().getClasses()) {
        // A descriptor built after the count was taken has no record.
        if (descriptor->m_classId >= classCount)
            continue;
        IndexRecord& record = records[descriptor->m_classId];
        record.descriptor = descriptor;
        record.depth = 0;
        for (PClassDescriptor* ancestor = descriptor->m_parent; ancestor; ancestor = ancestor->m_parent) {
            ++record.depth;
            if (ancestor->m_classId < classCount)
                ++records[ancestor->m_classId].descendantCount;
        }
        PClassDescriptor* parent = descriptor->m_parent;
        record.parentId = parent && parent->m_classId < classCount ? int32_t(parent->m_classId) : int32_t(classCount);
        ++visited;
    }

    records[classCount].nextFreeIndex = 0;
    // Parents are numbered one level before their children, because a child draws its index from
    // the parent's nextFreeIndex. Records that received no descriptor keep depth -1 and never
    // match.
    for (int32_t depth = 0;; ++depth) {
        bool deeper = false;
        for (uint32_t id = 0; id < classCount; ++id) {
            IndexRecord& record = records[id];
            if (record.depth > depth)
                deeper = true;
            if (record.depth != depth)
                continue;
            IndexRecord& parent = records[record.parentId];
            record.descriptor->m_classIndex = parent.nextFreeIndex;
            // Skips the whole subtree. With A the parent of B and C, D the child of B, and B's id
            // below C's, A gets 0, B 1, C 3 and D 2.
            parent.nextFreeIndex += 1 + record.descendantCount;
            record.nextFreeIndex = record.descriptor->m_classIndex + 1;
        }
        if (!deeper)
            break;
    }

    g_indexedClassCount = visited;
    engineFree(records);
    return Result::Ok;
}

uint32_t PClassDescriptor::getIndexedClassCount()
{
    return g_indexedClassCount;
}

} // namespace Vudad
