/*
 * Feeds script text to PApplicationScriptProxy one command at a time and checks the result of each
 * step, the log, and the state the command leaves in the input mapper or the application. The
 * fixture's run steps until InsufficientData comes back. That result stands for a used-up script
 * as well as for a badly formed command, and hasFinished tells the two apart. Press commands undo
 * their own effect before they return, so the tests look at them from inside the preAnimate
 * callback.
 */
#include "engine/framework/application_script.h"
#include "engine/framework/input_device_keyboard.h"
#include "engine/framework/input_device_pad.h"
#include "tests/engine/framework/script_test_support.h"
#include "tests/support/temp_dir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

// Scripts over an application that was never started, with a keyboard, a mouse and a pad.
class ScriptCommands : public vtest::FakeInputTest
{
protected:
    void addDevices()
    {
        hardware.addKeyboard();
        hardware.addMouse();
        hardware.addPad(0x51, true);
    }
    // The order counts: hardware is added before the devices start, and the mapper binds what was
    // started. Only then do keys() and buttons() have a device to point into.
    void SetUp() override
    {
        if (withDevices)
            addDevices();
        startDevices();
        mapper().bindDevices();
        log.lines.clear(); // the devices' own messages
    }
    void TearDown() override { mapper().terminate(); }

    PInputMapper& mapper() { return *app.getInputMapper(); }
    // Reads the first keyboard unchecked, as buttons() does the first pad, so both are only for
    // tests with devices.
    uint8_t* keys() { return mapper().m_keyboards[0]->m_queryState; }
    uint8_t* buttons() { return mapper().m_pads[0]->m_queryState; }

    // Every step's result until the script ends (17), that one included.
    std::vector<PResult> run(const std::string& text)
    {
        PApplicationScriptProxy script(&app, text.c_str(), PScriptSource::Text);
        std::vector<PResult> results;
        do {
            // The limit of 32 steps keeps a script that never reports its end from hanging the
            // test; the longest one here gives 16 results.
            results.push_back(script.runNextCommand());
        } while (results.back() != Result::InsufficientData && results.size() < 32);
        return results;
    }
    // The logged texts in order, without their levels.
    std::vector<std::string> echoes() const
    {
        std::vector<std::string> texts;
        for (const auto& [level, text] : log.lines)
            texts.push_back(text);
        return texts;
    }

    bool withDevices = true;
    vtest::ScriptedApplication app;
};

class ScriptCommandsWithoutDevices : public ScriptCommands
{
protected:
    // GoogleTest calls SetUp after the constructors, so clearing the flag here is early enough to
    // keep the devices out.
    ScriptCommandsWithoutDevices() { withDevices = false; }
};

} // namespace

TEST_F(ScriptCommands, CommentsBlankLinesAndTextAfterACommandAreSkipped)
{
    const std::vector<PResult> results =
        run("# a comment\n\n   Echo(one)trailing\n#Echo(no)\n\teCHo(two words)\n# last");
    // Only the two Echo commands give a result of their own. Comments, blank lines and the text
    // after a closing bracket are passed over within a step, and the name matches in any case.
    EXPECT_EQ(results, (std::vector<PResult>{0, 0, 17}));
    EXPECT_EQ(echoes(), (std::vector<std::string>{"one\n", "two words\n"}));
}

