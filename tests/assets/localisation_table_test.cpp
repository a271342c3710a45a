/*
 * Checks that a localisation table picks the English block of a binary text file, finds texts by
 * id and reports broken files. The fixture lets the data kit turn a described table into file
 * bytes, stores them as the one entry of an archive in a temporary directory, and loads that entry
 * through the archive manager into the table under test. A second load within a test reuses the
 * same manager and table, so it must replace what the first one left.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/archive_manager.h"
#include "assets/localisation_table.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/localisation.h"

using namespace Vudad;
namespace kit = Vellmark::DataKit;

namespace {

class Localisation : public ::testing::Test
{
protected:
    // Writes the table with the data kit into the archive and loads it.
    PResult load(const kit::LocalisationTable& table, bool forge = false)
    {
        kit::Bytes file;
        kit::WriteOptions options;
        options.m_forge = forge;
        // EXPECT is used because gtest's ASSERT macros need a void function, and this one returns
        // the load result for the test to judge.
        EXPECT_EQ(kit::writeLocalisation(table, file, options), Result::Ok);
        return loadBytes(file);
    }

    PResult loadBytes(const kit::Bytes& file)
    {
        kit::Bytes archive;
        EXPECT_EQ(kit::writeArchive({{kit::tableEntryName(kit::kLocalisationFile), file}}, archive), Result::Ok);
        vtest::writeFileContents(m_dir.file("Vellmark.wad"), std::string(archive.begin(), archive.end()));
        EXPECT_EQ(m_archive.Open(m_dir.file("Vellmark.wad").c_str()), Result::Ok);
        return m_table.Load(kit::kLocalisationFile, &m_archive);
    }

    std::u16string text(uint32_t id) const
    {
        const char16_t* found = m_table.GetText(id);
        // A missing text comes back as null, from which no string may be built, so a marker that
        // no test stores as a text stands in.
        return found ? found : u"<none>";
    }

    // Members are destroyed in reverse order, so the directory outlives the archive opened from
    // it.
    vtest::TempDir m_dir;
    ArchiveManager m_archive;
    LocalisationTable m_table;
};

} // namespace

TEST_F(Localisation, TheEnglishBlockIsFoundByName)
{
    vtest::LogCapture log;
    ASSERT_EQ(load({10,
                    {{u"Deutsch", {{1, u"Hallo"}}},
                     {u"English", {{1, u"Hello"}, {9, u"Last"}, {4, u""}}},
                     {u"Français", {{1, u"Bonjour"}}}}}),
              Result::Ok);
    EXPECT_TRUE(log.contains(MessageInfo, "Loading file GL/vellmark_localization.bin from archive\n"));
    // Ten entries make 0 to 9 the valid ids: 9 is the last one and 10 the first outside.
    EXPECT_EQ(m_table.GetEntryCount(), 10u);
    EXPECT_EQ(text(1), u"Hello");
    EXPECT_EQ(text(9), u"Last");
    EXPECT_EQ(text(4), u"<none>"); // a text of length 0 leaves its id empty
    EXPECT_EQ(text(0), u"<none>");
    EXPECT_EQ(text(10), u"<none>");
    EXPECT_STREQ(m_table.GetLanguageName(), "English");
    m_table.Clear();
    EXPECT_EQ(m_table.GetEntryCount(), 0u);
    EXPECT_EQ(text(1), u"<none>");
}

TEST_F(Localisation, WithoutEnglishTheTextsFollowTheLanguageList)
{
    ASSERT_EQ(load({5, {{u"Deutsch", {{2, u"Erste"}}}, {u"Español", {{2, u"Segunda"}}}}}), Result::Ok);
    EXPECT_EQ(text(2), u"Erste");
    // A name is compared on the low bytes of its characters, so "English" in any high byte matches.
    ASSERT_EQ(load({5, {{u"Deutsch", {{2, u"Erste"}}}, {u"\u0145nglish", {{2, u"Found"}}}}}), Result::Ok);
    // The low byte of U+0145 is 0x45, the code of 'E', so the second block now wins over the
    // first.
    EXPECT_EQ(text(2), u"Found");
}

TEST_F(Localisation, OddLengthsAndIdsOutsideTheTableAreHandled)
{
    kit::LocalisedText odd{3, u"abc", "x"};               // length 7: three characters
    kit::LocalisedText outside{5, u"skipped", ""};        // equal to the entry count
    kit::LocalisedText far{0xFFFFFFF0, u"far away", ""};  // far beyond it
    // The good id 4 comes last, which shows that skipping the two ids outside the table does not
    // end the reading.
    ASSERT_EQ(load({5, {{u"English", {odd, outside, far, {4, u"kept"}}}}}, true), Result::Ok);
    EXPECT_EQ(text(3), u"abc");
    EXPECT_EQ(text(5), u"<none>");
    EXPECT_EQ(text(4), u"kept");
}

TEST_F(Localisation, ABrokenFileKeepsWhatWasReadWithALogLine)
{
    // The 4u is the block position that the log line reports; it is below byte 30, so the load is
    // refused.
    kit::Language behind{u"English", {{1, u"one"}}, 4u};
    // Both texts precede the missing end marker, so id 2 stays readable although the load fails.
    kit::Language unended{u"English", {{1, u"one"}, {2, u"two"}}, std::nullopt, true};
    const struct
    {
        const char* name;
        kit::LocalisationTable table;
        PResult result;
        std::u16string two;
        std::string line;
    } cases[] = {
        {"behind", {4, {behind}}, Result::CorruptData, u"<none>",
         "Failed to load GL/vellmark_localization.bin: the English block at 4 lies behind byte 30\n"},
        {"no end marker", {4, {unended}}, Result::InsufficientData, u"two",
         "Failed to load GL/vellmark_localization.bin: it ends at byte 62\n"},
    };
    for (const auto& c : cases) {
        vtest::LogCapture log;
        EXPECT_EQ(load(c.table, true), c.result) << c.name;
        EXPECT_TRUE(log.contains(MessageError, c.line)) << c.name;
        EXPECT_EQ(text(2), c.two) << c.name;
    }
}

TEST_F(Localisation, ALanguageNameOver32KBIsComparedOnItsStartAndPassedWhole)
{
    // The name has 20007 characters, or 40014 bytes. It starts with "English" but is no match, and
    // the next block is found only if all its bytes are passed.
    const std::u16string longName = u"English" + std::u16string(20000, u'x');
    ASSERT_EQ(load({3, {{longName, {{1, u"long"}}}, {u"English", {{1, u"short"}}}}}), Result::Ok);
    EXPECT_EQ(text(1), u"short");
}

TEST_F(Localisation, AMissingOrEmptyFileLeavesTheTableEmpty)
{
    EXPECT_EQ(m_table.Load(kit::kLocalisationFile, nullptr), Result::FileNotFound);
    EXPECT_EQ(loadBytes({}), Result::FileNotFound);
    EXPECT_EQ(m_table.GetEntryCount(), 0u);
}
