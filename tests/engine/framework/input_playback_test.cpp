#include "engine/framework/application_script.h"
#include "engine/framework/input_action.h"
#include "engine/framework/input_device_keyboard.h"
#include "engine/framework/input_devices.h"
#include "engine/framework/input_playback.h"
#include "engine/framework/input_source.h"
#include "tests/engine/framework/framework_fixture.h"
#include "tests/engine/framework/script_test_support.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

PInputKeySemantic* key(const char* name)
{
    return findInputSemantic<PInputKeySemantic>(name);
}

void addKeyAction(PInputMapper& mapper, const std::string& name, const char* positive, const char* negative)
{
    auto* action = new PInputAction(name.c_str());
    ASSERT_EQ(action->addSource(new PInputSourceKey(0, positive ? key(positive) : nullptr,
                                                    negative ? key(negative) : nullptr)),
              0u);
    ASSERT_EQ(mapper.addAction(action), 0u);
}

// Input logs loaded into an application that was never started, with one keyboard and a script
// that only carries the standard commands.
class InputLogLoading : public vtest::FakeInputTest
{
protected:
    void SetUp() override
    {
        hardware.addKeyboard();
        startDevices();
        mapper().bindDevices();
        app.attachScript("", PScriptSource::Text);
    }
    void TearDown() override { mapper().terminate(); }

    PInputMapper& mapper() { return *app.getInputMapper(); }
    uint8_t* keys() { return mapper().m_keyboards[0]->m_queryState; }

    std::vector<PInputPlaybackEvent> load(const std::string& text)
    {
        writeLog(text);
        EXPECT_EQ(loadInputLog(&app, dir.file("input.log").c_str()), 0u);
        const PInputPlaybackEvent* events = getInputPlaybackEvents();
        return std::vector<PInputPlaybackEvent>(events, events + getInputPlaybackEventCount());
    }
    void writeLog(const std::string& text) { vtest::writeTextFile(dir.file("input.log"), text); }

    vtest::TempDir dir;
    vtest::ScriptedApplication app;
};

constexpr int32_t kNoNumber = static_cast<int32_t>(0xDEADBEEF);

} // namespace

TEST_F(InputLogLoading, EachLineWithAColonBecomesAnEvent)
{
    const std::vector<PInputPlaybackEvent> events = load("0:Timestep:0.016660\n"
                                                         "# 1:KB:0:0:1\n"
                                                         "no colon here\n"
                                                         "10:KB:0:3:1\n"
                                                         "11:KB:0:5\n"
                                                         "12:IK:Jump:+:1\n"
                                                         "13:IK:Jump:-:0\r\n"
                                                         "14:IK::+:1\n"
                                                         "15:IK:Walk\n"
                                                         "16:KB:3:0:1\n"
                                                         "17:KB:4:0:1\n"
                                                         "20:KB:0:0:1");
    ASSERT_EQ(events.size(), 9u); // the last line has no line feed
    EXPECT_EQ(getInputPlaybackCursor(), 0u);
    EXPECT_EQ(events[0].m_type, PInputPlaybackEvent::ScriptCommand);
    EXPECT_EQ(events[0].m_frame, 0);
    EXPECT_STREQ(events[0].m_script.m_parameters, "0.016660");
    EXPECT_EQ(events[0].m_script.m_command, 1u); // Timestep
    EXPECT_TRUE(log.contains(2, "Found embedded script command: <Timestep> params: <0.016660> @ frame 0\n"));

    EXPECT_EQ(events[1].m_type, PInputPlaybackEvent::Keyboard);
    EXPECT_EQ(events[1].m_frame, 10);
    EXPECT_EQ(events[1].m_keyboard.m_slot, 0);
    EXPECT_EQ(events[1].m_keyboard.m_keyIndex, 3);
    EXPECT_EQ(events[1].m_keyboard.m_state, 1);
    EXPECT_EQ(events[2].m_keyboard.m_state, 0xEF); // a missing number keeps the marker's low byte

    struct Action
    {
        const char* name;
        int32_t edge;
        uint8_t value;
    };
    const Action actions[] = {{"Jump", 1, 1}, {"Jump", 2, 0}, {"", 0, 0}, {"Walk", 2, 0}};
    for (int i = 0; i < 4; ++i) {
        const PInputPlaybackEvent& event = events[3 + i];
        EXPECT_EQ(event.m_type, PInputPlaybackEvent::Action) << i;
        EXPECT_EQ(event.m_frame, 12 + i);
        EXPECT_STREQ(event.m_action.m_name, actions[i].name) << i;
        EXPECT_EQ(event.m_action.m_edge, actions[i].edge) << i;
        EXPECT_EQ(event.m_action.m_value, actions[i].value) << i;
    }
    // Slots without a keyboard: ignored, with one warning for the whole process.
    EXPECT_EQ(events[7].m_type, PInputPlaybackEvent::None);
    EXPECT_EQ(events[8].m_type, PInputPlaybackEvent::None);
    int warnings = 0;
    for (const auto& line : log.lines)
        warnings += line == std::pair<int, std::string>{
                                1, "No Keyboard found for input stream (no more warnings).\n"};
    EXPECT_EQ(warnings, 1);
}

