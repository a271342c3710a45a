#include "tests/game/support/game_data.h"

#include "gml/asset_tables.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/asset_tables.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vtest {

namespace kit = Vellmark::DataKit;

GameData::GameData()
{
    kit::Bytes sprites, backgrounds, objects, rooms, archive;
    kit::Sprite sprite13{.m_index = 13, .m_width = 32, .m_height = 32, .m_name = "Named"};
    kit::Sprite sprite14{.m_index = 14, .m_width = 16, .m_height = 16, .m_name = "Unnamed"};
    EXPECT_EQ(kit::writeSprites({sprite13, sprite14}, sprites), 0u);
    EXPECT_EQ(kit::writeBackgrounds({{0, "Named", 64, 64}, {1, "Unnamed", 64, 64}}, backgrounds), 0u);
    EXPECT_EQ(
        kit::writeObjects({{.m_index = 1, .m_parent = 115}, {.m_index = 3, .m_pooling = 1}, {.m_index = 115}},
                          objects),
        0u);
    kit::RoomTable roomTable{.m_rooms = {{.m_index = 16, .m_width = 640, .m_height = 480},
                                         {.m_index = 39, .m_width = 640, .m_height = 480}},
                             .m_order = {16, 39}};
    EXPECT_EQ(kit::writeRooms(roomTable, rooms), 0u);
    EXPECT_EQ(kit::writeArchive({{kit::tableEntryName(kit::kSpritesFile), sprites},
                                 {kit::tableEntryName(kit::kBackgroundsFile), backgrounds},
                                 {kit::tableEntryName(kit::kObjectsFile), objects},
                                 {kit::tableEntryName(kit::kRoomsFile), rooms}},
                                archive),
              0u);
    std::string path = m_dir.file(kit::kArchiveFile);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), archive.size());

    EXPECT_EQ(m_archive.Open(path.c_str()), 0u);
    m_tables = std::make_unique<GMKDataManager>(&m_archive);
    EXPECT_EQ(m_tables->LoadSprites(kit::kSpritesFile), 0u);
    EXPECT_EQ(m_tables->LoadBackgrounds(kit::kBackgroundsFile), 0u);
    EXPECT_EQ(m_tables->LoadObjects(kit::kObjectsFile), 0u);
    EXPECT_EQ(m_tables->LoadRooms(kit::kRoomsFile), 0u);
    gml::installAssetTables(m_tables.get());
}

GameData::~GameData()
{
    gml::installAssetTables(nullptr);
}

} // namespace vtest
