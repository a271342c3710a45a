/*
 * Writes a minimal set of sprite, background, object and room tables and installs them for as long
 * as a GameData lives.
 */
#include "tests/game/support/game_data.h"

#include "tools/data_kit/asset_tables.h"

#include <gtest/gtest.h>

namespace vtest {

namespace kit = Vellmark::DataKit;

namespace {

// The gaps matter as much as the rows: the constant tests expect no sprite 15, background 2 or
// room 17 before they ask for one. A failed write is reported in the test that constructs the
// GameData.
InstalledAssetTables::Tables gameTables()
{
    InstalledAssetTables::Tables tables;
    kit::Sprite sprite13{.m_index = 13, .m_width = 32, .m_height = 32, .m_name = "Named"};
    kit::Sprite sprite14{.m_index = 14, .m_width = 16, .m_height = 16, .m_name = "Unnamed"};
    EXPECT_EQ(kit::writeSprites({sprite13, sprite14}, tables.sprites), 0u);
    EXPECT_EQ(kit::writeBackgrounds({{0, "Named", 64, 64}, {1, "Unnamed", 64, 64}}, tables.backgrounds), 0u);
    EXPECT_EQ(
        kit::writeObjects({{.m_index = 1, .m_parent = 115}, {.m_index = 3, .m_pooling = 1}, {.m_index = 115}},
                          tables.objects),
        0u);
    kit::RoomTable roomTable{.m_rooms = {{.m_index = 16, .m_width = 640, .m_height = 480},
                                         {.m_index = 39, .m_width = 640, .m_height = 480}},
                             .m_order = {16, 39}};
    EXPECT_EQ(kit::writeRooms(roomTable, tables.rooms), 0u);
    return tables;
}

} // namespace

GameData::GameData() : m_installed(gameTables()) {}

} // namespace vtest