TEST_F(InputLogLoading, ScriptCommandLinesKeepTheirWholeParameterText)
{
    const std::vector<PInputPlaybackEvent> events = load("0:Echo:hello\n"
                                                         "1:echo:hello\r\n"
                                                         "two:Echo:\n"
                                                         "3:Dance:now\n"
                                                         "4:Quit\r\n");
    ASSERT_EQ(events.size(), 5u);
    EXPECT_STREQ(events[0].m_script.m_parameters, "hello"); // a line feed alone takes no character
    EXPECT_STREQ(events[1].m_script.m_parameters, "hello");
    EXPECT_EQ(events[2].m_frame, kNoNumber);
    EXPECT_STREQ(events[2].m_script.m_parameters, "");
    EXPECT_EQ(events[3].m_type, PInputPlaybackEvent::None);
    EXPECT_TRUE(log.contains(1, "Unknown input identifier: <Dance> (no more warnings).\n"));
    EXPECT_EQ(events[4].m_type, PInputPlaybackEvent::ScriptCommand);
    EXPECT_EQ(events[4].m_script.m_command, 15u); // Quit
}

TEST_F(InputLogLoading, LongNamesAndParametersAreCutToTheirRecords)
{
    const std::string name(200, 'n');
    const std::string parameters(300, 'p');
    const std::vector<PInputPlaybackEvent> events =
        load("1:IK:" + name + ":+:1\n2:Echo:" + parameters + "\n");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].m_action.m_name, name.substr(0, 127));
    EXPECT_EQ(events[0].m_action.m_edge, 1);
    EXPECT_EQ(events[0].m_action.m_value, 1);
    EXPECT_EQ(events[1].m_script.m_parameters, parameters.substr(0, 131));
}

TEST_F(InputLogLoading, EscapedActionNamesReadBackAndApplyWhole)
{
    const std::string name = "a\nb:c%";
    addKeyAction(mapper(), name, "Key_A", nullptr);
    char written[kEncodedActionNameSize];
    encodeActionName(name.c_str(), written);
    const std::vector<PInputPlaybackEvent> events =
        load("1:IK:" + std::string(written) + ":+:1\n2:IK:100%:+:1\n3:IK:%4:+:1\n");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].m_action.m_name, name);
    EXPECT_EQ(events[0].m_action.m_edge, 1);
    EXPECT_STREQ(events[1].m_action.m_name, "100%"); // a '%' that starts no escape stays
    EXPECT_STREQ(events[2].m_action.m_name, "%4");
    EXPECT_TRUE(applyInputEvent(&app, events[0], 1));
    EXPECT_EQ(keys()[0], 1);
}

TEST_F(InputLogLoading, ALogThatCannotBeOpenedLoadsNothing)
{
    EXPECT_EQ(loadInputLog(&app, dir.file("none.log").c_str()), Result::NotFound);
    EXPECT_TRUE(log.contains(3, "Error opening : " + dir.file("none.log") + "\n"));
    EXPECT_EQ(countInputLogFrames(dir.file("none.log").c_str()), 19);
}

