/*
 * Drives whole runs of frameworkMain from a command line and checks the exit code, the logged
 * lines and the application phases that were reached. The tests follow a run from its front to its
 * end: help and refused options, files that cannot be used, an application that refuses, then
 * quits, failing phases and scripts. The application is declared before runMain is called and
 * outlives it, so its counters and world can still be read afterwards. The settings of the command
 * line are global and are cleared after each run.
 */
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/framework/framework_main.h"
#include "engine/core/static_object.h"
#include "engine/core/thread_pool.h"
#include "engine/extras/utility_sprite.h"
#include "engine/platform/sdl/gl_window.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "tests/engine/framework/framework_fixture.h"
#include "tests/support/temp_dir.h"

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

// Takes the strings by value, because frameworkMain wants writable char pointers that stay valid
// for the whole run. The settings are reset before the strings are destroyed, since they can point
// into them.
int runMain(std::vector<std::string> arguments)
{
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    const int result = frameworkMain(static_cast<int>(pointers.size()), pointers.data());
    commandLineSettings() = {};
    return result;
}

const std::vector<std::string> kSmallWindow = {"vellmark", "-resolution=480p", "-msaa=0"};

std::vector<std::string> smallWindowWith(std::vector<std::string> more)
{
    std::vector<std::string> arguments = kSmallWindow;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

} // namespace

TEST(FrameworkMain, HelpPrintsTheUsageAndOpensNoWindow)
{
    for (const char* help : {"-?", "-h", "--help", "/help"}) {
        vtest::LogCapture log;
        vtest::RecordingApplication app;
        testing::internal::CaptureStdout();
        // The program path mixes both kinds of separator, yet the usage must show only the last
        // part, vellmark. The empty argument is passed over, and the unlisted resolution after the
        // help option does not turn the result into 2.
        EXPECT_EQ(runMain({"/opt/games\\bin/vellmark", "-msaa=2", "", help, "-resolution=4k"}), 0);
        const std::string usage = testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means the text begins with this line.
        EXPECT_EQ(usage.rfind("Usage: vellmark [option]...\n", 0), 0u) << usage;
        for (const char* option : {"-resolution=480p|576p|720p|1080p|WxH", "-msaa=0|1|2|4|8|16", "-vsync=0|1",
                                   "-timestep=SECONDS", "-script=FILE", "-log=FILE", "-input=FILE", "-host=WINDOW",
                                   "-watch=0|1", "-?, -h, --help", "Exit codes: 0 ", "4 the watch", "130 a second Ctrl-C"})
            EXPECT_NE(usage.find(option), std::string::npos) << option;
        // Every option's meaning starts in the same column.
        std::set<size_t> columns;
        for (const char* meaning : {"run the application script", "record the run's input", "play back the input",
                                    "a fixed time step from", "the window size", "multisample count", "1 waits for",
                                    "play inside the X11 window", "print this text"}) {
            const size_t at = usage.find(meaning);
            ASSERT_NE(at, std::string::npos) << meaning;
            // The column is the distance from the character after the previous line break: a break
            // at 30 and a meaning at 55 give 24. On a first line rfind returns npos, and npos + 1
            // wraps to 0, so the formula holds there too.
            columns.insert(at - (usage.rfind('\n', at) + 1));
        }
        EXPECT_EQ(columns.size(), 1u) << usage;
        EXPECT_EQ(app.getOptions().m_msaaSamples, 2); // the rest of the line was still parsed
        EXPECT_TRUE(app.calls.empty());
        EXPECT_EQ(getMainWindow(), nullptr);
    }
}

