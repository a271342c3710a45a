#pragma once

#include <cstdint>
#include <vector>

#include "tools/data_kit/byte_emitter.h"

namespace Vellmark::DataKit {

struct CollisionMask
{
    int32_t m_sprite = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    // Per frame, width x height pixels row after row; non-zero is solid.
    std::vector<std::vector<uint8_t>> m_frames{};
};

// "vellmark_collision_masks.bin": u32 n, then n records {sprite, bytes per row, width, height,
// frame count, the bits: frame after frame, row after row, pixel x is bit (x & 7) of byte x / 8,
// least significant first}; bytes per row is (width + 7) / 8. Refused: a frame whose pixel
// count is not width x height or a negative size (Result::InvalidArgument); unless forging, a
// sprite outside 0..843 (Result::OutOfRange) or a second mask for one sprite
// (Result::AlreadyExists).
PResult writeCollisionMasks(const std::vector<CollisionMask>& masks, Bytes& file, const WriteOptions& options = {});

struct CollisionEventList
{
    int32_t m_object = 0;
    std::vector<int32_t> m_others{}; // the objects this one has a collision event with
};

// "vellmark_collision_events.bin": u32 count, then entries {object, n, n objects}. Refused
// unless forging: an object index outside 0..699 (Result::OutOfRange), a second list for one
// object (Result::AlreadyExists).
PResult writeCollisionEvents(const std::vector<CollisionEventList>& lists, Bytes& file,
                             const WriteOptions& options = {});

} // namespace Vellmark::DataKit