TEST_F(InputLogLoading, TheFrameCountIsTheLastLeadingNumber)
{
    const std::pair<const char*, int> cases[] = {
        {"0:Timestep:0.016660\n10:KB:0:0:1\n11:KB:0:0:0\n", 11},
        {"0:Timestep:0.016660\n500:KB:0:0:0", 500}, // counted without its line feed
        {"7:KB:0:0:1\n# 9:KB:0:0:1\nend\n\n", 7},
        {"# nothing\n", 0},
        {"", 0},
    };
    for (const auto& [text, frames] : cases) {
        writeLog(text);
        EXPECT_EQ(countInputLogFrames(dir.file("input.log").c_str()), frames) << text;
    }
}

// A run told to draw only what it reads skips a frame's picture only when no screenshot can show
// it: none of the log's within the reach, nor the log's end or the script's Frames' end (after
// either the script may take one).
TEST_F(InputLogLoading, APlayedRunMayReadAFrameNearAScreenshotOrTheEndOfWhatItKnows)
{
    struct Case
    {
        const char* log;
        uint32_t scriptFrames; // the script's running Frames
        int frame;
        bool mayRead;
    };
    const char* const kShot = "0:Timestep:0.01\n150:KB:0:0:1\n200:RenderFrame:a.bmp\n900:KB:0:0:0\n";
    const char* const kNoShot = "0:Timestep:0.01\n150:KB:0:0:1\n900:KB:0:0:0\n";
    const Case cases[] = {
        {kShot, 1000, 100, false}, // the screenshot lies past the reach
        {kShot, 1000, 140, true},  // within it
        {kShot, 1000, 200, true},  // its own frame
        {kNoShot, 1000, 140, false},
        {kNoShot, 1000, 840, true}, // the log ends within the reach
        {kNoShot, 50, 100, true},   // the script's Frames does
        {kNoShot, 0, 100, true},    // no Frames runs: the next command is unknown
    };
    for (const Case& c : cases) {
        app.attachScript(("Frames(" + std::to_string(c.scriptFrames) + ")\n").c_str(), PScriptSource::Text);
        ASSERT_EQ(app.getApplicationScript()->runNextCommand(), 0u);
        load(c.log);
        app.setFrameCount(c.frame);
        EXPECT_EQ(inputPlaybackMayReadWithin(app, 60), c.mayRead) << c.log << " at frame " << c.frame;
    }
    // Nothing left to play: nothing is known of what comes.
    app.setQuit(1);
    ASSERT_EQ(playbackFrame(&app, nullptr), 0u);
    ASSERT_EQ(getInputPlaybackEventCount(), 0u);
    EXPECT_TRUE(inputPlaybackMayReadWithin(app, 60));
}