TEST(FrameworkMain, ARefusedOptionEndsWith2BeforeAnythingStarts)
{
    vtest::LogCapture log;
    vtest::RecordingApplication app;
    testing::internal::CaptureStderr();
    EXPECT_EQ(runMain(smallWindowWith({"-timestep=-1"})), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Option -timestep=-1 is not valid: use -timestep=SECONDS, from 0 to 1\n");
    EXPECT_TRUE(app.calls.empty());
    EXPECT_EQ(getMainWindow(), nullptr);
}

TEST(FrameworkMain, FilesOfTheCommandLineThatCannotBeUsedEndTheRunWith1BeforeItStarts)
{
    vtest::TempDir dir;
    const std::string missing = dir.file("missing.txt");
    // The folders are never created, so opening the log for writing has to fail.
    const std::string unwritable = dir.file("no/such/folder/input.log");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"-script=" + missing, "-script=" + missing + ": the file cannot be read\n"},
        {"-input=" + missing, "-input=" + missing + ": the file cannot be read\n"},
        {"-log=" + unwritable, "-log=" + unwritable + ": the file cannot be written\n"},
    };
    for (const auto& [option, line] : cases) {
        vtest::LogCapture log;
        vtest::RecordingApplication app;
        EXPECT_EQ(runMain(smallWindowWith({option})), 1) << option;
        ASSERT_FALSE(log.lines.empty());
        // Comparing the last line, with its level 3, also shows that nothing is logged after the
        // refusal.
        EXPECT_EQ(log.lines.back(), (std::pair<int, std::string>{3, line}));
        EXPECT_TRUE(app.calls.empty());
    }
}

TEST(FrameworkMain, AnApplicationThatRefusesItsRunEndsWith1BeforeTheEngineStarts)
{
    class Refusing : public vtest::RecordingApplication
    {
    public:
        PResult beginRun() override { return phase("beginRun"); }
    };
    vtest::LogCapture log;
    Refusing app;
    // With beginRun as the only recorded call, not even initApplication was reached.
    app.failures["beginRun"] = Result::NotFound;
    EXPECT_EQ(runMain(kSmallWindow), 1);
    EXPECT_EQ(app.calls, std::vector<std::string>{"beginRun"});
    EXPECT_EQ(getMainWindow(), nullptr);
}

TEST(FrameworkMain, AQuitFromAStepClosesTheWindowAndTerminatesOnce)
{
    vtest::LogCapture log;
    vtest::RecordingApplication app;
    app.quitAtFrame = 3;
    EXPECT_EQ(runMain(kSmallWindow), 0);
    EXPECT_EQ(app.count("exitScene"), 1);
    EXPECT_EQ(app.count("exitApplication"), 1);
    EXPECT_EQ(app.getFrameCount(), 3); // the next idle pass closed before another step
    EXPECT_EQ(getMainWindow(), nullptr);
    EXPECT_GT(PThreadPool::getWorkerCount(), 0u);
}

TEST(FrameworkMain, TheWorldAccountsEveryIndexedClassFromTheEndOfStartUpToTheTerminate)
{
    class WorldProbe : public vtest::RecordingApplication
    {
    public:
        PResult animate() override
        {
            // The size has to be sampled inside a frame, because the table is empty again by the
            // time the run returns.
            tableSize = getWorld().getClassTable().getCount();
            return RecordingApplication::animate();
        }
        uint32_t tableSize = 0;
    };
    vtest::LogCapture log;
    WorldProbe app;
    app.quitAtFrame = 1;
    EXPECT_EQ(runMain(kSmallWindow), 0);
    EXPECT_EQ(app.tableSize, PClassDescriptor::getIndexedClassCount() + 1);
    EXPECT_EQ(app.getWorld().getClassTable().getCount(), 0u);
}

// Buffers deleted while no GL context was current: after the window and its context are gone,
// a GL call goes to a library that may be gone too.
int g_deletesWithoutContext = 0;
// Keeps the real entry while the counting function stands in the extension table, so that buffers
// are still deleted.
PFNGLDELETEBUFFERSPROC g_realDeleteBuffers = nullptr;

void GLAPIENTRY countingDeleteBuffers(GLsizei count, const GLuint* names)
{
    // The comparison adds 1 when no context is current and 0 otherwise.
    g_deletesWithoutContext += Platform::currentGLContext() == nullptr;
    g_realDeleteBuffers(count, names);
}

