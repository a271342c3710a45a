/*
 * Packs the given tables into an archive on disk and loads them back through the real archive and
 * data managers, so tests read them the way the game does. The same list drives both passes, which
 * keeps what is packed and what is loaded in step.
 */
#include "tests/app/support/installed_asset_tables.h"

#include <fstream>
#include <gtest/gtest.h>

#include "gml/asset_tables.h"
#include "gml/services.h"
#include "tools/data_kit/archive.h"

namespace vtest {

namespace kit = Vellmark::DataKit;

InstalledAssetTables::InstalledAssetTables(const Tables& tables)
{
    struct Table
    {
        const kit::Bytes& bytes;
        const char* file;
        Vudad::PResult (GMKDataManager::*load)(const char*);
    };
    const Table all[] = {{tables.sprites, kit::kSpritesFile, &GMKDataManager::LoadSprites},
                         {tables.backgrounds, kit::kBackgroundsFile, &GMKDataManager::LoadBackgrounds},
                         {tables.objects, kit::kObjectsFile, &GMKDataManager::LoadObjects},
                         {tables.rooms, kit::kRoomsFile, &GMKDataManager::LoadRooms}};
    std::vector<kit::ArchiveEntry> entries = tables.others;
    for (const Table& table : all) {
        if (!table.bytes.empty())
            entries.push_back({.m_name = kit::tableEntryName(table.file), .m_bytes = table.bytes});
    }
    kit::Bytes archive;
    EXPECT_EQ(kit::writeArchive(entries, archive), 0u);
    std::string path = m_dir.file(kit::kArchiveFile);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the archive is opened.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), archive.size());

    EXPECT_EQ(m_archive.Open(path.c_str()), 0u);
    m_tables = std::make_unique<GMKDataManager>(&m_archive);
    for (const Table& table : all) {
        if (!table.bytes.empty()) {
            EXPECT_EQ(((*m_tables).*table.load)(table.file), 0u) << table.file;
        }
    }
    gml::shellServices().assetTables = m_tables.get();
}

InstalledAssetTables::~InstalledAssetTables()
{
    // Cleared before the members are destroyed, so the services do not point at a data manager
    // that is gone.
    gml::shellServices().assetTables = nullptr;
}

} // namespace vtest