TEST_F(InputLogLoading, AppliedEventsSetTheQueryStates)
{
    addKeyAction(mapper(), "Jump", "Key_A", "Key_D");
    addKeyAction(mapper(), "Jump", "Key_W", nullptr); // no negative key: nothing to set there
    addKeyAction(mapper(), "Run", "Key_R", nullptr);
    const std::vector<PInputPlaybackEvent> events = load("3:KB:0:5:1\n"
                                                         "4:IK:Jump:+:1\n"
                                                         "5:IK:Jump:-:1\n"
                                                         "6:IK:Fly:+:1\n"
                                                         "7:Echo:applied\n"
                                                         "8:Dance:x\n");
    ASSERT_EQ(events.size(), 6u);
    EXPECT_TRUE(applyInputEvent(&app, events[0], 3));
    EXPECT_EQ(keys()[5], 1);
    EXPECT_TRUE(log.contains(0, "INPUT:3:KB:0:5:1 @ frame=3\n"));

    EXPECT_TRUE(applyInputEvent(&app, events[1], 9));
    EXPECT_TRUE(log.contains(0, "INPUT:4:IK:Jump:+:1 @ frame=9\n"));
    EXPECT_EQ(keys()[0], 1);  // A
    EXPECT_EQ(keys()[22], 1); // W
    EXPECT_EQ(keys()[17], 0); // R belongs to another action
    EXPECT_TRUE(applyInputEvent(&app, events[2], 5));
    EXPECT_EQ(keys()[3], 1); // D

    EXPECT_FALSE(applyInputEvent(&app, events[3], 6));
    EXPECT_TRUE(log.contains(1, "Couldn't map input action (Fly) to input device.\n"));

    EXPECT_FALSE(applyInputEvent(&app, events[4], 7));
    EXPECT_TRUE(log.contains(0, "INPUT:7:Echo:applied @ frame=7\n"));
    EXPECT_TRUE(log.contains(2, "applied\n"));

    EXPECT_FALSE(applyInputEvent(&app, events[5], 8));
    EXPECT_FALSE(applyInputEvent(&app, events[5], 8));
    int warnings = 0;
    for (const auto& line : log.lines)
        warnings +=
            line == std::pair<int, std::string>{1, "Unknown input identifier found (no more warnings).\n"};
    EXPECT_EQ(warnings, 1);
}

// A mouse line with bad parameters is left out, with one line each; the others set the mouse
// the game reads when applied.
TEST_F(InputLogLoading, MouseLinesSetTheMouseAndBadOnesAreLeftOut)
{
    const std::vector<PInputPlaybackEvent> events = load("3:MouseMove:10:-20\n"
                                                         "4:MouseButton:2:1\n"
                                                         "5:MouseWheel:-3\n"
                                                         "6:MouseMove:10\n"
                                                         "6:MouseButton:3:1\n"
                                                         "6:MouseButton:0:2\n"
                                                         "6:MouseWheel:x\n"
                                                         "6:MouseMove:1:2:3\n"
                                                         "7:MouseWheel:40000\n"
                                                         "7:MouseWheel:\n"
                                                         "8:MouseWheel:1\r\n");
    ASSERT_EQ(events.size(), 4u);
    int ignored = 0;
    for (const auto& [level, line] : log.lines)
        ignored += line.find("line ignored") != std::string::npos;
    EXPECT_EQ(ignored, 7);
    EXPECT_TRUE(log.contains(1, "Unrecognised argument '3:1' passed to MouseButton @ frame 6: line ignored\n"));
    for (const PInputPlaybackEvent& event : events) {
        EXPECT_EQ(event.m_type, PInputPlaybackEvent::Mouse);
        EXPECT_TRUE(applyInputEvent(&app, event, event.m_frame));
    }
    EXPECT_TRUE(log.contains(0, "INPUT:3:MouseMove:10:-20 @ frame=3\n"));
    mapper().latchInputState();
    const PMouseState& mouse = mapper().m_mouseQuery;
    EXPECT_EQ(std::vector<int>({mouse.m_x, mouse.m_y, mouse.m_buttons[0], mouse.m_buttons[2], mouse.m_wheel}),
              std::vector<int>({10, -20, 0, 1, -2}));
}

namespace {

// A started application over fake input hardware with one keyboard.
class PlaybackFrames : public vtest::WindowedApplicationTest
{
protected:
    PlaybackFrames()
    {
        hardware.addKeyboard();
        Platform::setInputBackend(&hardware);
        // The loaded log and its cursor are the process's: a quit pass drops what an earlier
        // test left (starting the application clears the flag again).
        app.setQuit(1);
        EXPECT_EQ(playbackFrame(&app, nullptr), 0u);
    }
    ~PlaybackFrames() override { Platform::setInputBackend(nullptr); }

    uint8_t* keys() { return app.getInputMapper()->m_keyboards[0]->m_queryState; }
    std::string write(const std::string& name, const std::string& text)
    {
        vtest::writeTextFile(dir.file(name), text);
        return dir.file(name);
    }
    // One idle pass and step of the main loop, with Key_A held or not.
    void frame(bool keyA)
    {
        hardware.keys[vtest::kKeyCodeA] = keyA ? 0x80 : 0;
        ASSERT_EQ(pollInputDevices(), 0u);
        app.getInputMapper()->updateInputState();
        ASSERT_EQ(app.runCurrentStep(), 0u);
    }

