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

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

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
    vtest::LogCapture log;
    vtest::RecordingApplication app;
    EXPECT_EQ(runMain({"/opt/games\\bin/vellmark", "-msaa=2", "", "-?"}), 0);
    const std::vector<std::pair<int, std::string>> usage = {
        {2, "Usage: vellmark -resolution=<resolution> -msaa=<msaa> -vsync<vsync> -host=<host> "
            "-script=<C:\\script.txt>\n"},
        {2, "-? -help\n"},
        {2, "\n"},
    };
    ASSERT_GE(log.lines.size(), 3u);
    EXPECT_EQ(std::vector(log.lines.end() - 3, log.lines.end()), usage);
    EXPECT_EQ(app.getOptions().m_msaaSamples, 2); // the rest of the line was still parsed
    EXPECT_TRUE(app.calls.empty());
    EXPECT_EQ(getMainWindow(), nullptr);
}

TEST(FrameworkMain, AProgramNameWithoutFolderIsPrintedWhole)
{
    vtest::LogCapture log;
    vtest::RecordingApplication app;
    EXPECT_EQ(runMain({"vellmark", "/help"}), 0);
    EXPECT_TRUE(log.contains(2, "Usage: vellmark -resolution=<resolution> -msaa=<msaa> -vsync<vsync> -host=<host> "
                                "-script=<C:\\script.txt>\n"));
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
PFNGLDELETEBUFFERSPROC g_realDeleteBuffers = nullptr;

void GLAPIENTRY countingDeleteBuffers(GLsizei count, const GLuint* names)
{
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
    PRendering::g_glExtensions.m_glDeleteBuffers = g_realDeleteBuffers;
    EXPECT_TRUE(app.built);
    EXPECT_EQ(g_deletesWithoutContext, 0);
}

TEST(FrameworkMain, AFailingStepStillEndsTheRunWith0)
{
    vtest::LogCapture log;
    vtest::RecordingApplication app;
    app.failures["render"] = 5;
    EXPECT_EQ(runMain(kSmallWindow), 0);
    EXPECT_EQ(app.count("render"), 1);
    EXPECT_EQ(app.count("exitScene"), 1);
}

TEST(FrameworkMain, AFailingInitSceneEndsTheStartWith1AfterTerminating)
{
    vtest::LogCapture log;
    vtest::RecordingApplication app;
    app.failures["initScene"] = 5;
    EXPECT_EQ(runMain(kSmallWindow), 1);
    EXPECT_TRUE(log.contains(3, "App failed during initScene with error: \"\"\n"));
    EXPECT_EQ(app.count("exitScene"), 1);
    EXPECT_EQ(app.count("animate"), 0);
}

TEST(FrameworkMain, AFailingInitApplicationIsLoggedAtLevel2)
{
    vtest::LogCapture log;
    vtest::RecordingApplication app;
    app.failures["initApplication"] = 7;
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
