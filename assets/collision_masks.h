#pragma once

#include "engine/platform/result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class ArchiveManager;

// One sprite's precise collision shape. Frames are stacked: row r of frame f is row
// (height x f + r); pixel u of a row is bit (u & 7) of byte u / 8, least significant first; a set
// bit is solid.
struct CollisionMask
{
    int32_t sprite = -1;
    int32_t bytesPerRow = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameCount = 0;
    std::vector<uint8_t> bits;

    // Whether pixel (u, v) of the frame is solid. A frame outside 0..frameCount - 1 wraps into
    // range (a negative image index gives one); a pixel outside the mask is not solid.
    bool IsSolid(int32_t frame, int32_t u, int32_t v) const;
};

// "vellmark_collision_masks.bin": the precise masks by sprite index. Read once by the loading
// thread, read-only afterwards.
class CollisionMaskTable
{
public:
    static constexpr int32_t kSpriteCapacity = 844;

    CollisionMaskTable() { m_map.fill(-1); }

    // Reads "GL/<file name>", archive first (archive may be null). The old contents are replaced
    // only by a complete load. Result::Ok; Result::FileNotFound for a missing table,
    // Result::InsufficientData for records or bits beyond the file, Result::CorruptData for a
    // sprite outside 0..843, a negative size or frame count, or rows too short for their pixels;
    // each with a log line naming the file and the record.
    Vudad::PResult Load(const char* fileName, ArchiveManager* archive);

    // The mask of the sprite, or null (also for an index outside the table).
    const CollisionMask* Get(int32_t sprite) const;
    size_t GetCount() const { return m_masks.size(); }

private:
    std::array<int32_t, kSpriteCapacity> m_map;
    std::vector<CollisionMask> m_masks;
};