    vtest::FakeInputBackend hardware;
    vtest::TempDir dir;
};

} // namespace

TEST_F(PlaybackFrames, DueEventsApplyBeforeTheFrameAndLaterOnesWait)
{
    start();
    ASSERT_EQ(loadInputLog(&app, write("a.log", "3:KB:0:0:1\n3:KB:0:1:1\n5:KB:0:2:1\n").c_str()), 0u);
    app.setFrameCount(4);
    app.setResizePending();
    ASSERT_EQ(playbackFrame(&app, nullptr), 0u);
    EXPECT_EQ(getInputPlaybackCursor(), 2u);
    EXPECT_EQ(keys()[0] + keys()[1] + keys()[2], 2);
    EXPECT_EQ(app.count("preAnimate"), 2); // once for the changed input, once in the frame
    EXPECT_EQ(app.count("animate"), 1);
    EXPECT_EQ(app.count("resize"), 0); // resizes are dropped during playback
    EXPECT_EQ(app.getFrameCount(), 4); // the frame step's count is taken back

    // A new log keeps the cursor the earlier playback left.
    ASSERT_EQ(loadInputLog(&app, write("b.log", "5:KB:0:3:1\n6:KB:0:4:1\n6:KB:0:5:1\n").c_str()), 0u);
    EXPECT_EQ(getInputPlaybackCursor(), 2u);
    app.setFrameCount(6);
    ASSERT_EQ(playbackFrame(&app, nullptr), 0u);
    EXPECT_EQ(keys()[3] + keys()[4], 0);
    EXPECT_EQ(keys()[5], 1);
    EXPECT_EQ(getInputPlaybackEventCount(), 0u); // released once every event was applied
    EXPECT_EQ(getInputPlaybackCursor(), 0u);
}

TEST_F(PlaybackFrames, ALogThatLoadsItselfGoesOnAfterTheLoadingLine)
{
    start();
    app.attachScript("", PScriptSource::Text); // the commands a log's lines name
    const std::string self = dir.file("self.log");
    write("self.log", "1:KB:0:0:1\n1:InputSource:" + self + "\n2:KB:0:1:1\n");
    ASSERT_EQ(loadInputLog(&app, self.c_str()), 0u);
    app.setFrameCount(2);
    ASSERT_EQ(playbackFrame(&app, nullptr), 0u);
    EXPECT_EQ(keys()[0] + keys()[1], 2);
    EXPECT_EQ(getInputPlaybackEventCount(), 0u);
    EXPECT_EQ(app.count("animate"), 1);
}

TEST_F(PlaybackFrames, FramesLinesOfALogRunNoPassInsideAPass)
{
    start();
    app.attachScript("", PScriptSource::Text);
    std::string lines;
    for (int i = 0; i < 100000; ++i)
        lines += "1:Frames:1\n";
    ASSERT_EQ(loadInputLog(&app, write("frames.log", lines).c_str()), 0u);
    app.setFrameCount(2);
    ASSERT_EQ(playbackFrame(&app, nullptr), 0u);
    EXPECT_EQ(getInputPlaybackEventCount(), 0u);
    EXPECT_EQ(app.count("animate"), 1);
    int warnings = 0;
    for (const auto& line : log.lines)
        warnings += line == std::pair<int, std::string>{
                                1, "Frames ignored while a playback frame runs (no more warnings).\n"};
    EXPECT_EQ(warnings, 1);
}

TEST_F(PlaybackFrames, AQuitDropsTheEventsAndTheFrame)
{
    start();
    ASSERT_EQ(loadInputLog(&app, write("a.log", "1:KB:0:0:1\n9:KB:0:1:1\n").c_str()), 0u);
    app.setFrameCount(1);
    app.setQuit(1);
    EXPECT_EQ(playbackFrame(&app, nullptr), 0u);
    EXPECT_EQ(keys()[0], 1);
    EXPECT_EQ(getInputPlaybackEventCount(), 0u);
    EXPECT_EQ(app.count("animate"), 0);
}

