/*
 * Checks the bytes writeLocalisation lays out and the conversions between UTF-8 and UTF-16. Small
 * tables are written to a buffer and read back at fixed offsets: two counts, a directory of
 * language names with block offsets, then one block of texts per language. Other cases ask for ids
 * the writer refuses, or set forging fields that make it write a malformed block.
 */
#include "tools/data_kit/localisation.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"
#include "tests/tools/data_kit/bytes_at.h"

namespace DataKitTest {
namespace {

using namespace Vellmark::DataKit;
namespace Result = Vudad::Result;

LocalisationTable frenchAndEnglish()
{
    return {5, {{u"French", {{1, u"Oui"}}}, {u"English", {{0, u""}, {1, u"Yes"}, {4, u"\u00e9t\U0001F600"}}}}};
}

TEST(Localisation, EachLanguageNamesTheStartOfItsOwnBlock)
{
    Bytes file;
    ASSERT_EQ(writeLocalisation(frenchAndEnglish(), file), Result::Ok);
    EXPECT_EQ(u32At(file, 0), 5u);
    EXPECT_EQ(u32At(file, 4), 2u);
    ASSERT_EQ(u32At(file, 8), 12u);
    EXPECT_EQ(textAt(file, 12, 12), std::string("F\0r\0e\0n\0c\0h\0", 12));
    // The directory starts at 8. French's length word and 12-byte name fill bytes 8 to 23, so its
    // offset sits at 24; English's sits at 46 after a 14-byte name, and the first block begins at
    // 50.
    uint32_t french = u32At(file, 24);
    ASSERT_EQ(u32At(file, 28), 14u);
    EXPECT_EQ(textAt(file, 32, 14), std::string("E\0n\0g\0l\0i\0s\0h\0", 14));
    uint32_t english = u32At(file, 46);
    EXPECT_EQ(french, 50u);

    // The French block: reserved word, one text, end marker.
    EXPECT_EQ(u32At(file, french), 0u);
    EXPECT_EQ(u32At(file, french + 4), 1u);
    EXPECT_EQ(u32At(file, french + 8), 6u);
    EXPECT_EQ(textAt(file, french + 12, 6), std::string("O\0u\0i\0", 6));
    EXPECT_EQ(u32At(file, french + 18), kLocalisationEndMarker);

    ASSERT_EQ(english, french + 22);
    EXPECT_EQ(u32At(file, english), 0u);
    EXPECT_EQ(u32At(file, english + 4), 0u);
    EXPECT_EQ(u32At(file, english + 8), 0u); // an empty text has B = 0
    EXPECT_EQ(u32At(file, english + 12), 1u);
    EXPECT_EQ(u32At(file, english + 16), 6u);
    EXPECT_EQ(u32At(file, english + 26), 4u);
    ASSERT_EQ(u32At(file, english + 30), 8u); // a surrogate pair is two UTF-16 units
    EXPECT_EQ(u16At(file, english + 34), 0x00E9);
    // U+1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give 0xD83D and its low ten, 0x200,
    // give 0xDE00.
    EXPECT_EQ(u16At(file, english + 38), 0xD83D);
    EXPECT_EQ(u16At(file, english + 40), 0xDE00);
    ASSERT_EQ(file.size(), english + 46);
    EXPECT_EQ(textAt(file, file.size() - 4, 4), "\xEF\xBE\xAD\xDE");
}

TEST(Localisation, TextIdsOutsideTheTableAreRefusedUnlessForged)
{
    LocalisationTable table = frenchAndEnglish();
    table.m_languages[1].m_texts.push_back({5, u"late"});
    Bytes file;
    {
        vtest::LogCapture log;
        EXPECT_EQ(writeLocalisation(table, file), Result::OutOfRange);
        EXPECT_TRUE(log.contains(Vudad::MessageError, "Refused text 5 of language \"English\": the table has 5 entries\n"));
    }
    EXPECT_TRUE(file.empty());
    ASSERT_EQ(writeLocalisation(table, file, {.m_forge = true}), Result::Ok);
    // Counted back from the end: the marker 4, "late" 8, its length 4, its id 4.
    EXPECT_EQ(u32At(file, file.size() - 4 - 8 - 4 - 4), 5u);

    // With this count the marker is in range as an id, but it would read as the end of the block,
    // so it is refused all the same.
    table.m_entryCount = 0xFFFFFFFF;
    table.m_languages[1].m_texts.back().m_id = kLocalisationEndMarker;
    vtest::LogCapture log;
    EXPECT_EQ(writeLocalisation(table, file), Result::OutOfRange);
}

TEST(Localisation, ForgedBlocksLackTheirEndMarkerOrCarryAnOddLength)
{
    LocalisationTable table{3, {{u"English", {{2, u"abc", "!"}}, 7, true}}};
    Bytes file;
    ASSERT_EQ(writeLocalisation(table, file), Result::Ok);
    // The directory holds the forged offset 7, though the block itself still starts at 30.
    EXPECT_EQ(u32At(file, 26), 7u);
    size_t block = 30;
    EXPECT_EQ(u32At(file, block + 8), 7u);
    EXPECT_EQ(textAt(file, block + 12, 7), std::string("a\0b\0c\0!", 7));
    // Reserved word, id and length take 12 bytes and the odd text 7, so nothing is left for an end
    // marker.
    EXPECT_EQ(file.size(), block + 19);
}

TEST(Localisation, TextsConvertBetweenUtf8AndUtf16)
{
    EXPECT_EQ(utf16FromUtf8("Caf\xC3\xA9 \xF0\x9F\x98\x80"), u"Caf\u00e9 \U0001F600");
    EXPECT_EQ(utf8FromUtf16(u"Caf\u00e9 \U0001F600"), "Caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(utf16FromUtf8("a\xC3"), u"a\uFFFD");
    // The literal is split because \xFFb would be read as one hex escape.
    EXPECT_EQ(utf16FromUtf8("\xFF" "b"), u"\uFFFDb");
    EXPECT_EQ(utf8FromUtf16(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

} // namespace
} // namespace DataKitTest
