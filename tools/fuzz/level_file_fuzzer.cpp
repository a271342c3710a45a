// libFuzzer over the level file reader. Any input is a level file's bytes, read by ReadLevelFile
// into a small game whose objects are the palette's and the play pieces' as plain records, once
// in edit mode and once in play mode. A refused file (or one whose items the pools cannot hold)
// makes nothing, leaves the item list as it was and is kept whole beside itself once; an accepted one makes its records (in edit mode one instance each, in play mode no zone
// item stays), and what the editor writes of it reads back and writes the same bytes: a level read
// and saved never drifts. The corpus lives in tests/fuzz/level_file (its seeds are written by
// `vellmark-data level`).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/objects/object_manager.h"
#include "assets/archive_manager.h"
#include "assets/file_manager.h"
#include "assets/gmk_data_manager.h"
#include "engine/platform/file_limits.h"
#include "game/editor/level_file.h"
#include "game/tables/self.h"
#include "gml/deferred_destroys.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"
#include "gml/object.h"
#include "gml/pools.h"
#include "gml/services.h"
#include "tools/data_kit/asset_tables.h"
#include "tools/fuzz/data_fuzz_support.h"
#include "tools/fuzz/working_folder.h"

namespace {

namespace kit = Vellmark::DataKit;

constexpr int32_t kObjectCount = 700;
constexpr int32_t kPlayPieces[] = {obj::LightingZone57, obj::LightingZone, obj::NoiseArea,
                                   obj::SizedMarker265, obj::ElevatorShaft,  obj::ElevatorPart35};
constexpr int32_t kZoneItems[] = {obj::EditorIndoorsArea, obj::EditorWideIndoorsArea, obj::EditorDarkIndoorsArea,
                                  obj::EditorWideDarkIndoorsArea};
// An item list the reader must leave alone when it refuses a file.
constexpr int32_t kUntouchedCount = 7;
constexpr char16_t kInput[] = u"input";
constexpr char16_t kWritten[] = u"written";
constexpr char16_t kAgain[] = u"again";
constexpr char16_t kKeptName[] = u".\\Levels\\input.lvl.refused";
constexpr char16_t kSecondKeptName[] = u".\\Levels\\input.lvl.refused2";
constexpr size_t kLevelBytesLimit = Vudad::Platform::mostBytesOf(Vudad::Platform::FileKind::Level);

void require(bool holds)
{
    if (!holds)
        std::abort();
}

std::vector<kit::Object> objects()
{
    std::vector<kit::Object> list{{.m_index = obj::LevelEditor}};
    for (int32_t object = 0; object < kObjectCount; ++object)
        if (editor::isPaletteObject(object) && object != obj::LevelEditor)
            list.push_back({.m_index = object, .m_visible = 1});
    for (const int32_t piece : kPlayPieces)
        list.push_back({.m_index = piece, .m_visible = 1});
    return list;
}

struct Game
{
    ArchiveManager archive;
    std::unique_ptr<GMKDataManager> tables;
    std::unique_ptr<shell::ObjectManager> instances;
    FileManager files;

    Game()
    {
        kit::Bytes objectTable;
        kit::writeObjects(objects(), objectTable);
        kit::Bytes bytes;
        kit::writeArchive({{.m_name = kit::tableEntryName(kit::kObjectsFile), .m_bytes = objectTable}}, bytes);
        const std::string path = DataFuzz::workFolder() + "/" + kit::kArchiveFile;
        DataFuzz::writeBytes(path, bytes.data(), bytes.size());
        archive.Open(path.c_str());
        tables = std::make_unique<GMKDataManager>(&archive);
        tables->LoadObjects(kit::kObjectsFile);
        gml::shellServices().assetTables = tables.get();
        gml::shellServices().files = &files;
        gml::createGlobalVariableTable();
        game::global(glb::save_root) = u".\\";
        game::global(glb::workshop_item_id) = u"0";
        std::filesystem::create_directories(DataFuzz::workFolder() + "/Levels");
    }

    // A new room holding only an editor, whose item list is the untouched one.
    game::Self freshEditor(int32_t mode)
    {
        gml::processDeferredDestroys();
        instances.reset();
        gml::freeObjectTable();
        instances = std::make_unique<shell::ObjectManager>();
        gml::shellServices().objects = instances.get();
        game::global(glb::editor_mode) = mode;
        const game::Self editor(gml::getOrCreateGMLObject(obj::LevelEditor)->createInstance(-1));
        editor[var::item_count] = kUntouchedCount;
        return editor;
    }
};

Game* g_game = nullptr;

int32_t instancesMade()
{
    int32_t made = 0;
    for (int32_t object = 0; object < kObjectCount; ++object)
        if (object != obj::LevelEditor)
            made += game::count(object);
    return made;
}

std::string levelBytes(const std::u16string& name)
{
    std::string bytes;
    require(gml::readWholeFile(u".\\Levels\\" + name + u".lvl", bytes));
    return bytes;
}

// Whether the pools, as they are now, take the level's items.
bool fitsThePools(const editor::LevelCheck& check)
{
    editor::LevelDemand demand;
    for (const editor::LevelRecord& record : check.records)
        demand.add(editor::itemCost(record.object));
    return editor::levelOverflow(demand, true) == nullptr;
}

void readInMode(int32_t mode, const editor::LevelCheck& check)
{
    game::Self editor = g_game->freshEditor(mode);
    const bool fits = fitsThePools(check);
    editor::ReadLevelFile(editor, kInput);
    if (!check.check.accepted() || !fits) {
        require(instancesMade() == 0);
        require(editor.integer(var::item_count) == kUntouchedCount);
        return;
    }
    const int32_t records = int32_t(check.records.size());
    require(editor.integer(var::item_count) == records);
    if (mode == 1) {
        require(instancesMade() == records);
    } else {
        for (const int32_t zone : kZoneItems)
            require(game::count(zone) == 0);
    }
    editor::WriteLevelFile(editor, kWritten);
    const std::string written = levelBytes(kWritten);
    require(written == editor::levelFileBytes(check.records));
    editor = g_game->freshEditor(mode);
    editor::ReadLevelFile(editor, kWritten);
    editor::WriteLevelFile(editor, kAgain);
    require(levelBytes(kAgain) == written);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static DataFuzz::QuietLog quiet;
    Vudad::PTTYCallback::setCurrent(&quiet);
    gml::GMLPools::Initialize();
    g_game = new Game;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const editor::LevelCheck check = editor::checkLevelFile(std::string_view(reinterpret_cast<const char*>(data), size));
    require(check.check.accepted() || check.records.empty());
    // Level files are named inside the working directory.
    FuzzFolder::enterOnce(DataFuzz::workFolder());
    // What an earlier input left refused beside this one is no part of this one's reads.
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(DataFuzz::workFolder() + "/Levels"))
        if (entry.path().filename().string().starts_with("input.lvl.refused"))
            std::filesystem::remove(entry.path());
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    DataFuzz::writeBytes(DataFuzz::workFolder() + "/Levels/input.lvl", data, size);
    for (const int32_t mode : {1, 0})
        readInMode(mode, check);
    // A refused file read whole is kept whole beside itself, once for both reads.
    if (!check.check.accepted() && size <= kLevelBytesLimit) {
        std::string kept;
        require(gml::readWholeFile(kKeptName, kept) && kept == input);
        require(!gml::file_exists(kSecondKeptName));
    }
    return 0;
}
