/*
 * Writes the two collision files: pixel masks by sprite, and for each object the list of others it
 * has collision events with. Both writers go entry by entry, checking an entry's index with
 * checkIndex before writing it, and keep a set of the indices met to catch repeats. The bytes
 * gather in a local buffer that replaces the caller's only when all entries have passed.
 */
#include "tools/data_kit/collision_tables.h"

#include <set>

#include "tools/data_kit/asset_tables.h"

namespace Vellmark::DataKit {

namespace {

using Vudad::Result::Ok;

// An index of a table with this capacity, once per table unless forging.
PResult checkIndex(int32_t index, uint32_t capacity, std::set<int32_t>* taken, const std::string& what,
                   const WriteOptions& options)
{
    // Forging skips the sign test as well, unlike in the asset tables: here an index is only
    // written out, never used as a subscript.
    if (options.m_forge)
        return Ok;
    if (index < 0 || uint32_t(index) >= capacity)
        return refuse(Vudad::Result::OutOfRange, what, "the index %d is outside 0..%u", index, capacity - 1);
    // A null set turns the repeat check off, for lists that may name an index more than once.
    if (taken && !taken->insert(index).second)
        return refuse(Vudad::Result::AlreadyExists, what, "an earlier entry has the index %d", index);
    return Ok;
}

// Packs one bit per pixel, the leftmost pixel in a byte's lowest bit: x = 10 sets bit 2 of byte 1.
// Frames are read row by row without a bounds check, so their sizes must have been checked first.
void emitMaskBits(ByteEmitter& out, const CollisionMask& mask, uint32_t bytesPerRow)
{
    for (const std::vector<uint8_t>& frame : mask.m_frames) {
        for (int32_t y = 0; y < mask.m_height; ++y) {
            // A fresh zeroed row leaves the unused bits of its last byte clear.
            std::vector<uint8_t> row(bytesPerRow, 0);
            for (int32_t x = 0; x < mask.m_width; ++x) {
                if (frame[size_t(y) * size_t(mask.m_width) + size_t(x)])
                    row[size_t(x) / 8] |= uint8_t(1u << (x & 7));
            }
            out.bytes(row.data(), row.size());
        }
    }
}

} // namespace

PResult writeCollisionMasks(const std::vector<CollisionMask>& masks, Bytes& file, const WriteOptions& options)
{
    Bytes bytes;
    ByteEmitter out(bytes);
    std::set<int32_t> sprites;
    out.u32(uint32_t(masks.size()));
    for (const CollisionMask& mask : masks) {
        std::string what = "collision mask of sprite " + std::to_string(mask.m_sprite);
        if (PResult result = checkIndex(mask.m_sprite, kSpriteCapacity, &sprites, what, options))
            return result;
        // Tested before the casts below, which would turn a negative size into a huge one.
        if (mask.m_width < 0 || mask.m_height < 0)
            return refuse(Vudad::Result::InvalidArgument, what, "its size is %d x %d", mask.m_width, mask.m_height);
        size_t pixels = size_t(mask.m_width) * size_t(mask.m_height);
        for (size_t f = 0; f < mask.m_frames.size(); ++f) {
            // Holds when forging too, since emitMaskBits would read past the end of a shorter
            // frame.
            if (mask.m_frames[f].size() != pixels)
                return refuse(Vudad::Result::InvalidArgument, what, "frame %zu has %zu pixels, not %d x %d", f,
                              mask.m_frames[f].size(), mask.m_width, mask.m_height);
        }
        // Rounds up to whole bytes: a width of 8 takes 1 byte, a width of 10 takes 2.
        uint32_t bytesPerRow = (uint32_t(mask.m_width) + 7) / 8;
        out.i32(mask.m_sprite);
        out.u32(bytesPerRow);
        out.i32(mask.m_width);
        out.i32(mask.m_height);
        out.u32(uint32_t(mask.m_frames.size()));
        emitMaskBits(out, mask, bytesPerRow);
    }
    file = std::move(bytes);
    return Ok;
}

PResult writeCollisionEvents(const std::vector<CollisionEventList>& lists, Bytes& file, const WriteOptions& options)
{
    Bytes bytes;
    ByteEmitter out(bytes);
    std::set<int32_t> objects;
    out.u32(uint32_t(lists.size()));
    for (const CollisionEventList& list : lists) {
        std::string what = "collision events of object " + std::to_string(list.m_object);
        if (PResult result = checkIndex(list.m_object, kObjectCapacity, &objects, what, options))
            return result;
        out.i32(list.m_object);
        out.u32(uint32_t(list.m_others.size()));
        for (int32_t other : list.m_others) {
            // Other objects are checked for range only, so one may appear in many lists or twice
            // in the same one.
            if (PResult result = checkIndex(other, kObjectCapacity, nullptr, what, options))
                return result;
            out.i32(other);
        }
    }
    file = std::move(bytes);
    return Ok;
}

} // namespace Vellmark::DataKit