TEST_F(PlaybackFrames, ReturningToRealTimeContinuesTheTotal)
{
    start({"-script=" + write("run.txt", "Timestep(0.02)\nFrames(3)\nTimestep(0)\nFrames(1)\n")});
    for (int step = 0; step < 5; ++step)
        ASSERT_EQ(app.runCurrentStep(), 0u);
    EXPECT_NEAR(app.getTotalElapsedTime(), 3 * double(0.02f), 1e-9);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(app.runCurrentStep(), 0u); // Timestep(0)
    ASSERT_EQ(app.runCurrentStep(), 0u); // Frames(1)
    ASSERT_EQ(app.runCurrentStep(), 0u); // its frame
    EXPECT_GE(app.getTotalElapsedTime(), 3 * double(0.02f));
    EXPECT_LT(app.getTotalElapsedTime(), 3 * double(0.02f) + 0.1); // not the time slept
    EXPECT_EQ(app.runCurrentStep(), Result::InsufficientData);
}

TEST_F(PlaybackFrames, TheLogRecordsKeyChangesAsKeysOrActions)
{
    struct Case
    {
        std::vector<std::vector<const char*>> actions; // name, positive key, negative key
        std::string lines;
    };
    const std::string longName(150, 'j');
    const Case cases[] = {
        {{}, "12:KB:0:0:1\n13:KB:0:0:0\n"},
        {{{"Jump", "Key_A", nullptr}}, "12:IK:Jump:+:1\n13:IK:Jump:+:0\n"},
        {{{"Back", "Key_B", "Key_A"}, {"Jump", "Key_A", nullptr}},
         "12:IK:Back:-:1\n12:IK:Jump:+:1\n13:IK:Back:-:0\n13:IK:Jump:+:0\n"},
        {{{longName.c_str(), "Key_A", nullptr}},
         "12:IK:" + longName.substr(0, 127) + ":+:1\n13:IK:" + longName.substr(0, 127) + ":+:0\n"},
        // Names from data can hold anything: nothing in them may end the line or a field.
        {{{"a\nb:c%\r", "Key_A", nullptr}}, "12:IK:a%0Ab%3Ac%25%0D:+:1\n13:IK:a%0Ab%3Ac%25%0D:+:0\n"},
    };
    // The key is down in the tenth step of a run that no script drives, which its playback
    // numbers 13 and applies in the pass before.
    for (const Case& test : cases) {
        start({"-log=" + dir.file("input.log")});
        for (const auto& action : test.actions)
            addKeyAction(*app.getInputMapper(), action[0], action[1], action[2]);
        for (int frameNumber = 1; frameNumber <= 12; ++frameNumber)
            frame(frameNumber == 10);
        TearDown();
        EXPECT_EQ(vtest::readTextFile(dir.file("input.log")), vtest::inputLogStart() + test.lines);
    }
}

namespace {

// An application's own line: "Mark" with "m<frame>" on the frames it marks, and every line
// playback hands back.
class MarkLines final : public PInputLogExtension
{
public:
    std::vector<int> marked;
    std::vector<std::pair<int, std::string>> played;

    const char* getLineName() const override { return "Mark"; }
    bool getFrameLine(int frame, char* parameters, uint32_t size) override
    {
        if (std::find(marked.begin(), marked.end(), frame) == marked.end())
            return false;
        std::snprintf(parameters, size, "m%d", frame);
        return true;
    }
    void playLine(int frame, const char* parameters) override { played.emplace_back(frame, parameters); }
};

} // namespace

