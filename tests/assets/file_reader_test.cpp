#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

constexpr Platform::FileKind kTable = Platform::FileKind::DataTable;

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
    ASSERT_EQ(reader.Open("Music/theme.ogg", &m_archive, kTable), Result::Ok);
    EXPECT_TRUE(log.contains(MessageInfo, "Loading file Music/theme.ogg from archive\n"));
    EXPECT_TRUE(reader.IsFromArchive());
    EXPECT_EQ(dataOf(reader), "arc");
    EXPECT_EQ(reader.GetData(), m_archive.GetEntry("Music/theme.ogg", false).data);
    reader.Close();
    EXPECT_EQ(m_archive.GetEntry("Music/theme.ogg", false).data, nullptr);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.GetSize(), 0);

    // A name the archive also holds is read from disk when the archive is not consulted.
    ASSERT_EQ(reader.Open(m_diskPath.c_str(), nullptr, kTable), Result::Ok);
    EXPECT_TRUE(log.contains(MessageInfo, "Loading file " + m_diskPath + " from disk\n"));
    EXPECT_FALSE(reader.IsFromArchive());
    EXPECT_EQ(dataOf(reader), "0123456789");
    // The bytes are read whole: no descriptor stays open on the file (a game reading its sounds
    // from disk ran out of them).
    EXPECT_FALSE(vtest::fileIsOpen(m_diskPath));
    std::string small(4, '\0');
    FileReader intoBuffer;
    ASSERT_EQ(intoBuffer.Open(m_diskPath.c_str(), nullptr, kTable, small.data(), 4), Result::Ok);
    EXPECT_FALSE(vtest::fileIsOpen(m_diskPath));
}

TEST_F(Readers, DiskNamesGoThroughTheFileLayer)
{
    FileReader reader;
    ASSERT_EQ(reader.Open((m_dir.path() + "\\DATA\\Table.BIN").c_str(), &m_archive, kTable), Result::Ok);
    EXPECT_EQ(dataOf(reader), "0123456789");
    EXPECT_FALSE(reader.HasError());
}

TEST_F(Readers, SeekFollowsTheOriginsAndClampsOutsideTargets)
{
    FileReader reader;
    ASSERT_EQ(reader.Open(m_diskPath.c_str(), nullptr, kTable), Result::Ok);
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
    ASSERT_EQ(reader.Open(m_diskPath.c_str(), nullptr, kTable), Result::Ok);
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
    EXPECT_EQ(none.Open(m_dir.file("absent.bin").c_str(), &m_archive, kTable), Result::FileNotFound);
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
    ASSERT_EQ(reader.Open(m_diskPath.c_str(), nullptr, kTable, buffer, 5), Result::Ok);
    EXPECT_TRUE(log.contains(MessageWarning, "FileReader: " + m_diskPath + " has 10 bytes, its buffer 5; the rest is not read\n"));
    EXPECT_EQ(reader.GetSize(), 5);
    EXPECT_STREQ(buffer, "01234");
    reader.Close(); // the caller's buffer is not freed
    EXPECT_STREQ(buffer, "01234");
}

// A file larger than its kind's largest is refused by its size in one line, before a byte of it is
// held: one byte over each kind's largest, a 1,900 MiB file at a sound's name (read whole at the
// start before), one past 4 GiB whose size cut to 32 bits was 10 bytes (all sparse: they cost the
// disk nothing), and an entry the archive's directory says is larger. A folder at the name is
// refused in the line that refuses a pipe.
TEST_F(Readers, AFileLargerThanItsKindIsRefusedBeforeItIsRead)
{
    struct Case
    {
        std::string what;
        Platform::FileKind kind;
        uint64_t size;
    };
    std::vector<Case> cases = {
        {"1,900 MiB at a sound's name", Platform::FileKind::Sound, uint64_t(1900) << 20},
        {"4 GiB and 10 bytes at a table's name", kTable, (uint64_t(1) << 32) + 10},
    };
    for (const Platform::FileKindLimit& limit : Platform::kFileKindLimits)
        cases.push_back(
            {std::string("one byte over the largest ") + limit.what, limit.kind, limit.mostBytes + 1});
    const std::string path = m_dir.file("large.bin");
    for (const Case& large : cases) {
        SCOPED_TRACE(large.what);
        vtest::writeFileContents(path, "RIFF");
        std::filesystem::resize_file(path, large.size);
        vtest::LogCapture log;
        FileReader reader;
        EXPECT_EQ(reader.Open(path.c_str(), nullptr, large.kind), Result::OutOfRange);
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_EQ(reader.GetData(), nullptr);
        EXPECT_EQ(log.countContaining(" is larger than any "), 1u);
        EXPECT_TRUE(log.contains(MessageError, Platform::tooLargeLine(path, large.kind, large.size)));
    }
    std::filesystem::remove(path);

    // Up to the largest, a file is read whole.
    const uint64_t settings = Platform::mostBytesOf(Platform::FileKind::Settings);
    vtest::writeFileContents(path, std::string(size_t(settings), 's'));
    FileReader whole;
    ASSERT_EQ(whole.Open(path.c_str(), nullptr, Platform::FileKind::Settings), Result::Ok);
    EXPECT_EQ(uint64_t(whole.GetSize()), settings);

    // The directory's size is held against the kind before the entry's bytes are read.
    const uint64_t sound = Platform::mostBytesOf(Platform::FileKind::Sound);
    kit::Bytes bytes;
    ASSERT_EQ(kit::writeArchive({{"big.wav", kit::Bytes{'R', 'I', 'F', 'F'}, uint32_t(sound + 1)}}, bytes),
              Result::Ok);
    vtest::writeFileContents(m_dir.file("Large.wad"), std::string(bytes.begin(), bytes.end()));
    ArchiveManager archive;
    ASSERT_EQ(archive.Open(m_dir.file("Large.wad").c_str()), Result::Ok);
    vtest::LogCapture log;
    FileReader entry;
    EXPECT_EQ(entry.Open("big.wav", &archive, Platform::FileKind::Sound), Result::OutOfRange);
    EXPECT_EQ(log.countContaining("big.wav"), 2u); // the load's note and the refusal, no read
    EXPECT_TRUE(
        log.contains(MessageError, Platform::tooLargeLine("big.wav", Platform::FileKind::Sound, sound + 1)));

    std::filesystem::create_directory(m_dir.file("folder.wav"));
    FileReader folder;
    EXPECT_EQ(folder.Open(m_dir.file("folder.wav").c_str(), nullptr, Platform::FileKind::Sound),
              Result::WrongType);
    EXPECT_TRUE(log.contains(MessageError, Platform::notAFileLine(m_dir.file("folder.wav"))));
}