TEST(FrameworkMain, ASpriteQuadLeftBuiltIsReleasedWhileItsContextStillExists)
{
    class QuadKeeper : public vtest::RecordingApplication
    {
    public:
        PResult initScene() override
        {
            built = PStaticObject<PSprite::PUtilitySprite>::get().buildSpriteQuad() != nullptr;
            // The entry is swapped during initScene, after the quad is built, so that the deletion
            // at the end of the run goes through the counter.
            g_realDeleteBuffers = PRendering::g_glExtensions.m_glDeleteBuffers;
            PRendering::g_glExtensions.m_glDeleteBuffers = countingDeleteBuffers;
            return RecordingApplication::initScene();
        }
        bool built = false;
    };
    vtest::LogCapture log;
    QuadKeeper app;
    app.quitAtFrame = 1;
    EXPECT_EQ(runMain(kSmallWindow), 0);
    // The table is global and outlives this run, so the real function goes back before another
    // test uses it.
    PRendering::g_glExtensions.m_glDeleteBuffers = g_realDeleteBuffers;
    EXPECT_TRUE(app.built);
    EXPECT_EQ(g_deletesWithoutContext, 0);
}

TEST(FrameworkMain, AFailingStepEndsTheRunWith1)
{
    vtest::LogCapture log;
    vtest::RecordingApplication app;
    // Any result other than 0 is a failure. The process code becomes 1, while getRunFailure keeps
    // the 5. The single render call shows that no further frame follows, and exitScene still runs.
    app.failures["render"] = 5;
    EXPECT_EQ(runMain(kSmallWindow), 1);
    EXPECT_EQ(app.count("render"), 1);
    EXPECT_EQ(app.count("exitScene"), 1);
    EXPECT_EQ(app.getRunFailure(), 5u);
}

TEST(FrameworkMain, AScriptEndsTheRunWith0WhenItRunsOutAnd1WhenACommandFails)
{
    vtest::TempDir dir;
    // Commands run in order, so the position of the bad one decides the code: Jump(high) after
    // Quit() is never reached and gives 0, while before Quit() it gives 1. A negative frame count,
    // a missing input log and an unwritable picture path are failing commands as well.
    const std::vector<std::pair<std::string, int>> cases = {
        {"Frames(2)\n# done\n", 0},
        {"Frames(1)\nQuit()\nJump(high)\n", 0}, // the quit comes first
        {"Frames(1)\nJump(high)\nQuit()\n", 1},
        {"Frames(-2)\n", 1},
        {"InputSource(" + dir.file("none.log") + ")\n", 1},
        {"RenderFrame(" + dir.file("no/folder/shot.bmp") + ")\nQuit()\n", 1},
    };
    for (const auto& [text, code] : cases) {
        const std::string script = dir.file("run.txt");
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the run reads it. Opening it again truncates the file, so each case replaces the
        // script of the one before.
        std::ofstream(script) << text;
        vtest::LogCapture log;
        vtest::RecordingApplication app;
        EXPECT_EQ(runMain(smallWindowWith({"-script=" + script})), code) << text;
    }
}

TEST(FrameworkMain, AFailingInitSceneEndsTheStartWith1AfterTerminating)
{
    vtest::LogCapture log;
    vtest::RecordingApplication app;
    app.failures["initScene"] = 5;
    EXPECT_EQ(runMain(kSmallWindow), 1);
    EXPECT_TRUE(log.contains(3, "App failed during initScene with error: \"\"\n"));
    // The scene is left even though entering it failed, but no frame is animated.
    EXPECT_EQ(app.count("exitScene"), 1);
    EXPECT_EQ(app.count("animate"), 0);
}

TEST(FrameworkMain, AFailingInitApplicationIsLoggedAtLevel2)
{
    vtest::LogCapture log;
    vtest::RecordingApplication app;
    app.failures["initApplication"] = 7;
    // The time step is within the accepted range of 0 to 1, so the 1 comes from initApplication
    // and not from the command line.
    EXPECT_EQ(runMain(smallWindowWith({"-timestep=0.05"})), 1);
    EXPECT_TRUE(log.contains(2, "App failed during initApplication with error: \"\"\n"));
    EXPECT_EQ(app.count("initScene"), 0);
}

TEST(FrameworkMain, MultisampledWindowStarts)
{
    vtest::LogCapture log;
    vtest::RecordingApplication app;
    app.quitAtFrame = 1;
    EXPECT_EQ(runMain({"vellmark", "-resolution=480p", "-msaa=4"}), 0);
    EXPECT_EQ(app.count("exitScene"), 1);
}
