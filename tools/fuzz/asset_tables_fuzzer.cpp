// libFuzzer over the six asset tables: the first input byte chooses the table, the rest is its
// file, found in an archive as the game finds it; a table that loads is then read through every
// getter. With VUDAD_FUZZ_SEEDS=<folder> set, the first run writes seed tables made by the data
// kit into that folder.
#include <cstring>

#include "assets/gmk_data_manager.h"
#include "tools/data_kit/asset_tables.h"
#include "tools/fuzz/data_fuzz_support.h"

namespace {

namespace kit = Vellmark::DataKit;

struct TableKind
{
    const char* file;
    Vudad::PResult (GMKDataManager::*load)(const char*);
};

constexpr TableKind kTables[] = {
    {kit::kSoundsFile, &GMKDataManager::LoadSounds},   {kit::kFontsFile, &GMKDataManager::LoadFonts},
    {kit::kRoomsFile, &GMKDataManager::LoadRooms},     {kit::kBackgroundsFile, &GMKDataManager::LoadBackgrounds},
    {kit::kSpritesFile, &GMKDataManager::LoadSprites}, {kit::kObjectsFile, &GMKDataManager::LoadObjects},
};

void writeSeed(const char* folder, const char* name, uint8_t kind, const kit::Bytes& table)
{
    kit::Bytes seed{kind};
    seed.insert(seed.end(), table.begin(), table.end());
    DataFuzz::writeSeed(folder, name, seed);
}

void writeSeeds(const char* folder)
{
    kit::Bytes bytes;
    kit::writeSounds({{.m_index = 3, .m_name = "snd_door", .m_volume = 70}, {.m_index = 0, .m_name = "snd_a"}}, bytes);
    writeSeed(folder, "sounds", 0, bytes);
    bytes.clear();
    kit::writeFonts({{2, "fnt_small"}}, bytes);
    writeSeed(folder, "fonts", 1, bytes);
    kit::Room room{.m_index = 1, .m_width = 640, .m_height = 480};
    room.m_tiles = {{1, 2, 0, 0, 0, 16, 16, 100}};
    room.m_instances = {{100001, 2, 32, 32}};
    room.m_backgrounds = {{1, 0, 0}};
    bytes.clear();
    kit::writeRooms({{room, kit::Room{.m_index = 0}}, {1, 0, 1}}, bytes);
    writeSeed(folder, "rooms", 2, bytes);
    bytes.clear();
    kit::writeBackgrounds({{.m_index = 5, .m_name = "bg_sky", .m_width = 64, .m_height = 64}}, bytes);
    writeSeed(folder, "backgrounds", 3, bytes);
    bytes.clear();
    kit::writeSprites({{.m_index = 4, .m_width = 8, .m_height = 8, .m_name = "spr_a"}}, bytes);
    writeSeed(folder, "sprites", 4, bytes);
    bytes.clear();
    kit::writeObjects({{0}, {1, -1, 0, 0}, {2, -1, 0, 1}, {3, -1, 0, 699}}, bytes);
    writeSeed(folder, "objects", 5, bytes);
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
    const TableKind& kind = kTables[data[0] % std::size(kTables)];
    ArchiveManager archive;
    if (!DataFuzz::openAsTable(archive, kind.file, data + 1, size - 1))
        return 0;
    GMKDataManager tables(&archive);
    if ((tables.*kind.load)(kind.file) != Vudad::Result::Ok)
        return 0;
    // Whatever loaded must be safe to read through the getters.
    size_t sum = 0;
    for (int32_t index = -1; index <= 844; ++index) {
        if (const RoomRecord* room = tables.GetRoom(index))
            sum += room->tiles.size() + room->instances.size() + room->backgroundCount;
        sum += tables.ObjectExists(index) + tables.SpriteExists(index) + tables.BackgroundExists(index) +
               tables.IsAncestorOrSelf(index, index) + size_t(tables.GetRoomOrderEntry(index)) +
               size_t(tables.FindRoomOrderPosition(index));
        if (const SoundRecord* sound = tables.GetSoundAt(index))
            sum += std::strlen(sound->name);
        if (const FontRecord* font = tables.GetFont(index))
            sum += std::strlen(font->name);
    }
    [[maybe_unused]] static volatile size_t sink; // keeps the reads from being optimised away
    sink = sum;
    return 0;
}
