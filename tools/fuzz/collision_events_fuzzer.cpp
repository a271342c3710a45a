// libFuzzer over the collision-event table: any input is the table's file, found in an archive as
// the game finds it; every list of a complete load is read whole. With VUDAD_FUZZ_SEEDS=<folder>
// set, the first run writes seed tables made by the data kit into that folder.
#include "assets/collision_events.h"
#include "tools/data_kit/collision_tables.h"
#include "tools/fuzz/data_fuzz_support.h"

namespace {

namespace kit = Vellmark::DataKit;

void writeSeeds(const char* folder)
{
    const struct
    {
        const char* name;
        std::vector<kit::CollisionEventList> lists;
    } seeds[] = {
        {"pairs", {{0, {0, 1}}, {1, {0}}, {699, {3, 4, 5}}}},
        {"empty_list", {{7, {}}}},
        {"object_700", {{700, {1}}}},
        {"listed_minus_one", {{2, {-1}}}},
    };
    DataFuzz::writeForgedSeeds(folder, seeds, [](const auto& seed, kit::Bytes& bytes, const kit::WriteOptions& forge) {
        kit::writeCollisionEvents(seed.lists, bytes, forge);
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
    if (!DataFuzz::openAsTable(archive, kit::kCollisionEventsFile, data, size))
        return 0;
    CollisionEventTable table;
    if (table.Load(kit::kCollisionEventsFile, &archive) != Vudad::Result::Ok)
        return 0;
    int64_t sum = 0;
    for (int32_t object = -1; object <= CollisionEventTable::kObjectCapacity; ++object) {
        for (int32_t other : table.Get(object))
            sum += other;
    }
    // Kept, so the reads are not optimised away.
    static volatile int64_t sink = 0;
    sink = sink + sum;
    return 0;
}
