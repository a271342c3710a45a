// libFuzzer over the collision-mask table: any input is the table's file, found in an archive as
// the game finds it; every mask of a complete load is read at every pixel of two frames past its
// count. With VUDAD_FUZZ_SEEDS=<folder> set, the first run writes seed tables made by the data
// kit into that folder.
#include "assets/collision_masks.h"
#include "tools/data_kit/collision_tables.h"
#include "tools/fuzz/data_fuzz_support.h"

namespace {

namespace kit = Vellmark::DataKit;

void writeSeeds(const char* folder)
{
    const struct
    {
        const char* name;
        std::vector<kit::CollisionMask> masks;
    } seeds[] = {
        {"one_pixel",
         {{.m_sprite = 3, .m_width = 10, .m_height = 1, .m_frames = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}}}},
        {"two_frames",
         {{.m_sprite = 0, .m_width = 3, .m_height = 2, .m_frames = {{1, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 1}}},
          {.m_sprite = 843, .m_width = 9, .m_height = 1, .m_frames = {std::vector<uint8_t>(9, 1)}}}},
        {"empty_mask", {{.m_sprite = 5}}},
        {"sprite_900", {{.m_sprite = 900, .m_width = 1, .m_height = 1, .m_frames = {{1}}}}},
    };
    DataFuzz::writeForgedSeeds(folder, seeds, [](const auto& seed, kit::Bytes& bytes, const kit::WriteOptions& forge) {
        kit::writeCollisionMasks(seed.masks, bytes, forge);
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DataFuzz::start(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArchiveManager archive;
    if (!DataFuzz::openAsTable(archive, kit::kCollisionMasksFile, data, size))
        return 0;
    CollisionMaskTable table;
    if (table.Load(kit::kCollisionMasksFile, &archive) != Vudad::Result::Ok)
        return 0;
    int solid = 0;
    for (int32_t sprite = 0; sprite < CollisionMaskTable::kSpriteCapacity; ++sprite) {
        const CollisionMask* mask = table.Get(sprite);
        // Masks without rows may claim any number of frames; a few show the wrap.
        for (int32_t frame = -1; mask && frame <= mask->frameCount && frame < 64; ++frame) {
            for (int32_t v = -1; v <= mask->height && v < 64; ++v) {
                for (int32_t u = -1; u <= mask->width && u < 64; ++u)
                    solid += mask->IsSolid(frame, u, v);
            }
        }
    }
    // Kept, so the reads are not optimised away.
    static volatile int64_t sink = 0;
    sink = sink + solid;
    return 0;
}
