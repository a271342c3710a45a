// libFuzzer over the data kit's dump and its table readers: the first byte of an input picks the
// kind of file (by the name it is dumped under), the rest is the file. With VUDAD_FUZZ_SEEDS=<folder>
// set, the first run writes seed files made by the kit's writers into that folder.
#include <string>
#include <string_view>

#include "tools/data_kit/archive.h"
#include "tools/data_kit/collision_tables.h"
#include "tools/data_kit/data_source.h"
#include "tools/data_kit/dump.h"
#include "tools/data_kit/sound_files.h"
#include "tools/fuzz/data_fuzz_support.h"

namespace {

namespace kit = Vellmark::DataKit;

// Dumped under these names; the last is an entry of an archive.
const char* const kNames[] = {kit::kSoundsFile,      kit::kFontsFile,    kit::kBackgroundsFile,
                              kit::kSpritesFile,     kit::kObjectsFile,  kit::kRoomsFile,
                              kit::kLocalisationFile, kit::kAtlasesFile, kit::kCollisionEventsFile,
                              kit::kCollisionMasksFile, "Vellmark.wad",  "snd.wav",
                              "GL/vellmark_rooms.bin"};
constexpr size_t kEntryKind = std::size(kNames) - 1;

const char* const kSeedSource = R"(sound index=1 name=snd volume=5
font index=0 name=fnt
background index=2 name=bg width=4 height=5
sprite index=0 name=spr width=3 frames=2
object index=3 sprite=0 parent=-1
room index=0 width=10 height=20
tile x=1
instance id=7 object=3
roombackground background=2
order 0
localisation entries=3
language name=English
text id=1 text=Hello
atlas name=one
spriteatlases 0
backgroundatlases -1 -1 0
events 3 3
)";

void writeSeeds(const char* folder)
{
    kit::DataSet data;
    kit::parseDataSource(kSeedSource, "seed", data);
    const std::string tables = DataFuzz::workFolder() + "/seeds";
    kit::writeDataSet(data, tables);
    std::vector<kit::ArchiveEntry> entries;
    for (size_t kind = 0; kind < 9; ++kind) {
        std::ifstream file(tables + "/" + kNames[kind], std::ios::binary);
        entries.push_back({kit::tableEntryName(kNames[kind]),
                           kit::Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>())});
    }
    kit::Bytes masks, archive, wav;
    kit::writeCollisionMasks({{1, 9, 2, {std::vector<uint8_t>(18, 1), std::vector<uint8_t>(18, 0)}}}, masks);
    kit::writeArchive(entries, archive);
    kit::writeWav({1, 2, 3, 4}, {.m_channels = 2, .m_longFormat = true, .m_extraChunkId = "LIST"}, wav);
    auto seed = [&](size_t kind, const kit::Bytes& bytes) {
        kit::Bytes input{uint8_t(kind)};
        input.insert(input.end(), bytes.begin(), bytes.end());
        DataFuzz::writeSeed(folder, kind == kEntryKind ? "archive_entry" : kNames[kind], input);
    };
    for (size_t kind = 0; kind < 9; ++kind)
        seed(kind, entries[kind].m_bytes);
    seed(9, masks);
    seed(10, archive);
    seed(11, wav);
    seed(kEntryKind, archive);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DataFuzz::start(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    size_t kind = data[0] % std::size(kNames);
    const kit::Bytes bytes(data + 1, data + size);
    std::string text;
    if (kind == kEntryKind)
        kit::dumpArchiveEntry(bytes, kNames[kind], text);
    else
        kit::dumpData(kNames[kind], bytes, text);
    // The same bytes through the readers the room map takes its tables with.
    const std::string_view name = kNames[kind];
    kit::RoomTable rooms;
    std::vector<kit::Object> objects;
    std::vector<kit::Sprite> sprites;
    kit::AtlasTable atlases;
    kit::Bytes entry;
    if (name == kit::kRoomsFile)
        kit::readRoomTable(bytes, rooms);
    else if (name == kit::kObjectsFile)
        kit::readObjectTable(bytes, objects);
    else if (name == kit::kSpritesFile)
        kit::readSpriteTable(bytes, sprites);
    else if (name == kit::kAtlasesFile)
        kit::readAtlasTable(bytes, atlases);
    else if (kind == kEntryKind)
        kit::readArchiveEntry(bytes, kNames[kind], entry);
    return 0;
}
