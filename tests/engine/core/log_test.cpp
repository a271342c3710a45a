/*
 * Tests how a message travels: printMessage formats it and passes the text with its level to the
 * current PTTYCallback. That current sink is shared state, so a test that replaces it puts the old
 * one back or lets the sink's destructor restore the default. The last test checks the table that
 * turns PResult codes into text.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/result.h"

using namespace Vudad;

namespace {

// Copies the text into strings, so the lines can be checked after print has returned.
struct RecordingSink : PTTYCallback
{
    std::vector<std::pair<int, std::string>> lines;
    void print(int level, const char* text) override { lines.emplace_back(level, text); }
};

} // namespace

TEST(PrintMessage, FormatsAndDeliversToTheCurrentSinkWithoutAddingALineBreak)
{
    RecordingSink sink;
    PTTYCallback* previous = PTTYCallback::setCurrent(&sink);
    printMessage(MessageWarning, "%s=%d", "x", 42);
    // Restored before the ASSERT, because a failing ASSERT returns from the test at once.
    PTTYCallback::setCurrent(previous);
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].first, 1);
    EXPECT_EQ(sink.lines[0].second, "x=42");
}

TEST(PrintMessage, LongTextIsCutTo16383Characters)
{
    RecordingSink sink;
    PTTYCallback* previous = PTTYCallback::setCurrent(&sink);
    // 20000 characters are 3617 more than the limit, so the end of the text must be dropped.
    std::string text(20000, 'q');
    printMessage(MessageInfo, "%s", text.c_str());
    PTTYCallback::setCurrent(previous);
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].second.size(), 16383u);
}

// The default sink has no log file to keep trace lines in: the error stream gets the rest.
TEST(PTTYCallback, TheDefaultSinkWritesEveryLevelButTraceToTheErrorStream)
{
    PTTYCallback sink;
    testing::internal::CaptureStderr();
    sink.print(MessageTrace, "note\n");
    sink.print(MessageWarning, "warning\n");
    sink.print(MessageInfo, "information\n");
    sink.print(MessageError, "error\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning\ninformation\nerror\n");
}

TEST(PTTYCallback, DestroyingTheCurrentSinkRestoresTheDefault)
{
    // The check after the inner block compares with this pointer, so it holds only if the default
    // sink is current on entry; earlier tests must have put it back.
    PTTYCallback* original = PTTYCallback::getCurrent();
    RecordingSink outer;
    {
        RecordingSink inner;
        EXPECT_EQ(PTTYCallback::setCurrent(&inner), original);
        EXPECT_EQ(PTTYCallback::getCurrent(), &inner);
    }
    EXPECT_EQ(PTTYCallback::getCurrent(), original);

    // Destroying a sink that is not current changes nothing.
    PTTYCallback::setCurrent(&outer);
    {
        RecordingSink bystander;
    }
    EXPECT_EQ(PTTYCallback::getCurrent(), &outer);
    PTTYCallback::setCurrent(original);
}

TEST(PResult, DescriptionsAreFixedAndTheTableIsClosed)
{
    EXPECT_STREQ(describeResult(0), "No Error");
    EXPECT_STREQ(describeResult(17), "Insufficient data was available from the array or file");
    // Code 24 closes the table and has no text, so a caller has to expect null before printing a
    // description.
    EXPECT_EQ(describeResult(24), nullptr);
    EXPECT_EQ(g_resultDescriptions[24].text, nullptr);
    // The closing entry also carries its own index as its code, which is what allows a code to be
    // used directly as the index.
    EXPECT_EQ(g_resultDescriptions[24].code, 24u);
    for (PResult code = 0; code < Result::Count; ++code)
        EXPECT_EQ(g_resultDescriptions[code].code, code);
}
