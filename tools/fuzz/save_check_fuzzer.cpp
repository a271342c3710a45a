// libFuzzer over the save-game check and load. Any input is checked against a small game; one
// that passes is loaded into the running game through game_load and the deferred load, which
// must then hold, and a save of the loaded game must pass the check again. The corpus in
// tests/fuzz/save_check is saves written by the save tests.
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/objects/object_manager.h"
#include "app/rooms/room_manager.h"
#include "app/save/game_save.h"
#include "assets/byte_stream.h"
#include "assets/file_manager.h"
#include "assets/gmk_data_manager.h"
#include "gml/asset_tables.h"
#include "gml/globals.h"
#include "gml/instance_record.h"
#include "gml/services.h"
#include "tools/data_kit/asset_tables.h"
#include "tools/fuzz/data_fuzz_support.h"
#include "tools/fuzz/save_world.h"
#include "tools/fuzz/working_folder.h"

namespace {

namespace kit = Vellmark::DataKit;

struct Game
{
    ArchiveManager archive;
    std::unique_ptr<GMKDataManager> tables;
    shell::RoomManager rooms;
    shell::ObjectManager objects{&rooms};
    FileManager files;

    Game()
    {
        kit::Bytes objectTable;
        kit::Bytes roomTable;
        kit::writeObjects(SaveWorld::objects(), objectTable);
        kit::writeRooms(SaveWorld::rooms(), roomTable);
        kit::Bytes bytes;
        kit::writeArchive({{.m_name = kit::tableEntryName(kit::kObjectsFile), .m_bytes = objectTable},
                           {.m_name = kit::tableEntryName(kit::kRoomsFile), .m_bytes = roomTable}},
                          bytes);
        const std::string path = DataFuzz::workFolder() + "/" + kit::kArchiveFile;
        DataFuzz::writeBytes(path, bytes.data(), bytes.size());
        archive.Open(path.c_str());
        tables = std::make_unique<GMKDataManager>(&archive);
        tables->LoadObjects(kit::kObjectsFile);
        tables->LoadRooms(kit::kRoomsFile);
        gml::shellServices().assetTables = tables.get();
        shell::RoomManager::SetStartRoomSleep(0);
        gml::shellServices().objects = &objects;
        rooms.SetObjectManager(&objects);
        shell::installSaveGameManagers({&rooms, &objects, &files});
    }
};

Game* g_game = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static DataFuzz::QuietLog quiet;
    Vudad::PTTYCallback::setCurrent(&quiet);
    g_game = new Game;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF || shell::CheckSaveFile(data, int32_t(size)).result != Vudad::Result::Ok)
        return 0;
    // Saves name files inside the working directory.
    FuzzFolder::enterOnce(DataFuzz::workFolder());
    DataFuzz::writeBytes("input.sav", data, size);
    gml::game_load(u"input.sav");
    gml::processDeferredGameLoad();
    if (gml::globalVar(1426)->to_int() != 0 || !g_game->rooms.GetCurrentRoom())
        std::abort();
    ByteStream again;
    if (shell::WriteGameState(again) || shell::CheckSaveFile(again.data, again.position).result)
        std::abort();
    again.Close();
    return 0;
}