TEST_F(ScriptCommands, TextThatIsNoCommandStopsTheScriptNamingItsLine)
{
    struct Case
    {
        const char* text;
        PResult failure; // the first step that fails, and the script has not finished
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"Echo(a) Echo b", Result::InsufficientData, {"a\n", "Badly formed command Echo b on line 1 of the script\n"}},
        // only this command's text, not the rest
        {"Echo)x( more", Result::InsufficientData, {"Badly formed command Echo)x( on line 1 of the script\n"}},
        {"\nQuit)(", Result::InsufficientData, {"Badly formed command Quit)( on line 2 of the script\n"}},
        {"Jump(high)", Result::NotFound, {"Unrecognised command Jump(high) on line 1 of the script\n"}},
        {"# c\n\nFrames (2)\nQuit()", Result::NotFound, {"Unrecognised command Frames (2) on line 3 of the script\n"}},
        {"Echo(x)\nFrames(-1)", Result::InvalidArgument,
         {"x\n", "Frames(-1) on line 2 of the script: the count must be 0 or more\n"}},
    };
    for (const Case& test : cases) {
        log.lines.clear();
        PApplicationScriptProxy script(&app, test.text, PScriptSource::Text);
        PResult result = Result::Ok;
        for (int step = 0; step < 8 && result == Result::Ok; ++step)
            result = script.runNextCommand();
        EXPECT_EQ(result, test.failure) << test.text;
        EXPECT_FALSE(script.hasFinished()) << test.text;
        EXPECT_EQ(echoes(), test.log) << test.text;
        // Neither the malformed Quit)( nor the Quit() that stands after a failed line may have
        // ended the application.
        EXPECT_EQ(app.getQuit(), 0) << test.text;
    }
}

TEST_F(ScriptCommands, AScriptThatRunsOutHasFinished)
{
    PApplicationScriptProxy script(&app, "Echo(a)\n# the end\n", PScriptSource::Text);
    EXPECT_EQ(script.runNextCommand(), Result::Ok);
    // The comment line is still unread after the Echo. The next step finds no command in it, and
    // only then is the script finished.
    EXPECT_FALSE(script.hasFinished());
    EXPECT_EQ(script.runNextCommand(), Result::InsufficientData);
    EXPECT_TRUE(script.hasFinished());
}

TEST_F(ScriptCommands, FramesSetsThePendingCount)
{
    struct Case
    {
        const char* text;
        uint32_t pending;
    };
    const Case cases[] = {
        {"Frames(2)", 2}, // no line feed after the last line
        {"frames(12)\n", 12}, {"Frames()", 0}, // no number: no frames
        {"Frames(many)", 0},
    };
    for (const Case& test : cases) {
        PApplicationScriptProxy script(&app, test.text, PScriptSource::Text);
        // A single step leaves the whole count pending; the proxy does not run the frames itself.
        EXPECT_EQ(script.runNextCommand(), 0u) << test.text;
        EXPECT_EQ(script.getPendingFrames(), test.pending) << test.text;
    }
}

TEST_F(ScriptCommands, CharactersPressTheirKeys)
{
    struct Case
    {
        std::string character;
        uint32_t key; // 0: none
    };
    // Letters count up from 27 in either case, so z is 27 + 25 = 52. The digits 1 to 9 follow from
    // 53, with 0 after them at 62. The byte 0xe1 presses the same key as a, which is 0x61, the
    // same value without the top bit.
    const Case cases[] = {
        {"a", 27},    {"A", 27},    {"z", 52},    {"Z", 52},  {"1", 53},    {"9", 61},
        {"0", 62},    {"\b", 77},   {"\t", 78},   {"\r", 76}, {"\x1b", 63}, {"\x1c", 91},
        {"\x1d", 90}, {"\x1e", 92}, {"\x1f", 93}, {" ", 79},  {",", 87},    {"-", 80},
        {".", 88},    {"/", 89},    {";", 85},    {"=", 81},  {"[", 82},    {"\\", 84},
        {"]", 83},    {"\xe1", 27}, {"!", 0},     {"'", 0},   {"", 0},
    };
    for (const Case& test : cases) {
        // Cleared for each case, so that a key left over from the one before cannot pass for this
        // one.
        std::fill_n(keys(), InputValue::KeyCount, 0);
        EXPECT_EQ(run("KeyDown(" + test.character + ")")[0], 0u);
        // The state array starts at key 27, so key 52 is element 25. Going over the whole range
        // also proves that no second key went down; for a character without a key, all of them
        // must be up.
        for (uint32_t key = InputValue::FirstKey; key <= InputValue::LastKey; ++key)
            EXPECT_EQ(keys()[key - 27], key == test.key) << int(test.character[0]) << " " << key;
        run("KeyUp(" + test.character + ")");
        // Without a key there is no element to look at, so the first one stands in and must still
        // be up.
        EXPECT_EQ(keys()[test.key ? test.key - 27 : 0], 0) << int(test.character[0]);
    }
}

