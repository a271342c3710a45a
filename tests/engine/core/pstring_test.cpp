#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/core/pstring.h"

using namespace Vudad;

namespace {

uintptr_t wordOf(const PString& s)
{
    return reinterpret_cast<uintptr_t>(s.m_buffer);
}

} // namespace

TEST(PString, IsOneNativeWord)
{
    // One 4-byte word on the 32-bit build; a native pointer here.
    EXPECT_EQ(sizeof(PString), sizeof(void*));
}

TEST(PString, AssignCopiesIntoAnOwnedEvenBlockAndNullEmpties)
{
    char source[] = "abc";
    PString s;
    EXPECT_EQ(s.getBufferSize(), 0u);
    EXPECT_EQ(s.c_str(), nullptr);

    ASSERT_EQ(s.assign(source), Result::Ok);
    EXPECT_NE(s.c_str(), source);
    EXPECT_STREQ(s.c_str(), "abc");
    EXPECT_EQ(s.getBufferSize(), 4u);
    EXPECT_EQ(wordOf(s) & 1, 0u);

    source[0] = 'x'; // the copy is independent of the source
    EXPECT_STREQ(s.c_str(), "abc");

    EXPECT_EQ(s.assign(nullptr), Result::Ok); // frees the owned text (the leak checker watches)
    EXPECT_EQ(s.c_str(), nullptr);
    EXPECT_EQ(s.getBufferSize(), 0u);
}

TEST(PString, AssigningItsOwnTextIsSafe)
{
    PString s;
    ASSERT_EQ(s.assign("hello"), Result::Ok);
    ASSERT_EQ(s.assign(s.c_str()), Result::Ok);
    EXPECT_STREQ(s.c_str(), "hello");
    s = s;
    EXPECT_STREQ(s.c_str(), "hello");
}

TEST(PString, ExternalBufferIsBorrowedAndNeverFreed)
{
    alignas(2) static const char external[] = "cluster text";
    {
        PString s;
        ASSERT_EQ(s.assign("owned"), Result::Ok);
        ASSERT_EQ(s.setExternalBuffer(external, 0), Result::Ok); // frees "owned"
        EXPECT_EQ(s.c_str(), external);
        EXPECT_EQ(wordOf(s) & 1, 1u);
        EXPECT_EQ(s.getBufferSize(), sizeof(external));
    } // freeing the static text here would trip the sanitizer

    PString s;
    ASSERT_EQ(s.assign("kept"), Result::Ok);
    EXPECT_EQ(s.setExternalBuffer(external + 1, 0), Result::InvalidArgument);
    EXPECT_STREQ(s.c_str(), "kept");
    EXPECT_EQ(wordOf(s) & 1, 0u);

    EXPECT_EQ(s.setExternalBuffer(nullptr, 0), Result::Ok); // null stays null: the empty string
    EXPECT_EQ(wordOf(s), 0u);
}

TEST(PString, BorrowingItsOwnOwnedTextDoesNotFreeIt)
{
    PString s;
    ASSERT_EQ(s.assign("mine"), Result::Ok);
    const char* text = s.c_str();
    ASSERT_EQ(s.setExternalBuffer(text, 0), Result::Ok);
    EXPECT_STREQ(s.c_str(), "mine"); // still readable, not freed
    ASSERT_EQ(s.assign(nullptr), Result::Ok);
    // Marked borrowed, the text is no longer the string's to free: hand it back.
    PString owner;
    owner.m_buffer = const_cast<char*>(text);
}

TEST(PString, WordOfOneIsABorrowedEmptyString)
{
    PString s;
    s.m_buffer = reinterpret_cast<char*>(uintptr_t(1));
    EXPECT_EQ(s.getBufferSize(), 1u);
    EXPECT_EQ(s.c_str(), nullptr);
    EXPECT_TRUE(s == nullptr);
    PString copy(s);
    EXPECT_EQ(wordOf(copy), 0u);
}

TEST(PString, CopiesOwnTheirText)
{
    alignas(2) static const char external[] = "borrowed";
    PString borrowed;
    ASSERT_EQ(borrowed.setExternalBuffer(external, 0), Result::Ok);

    PString copy(borrowed);
    EXPECT_NE(copy.c_str(), external);
    EXPECT_STREQ(copy.c_str(), "borrowed");
    EXPECT_EQ(wordOf(copy) & 1, 0u);

    PString assigned;
    ASSERT_EQ(assigned.assign("old"), Result::Ok);
    assigned = borrowed;
    EXPECT_STREQ(assigned.c_str(), "borrowed");
    EXPECT_EQ(wordOf(assigned) & 1, 0u);

    PString empty;
    PString emptyCopy(empty);
    EXPECT_EQ(wordOf(emptyCopy), 0u);
}

TEST(PString, EqualityTable)
{
    static const char abc[] = "abc";
    PString s;
    EXPECT_TRUE(s == nullptr);  // both null
    EXPECT_FALSE(s == "");      // only one null, even though both read as empty
    ASSERT_EQ(s.assign("abc"), Result::Ok);
    EXPECT_FALSE(s == nullptr); // only one null
    EXPECT_TRUE(s == s.c_str()); // same pointer
    EXPECT_TRUE(s == abc);       // byte compare
    EXPECT_FALSE(s == "abd");
    EXPECT_FALSE(s == "ab");
    EXPECT_TRUE(s != "abcd");

    PString other;
    EXPECT_FALSE(s == other);
    ASSERT_EQ(other.assign("abc"), Result::Ok);
    EXPECT_TRUE(s == other);
    PString none1, none2;
    EXPECT_TRUE(none1 == none2);
}
