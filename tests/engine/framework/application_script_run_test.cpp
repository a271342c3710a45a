/*
 * Runs the application from its arguments to its exit code over fake input hardware, and checks
 * what the run leaves behind: call counts, log lines, screenshots and input logs. A script file
 * given with -script steers frames, shots and quitting; -log records input and the extension's
 * lines, and -input plays such a log back. The last test joins the two, feeding the log of its
 * first run to its second and comparing them step by step.
 */
#include "tests/engine/framework/script_test_support.h"
#include "tests/support/temp_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

using ScriptedRun = vtest::FakeInputProgramTest;

// The number isKeyDown takes for this key; the fake hardware is set through its own index,
// vtest::kKeyCodeA.
constexpr uint32_t kKeyA = 27;

// Joins four bytes, lowest first: D0 02 00 00 gives 0x2D0, which is 720. The string must reach at
// least to at + 3.
uint32_t readLittleEndian(const std::string& bytes, size_t at)
{
    // A plain char may be signed, so each byte passes through uint8_t first, or D0 would fill the
    // higher bits with ones. The top byte is widened before its shift because a shift by 24 could
    // overflow an int.
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
           static_cast<uint8_t>(bytes[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

} // namespace

TEST_F(ScriptedRun, FramesThenQuitRunsThreeFramesAndEnds)
{
    vtest::TempDir dir;
    vtest::writeTextFile(dir.file("run.txt"), "# three frames\nFrames(3)\nQuit()\n");
    EXPECT_EQ(run({"-script=" + dir.file("run.txt")}), 0);
    EXPECT_EQ(app.count("animate"), 3);
    EXPECT_EQ(app.getFrameCount(), 5); // one step read the count, one quit
    EXPECT_EQ(app.count("exitScene"), 1);
}

TEST_F(ScriptedRun, AnUnknownButtonEndsTheRunAsFailed)
{
    vtest::TempDir dir;
    vtest::writeTextFile(dir.file("run.txt"), "Buttonpress(L1)\nFrames(5)\n");
    EXPECT_EQ(run({"-script=" + dir.file("run.txt")}), 1);
    EXPECT_TRUE(log.contains(2, "Unrecognised argument 'L1' passed to Buttonpress()\n"));
    // The failing command ends the run before Frames(5) is reached, while exitScene still runs
    // once.
    EXPECT_EQ(app.count("animate"), 0);
    EXPECT_EQ(app.count("exitScene"), 1);
}

TEST_F(ScriptedRun, RenderFrameWritesTheFrameAsABmp)
{
    vtest::TempDir dir;
    const float green[3] = {0.0f, 1.0f, 0.0f};
    app.clearColor = green;
    vtest::writeTextFile(dir.file("run.txt"),
                         "Frames(1)\nRenderFrame(" + dir.file("shot.bmp") + ",1)\nQuit()\n");
    EXPECT_EQ(run({"-script=" + dir.file("run.txt")}), 0);
    const std::string bmp = vtest::readTextFile(dir.file("shot.bmp"));
    // The two BMP headers take 14 and 40 bytes. A row of 720 pixels at 3 bytes is 2160, already a
    // multiple of four, so it needs no padding. Stopping here on a wrong size keeps the reads
    // below inside the string.
    ASSERT_EQ(bmp.size(), 54u + 2160u * 480u); // 720 x 480, rows of 2160 bytes
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(readLittleEndian(bmp, 18), 720u);
    EXPECT_EQ(readLittleEndian(bmp, 22), 480u);
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once.
    EXPECT_EQ(bmp.substr(54, 3), std::string("\x00\xff\x00", 3)); // blue, green, red
    EXPECT_TRUE(log.contains(2, "PApplication::screenshot: " + dir.file("shot.bmp") + " \n"));
}

TEST_F(ScriptedRun, EveryPixelOfAShotIsTheColourTheRenderThreadClearedTo)
{
    vtest::TempDir dir;
    const float blue[3] = {0.1f, 0.1f, 0.8f};
    app.clearColor = blue;
    vtest::writeTextFile(dir.file("run.txt"), "Frames(3)\nRenderFrame(" + dir.file("shot.bmp") + ",1)\nQuit()\n");
    EXPECT_EQ(run({"-script=" + dir.file("run.txt")}), 0);
    const std::string bmp = vtest::readTextFile(dir.file("shot.bmp"));
    ASSERT_EQ(bmp.size(), 54u + 2160u * 480u);
    // Wrong pixels are counted, so a bad shot fails with one message instead of up to 345600.
    size_t wrong = 0;
    for (size_t at = 54; at < bmp.size(); at += 3) {
        const auto channel = [&](size_t i) { return static_cast<int>(static_cast<uint8_t>(bmp[at + i])); };
        // Blue comes first in the file: 0.8 * 255 is 204, and 0.1 * 255 is 25.5, so 26 with a
        // tolerance of 1 accepts either rounding.
        if (std::abs(channel(0) - 204) > 1 || std::abs(channel(1) - 26) > 1 || std::abs(channel(2) - 26) > 1)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(ScriptedRun, TheApplicationLineIsMadeOnlyWhenItIsRecordedOrCompared)
{
    // Counts how often the run asks for a line and how often it passes one over. The line's
    // parameters are the running count, so the first one made reads 1.
    struct CountedLine final : PInputLogExtension
    {
        int made = 0;
        int skipped = 0;
        const char* getLineName() const override { return "Counted"; }
        bool getFrameLine(int, char* parameters, uint32_t size) override
        {
            std::snprintf(parameters, size, "%d", ++made);
            return true;
        }
        void skipFrameLine() override { ++skipped; }
        void playLine(int, const char*) override {}
    };
    vtest::TempDir dir;
    vtest::writeTextFile(dir.file("keys.log"), vtest::inputLogStart() + "5:KB:0:0:1\n6:KB:0:0:0\n");
    vtest::writeTextFile(dir.file("lines.log"), vtest::inputLogStart() + "5:Counted:1\n");
    // Whether some steps made the line, whether some skipped it: a played log's lines are
    // made until its last line has been compared.
    struct Case
    {
        std::vector<std::string> arguments;
        bool made;
        bool skipped;
    };
    // The key log has no Counted line to compare, so each step skips. The second log has one at
    // frame 5: lines are made up to there and skipped afterwards. With -log each step's line is
    // recorded, so none is skipped.
    const Case cases[] = {
        {{"-input=" + dir.file("keys.log")}, false, true},
        {{"-input=" + dir.file("lines.log")}, true, true},
        {{"-input=" + dir.file("keys.log"), "-log=" + dir.file("recorded.log")}, true, false},
    };
    app.quitAtFrame = 12; // the recording run has no end of its own
    for (const Case& c : cases) {
        // A new object for each run starts both counts at 0.
        CountedLine line;
        app.setInputLogExtension(&line);
        EXPECT_EQ(run(c.arguments), 0);
        EXPECT_EQ(line.made > 0, c.made) << c.arguments.front();
        EXPECT_EQ(line.skipped > 0, c.skipped) << c.arguments.front();
    }
    app.quitAtFrame = 0;
    // The last line object ended with the loop, so the application must not keep its address.
    app.setInputLogExtension(nullptr);
}

TEST_F(ScriptedRun, ARecordedRunPlaysBackOnTheSameSteps)
{
    // The application's state line: the steps run and the steps that saw the key down, as it
    // stands after each step; playback hands each line back once its step has run.
    struct StepState final : PInputLogExtension
    {
        int steps = 0;
        std::vector<int> down; // the steps that saw the key down
        std::map<int, std::string> written;
        std::vector<std::string> differences;

        const char* getLineName() const override { return "State"; }
        bool getFrameLine(int frame, char* parameters, uint32_t size) override
        {
            std::snprintf(parameters, size, "%d/%zu", steps, down.size());
            // Kept by frame number, so that playLine can look up what this run wrote for the frame
            // a recorded line belongs to.
            written[frame] = parameters;
            return true;
        }
        void playLine(int frame, const char* parameters) override
        {
            // A frame this run wrote no line for yields an empty string here, so it shows up as a
            // difference too.
            if (written[frame] != parameters)
                differences.push_back(std::to_string(frame) + ": " + written[frame] + " played, " + parameters + " recorded");
        }
    };
    vtest::TempDir dir;
    const std::string logFile = dir.file("input.log");
    StepState recorded;
    app.setInputLogExtension(&recorded);
    app.quitAtFrame = 12;
    app.onAnimate = [&](int) {
        ++recorded.steps;
        if (app.isKeyDown(kKeyA, 0))
            recorded.down.push_back(recorded.steps);
        // Held from the next idle pass (the tenth step) until the one after.
        hardware.keys[vtest::kKeyCodeA] = recorded.steps == 9 ? 0x80 : 0;
    };
    EXPECT_EQ(run({"-log=" + logFile}), 0);
    // Step 9 presses the key, the pass before step 10 reads it, and step 10 releases it, so a
    // single step sees it down.
    EXPECT_EQ(recorded.down, (std::vector<int>{10}));
    // Numbered as the playback runs: its first step is frame 4, and the pass before a step applies
    // that step's input.
    const std::string text = vtest::readTextFile(logFile);
    const std::string first = vtest::inputLogStart() + "4:State:1/0\n";
    EXPECT_EQ(text.substr(0, first.size()), first) << text;
    // Step n is frame n + 3, so step 10 writes 13:State. Its key press carries 12, the number of
    // the pass before it, and the release before step 11 carries 13.
    EXPECT_NE(text.find("\n12:KB:0:0:1\n13:State:10/1\n13:KB:0:0:0\n14:State:11/1\n"), std::string::npos) << text;

    StepState played;
    app.setInputLogExtension(&played);
    app.quitAtFrame = 0;
    // Unlike the recording callback, this one leaves the hardware alone, so a key seen down can
    // only come from the log.
    app.onAnimate = [&](int) {
        ++played.steps;
        if (app.isKeyDown(kKeyA, 0))
            played.down.push_back(played.steps);
        // The step is a float widened to double; the plain double 0.01666 would differ by more
        // than this comparison allows.
        EXPECT_DOUBLE_EQ(app.getElapsedTime(), double(0.01666f)) << played.steps;
    };
    EXPECT_EQ(run({"-input=" + logFile}), 0);
    EXPECT_EQ(played.down, recorded.down);
    // The message is evaluated only on failure, when the list has a first element, so front() is
    // not called on an empty one.
    EXPECT_TRUE(played.differences.empty()) << played.differences.front();
    // Playback may run some steps beyond the recorded ones, but not fewer.
    EXPECT_GE(played.steps, recorded.steps);
    app.setInputLogExtension(nullptr);
}
