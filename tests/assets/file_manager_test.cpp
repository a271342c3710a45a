/*
 * Drives the slot-based file layer against real files in a temporary folder: handing out and
 * running out of slots, finding names with backslashes or other case, making folders for writing,
 * and reading text and binary. OpenFile gives a slot pointer, work goes through that slot, and
 * CloseFile takes its id. A null pointer means no slot was free, while a slot that is not open
 * means the file could not be opened, so the tests tell the two apart.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "assets/file_manager.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

using namespace Vudad;
namespace fs = std::filesystem;

namespace {

class Files : public ::testing::Test
{
protected:
    std::string make(const std::string& name, const std::string& contents)
    {
        vtest::writeFileContents(m_dir.file(name), contents);
        return m_dir.file(name);
    }

    // Members are destroyed in reverse order, so the manager goes before the folder whose files it
    // may still have open.
    vtest::TempDir m_dir;
    FileManager m_files;
};

} // namespace

TEST_F(Files, SlotsAreHandedOutInTurnNotLowestFreeFirst)
{
    const std::string path = make("a.txt", "a");
    int32_t ids[3];
    for (int32_t& id : ids) {
        FileSlot* slot = m_files.OpenFile(path.c_str(), FileManager::kModeReadText);
        ASSERT_TRUE(slot && slot->IsOpen());
        id = slot->GetId();
    }
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[2], 2);
    // Slot 0 is free again, yet the next open gets 3: the search carries on after the slot last
    // handed out, so a closed id is not taken again at once while later slots are free.
    m_files.CloseFile(ids[0]);
    EXPECT_EQ(m_files.GetOpenFile(0), nullptr);
    EXPECT_NE(m_files.GetOpenFile(1), nullptr);
    FileSlot* again = m_files.OpenFile(path.c_str(), FileManager::kModeReadText);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetId(), 3);
}

TEST_F(Files, TheSeventeenthOpenFailsWithALogLine)
{
    const std::string path = make("a.txt", "a");
    for (int i = 0; i < FileManager::kSlotCount; ++i)
        ASSERT_TRUE(m_files.OpenFile(path.c_str(), FileManager::kModeReadBinary)->IsOpen());
    vtest::LogCapture log;
    EXPECT_EQ(m_files.OpenFile(path.c_str(), FileManager::kModeReadBinary), nullptr);
    EXPECT_TRUE(log.contains(MessageError, "FileManager: no free file slot to open " + path + "\n"));
    // The counter went round with the failed search; a freed slot is found wherever it is.
    m_files.CloseFile(9);
    FileSlot* slot = m_files.OpenFile(path.c_str(), FileManager::kModeReadBinary);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetId(), 9);
    m_files.CloseFile(-1);
    m_files.CloseFile(16);
    EXPECT_EQ(m_files.GetOpenFile(16), nullptr);
}

TEST_F(Files, WritingTwoLevelsDownMakesBothFolders)
{
    // The working directory belongs to the whole process, so it is kept here and put back for
    // later tests.
    const fs::path previous = fs::current_path();
    fs::current_path(m_dir.path());
    FileSlot* slot = m_files.OpenFile("a\\b\\c.txt", FileManager::kModeWriteText);
    ASSERT_TRUE(slot && slot->IsOpen());
    EXPECT_TRUE(slot->WriteString("a"));
    EXPECT_TRUE(slot->WriteLine());
    EXPECT_TRUE(slot->WriteString("b"));
    // One byte for a, two for the CR LF that WriteLine adds and one for b, counted while the slot
    // is still open.
    EXPECT_EQ(slot->GetSize(), 4);
    m_files.CloseFile(slot->GetId());
    // A leading backslash names the working directory too.
    slot = m_files.OpenFile("\\Savegames\\Progress.vmk", FileManager::kModeWriteBinary);
    ASSERT_TRUE(slot && slot->IsOpen());
    m_files.CloseFile(slot->GetId());
    fs::current_path(previous);

    EXPECT_EQ(vtest::readFileContents(m_dir.file("a/b/c.txt")), "a\r\nb");
    EXPECT_TRUE(fs::is_regular_file(m_dir.file("Savegames/Progress.vmk")));
}

TEST_F(Files, WritingEmptiesAnOldFileAndFindsItsFolderIgnoringCase)
{
    make("Settings/options.ini", "old and long contents");
    // Both the folder and the file differ in case from those on disk. Where case matters, a missed
    // match would make a second file and leave the old contents for the last check to find. The
    // new text is shorter, so a file not emptied would show the old tail after it.
    FileSlot* slot = m_files.OpenFile((m_dir.path() + "\\SETTINGS\\Options.ini").c_str(), FileManager::kModeWriteBinary);
    ASSERT_TRUE(slot && slot->IsOpen());
    slot->WriteString("new");
    m_files.CloseFile(slot->GetId());
    EXPECT_EQ(vtest::readFileContents(m_dir.file("Settings/options.ini")), "new");
}

TEST_F(Files, AFolderThatCannotBeMadeFailsTheOpen)
{
    make("blocker", "a file");
    FileSlot* slot = m_files.OpenFile(m_dir.file("blocker/inner/x.txt").c_str(), FileManager::kModeWriteText);
    ASSERT_NE(slot, nullptr);
    EXPECT_FALSE(slot->IsOpen());
    EXPECT_EQ(slot->GetSize(), -1);
    // A relative name whose only folder cannot be made stops when no separator is left.
    const fs::path previous = fs::current_path();
    fs::current_path(m_dir.path());
    slot = m_files.OpenFile("blocker\\y.txt", FileManager::kModeWriteText);
    fs::current_path(previous);
    EXPECT_FALSE(slot->IsOpen());
    EXPECT_FALSE(m_files.OpenFile(m_dir.file("absent.txt").c_str(), FileManager::kModeReadText)->IsOpen());
}

TEST_F(Files, ReadStringLeavesTheLineFeedForTheNextRead)
{
    const std::string path = make("line.txt", "abc\r\n");
    FileSlot* slot = m_files.OpenFile(path.c_str(), FileManager::kModeReadText);
    EXPECT_EQ(slot->ReadString(), "abc");
    EXPECT_EQ(slot->ReadLine(), "\n");
    // The end is noticed by a read that runs into it, not by having taken the last byte.
    EXPECT_FALSE(slot->IsEof());
    EXPECT_EQ(slot->ReadString(), "");
    EXPECT_TRUE(slot->IsEof());

    FileSlot* other = m_files.OpenFile(path.c_str(), FileManager::kModeReadText);
    EXPECT_EQ(other->ReadLine(), "abc\n");
}

TEST_F(Files, LinesFollowTheTextBuiltInRules)
{
    // A line is cut at 1023 characters: 2100 of them come as 1023 + 1023 + 54, the last piece with
    // the line feed. Carriage returns are dropped, even two in a row. Only the text without a
    // final line feed reaches the end while reading its last line, hence its true flag.
    const struct
    {
        const char* name;
        std::string contents;
        std::vector<std::string> lines; // by ReadLine, until an empty one
        bool eofAfterLast;
    } cases[] = {
        {"long", std::string(2100, 'x') + "\n",
         {std::string(1023, 'x'), std::string(1023, 'x'), std::string(54, 'x') + "\n"}, false},
        {"no line end", "a\r\nb", {"a\n", "b"}, true},
        {"carriage returns", "a\r\r\nb\n", {"a\n", "b\n"}, false},
    };
    for (const auto& c : cases) {
        FileSlot* slot = m_files.OpenFile(make(c.name, c.contents).c_str(), FileManager::kModeReadText);
        for (const std::string& line : c.lines)
            EXPECT_EQ(slot->ReadLine(), line) << c.name;
        EXPECT_EQ(slot->IsEof(), c.eofAfterLast) << c.name;
        EXPECT_EQ(slot->ReadLine(), "") << c.name;
        EXPECT_TRUE(slot->IsEof()) << c.name;
        m_files.CloseFile(slot->GetId());
    }
}

TEST_F(Files, BinaryReadsReportWhatArrived)
{
    FileSlot* slot = m_files.OpenFile(make("b.bin", "12345").c_str(), FileManager::kModeReadBinary);
    char buffer[8] = {};
    EXPECT_EQ(slot->GetSize(), 5);
    EXPECT_EQ(slot->Read(buffer, 3), 3u);
    EXPECT_FALSE(slot->IsEof());
    // Five bytes are asked for and two are left; the short read is what sets the end flag.
    EXPECT_EQ(slot->Read(buffer + 3, 5), 2u);
    EXPECT_STREQ(buffer, "12345");
    EXPECT_TRUE(slot->IsEof());
    EXPECT_EQ(slot->GetSize(), 5);
}

TEST_F(Files, ExistsAndDelete)
{
    const std::string path = make("Levels/one.lvl", "level");
    EXPECT_TRUE(m_files.FileExists(path.c_str()));
    EXPECT_TRUE(m_files.FileExists((m_dir.path() + "\\LEVELS\\ONE.lvl").c_str()));
    EXPECT_FALSE(m_files.FileExists(m_dir.file("Levels").c_str()));
    // A folder is refused with a result of its own, so callers can tell it from a missing file.
    EXPECT_EQ(m_files.DeleteFile(m_dir.file("Levels").c_str()), Result::AccessDenied);
    EXPECT_EQ(m_files.DeleteFile(path.c_str()), Result::Ok);
    EXPECT_FALSE(m_files.FileExists(path.c_str()));
    EXPECT_EQ(m_files.DeleteFile(path.c_str()), Result::FileNotFound);
}