TEST_F(PlaybackFrames, AnApplicationsLinesAreLoggedAfterItsFramesAndPlayedBackWithTheirFrames)
{
    MarkLines lines;
    lines.marked = {5, 6}; // the second and third steps, as their playback numbers them
    start({"-log=" + dir.file("input.log")});
    app.setInputLogExtension(&lines);
    for (int frameNumber = 1; frameNumber <= 3; ++frameNumber)
        frame(frameNumber == 3);
    TearDown();
    // Each frame's line follows that frame's input.
    EXPECT_EQ(vtest::readTextFile(dir.file("input.log")), vtest::inputLogStart() + "5:Mark:m5\n5:KB:0:0:1\n6:Mark:m6\n");

    start();
    app.setInputLogExtension(&lines);
    app.attachScript("", PScriptSource::Text);
    // A type field that is only a prefix of the name, or the name in other case, is not its line.
    ASSERT_EQ(loadInputLog(&app, write("a.log", "2:Mark:m2\r\n3:Mark:\n3:Mar:x\n3:mark:x\n5:Mark:late\n").c_str()), 0u);
    EXPECT_EQ(getInputPlaybackEvents()[0].m_type, PInputPlaybackEvent::ApplicationLine);
    EXPECT_EQ(getInputPlaybackEvents()[2].m_type, PInputPlaybackEvent::None);
    EXPECT_EQ(getInputPlaybackEvents()[3].m_type, PInputPlaybackEvent::None);
    app.setFrameCount(3);
    ASSERT_EQ(playbackFrame(&app, nullptr), 0u);
    const std::vector<std::pair<int, std::string>> expected = {{2, "m2"}, {3, ""}};
    EXPECT_EQ(lines.played, expected);
    EXPECT_TRUE(log.contains(0, "INPUT:2:Mark:m2 @ frame=2\n"));

    // Without the extension the line is of no known type, as before.
    app.setInputLogExtension(nullptr);
    ASSERT_EQ(loadInputLog(&app, write("b.log", "7:Mark:m7\n").c_str()), 0u);
    EXPECT_EQ(getInputPlaybackEvents()[0].m_type, PInputPlaybackEvent::None);
    EXPECT_TRUE(log.contains(1, "Unknown input identifier: <Mark> (no more warnings).\n"));
}

// What the mouse commands and played-back mouse lines set is recorded as the frame's mouse
// lines, and that log plays the same mouse back.
TEST_F(PlaybackFrames, TheMouseIsRecordedAsTheFrameLatchesItAndPlaysBack)
{
    start({"-log=" + dir.file("input.log")});
    app.attachScript("", PScriptSource::Text);
    const PApplicationScript& script = *app.getApplicationScript();
    const auto command = [&](const char* name, const char* parameters) {
        ASSERT_EQ(script.getCommand(uint32_t(script.findCommandIndex(name)))->m_handler(&app, parameters), 0u);
    };
    std::vector<std::vector<int>> seen;
    const auto step = [&] {
        frame(false);
        const PMouseState& mouse = app.getInputMapper()->m_mouseQuery;
        seen.push_back({mouse.m_x, mouse.m_y, mouse.m_buttons[0], mouse.m_buttons[1], mouse.m_wheel});
    };
    step();
    command("MouseMove", "40, 30");
    command("MouseDown", "1");
    command("MouseWheel", "2");
    step();
    step();
    command("MouseUp", "1");
    command("MouseWheel", "-1");
    step();
    TearDown();
    const std::string recorded = vtest::readTextFile(dir.file("input.log"));
    EXPECT_EQ(recorded, vtest::inputLogStart() + "4:MouseMove:40:30\n4:MouseButton:1:1\n4:MouseWheel:2\n"
                        "6:MouseButton:1:0\n6:MouseWheel:-1\n");
    const std::vector<std::vector<int>> expected = {
        {0, 0, 0, 0, 0}, {40, 30, 0, 1, 2}, {40, 30, 0, 1, 0}, {40, 30, 0, 0, -1}};
    EXPECT_EQ(seen, expected);

    start();
    app.attachScript("", PScriptSource::Text);
    ASSERT_EQ(loadInputLog(&app, write("a.log", recorded).c_str()), 0u);
    std::vector<std::vector<int>> played;
    for (int passFrame = 3; passFrame <= 6; ++passFrame) {
        app.setFrameCount(passFrame);
        ASSERT_EQ(playbackFrame(&app, nullptr), 0u);
        const PMouseState& mouse = app.getInputMapper()->m_mouseQuery;
        played.push_back({mouse.m_x, mouse.m_y, mouse.m_buttons[0], mouse.m_buttons[1], mouse.m_wheel});
    }
    EXPECT_EQ(played, expected);
}