TEST_F(ScriptCommands, KeypressHoldsTheKeyForOnePreAnimate)
{
    std::vector<bool> downDuring;
    // The key is down only while preAnimate runs, so its state has to be sampled in there.
    app.onPreAnimate = [&] { downDuring.push_back(app.isKeyDown(27, 0)); };
    EXPECT_EQ(run("Keypress(a)\nKeypress(!)\n"), (std::vector<PResult>{0, 0, 17}));
    EXPECT_EQ(downDuring, (std::vector<bool>{true, false})); // no key, but preAnimate still ran
    EXPECT_FALSE(app.isKeyDown(27, 0));

    // Makes preAnimate fail with 6, which must come back as the result of the command.
    app.failures["preAnimate"] = 6;
    EXPECT_EQ(run("Keypress(b)")[0], 6u);
    EXPECT_TRUE(app.isKeyDown(28, 0)); // a failure leaves the key down
}

TEST_F(ScriptCommands, PadButtonsByName)
{
    std::vector<bool> downDuring;
    // isPadButtonDown takes codes that start at 11 while the state array starts at 0, so circle,
    // element 2, is code 13.
    app.onPreAnimate = [&] { downDuring.push_back(app.isPadButtonDown(11 + 2, 0)); };
    EXPECT_EQ(run("Buttonpress(circle)")[0], 0u);
    EXPECT_EQ(downDuring, (std::vector<bool>{true}));
    EXPECT_EQ(buttons()[2], 0);

    // Each name with its element in the state array; circle is covered above. Upper and lower case
    // make no difference.
    const std::pair<const char*, int> names[] = {{"Square", 0}, {"CROSS", 1}, {"triangle", 3},
                                                 {"Select", 8}, {"start", 9}, {"Up", 12},
                                                 {"right", 13}, {"Down", 14}, {"left", 15}};
    for (const auto& [name, button] : names) {
        EXPECT_EQ(run(std::string("ButtonDown(") + name + ")")[0], 0u);
        EXPECT_EQ(buttons()[button], 1) << name;
        EXPECT_EQ(run(std::string("ButtonUp(") + name + ")")[0], 0u);
        EXPECT_EQ(buttons()[button], 0) << name;
    }
}

TEST_F(ScriptCommands, AnUnknownButtonNameEndsTheRunWith5)
{
    for (const char* command : {"Buttonpress", "ButtonDown", "ButtonUp"}) {
        log.lines.clear();
        app.calls.clear();
        // The proxy can be stepped on after the 5: Quit still runs and gives 0, then the script
        // ends with 17. Ending the run on such a result is left to whoever steps the script.
        EXPECT_EQ(run(std::string(command) + "(L1)\nQuit()"), (std::vector<PResult>{5, 0, 17}));
        EXPECT_EQ(echoes(),
                  (std::vector<std::string>{"Unrecognised argument 'L1' passed to Buttonpress()\n"}));
        // A rejected name is noticed before any frame work, so not even Buttonpress gets as far as
        // preAnimate.
        EXPECT_EQ(app.count("preAnimate"), 0);
    }
}

TEST_F(ScriptCommandsWithoutDevices, WithoutKeyboardOrPadPressesStillRunPreAnimate)
{
    EXPECT_EQ(run("Keypress(a)\nButtonpress(L1)\nKeyDown(a)\nButtonDown(L1)"),
              (std::vector<PResult>{0, 0, 0, 0, 17}));
    // Only the two press commands run preAnimate; KeyDown and ButtonDown do not.
    EXPECT_EQ(app.count("preAnimate"), 2);
    EXPECT_TRUE(log.lines.empty()); // the button name is not even looked at
}

