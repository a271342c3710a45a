#pragma once

#include "engine/platform/result.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class ArchiveManager;

// "vellmark_collision_events.bin": for each object, the objects it has a collision event with.
// Read once by the loading thread, read-only afterwards.
class CollisionEventTable
{
public:
    static constexpr int32_t kObjectCapacity = 700;

    // Reads "GL/<file name>", archive first (archive may be null). An entry whose list length is
    // 0 or less stores nothing; a later entry for an object replaces the earlier one. The old
    // contents are replaced only by a complete load. Result::Ok; Result::FileNotFound for a
    // missing table, Result::InsufficientData for an entry or list beyond the file,
    // Result::CorruptData for an object or listed object outside 0..699; each with a log line
    // naming the file and the entry.
    Vudad::PResult Load(const char* fileName, ArchiveManager* archive);

    // The objects that object has collision events with: empty for none and for an index outside
    // the table.
    std::span<const int32_t> Get(int32_t object) const;

private:
    std::array<std::vector<int32_t>, kObjectCapacity> m_lists;
};
