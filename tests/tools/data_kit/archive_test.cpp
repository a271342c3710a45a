/*
 * Checks the archive format byte by byte, then uses that result to judge folder packing. The first
 * tests give writeArchive entries in memory and read its header, directory and data at fixed
 * offsets. The packing tests build a small tree in a temporary folder, run packFolder on it, and
 * compare the file with what writeArchive gives for the entries expected, so they rest on the
 * layout the first tests pin down. Refusals are checked by their result code and by the output
 * left unwritten, some by their log line too.
 */
#include "tools/data_kit/archive.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/data_kit/bytes_at.h"

namespace DataKitTest {
namespace {

using namespace Vellmark::DataKit;
namespace Result = Vudad::Result;

TEST(Archive, TwoEntriesSitBehindTheirDirectoryAtOffsetsFromTheDataBase)
{
    Bytes archive;
    ASSERT_EQ(writeArchive({{"GL/a.bin", bytesOf("xyz")}, {"b", bytesOf("q")}}, archive), Result::Ok);
    // Stops the test on a wrong size, since the reads below use fixed offsets up to byte 44.
    ASSERT_EQ(archive.size(), 45u);
    EXPECT_EQ(u32At(archive, 0), 41u); // 8 + (12 + 8) + (12 + 1)
    EXPECT_EQ(u32At(archive, 4), 2u);
    // A record is name length, name without terminator, data size, data offset, so nothing is
    // aligned: the one-letter name at 32 puts its size at 33.
    EXPECT_EQ(u32At(archive, 8), 8u);
    EXPECT_EQ(textAt(archive, 12, 8), "GL/a.bin");
    EXPECT_EQ(u32At(archive, 20), 3u);
    EXPECT_EQ(u32At(archive, 24), 0u);
    EXPECT_EQ(u32At(archive, 28), 1u);
    EXPECT_EQ(textAt(archive, 32, 1), "b");
    EXPECT_EQ(u32At(archive, 33), 1u);
    // Offsets count from the data base, not the file's start: "q" follows the 3 bytes of "xyz", at
    // 41 + 3 = 44.
    EXPECT_EQ(u32At(archive, 37), 3u);
    EXPECT_EQ(textAt(archive, 41, 4), "xyzq");
}

TEST(Archive, AnEmptyArchiveIsItsEightByteHeader)
{
    Bytes archive;
    ASSERT_EQ(writeArchive({}, archive), Result::Ok);
    // With no directory the data base is the header's own end, 8, and the count is 0.
    EXPECT_EQ(archive, (Bytes{8, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Archive, EntryNamesAreThoseTheReadersAskFor)
{
    EXPECT_EQ(tableEntryName(kRoomsFile), "GL/vellmark_rooms.bin");
    // A cluster keeps its source's folder and extension and gains a second one; a sound, below,
    // gets no folder.
    EXPECT_EQ(clusterEntryName("Shaders/Sprite.cgfx"), "GL/Shaders/Sprite.cgfx.vudad");
    EXPECT_EQ(fontEntryName("fnt_menu"), "Fonts/fnt_menu.fnt");
    EXPECT_EQ(soundEntryName("snd_door"), "snd_door.wav");
}

TEST(Archive, ADuplicateNameIsRefusedUnlessForged)
{
    // Names differ by case: the refusal logged below names the third entry, not "GL/A.bin".
    std::vector<ArchiveEntry> entries = {{"GL/a.bin", bytesOf("1")}, {"GL/A.bin", bytesOf("2")}, {"GL/a.bin", bytesOf("3")}};
    // Filled beforehand to show that a refusal leaves the caller's bytes alone.
    Bytes archive = bytesOf("untouched");
    {
        vtest::LogCapture log;
        EXPECT_EQ(writeArchive(entries, archive), Result::AlreadyExists);
        EXPECT_TRUE(log.contains(Vudad::MessageError,
                                 "Refused archive entry \"GL/a.bin\": the name is already in the archive\n"));
    }
    EXPECT_EQ(archive, bytesOf("untouched"));
    ASSERT_EQ(writeArchive(entries, archive, {.m_forge = true}), Result::Ok);
    EXPECT_EQ(u32At(archive, 4), 3u);
}

TEST(Archive, AForgedEntryPointsBeyondTheEndOfTheFile)
{
    ArchiveEntry entry{"GL/far.bin", bytesOf("abcd")};
    entry.m_forgedOffset = 100;
    entry.m_forgedSize = 9;
    Bytes archive;
    ASSERT_EQ(writeArchive({entry}, archive), Result::Ok);
    size_t record = 8;
    // The name is 10 characters, so the size is at 8 + 4 + 10 = 22 and the offset at 26.
    EXPECT_EQ(u32At(archive, record + 4 + 10), 9u);
    EXPECT_EQ(u32At(archive, record + 8 + 10), 100u);
    // Forging changes only the record: the real four bytes still follow the directory, at 30.
    EXPECT_EQ(textAt(archive, u32At(archive, 0), 4), "abcd");
}

TEST(Archive, PackingAFolderGivesTheArchiveOfItsFilesInNameOrder)
{
    vtest::TempDir dir;
    vtest::writeFileContents(dir.file("tree/GL/vellmark_rooms.bin"), "rooms");
    vtest::writeFileContents(dir.file("tree/Fonts/menu.fnt"), "<font/>");
    vtest::writeFileContents(dir.file("tree/click.wav"), "RIFF");
    // An empty file still gets an entry, of size 0.
    vtest::writeFileContents(dir.file("tree/GL/Shaders/Sprite.cgfx.vudad"), "");
    ASSERT_EQ(packFolder(dir.file("tree"), dir.file("Vellmark.wad")), Result::Ok);

    Bytes expected;
    // Order is by character code, so capitals come first: "GL/..." before "click.wav".
    ASSERT_EQ(writeArchive({{"Fonts/menu.fnt", bytesOf("<font/>")},
                            {"GL/Shaders/Sprite.cgfx.vudad", {}},
                            {"GL/vellmark_rooms.bin", bytesOf("rooms")},
                            {"click.wav", bytesOf("RIFF")}},
                           expected),
              Result::Ok);
    EXPECT_EQ(bytesOf(vtest::readFileContents(dir.file("Vellmark.wad"))), expected);
}

TEST(Archive, APackedDataSetIsMarkedByAnEntryOfItsOwnAndAFileCannotTakeItsName)
{
    vtest::TempDir dir;
    vtest::writeFileContents(dir.file("tree/GL/vellmark_rooms.bin"), "rooms");
    vtest::writeFileContents(dir.file("tree/click.wav"), "RIFF");
    ASSERT_EQ(packFolder(dir.file("tree"), dir.file("Vellmark.wad"), kTestDataSet), Result::Ok);
    Bytes expected;
    ASSERT_EQ(writeArchive({{kDataSetEntry, bytesOf("test")},
                            {"GL/vellmark_rooms.bin", bytesOf("rooms")},
                            {"click.wav", bytesOf("RIFF")}},
                           expected),
              Result::Ok);
    EXPECT_EQ(bytesOf(vtest::readFileContents(dir.file("Vellmark.wad"))), expected);

    // The file's name alone collides with the marker entry, which packing adds only when given a
    // data set.
    vtest::writeFileContents(dir.file("tree/DataSet"), "demo");
    vtest::LogCapture log;
    EXPECT_EQ(packFolder(dir.file("tree"), dir.file("Other.wad"), kDemoDataSet), Result::AlreadyExists);
    EXPECT_FALSE(std::filesystem::exists(dir.file("Other.wad")));
}

TEST(Archive, PackingRefusesWhatPassesFourGibibytesAndWritesNothing)
{
    vtest::TempDir dir;
    vtest::writeFileContents(dir.file("tree/small.bin"), "1234");
    // Its name sorts after small.bin, so it is the entry that crosses the limit and is named in
    // the log.
    vtest::writeFileContents(dir.file("tree/zz_huge.bin"), "");
    // Sparse: no disk space is used, and the size check comes before any byte is read.
    std::filesystem::resize_file(dir.file("tree/zz_huge.bin"), (uint64_t(1) << 32) - 40);
    vtest::LogCapture log;
    // The data alone would fit, at 2^32 - 36 bytes; the 8 + 21 + 23 = 52 bytes of header and
    // directory bring the file to 2^32 + 16.
    EXPECT_EQ(packFolder(dir.file("tree"), dir.file("Vellmark.wad")), Result::OutOfRange);
    EXPECT_FALSE(std::filesystem::exists(dir.file("Vellmark.wad")));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].second.find("Refused archive entry \"zz_huge.bin\""), std::string::npos);
}

TEST(Archive, PackingAMissingFolderFails)
{
    vtest::TempDir dir;
    vtest::LogCapture log;
    EXPECT_EQ(packFolder(dir.file("absent"), dir.file("Vellmark.wad")), Result::FileNotFound);
    // A failed pack must not leave even an empty archive behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Vellmark.wad")));
}

} // namespace
} // namespace DataKitTest