TEST_F(ScriptCommands, MousepressClicksAtAPosition)
{
    std::vector<std::vector<int>> during;
    app.onPreAnimate = [&] {
        const PInputMapper& m = mapper();
        during.push_back({m.m_mouseLeft, m.m_mouseX, m.m_mouseY, m.m_mouseMoveX, m.m_mouseMoveY});
    };
    // Leftover movement that the click must clear: during preAnimate both movement values are 0.
    mapper().m_mouseMoveX = 7;
    EXPECT_EQ(run("Mousepress(10,20)")[0], 0u);
    EXPECT_EQ(during, (std::vector<std::vector<int>>{{1, 10, 20, 0, 0}}));
    EXPECT_EQ(mapper().m_mouseLeft, 0);
}

// The mouse commands set what the game reads from the next latch on, until the device changes;
// the wheel's steps add up for that latch's frame. Parameters that are not whole numbers in
// range change nothing, with one line each, and the script goes on.
TEST_F(ScriptCommands, MouseCommandsSetTheMouseTheGameReadsAndBadOnesAreIgnored)
{
    // The first six commands are valid, including the space after the comma and the plus sign. The
    // next eight are refused with one log line each and still return 0, so the script reaches its
    // Echo.
    EXPECT_EQ(run("MouseMove(5, 6)\nMouseDown(2)\nMouseDown(0)\nMouseUp(2)\nMouseWheel(-2)\nMouseWheel(+3)\n"
                  "MouseMove(7)\nMouseMove(a,b)\nMouseMove(1,2,3)\nMouseDown(3)\nMouseUp(-1)\nMouseWheel()\n"
                  "MouseWheel(40000)\nMouseMove(1, 2x)\nEcho(end)"),
              (std::vector<PResult>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 17}));
    EXPECT_EQ(echoes(), (std::vector<std::string>{"Unrecognised argument '7' passed to MouseMove()\n",
                                                  "Unrecognised argument 'a,b' passed to MouseMove()\n",
                                                  "Unrecognised argument '1,2,3' passed to MouseMove()\n",
                                                  "Unrecognised argument '3' passed to MouseDown()\n",
                                                  "Unrecognised argument '-1' passed to MouseUp()\n",
                                                  "Unrecognised argument '' passed to MouseWheel()\n",
                                                  "Unrecognised argument '40000' passed to MouseWheel()\n",
                                                  "Unrecognised argument '1, 2x' passed to MouseMove()\n", "end\n"}));
    const PMouseState& mouse = mapper().m_mouseQuery;
    const auto state = [&] {
        return std::vector<int>({mouse.m_x, mouse.m_y, mouse.m_buttons[0], mouse.m_buttons[1], mouse.m_buttons[2],
                                 mouse.m_wheel});
    };
    // The commands have all run, but what the game reads stays unchanged until the first latch.
    EXPECT_EQ(state(), std::vector<int>({0, 0, 0, 0, 0, 0}));
    mapper().latchInputState();
    // Button 2 was pressed and released before the latch, so it reads 0 while button 0 is still
    // held. The wheel shows the sum -2 + 3 = 1.
    EXPECT_EQ(state(), std::vector<int>({5, 6, 1, 0, 0, 1}));
    mapper().latchInputState(); // the wheel turned for one frame
    EXPECT_EQ(state(), std::vector<int>({5, 6, 1, 0, 0, 0}));
}

