/*
 * Loads per-sprite bit masks and answers whether a single pixel is solid. Load builds a list of
 * masks and a sprite-to-index map locally, then installs both once every record has passed. Get
 * goes through the map and returns a pointer into the list, which the next successful Load makes
 * invalid.
 */
#include "assets/collision_masks.h"

#include "assets/table_input.h"

using namespace Vudad;

namespace {

struct MaskHeader
{
    int32_t sprite;
    int32_t bytesPerRow;
    int32_t width;
    int32_t height;
    int32_t frameCount;
};
// Records are read straight into this struct, so its size must equal the 20 bytes each header
// takes in the file.
static_assert(sizeof(MaskHeader) == 20);

} // namespace

bool CollisionMask::IsSolid(int32_t frame, int32_t u, int32_t v) const
{
    if (frameCount <= 0 || u < 0 || u >= width || v < 0 || v >= height)
        return false;
    // The remainder keeps the sign of the frame, so a negative one needs the addition: with 4
    // frames, -1 stays -1 and becomes 3.
    frame %= frameCount;
    if (frame < 0)
        frame += frameCount;
    // With height 10, frame 3 and v 2 give row 32; at 2 bytes per row, u 11 is bit 3 of byte 65.
    size_t row = size_t(height) * size_t(frame) + size_t(v);
    return (bits[row * size_t(bytesPerRow) + size_t(u) / 8] >> (u & 7)) & 1;
}

PResult CollisionMaskTable::Load(const char* fileName, ArchiveManager* archive)
{
    TableInput input(fileName);
    if (PResult result = input.open(archive))
        return result;
    uint32_t count;
    if (PResult result = input.readCount(count, sizeof(MaskHeader), "mask records"))
        return result;

    std::array<int32_t, kSpriteCapacity> map;
    map.fill(-1);
    std::vector<CollisionMask> masks(count);
    for (uint32_t record = 0; record < count; ++record) {
        MaskHeader header;
        if (input.left() < sizeof(header))
            return input.fail(Result::InsufficientData, "record %u lies beyond the file", record);
        if (PResult result = input.read(&header, sizeof(header)))
            return result;
        if (header.sprite < 0 || header.sprite >= kSpriteCapacity)
            return input.fail(Result::CorruptData, "record %u: sprite %d is outside 0..%d", record,
                              header.sprite, kSpriteCapacity - 1);
        if (header.width < 0 || header.height < 0 || header.frameCount < 0)
            return input.fail(Result::CorruptData, "record %u (sprite %d): %d x %d pixels in %d frames",
                              record, header.sprite, header.width, header.height, header.frameCount);
        // Widened to 64 bits so that adding 7 cannot overflow; 9 pixels need 2 bytes. As width is
        // not negative here, passing this test also rules out a negative bytesPerRow before the
        // unsigned casts below.
        if (int64_t(header.bytesPerRow) < (int64_t(header.width) + 7) / 8)
            return input.fail(Result::CorruptData,
                              "record %u (sprite %d): %d bytes per row cannot hold %d pixels", record,
                              header.sprite, header.bytesPerRow, header.width);
        // Rows of at most 2^31 bytes, at most 2^31 of them: the product fits, the frames may not.
        const uint64_t frameBytes = uint64_t(header.bytesPerRow) * uint64_t(header.height);
        // A frame count of 0 skips the division and gives an empty mask. With 100 bytes left, 4
        // frames of 32 bytes are refused, since 100 / 4 is 25.
        if (header.frameCount > 0 && frameBytes > input.left() / uint64_t(header.frameCount))
            return input.fail(Result::InsufficientData,
                              "record %u (sprite %d): %d frames of %llu bytes need more than the %u left", record,
                              header.sprite, header.frameCount, static_cast<unsigned long long>(frameBytes),
                              input.left());
        const size_t size = size_t(frameBytes * uint64_t(header.frameCount));
        CollisionMask& mask = masks[record];
        mask = {header.sprite, header.bytesPerRow, header.width,
                header.height, header.frameCount,  std::vector<uint8_t>(size)};
        if (PResult result = input.read(mask.bits.data(), mask.bits.size()))
            return result;
        // A later record for the same sprite takes over the map entry; the earlier mask stays in
        // the list and is still counted by GetCount.
        map[size_t(header.sprite)] = int32_t(record);
    }
    m_map = map;
    m_masks = std::move(masks);
    return Result::Ok;
}

const CollisionMask* CollisionMaskTable::Get(int32_t sprite) const
{
    if (sprite < 0 || sprite >= kSpriteCapacity || m_map[size_t(sprite)] < 0)
        return nullptr;
    return &m_masks[size_t(m_map[size_t(sprite)])];
}
