/*
 * Checks how shell::ClusterManager hands out clusters read from an archive: one shared pointer per
 * name, null for names that cannot be loaded, and a fixed number of slots. A test first calls
 * openArchive, which writes an archive into a temporary folder and opens it as m_archive, then
 * builds its manager over that member. Results are judged by the returned pointers, the loaded
 * count and the lines gathered in m_log.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/cluster_manager.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/cluster_writer/cluster_writer.h"
#include "tools/cluster_writer/loader_environment.h"
#include "tools/data_kit/archive.h"

namespace {

using Vellmark::DataKit::ArchiveEntry;

// An archive of empty clusters "c0" ... "c<count-1>" and one damaged cluster "junk".
class ClusterManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { Vudad::Tools::startClusterLoading({}); }

    // The ASSERT macros return from the function they stand in, so this helper has to return void.
    void openArchive(int count)
    {
        std::vector<unsigned char> cluster;
        // One written cluster without content supplies the bytes of each "c" entry, so these
        // entries differ only by name.
        ASSERT_EQ(Vudad::Tools::PClusterWriter().write(cluster), 0u);
        std::vector<ArchiveEntry> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back({"GL/c" + std::to_string(i) + ".vudad", {cluster.begin(), cluster.end()}});
        // This entry can be found but not parsed, unlike "absent", which has no entry at all.
        entries.push_back({"GL/junk.vudad", {'j', 'u', 'n', 'k'}});
        Vellmark::DataKit::Bytes bytes;
        ASSERT_EQ(Vellmark::DataKit::writeArchive(entries, bytes), 0u);
        vtest::writeFileContents(m_folder.file("Vellmark.wad"), std::string(bytes.begin(), bytes.end()));
        ASSERT_EQ(m_archive.Open(m_folder.file("Vellmark.wad").c_str()), 0u);
    }
    size_t linesWith(const std::string& text) const
    {
        size_t count = 0;
        // The comparison adds 0 or 1, so a line that holds the text twice still counts once.
        for (const auto& line : m_log.lines)
            count += line.second.find(text) != std::string::npos;
        return count;
    }

    // Members are destroyed in reverse order, so the archive goes before the folder its file lies
    // in.
    vtest::TempDir m_folder;
    ArchiveManager m_archive;
    vtest::LogCapture m_log;
};

TEST_F(ClusterManagerTest, AClusterLoadedTwiceIsLoadedOnceWithoutItsArchiveBytesAndSharedUntilReleased)
{
    openArchive(1);
    shell::ClusterManager manager(&m_archive);
    EXPECT_EQ(manager.Load("c0", false), nullptr); // not loaded, not to be made
    Vudad::PCluster* first = manager.Load("c0", true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager.Load("c0", true), first);
    EXPECT_EQ(manager.Load("c0", false), first);
    EXPECT_EQ(linesWith("Loading cluster GL/c0.vudad from archive\n"), 1u);
    EXPECT_EQ(m_archive.GetEntry("GL/c0.vudad", false).data, nullptr);
    // One Release empties the slot although Load returned this pointer three times: loads are not
    // counted.
    manager.Release(first);
    manager.Release(nullptr);
    EXPECT_EQ(manager.GetLoadedCount(), 0u);
}

TEST_F(ClusterManagerTest, AMissingOrDamagedClusterGivesNullALineAndAFreeSlot)
{
    openArchive(0);
    shell::ClusterManager manager(&m_archive);
    for (const char* name : {"absent", "junk"}) {
        m_log.lines.clear();
        EXPECT_EQ(manager.Load(name, true), nullptr) << name;
        EXPECT_EQ(linesWith(std::string("GL/") + name + ".vudad"), 2u) << name; // the load and the failure
        EXPECT_EQ(manager.GetLoadedCount(), 0u);
        EXPECT_EQ(m_archive.GetEntry(std::string("GL/") + name + ".vudad", false).data, nullptr) << name;
    }
}

TEST_F(ClusterManagerTest, WithEverySlotTakenALoadFailsInsteadOfSearchingForEver)
{
    // With kSlotCount + 1 clusters the last name does exist, so only the lack of a slot can make
    // its load fail.
    openArchive(shell::ClusterManager::kSlotCount + 1);
    shell::ClusterManager manager(&m_archive);
    Vudad::PCluster* first = nullptr;
    for (uint32_t i = 0; i < shell::ClusterManager::kSlotCount; ++i) {
        Vudad::PCluster* cluster = manager.Load(("c" + std::to_string(i)).c_str(), true);
        ASSERT_NE(cluster, nullptr) << i;
        first = first ? first : cluster;
    }
    const std::string last = "c" + std::to_string(shell::ClusterManager::kSlotCount);
    EXPECT_EQ(manager.Load(last.c_str(), true), nullptr);
    EXPECT_EQ(linesWith("ClusterManager: no free slot for cluster " + last + "\n"), 1u);
    // Freeing a single slot is enough for the refused name to load.
    manager.Release(first);
    EXPECT_NE(manager.Load(last.c_str(), true), nullptr);
}

} // namespace
