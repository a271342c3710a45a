#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "assets/archive_manager.h"
#include "assets/file_reader.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/open_files.h"
#include "tests/support/temp_dir.h"
#include "tools/data_kit/archive.h"

using namespace Vudad;
namespace kit = Vellmark::DataKit;

namespace {

class Readers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit::Bytes bytes;
        ASSERT_EQ(kit::writeArchive({{"Music/theme.ogg", kit::Bytes{'a', 'r', 'c'}},
                                     {m_diskPath, kit::Bytes{'s', 'h', 'a', 'd', 'o', 'w'}}},
                                    bytes),
                  Result::Ok);
        vtest::writeFileContents(m_dir.file("Vellmark.wad"), std::string(bytes.begin(), bytes.end()));
        ASSERT_EQ(m_archive.Open(m_dir.file("Vellmark.wad").c_str()), Result::Ok);
        vtest::writeFileContents(m_diskPath, "0123456789");
    }

    vtest::TempDir m_dir;
    std::string m_diskPath = m_dir.file("Data/table.bin");
    ArchiveManager m_archive;
};

std::string dataOf(const FileReader& reader)
{
    return std::string(reinterpret_cast<const char*>(reader.GetData()), size_t(reader.GetSize()));
}

} // namespace

TEST_F(Readers, TheArchiveComesFirstAndGetsItsBytesBack)
{
    FileReader reader;
    vtest::LogCapture log;
    ASSERT_TRUE(reader.Open("Music/theme.ogg", &m_archive));
    EXPECT_TRUE(log.contains(MessageInfo, "Loading file Music/theme.ogg from archive\n"));
    EXPECT_TRUE(reader.IsFromArchive());
    EXPECT_EQ(dataOf(reader), "arc");
    EXPECT_EQ(reader.GetData(), m_archive.GetEntry("Music/theme.ogg", false).data);
    reader.Close();
    EXPECT_EQ(m_archive.GetEntry("Music/theme.ogg", false).data, nullptr);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.GetSize(), 0);

    // A name the archive also holds is read from disk when the archive is not consulted.
    ASSERT_TRUE(reader.Open(m_diskPath.c_str(), nullptr));
    EXPECT_TRUE(log.contains(MessageInfo, "Loading file " + m_diskPath + " from disk\n"));
    EXPECT_FALSE(reader.IsFromArchive());
    EXPECT_EQ(dataOf(reader), "0123456789");
    // The bytes are read whole: no descriptor stays open on the file (a game reading its sounds
    // from disk ran out of them).
    EXPECT_FALSE(vtest::fileIsOpen(m_diskPath));
    std::string small(4, '\0');
    FileReader intoBuffer;
    ASSERT_TRUE(intoBuffer.Open(m_diskPath.c_str(), nullptr, small.data(), 4));
    EXPECT_FALSE(vtest::fileIsOpen(m_diskPath));
}

TEST_F(Readers, DiskNamesGoThroughTheFileLayer)
{
    FileReader reader;
    ASSERT_TRUE(reader.Open((m_dir.path() + "\\DATA\\Table.BIN").c_str(), &m_archive));
    EXPECT_EQ(dataOf(reader), "0123456789");
    EXPECT_FALSE(reader.HasError());
}

TEST_F(Readers, SeekFollowsTheOriginsAndClampsOutsideTargets)
{
    FileReader reader;
    ASSERT_TRUE(reader.Open(m_diskPath.c_str(), nullptr));
    const struct
    {
        int32_t from;
        int64_t offset;
        int origin;
        int result;
        int32_t position;
    } cases[] = {
        {3, 0, 2, 0, 10},  {3, 99, 2, 0, 10}, {3, 4, 0, 0, 4},      {3, 4, 1, 0, 7},
        {3, -4, 1, -1, 0}, {3, 8, 1, -1, 10}, {3, -1, 0, -1, 0},    {3, 10, 0, 0, 10},
        {3, 1, 3, -1, 3},  {3, INT64_MAX, 1, -1, 10},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(reader.Seek(c.from, 0), 0);
        EXPECT_EQ(reader.Seek(c.offset, c.origin), c.result) << c.offset << " " << c.origin;
        EXPECT_EQ(reader.GetPosition(), c.position) << c.offset << " " << c.origin;
    }
    reader.Close();
    EXPECT_EQ(reader.Seek(0, 0), -1);
}

TEST_F(Readers, ReadsPastTheEndAreShortAndFlagged)
{
    FileReader reader;
    ASSERT_TRUE(reader.Open(m_diskPath.c_str(), nullptr));
    char text[16] = {};
    EXPECT_EQ(reader.Read(text, 4), 4u);
    EXPECT_EQ(reader.Skip(2), 2u);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(reader.Read(text + 4, 10), 4u);
    EXPECT_STREQ(text, "01236789");
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(reader.Skip(1), 0u);
    EXPECT_EQ(reader.GetPosition(), 10);

    FileReader none;
    EXPECT_FALSE(none.Open(m_dir.file("absent.bin").c_str(), &m_archive));
    EXPECT_EQ(none.GetSize(), 0);
    EXPECT_EQ(none.GetData(), nullptr);
    EXPECT_EQ(none.Read(text, 1), 0u);
    EXPECT_TRUE(none.HasError());
}

TEST_F(Readers, ACallerBufferIsFilledNoFurtherThanItsSize)
{
    char buffer[6] = {};
    FileReader reader;
    vtest::LogCapture log;
    ASSERT_TRUE(reader.Open(m_diskPath.c_str(), nullptr, buffer, 5));
    EXPECT_TRUE(log.contains(MessageWarning, "FileReader: " + m_diskPath + " has 10 bytes, its buffer 5; the rest is not read\n"));
    EXPECT_EQ(reader.GetSize(), 5);
    EXPECT_STREQ(buffer, "01234");
    reader.Close(); // the caller's buffer is not freed
    EXPECT_STREQ(buffer, "01234");
}
