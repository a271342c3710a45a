/*
 * Runs the framework's main function over a small window and checks when the engine is up. It must
 * be running by the time initScene is called and stopped once the run returns, and a module that
 * fails to initialize must end the run with 1 before a window or an application phase exists. The
 * application and the module are never passed to the run, so a test has to construct them before
 * it calls runSmallWindow.
 */
#include "engine/core/utility.h"
#include "engine/framework/application_classes.h"
#include "engine/framework/engine.h"
#include "engine/framework/framework_main.h"
#include "engine/framework/input_classes.h"
#include "tests/engine/framework/framework_fixture.h"

#include <gtest/gtest.h>
using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

// Notes whether the engine ran while the application started.
class EngineWatchingApplication : public vtest::RecordingApplication
{
public:
    PResult initScene() override
    {
        engineRanAtStart = isEngineRunning();
        frameworkClassesRegistered = getClassDescriptor<PApplication>()->isRegistered() &&
                                     getClassDescriptor<PApplicationViewport>()->isRegistered() &&
                                     getClassDescriptor<PInputAction>()->isRegistered();
        // Quitting during start-up lets the run return by itself, without a frame count to wait
        // for.
        setQuit(1);
        return phase("initScene");
    }

    bool engineRanAtStart = false;
    bool frameworkClassesRegistered = false;
};

class FailingModule final : public PUtility
{
public:
    FailingModule() : PUtility("Failing", 0) {}
    PResult initialize() override { return Result::UnknownError; }
};

// A run over a small window without multisampling.
int runSmallWindow()
{
    char program[] = "vellmark", resolution[] = "-resolution=480p", msaa[] = "-msaa=0";
    char* arguments[] = {program, resolution, msaa};
    const int result = frameworkMain(3, arguments);
    // The settings may still point into the local arrays above, so they are cleared before those
    // arrays go out of scope.
    commandLineSettings() = {};
    return result;
}

} // namespace

TEST(FrameworkEngineStart, TheEngineRunsAroundTheApplicationAndStopsAfterTheLoop)
{
    vtest::LogCapture log;
    EngineWatchingApplication app;
    EXPECT_EQ(runSmallWindow(), 0);
    EXPECT_TRUE(app.engineRanAtStart);
    EXPECT_TRUE(app.frameworkClassesRegistered);
    EXPECT_FALSE(isEngineRunning());
}

TEST(FrameworkEngineStart, AFailedEngineStartEndsTheRunWith1BeforeAnyWindow)
{
    vtest::LogCapture log;
    vtest::RecordingApplication app;
    FailingModule failing;
    EXPECT_EQ(runSmallWindow(), 1);
    EXPECT_FALSE(isEngineRunning());
    EXPECT_TRUE(app.calls.empty());
    EXPECT_EQ(getMainWindow(), nullptr);
}