TEST_F(ScriptCommands, MessagesTimeStepAndQuit)
{
    EXPECT_EQ(run("Framerate(menu,fast)\nFramerate(,x)\nMinFramerate(30)\nExpect(x)\nEcho()\nTimestep(0.02)"
                  "\nQuit()"),
              (std::vector<PResult>{0, 0, 0, 0, 0, 0, 0, 17}));
    // Framerate logs the part before the comma, or the whole argument when nothing stands before
    // it. MinFramerate and Expect log nothing, and an empty Echo still writes its line feed.
    EXPECT_EQ(echoes(),
              (std::vector<std::string>{"Framerate:menu: 0.000000 0\n", "Framerate:,x: 0.000000 0\n", "\n"}));
    EXPECT_EQ(app.getFixedTimeStep(), 0.02f);
    EXPECT_EQ(app.getQuit(), 1);
    run("Timestep(-1)");
    // A negative step is stored as 0 and replaces the 0.02 set before.
    EXPECT_EQ(app.getFixedTimeStep(), 0.0f);
}

TEST_F(ScriptCommands, AnInputSourceThatCannotBeOpenedEndsTheRunWith19)
{
    vtest::TempDir dir;
    // Only the part before the comma is used as the path, as the logged name shows.
    EXPECT_EQ(run("InputSource(" + dir.file("none.log") + ",rest)")[0], Result::NotFound);
    EXPECT_EQ(echoes(), (std::vector<std::string>{"Error opening : " + dir.file("none.log") + "\n"}));
}

TEST_F(ScriptCommands, ScriptFiles)
{
    vtest::TempDir dir;
    vtest::writeTextFile(dir.file("run.txt"), "Echo(from file)\n");
    PApplicationScriptProxy script(&app, dir.file("run.txt").c_str(), PScriptSource::File);
    EXPECT_TRUE(script.hasText());
    EXPECT_EQ(script.runNextCommand(), 0u);
    EXPECT_TRUE(log.contains(2, "from file\n"));

    // A file that cannot be opened gives a proxy without text, whose first step reports
    // InsufficientData as a used-up script would.
    PApplicationScriptProxy missing(&app, dir.file("none.txt").c_str(), PScriptSource::File);
    EXPECT_FALSE(missing.hasText());
    EXPECT_TRUE(log.contains(1, "Unable to get open reader stream to file '" + dir.file("none.txt") + "'\n"));
    EXPECT_EQ(missing.runNextCommand(), Result::InsufficientData);
}

TEST_F(ScriptCommands, TheCommandTableGrowsAndFindsTheFirstOfAName)
{
    PApplicationScriptProxy script(&app, "", PScriptSource::Text);
    // In table order: the position of a name here is the index it must be found at, so added
    // commands start at 20.
    const char* standard[] = {"Frames",      "Timestep",   "Framerate", "MinFramerate",
                              "RenderFrame", "Keypress",   "KeyDown",   "KeyUp",
                              "Buttonpress", "ButtonDown", "ButtonUp",  "Mousepress",
                              "InputSource", "Expect",     "Echo",      "Quit",
                              "MouseMove",   "MouseDown",  "MouseUp",   "MouseWheel"};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(script.findCommandIndex(standard[i]), i);
    auto handler = [](PApplication*, const char*) -> PResult { return 42; };
    const std::string longName(80, 'x');
    EXPECT_EQ(script.addCommand(handler, longName.c_str()), 0u);
    EXPECT_EQ(script.addCommand(handler, "echo"), 0u);
    // The first 63 of the 80 characters are enough to find the command, so the table keeps a name
    // cut to that length.
    EXPECT_EQ(script.findCommandIndex(longName.substr(0, 63).c_str()), 20);
    // The second "echo" was added at 21, but the search runs from the front and stops at the
    // built-in one.
    EXPECT_EQ(script.findCommandIndex("ECHO"), 14);
    // The plus turns the lambda, which captures nothing, into the plain function pointer that the
    // table holds.
    EXPECT_EQ(script.getCommand(21)->m_handler, +handler);
    // An index one past the last of the 22 commands gives null.
    EXPECT_EQ(script.getCommand(22), nullptr);
}
