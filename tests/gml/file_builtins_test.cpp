/*
 * Tests the script built-ins for text files, folders and file searches against real files in a
 * temporary directory. The fixture makes that directory current and lends the built-ins a file
 * manager through the shell services, so relative names resolve inside it. Results are checked
 * both through the built-ins and directly on the disk. The later tests step into a subfolder
 * first, so that a name climbing out of it would reach files the test itself controls.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/file_manager.h"
#include "gml/file_builtins.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/services.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

using namespace gml;
namespace fs = std::filesystem;

namespace {

// The built-ins work in a temporary working directory with their own file manager.
class FileBuiltins : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GMLPools::Initialize();
        fs::current_path(m_dir.path());
        shellServices().files = &m_files;
    }

    void TearDown() override
    {
        // The pointer is cleared before the fixture destroys m_files, so the services never keep
        // the address of a dead manager.
        shellServices().files = nullptr;
        // Leaves the temporary directory before m_dir is destroyed, since some systems cannot
        // remove a directory that is still current.
        fs::current_path(m_previous);
    }

    static std::string contents(const std::string& name) { return vtest::readFileContents(name); }
    // Relative to the working directory.
    static void make(const std::string& name, const std::string& bytes)
    {
        // The name is made absolute at the time of the call, so after a test changes directory it
        // counts from the new one.
        vtest::writeFileContents(fs::absolute(name).string(), bytes);
    }

    // Taken while the fixture is being constructed, before SetUp changes the directory, so it
    // holds the place to return to.
    fs::path m_previous = fs::current_path();
    vtest::TempDir m_dir;
    FileManager m_files;
};

} // namespace

TEST_F(FileBuiltins, TextWrittenWithALineEndReadsBackLineByLine)
{
    // The leading backslash means the working directory, not the drive's root, and opening for
    // writing creates the missing Settings folder.
    GMLVarHandle file = file_text_open_write(u"\\Settings\\t.txt");
    file_text_write_string(file, u"a");
    file_text_writeln(file);
    file_text_write_string(file, u"b");
    file_text_close(file);
    EXPECT_EQ(contents("Settings/t.txt"), "a\r\nb");

    file = file_text_open_read(u"Settings\\t.txt");
    EXPECT_EQ(file_text_read_string(file), u"a");
    // Reading a string stops before the line end, so the end is not reached until the next line
    // has been read.
    EXPECT_FALSE(file_text_eof(file));
    file_text_readln(file);
    EXPECT_EQ(file_text_read_string(file), u"b");
    EXPECT_TRUE(file_text_eof(file));
    EXPECT_EQ(file_text_read_string(file), u"");
    file_text_close(file);
    // A closed slot is not at its end: nothing to read there, and no loop to end.
    EXPECT_FALSE(file_text_eof(file));
    EXPECT_EQ(file_text_read_string(file), u"");
    EXPECT_FALSE(file_text_eof(GMLVarHandle::none()));
}

TEST_F(FileBuiltins, LinesFollowTheReadingRules)
{
    const std::string longLine(1500, 'x');
    // In the second case the extra carriage return goes with the line end, so x reads alone. The
    // third shows that one read returns at most 1023 characters: 1500 come back as 1023 and then
    // 477, with no readln between them.
    const struct
    {
        std::string bytes;
        bool readln; // between the strings
        std::vector<std::u16string> strings; // each read before eof is set, the last one sets it
    } cases[] = {
        // The last line end keeps eof false until one more read finds nothing.
        {"a\r\nb\r\n", true, {u"a", u"b", u""}},
        {"x\r\r\n", true, {u"x", u""}},
        {longLine, false, {std::u16string(1023, u'x'), std::u16string(477, u'x')}},
        {"caf\xE9", true, {u"caf\u00E9"}},
    };
    for (const auto& c : cases) {
        make("in.txt", c.bytes);
        GMLVarHandle file = file_text_open_read(u"in.txt");
        for (size_t i = 0; i < c.strings.size(); ++i) {
            EXPECT_FALSE(file_text_eof(file)) << c.bytes.size() << " line " << i;
            EXPECT_EQ(file_text_read_string(file), c.strings[i]) << c.bytes.size() << " line " << i;
            if (c.readln)
                file_text_readln(file);
        }
        EXPECT_TRUE(file_text_eof(file)) << c.bytes.size();
        file_text_close(file);
    }
}

TEST_F(FileBuiltins, LatinOneTextWrittenReadsBackEqual)
{
    // Starting at 32 leaves out the line ends, so the text reads back as a single line.
    std::u16string all;
    for (char16_t unit = 32; unit < 256; ++unit)
        all += unit;
    GMLVarHandle file = file_text_open_write(u"latin.txt");
    file_text_write_string(file, all);
    file_text_close(file);
    // With one byte for each character, the character c stands at offset c - 32.
    EXPECT_EQ(static_cast<unsigned char>(contents("latin.txt")[0xE9 - 32]), 0xE9);
    file = file_text_open_read(u"latin.txt");
    EXPECT_EQ(file_text_read_string(file), all);
    file_text_close(file);
}

TEST_F(FileBuiltins, AFailedOpenHoldsNoSlotAndIsAtItsEnd)
{
    GMLVarHandle missing = file_text_open_read(u"missing.txt");
    EXPECT_EQ(missing.type(), GMLVarKind::File);
    EXPECT_EQ(missing.as_file()->index, -1);
    EXPECT_TRUE(file_text_eof(missing));
    EXPECT_EQ(file_text_read_string(missing), u"");

    make("a.txt", "a");
    // Takes every slot the manager has, so the next open must fail for want of a slot although its
    // name is fine.
    GMLVarHandle open[FileManager::kSlotCount];
    for (GMLVarHandle& file : open)
        file = file_text_open_read(u"a.txt");
    GMLVarHandle seventeenth = file_text_open_write(u"b.txt");
    EXPECT_EQ(seventeenth.as_file()->index, -1);
    // Writing to and closing a record with index -1 do nothing, and the failed open has not
    // created the file either.
    file_text_write_string(seventeenth, u"lost");
    file_text_close(seventeenth);
    EXPECT_FALSE(fs::exists("b.txt"));
    // Closing the failed record left every open file open.
    for (const GMLVarHandle& file : open)
        EXPECT_EQ(file_text_read_string(file), u"a");
}

TEST_F(FileBuiltins, FilesAreCopiedOverDeletedAndFoldersMadeOneLevel)
{
    make("Levels/a.lvl", "new");
    make("Levels/b.lvl", "old");
    file_copy(u"\\Levels\\a.lvl", u"Levels\\b.lvl");
    EXPECT_EQ(contents("Levels/b.lvl"), "new");
    // Copying a file onto itself must keep its contents, which would be lost if the target were
    // emptied before the source was read.
    file_copy(u"Levels\\a.lvl", u"Levels\\a.lvl");
    EXPECT_EQ(contents("Levels/a.lvl"), "new");
    // A missing source must not leave an empty target behind.
    file_copy(u"Levels\\none.lvl", u"Levels\\c.lvl");
    EXPECT_FALSE(fs::exists("Levels/c.lvl"));

    EXPECT_TRUE(file_exists(u"\\Levels\\a.lvl"));
    EXPECT_FALSE(file_exists(u"Levels"));
    file_delete(u"Levels\\b.lvl");
    EXPECT_FALSE(file_exists(u"Levels\\b.lvl"));

    // Only the last folder of a path is made. Without Saves the call creates nothing, and once
    // Saves exists the same path works.
    directory_create(u"Saves\\Slot");
    EXPECT_FALSE(directory_exists(u"Saves"));
    directory_create(u"Saves");
    directory_create(u"\\Saves\\Slot");
    EXPECT_TRUE(directory_exists(u"Saves\\Slot"));
    EXPECT_FALSE(directory_exists(u"Levels\\a.lvl"));
}

TEST_F(FileBuiltins, TheSearchListsMatchingNamesIgnoringCaseInByteOrder)
{
    // With no search begun, the next name is empty.
    EXPECT_EQ(file_find_next(), u"");
    for (const char* name : {"Levels/b.lvl", "Levels/a.lvl", "Levels/C.LVL", "Levels/a.txt", "Levels/Sub/d.lvl"})
        make(name, "");
    // Matching ignores case but the order goes by byte: C is 0x43 and a is 0x61, so C.LVL comes
    // first. The file in Sub is not listed, because the search stays in one folder.
    const std::u16string expected[] = {u"C.LVL", u"a.lvl", u"b.lvl", u""};
    EXPECT_EQ(file_find_first(u"\\levels\\*.LVL", 0), expected[0]);
    for (size_t i = 1; i < std::size(expected); ++i)
        EXPECT_EQ(file_find_next(), expected[i]);
    EXPECT_EQ(file_find_next(), u"");
    EXPECT_EQ(file_find_first(u"Levels\\?.txt", 0), u"a.txt");
    // A search that finds nothing also replaces the earlier one, so the following call returns an
    // empty name.
    EXPECT_EQ(file_find_first(u"Missing\\*", 0), u"");
    EXPECT_EQ(file_find_next(), u"");
}

TEST_F(FileBuiltins, NamesLeavingTheWorkingDirectoryAreRefusedByEveryBuiltin)
{
    fs::create_directories("inner");
    fs::current_path("inner");
    make("../x.txt", "outside");
    make("keep.txt", "keep");
    // The names climb out directly, start with a forward slash, start with two backslashes, climb
    // out after first going down, or are too long. A single leading backslash is accepted
    // elsewhere, so in the last name it is the length that counts.
    const std::u16string refused[] = {u"..\\x.txt", u"/x/y", u"\\\\x", u"Levels\\..\\..\\x.txt",
                                      u"\\" + std::u16string(300, u'n')};
    for (const std::u16string& name : refused) {
        vtest::LogCapture log;
        EXPECT_EQ(file_text_open_read(name).as_file()->index, -1);
        EXPECT_EQ(file_text_open_write(name).as_file()->index, -1);
        EXPECT_FALSE(file_exists(name));
        EXPECT_FALSE(directory_exists(name));
        file_delete(name);
        // The refused name is tried as the target and then as the source, because the copy has to
        // check both.
        file_copy(u"keep.txt", name);
        file_copy(name, u"copy.txt");
        directory_create(name);
        EXPECT_EQ(file_find_first(name, 0), u"");
        // One line for each built-in, each naming the name.
        const std::string narrow(name.begin(), name.end());
        size_t named = 0;
        for (const auto& line : log.lines)
            named += line.second.find("Refused the file name " + narrow + ":") == 0;
        // Nine calls were made above, counting the copy twice, and each must log one refusal.
        EXPECT_EQ(named, 9u) << narrow;
    }
    EXPECT_EQ(contents("../x.txt"), "outside");
    EXPECT_EQ(contents("keep.txt"), "keep");
    EXPECT_FALSE(fs::exists("copy.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1); // keep.txt
    // The parent holds just inner and x.txt, so nothing was created outside.
    EXPECT_EQ(std::distance(fs::directory_iterator(".."), fs::directory_iterator()), 2);

    // The same long name fits when it stays within the full path's 259 bytes.
    const std::string fits(259 - fs::current_path().string().size() - 1, 'n');
    // The name's length leaves room for the current path and one separator: a path of 59 bytes
    // gives 259 - 59 - 1 = 199 characters.
    GMLVarHandle file = file_text_open_write(std::u16string(fits.begin(), fits.end()));
    EXPECT_NE(file.as_file()->index, -1);
    file_text_close(file);
    EXPECT_TRUE(fs::exists(fits));
}

// U+4E00 narrowed to its low byte was a 0 byte: the check saw "..<0>/*" and the search listed
// "..", a file written as "save<U+4E00>1.txt" was "save". Names go to the system as UTF-8.
TEST_F(FileBuiltins, NamesWithWideCharactersAreCheckedAndUsedWholeAsUtf8)
{
    fs::create_directories("inner");
    fs::current_path("inner");
    make("../outside.txt", "outside");
    EXPECT_EQ(file_find_first(u"..\u4E00/*", 0), u"");
    // U+0100 also has a low byte of 0, so narrowing it would leave an empty name before the slash.
    EXPECT_EQ(file_find_first(u"\u0100/*", 0), u"");

    GMLVarHandle file = file_text_open_write(u"save\u4E001.txt");
    ASSERT_NE(file.as_file()->index, -1);
    file_text_write_string(file, u"x");
    file_text_close(file);
    // The literal is split after \x80 because the hex escape would otherwise take in the digit 1
    // that follows.
    EXPECT_EQ(contents("save\xE4\xB8\x80" "1.txt"), "x");
    EXPECT_FALSE(fs::exists("save"));
    EXPECT_TRUE(file_exists(u"save\u4E001.txt"));
    EXPECT_EQ(file_find_first(u"save*", 0), u"save\u00E4\u00B8\u00801.txt"); // found names read as Latin-1
    directory_create(u"\u0100");
    EXPECT_TRUE(fs::is_directory("\xC4\x80"));

    vtest::LogCapture log;
    // The length of 3 keeps the zero inside the name. If the name were cut there, a file called a
    // would appear, which the last check rules out.
    EXPECT_EQ(file_text_open_write(std::u16string(u"a\0b", 3)).as_file()->index, -1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].second.rfind("Refused the file name a", 0), 0u);
    EXPECT_FALSE(fs::exists("a"));
}