// What the key commands set is recorded as keyboard lines, and that log plays the same keys back
// (held, released, and a Keypress down for one preAnimate only).
TEST_F(PlaybackFrames, TheKeysOfKeyCommandsAreRecordedAndPlayBack)
{
    start({"-log=" + dir.file("input.log")});
    app.attachScript("", PScriptSource::Text);
    const PApplicationScript& script = *app.getApplicationScript();
    const auto command = [&](const char* name, const char* parameters) {
        ASSERT_EQ(script.getCommand(uint32_t(script.findCommandIndex(name)))->m_handler(&app, parameters), 0u);
    };
    // D is key index 3 and W 22: the keys' state as the game reads it after each step.
    const auto keys = [&] {
        const PInputDeviceKeyboard& keyboard = *app.getInputMapper()->m_keyboards[0];
        return std::vector<int>{keyboard.m_queryState[3], keyboard.m_queryState[22]};
    };
    std::vector<std::vector<int>> seen;
    const auto step = [&] {
        frame(false);
        seen.push_back(keys());
    };
    step();
    command("KeyDown", "D");
    step();
    step();
    command("KeyUp", "D");
    command("KeyDown", "W");
    step();
    command("KeyUp", "W");
    step();
    TearDown();
    const std::string recorded = vtest::readTextFile(dir.file("input.log"));
    EXPECT_NE(recorded.find(":KB:0:3:1\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(":KB:0:3:0\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(":KB:0:22:1\n"), std::string::npos) << recorded;
    const std::vector<std::vector<int>> expected = {{0, 0}, {1, 0}, {1, 0}, {0, 1}, {0, 0}};
    EXPECT_EQ(seen, expected);

    start();
    app.attachScript("", PScriptSource::Text);
    ASSERT_EQ(loadInputLog(&app, write("a.log", recorded).c_str()), 0u);
    std::vector<std::vector<int>> played;
    for (int passFrame = 3; passFrame <= 7; ++passFrame) {
        app.setFrameCount(passFrame);
        ASSERT_EQ(playbackFrame(&app, nullptr), 0u);
        played.push_back(keys());
    }
    EXPECT_EQ(played, expected);
}

TEST_F(PlaybackFrames, InputThatPlaybackAppliesIsRecordedAtTheFrameItTookEffect)
{
    MarkLines lines;
    start({"-log=" + dir.file("input.log")});
    app.setInputLogExtension(&lines);
    app.attachScript("", PScriptSource::Text);
    addKeyAction(*app.getInputMapper(), "Jump", "Key_B", nullptr);
    // The cursor stays where the loading line left it: the loaded log goes on from its sixth line.
    write("other.log", "0:Echo:not played\n0:Echo:not played\n0:Echo:not played\n0:Echo:not played\n"
                       "0:Echo:not played\n4:KB:0:2:1\n");
    // A loading line is recorded through the events it loads; the application's own lines are
    // its own to write.
    ASSERT_EQ(loadInputLog(&app, write("a.log", "1:KB:0:0:1\n3:IK:Jump:+:1\n3:Echo:hi there\n3:Mark:m3\n"
                                                "3:InputSource:" + dir.file("other.log") + "\n")
                                     .c_str()),
              0u);
    for (int passFrame : {3, 4}) {
        app.setFrameCount(passFrame);
        ASSERT_EQ(playbackFrame(&app, nullptr), 0u);
    }
    TearDown();
    EXPECT_EQ(vtest::readTextFile(dir.file("input.log")),
              vtest::inputLogStart() + "3:KB:0:0:1\n3:IK:Jump:+:1\n3:Echo:hi there\n4:KB:0:2:1\n");
}
