/*
 * Checks how a text buffer sizes, keeps and replaces its character storage as text is assigned and
 * appended. The length counts the terminating zero, so "abc" has length 4, and newly allocated
 * storage gets 128 bytes of headroom on top. The tests compare the raw storage pointer before and
 * after a call to tell text written in place from text moved elsewhere.
 */
#include "engine/rendering/text_buffer.h"

#include <gtest/gtest.h>
#include <string>

using Vudad::kArrayNotOwned;
using Vudad::PTextBuffer;

namespace {

// Copies by length, so the terminator is compared too; a C string comparison would stop in front
// of it.
std::string bytesOf(const PTextBuffer& text)
{
    return std::string(text.m_characters.m_els, text.getLength());
}

} // namespace

TEST(TextBuffer, AssignKeepsHeadroomAndReplacesStorageOfAnyOtherCapacity)
{
    PTextBuffer text("abc");
    // Three characters, the terminator and 128 bytes of headroom.
    EXPECT_EQ(text.getCapacity(), 132u);
    EXPECT_EQ(text.getLength(), 4u);
    EXPECT_EQ(bytesOf(text), std::string("abc\0", 4));

    const char* storage = text.m_characters.m_els;
    text.assign("xyz"); // the same capacity: kept
    EXPECT_EQ(text.m_characters.m_els, storage);
    text.assign("abcd"); // 133 differs from 132, though 132 would do
    EXPECT_EQ(text.getCapacity(), 133u);
    EXPECT_STREQ(text.c_str(), "abcd");

    text.assign(nullptr); // empties the text, keeps the storage
    EXPECT_EQ(text.getLength(), 0u);
    EXPECT_EQ(text.getCapacity(), 133u);
    EXPECT_STREQ(text.c_str(), "");
}

TEST(TextBuffer, AppendsTextIntegersAndNullAndStopsAtAZero)
{
    struct Case
    {
        const char* start;
        std::string appended;
        const char* expected;
        uint32_t length;
    };
    // In the first row three bytes are offered but copying ends at the embedded zero: "x", "a" and
    // the terminator make 3.
    const Case cases[] = {
        {"x", std::string("a\0b", 3), "xa", 3},
        {nullptr, "", "", 1}, // nothing appended to an empty buffer: the empty text
        {"abc", "", "abc", 4},
    };
    for (const Case& c : cases) {
        PTextBuffer text(c.start);
        text.append(c.appended.data(), uint32_t(c.appended.size()));
        EXPECT_STREQ(text.c_str(), c.expected);
        EXPECT_EQ(text.getLength(), c.length) << c.expected;
    }

    // Even an empty append allocates: 0 old bytes + 0 new + 128.
    PTextBuffer empty;
    empty.append("", 0);
    EXPECT_EQ(empty.getCapacity(), 128u);

    PTextBuffer number("abc");
    number.appendInteger(-42);
    EXPECT_STREQ(number.c_str(), "abc-42");
    EXPECT_EQ(number.getLength(), 7u);

    PTextBuffer null;
    null.appendText(nullptr);
    EXPECT_STREQ(null.c_str(), "NULL Pointer");
    EXPECT_EQ(null.getLength(), 13u);
}

TEST(TextBuffer, GrowsByCopyingTheOldTextAndHeadroom)
{
    PTextBuffer text("ab");
    const std::string tail(200, 'z');
    text.appendText(tail.c_str());
    EXPECT_EQ(text.getLength(), 203u);
    // The old length of 3 already includes the terminator, so it is not counted again.
    EXPECT_EQ(text.getCapacity(), 3u + 200u + 128u);
    EXPECT_EQ(std::string(text.c_str()), "ab" + tail);
}

TEST(TextBuffer, BorrowedStorageIsLeftBehindAndNeverFreed)
{
    char borrowed[16] = "hi";
    PTextBuffer grown;
    // The ownership flag shares a word with the capacity. The length of 3 covers "hi" and its
    // zero.
    grown.m_characters.setStorage(borrowed, 16 | kArrayNotOwned);
    grown.m_length = 3;
    grown.appendText("!"); // fits: written in place
    EXPECT_EQ(grown.m_characters.m_els, borrowed);
    // 4 bytes used plus 40 more exceed 16, so the text moves to owned storage and the flag
    // disappears.
    grown.appendText(std::string(40, 'x').c_str());
    EXPECT_NE(grown.m_characters.m_els, borrowed);
    EXPECT_EQ(grown.getCapacity() & kArrayNotOwned, 0u);
    EXPECT_STREQ(borrowed, "hi!");

    PTextBuffer assigned;
    assigned.m_characters.setStorage(borrowed, 16 | kArrayNotOwned);
    assigned.assign("a"); // a borrowed capacity word never equals length + 129
    EXPECT_NE(assigned.m_characters.m_els, borrowed);
    EXPECT_STREQ(assigned.c_str(), "a");
}

TEST(TextBuffer, AnAppendTooLargeForAnyStorageChangesNothing)
{
    PTextBuffer text("abc");
    const char* storage = text.m_characters.m_els;
    // 4 + 0xFFFFFFF0 + 128 wraps to 116 in 32 bits, which would look smaller than the present 132.
    EXPECT_NE(text.append("x", 0xFFFFFFF0u), 0u); // the sizes would wrap past 4 GB
    EXPECT_EQ(text.m_characters.m_els, storage);
    EXPECT_EQ(text.getCapacity(), 132u);
    EXPECT_STREQ(text.c_str(), "abc");
}
