#include <signal.h>
#include <unistd.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <algorithm>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/render_pass_types.h"
#include "app/rooms/room_builtins.h"
#include "app/rooms/room_manager.h"
#include "app/splash_screen.h"
#include "assets/gmk_data_manager.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_context_lock.h"
#include "engine/core/timer.h"
#include "engine/extras/rendering_extras.h"
#include "engine/framework/application_script.h"
#include "engine/framework/engine.h"
#include "engine/framework/window.h"
#include "engine/platform/crash_signals.h"
#include "engine/platform/sdl/gl_window.h"
#include "engine/platform/thread.h"
#include "engine/platform/wait_object.h"
#include "engine/platform/steam/steam_api.h"
#include "engine/rendering/render_command.h"
#include "engine/rendering/render_command_ring.h"
#include "engine/rendering/render_target.h"
#include "engine/rendering/render_thread.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "gml/events.h"
#include "gml/globals.h"
#include "gml/pools.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "gml/resource_handles.h"
#include "gml/services.h"
#include "names/test_names.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/data_source.h"
#include "tools/data_kit/image_clusters.h"
#include "tests/support/program_dir.h"

namespace {

// Sees every message; holds the loading thread at the gate line until opened, and runs an
// action when a chosen line passes.
class GateSink : public Vudad::PTTYCallback
{
public:
    GateSink() : m_previous(setCurrent(this)) {}
    ~GateSink() override
    {
        open();
        setCurrent(m_previous);
    }

    void print(int, const char* text) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(text);
        }
        if (m_actionLine == text && m_action)
            m_action();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_open || m_gateLine != text; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    std::string m_gateLine; // set before the loading thread starts
    std::string m_actionLine;
    std::function<void()> m_action;

    bool saw(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
    }

private:
    std::vector<std::string> m_lines;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    Vudad::PTTYCallback* m_previous;
};

// An application made in a folder of its own, with or without the demo data; stopped and
// deleted at the end.
class ApplicationTest : public ::testing::Test
{
protected:
    // The demo data without its effects: nothing is drawn, so no GL device is needed (these
    // tests record their frames and execute none of them).
    void make(bool withDemoData)
    {
        std::filesystem::current_path(m_folder.path());
        if (withDemoData) {
            std::filesystem::copy(vtest::fromProgram(VELLMARK_DEMO_DIR "/data"), "demo",
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
            std::filesystem::remove_all("demo/GL/Shaders");
            ASSERT_EQ(Vellmark::DataKit::packFolder("demo", "Vellmark.wad"), 0u);
        }
        app = std::make_unique<shell::Application>();
        // The managers make their meshes and textures from the engine's classes, which are built
        // after the application has installed the game's pass types.
        if (!Vudad::isEngineRunning()) {
            ASSERT_EQ(Vellmark::DataKit::startEngineClasses(), 0u);
        }
        sink = std::make_unique<GateSink>();
    }
    void TearDown() override
    {
        if (app && !app->IsReleased())
            app->exitApplication();
        sink.reset();
        app.reset();
        std::filesystem::current_path(m_previous);
    }
    void waitForLoading()
    {
        ASSERT_TRUE(vtest::waitUntil([&] { return app->IsInitializationDone(); }));
        ASSERT_TRUE(vtest::waitUntil([&] { return !shell::GetSplashScreen().IsLoading(); }));
    }

    std::filesystem::path m_previous = std::filesystem::current_path();
    vtest::TempDir m_folder;
    std::unique_ptr<shell::Application> app;
    std::unique_ptr<GateSink> sink;
};

// The splash lasts whole periods of 360 frames: the one in which loading ends is its last.
TEST_F(ApplicationTest, TheSplashEndsWithThePeriodInWhichLoadingEnds)
{
    const struct
    {
        int loadedAtFrame;
        int releasedAtFrame;
    } cases[] = {{100, 360}, {400, 720}};
    for (const auto& c : cases) {
        make(false);
        sink->m_gateLine = "Initializing RoomManager\n";
        ASSERT_EQ(app->initApplication(nullptr, 0), 0u);
        shell::CSplashScreen& splash = shell::GetSplashScreen();
        // Without its cluster the image is empty: nothing to draw, size 0.
        ASSERT_NE(splash.GetImage(), nullptr);
        EXPECT_FALSE(splash.GetImage()->HasTexture());
        EXPECT_EQ(splash.GetImage()->GetWidth(), 0u);
        int frame = 0;
        for (; frame < c.loadedAtFrame; ++frame)
            splash.Tick();
        sink->open();
        waitForLoading();
        while (!splash.IsFinished() && frame < 2000) {
            splash.Tick();
            ++frame;
        }
        EXPECT_EQ(frame, c.releasedAtFrame) << "loading done at " << c.loadedAtFrame;
        EXPECT_EQ(splash.GetImage(), nullptr);
        TearDown();
    }
}

// A run that is replayed waits for loading instead: its splash always ends with the first period,
// so its first game frame has the same number however long loading takes.
TEST_F(ApplicationTest, WaitingForLoadingTheSplashAlwaysEndsWithItsFirstPeriod)
{
    make(false);
    sink->m_gateLine = "Initializing RoomManager\n";
    shell::CSplashScreen& splash = shell::GetSplashScreen();
    app->setFixedTimeStep(0.02f); // as a recorded run has
    ASSERT_EQ(app->initApplication(nullptr, 0), 0u);
    int frame = 0;
    for (; frame < shell::CSplashScreen::kFramesPerScreen - 1; ++frame)
        splash.Tick();
    EXPECT_TRUE(splash.IsLoading());
    sink->open(); // loading goes on while the last frame of the period waits for it
    while (!splash.IsFinished() && frame < 2000) {
        splash.Tick();
        ++frame;
    }
    app->setFixedTimeStep(0.0f);
    EXPECT_EQ(frame, shell::CSplashScreen::kFramesPerScreen);
    EXPECT_FALSE(splash.IsLoading());
    EXPECT_TRUE(app->IsInitializationDone());
}

// A quit requested before step k of the loading leaves exactly the managers of steps 1 to k-1.
TEST_F(ApplicationTest, AQuitBeforeALoadingStepLeavesOnlyTheManagersOfTheStepsBefore)
{
    const std::function<bool(shell::Application&)> made[] = {
        [](shell::Application& a) { return a.GetRoomManager() != nullptr; },
        [](shell::Application& a) { return a.GetGMKDataManager() != nullptr; },
        [](shell::Application& a) { return a.GetAtlasManager() != nullptr; },
        [](shell::Application& a) { return a.GetSpriteManager() != nullptr; },
        [](shell::Application& a) { return a.GetObjectManager() != nullptr; },
        [](shell::Application& a) { return a.GetInputManager() != nullptr; },
        [](shell::Application& a) { return a.GetCollisionManager() != nullptr; },
        [](shell::Application& a) { return a.GetShapeDrawingManager() != nullptr; },
        [](shell::Application& a) { return a.GetFontManager() != nullptr; },
        [](shell::Application& a) { return a.GetTickManager() != nullptr; },
        [](shell::Application& a) { return a.GetSoundManager() != nullptr; },
    };
    const struct
    {
        int step;
        const char* lineBefore; // the line of step k-1; null: quit before the thread starts
    } cases[] = {{1, nullptr},
                 {2, "Initializing RoomManager\n"},
                 {6, "Initializing ObjectManager\n"},
                 {12, "Initializing SoundManager\n"},
                 {17, "Loading Object Data\n"},
                 {24, "Initializing Sounds\n"}};
    for (const auto& c : cases) {
        make(true);
        if (c.lineBefore) {
            sink->m_actionLine = c.lineBefore;
            sink->m_action = [&] { app->RequestQuit(); };
        } else {
            app->RequestQuit();
        }
        ASSERT_EQ(app->initApplication(nullptr, 0), 0u);
        waitForLoading();
        EXPECT_TRUE(app->IsInitializationDone());
        EXPECT_FALSE(app->HasStartFailed());
        for (int step = 1; step <= 11; ++step)
            EXPECT_EQ(made[step - 1](*app), step < c.step) << "quit before step " << c.step << ", manager of step " << step;
        EXPECT_EQ(app->GetTransitionRenderer(), nullptr);
        TearDown();
    }
}

TEST_F(ApplicationTest, AMissingTableEndsTheStartWithALineNamingIt)
{
    make(false);
    ASSERT_EQ(app->initApplication(nullptr, 0), 0u);
    waitForLoading();
    EXPECT_TRUE(app->HasStartFailed());
    EXPECT_TRUE(app->IsQuitRequested());
    EXPECT_EQ(app->GetLastStatusLine(), "Loading Background Data");
    EXPECT_TRUE(sink->saw("Initialization failed: Loading Background Data\n"));
    EXPECT_EQ(app->GetRoomManager() != nullptr, true);
    EXPECT_EQ(app->GetTransitionRenderer(), nullptr);
}

// A restart re-creates the game's globals with their start values; an end request quits.
TEST_F(ApplicationTest, ARestartRecreatesTheGlobalsAndAnEndRequestQuits)
{
    make(false);
    gml::globalVar(100)->assign_int(5);
    gml::globalVar(54)->assign_int(7);
    gml::game_restart();
    app->processRestartAndEnd();
    EXPECT_EQ(gml::globalVar(100)->type(), gml::GMLVarKind::None);
    EXPECT_EQ(gml::globalVar(54)->to_int(), 1);
    EXPECT_EQ(gml::globalVar(53)->to_int(), 1);
    EXPECT_EQ(gml::BuiltinGlobals::game_restart_request.to_int(), 0);
    EXPECT_EQ(app->getQuit(), 0);

    gml::BuiltinGlobals::game_end_request.assign_int(1);
    app->processRestartAndEnd();
    EXPECT_EQ(gml::BuiltinGlobals::game_end_request.to_int(), 0);
    EXPECT_EQ(app->getQuit(), 1);
}

// The room built-ins on the loaded demo tables (the scenario's rooms A, B and C, then 16, 39 and 12).
TEST_F(ApplicationTest, RoomBuiltInsAskTheRoomManagerAndRewriteTheRoomsViews)
{
    make(true);
    ASSERT_EQ(app->initApplication(nullptr, 0), 0u);
    waitForLoading();
    shell::RoomManager* rooms = app->GetRoomManager();
    ASSERT_NE(rooms, nullptr);
    gml::room_goto(nullptr);
    EXPECT_EQ(rooms->GetPendingRoom(), -1);
    gml::room_goto(gml::GetRoomRef(39));
    EXPECT_EQ(rooms->GetPendingRoom(), 39);
    gml::room_goto(gml::GetRoomRef(100)); // no such room
    EXPECT_EQ(rooms->GetPendingRoom(), 39);
    EXPECT_EQ(gml::room_next(gml::GetRoomRef(12)).as_room(), gml::GetRoomRef(rm::DemoRoomA));
    gml::room_goto_next(); // no room yet to go on from
    EXPECT_EQ(rooms->GetPendingRoom(), 39);
    shell::RoomManager::SetStartRoomSleep(0);
    ASSERT_TRUE(rooms->LoadRoom());
    EXPECT_EQ(rooms->GetCurrentRoomIndex(), 39);
    gml::room_goto_next();
    EXPECT_EQ(rooms->GetPendingRoom(), 12);

    const RoomView before = app->GetGMKDataManager()->GetRoom(12)->head.views[1];
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double view : {-1.0, 8.0, nan})
        gml::room_set_view(gml::GetRoomRef(12), view, true, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, nullptr);
    gml::room_set_view(nullptr, 1, true, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, nullptr);
    EXPECT_EQ(std::memcmp(&app->GetGMKDataManager()->GetRoom(12)->head.views[1], &before, sizeof before), 0);
    gml::GMLObject follow(0);
    gml::room_set_view(gml::GetRoomRef(12), 1.9, true, 10.9, -0.5, 640, 480, 0, 8, 1024, 600, 32, 24, -1.5, nan,
                       &follow);
    const RoomView& view = app->GetGMKDataManager()->GetRoom(12)->head.views[1];
    const int32_t expected[14] = {1, 10, 0, 640, 480, 0, 8, 1024, 600, 32, 24, -1, INT32_MIN, 0};
    EXPECT_EQ(std::memcmp(&view, expected, sizeof expected), 0);
    gml::room_set_view(gml::GetRoomRef(12), 1, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(view.visible, 0);
    EXPECT_EQ(view.object, -1);

    vtest::LogCapture log;
    gml::room_set_view_enabled(gml::GetRoomRef(12), 1);
    EXPECT_TRUE(log.contains(Vudad::MessageTrace, "GML_STUB_ASSERT: room_set_view_enabled\n"));
}

// The calling thread's alone: the suite's cases share a process, and a thread an earlier case
// left running must not count against the limiter.
double processorSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// The engine clock the limiter paces by.
double engineSeconds()
{
    return Vudad::getElapsedSeconds() - Vudad::getEngineStartTime();
}

// Paced frames wait for their targets, and the targets stand at least 1/fps apart: the counts of
// the clock, whatever the machine's load (a late frame moves its target later, never earlier).
TEST_F(ApplicationTest, TheLimiterPacesFramesBySleepingMostOfTheWait)
{
    make(false);
    const double processor = processorSeconds();
    app->limitFrameRate(60);
    double previous = app->frameTargetTime();
    const double first = previous;
    for (int i = 1; i < 60; ++i) {
        app->limitFrameRate(60);
        EXPECT_GE(engineSeconds(), app->frameTargetTime());
        EXPECT_GE(app->frameTargetTime() - previous, 1.0 / 60 - 1e-9);
        previous = app->frameTargetTime();
    }
    EXPECT_GE(previous - first, 59.0 / 60 - 1e-9);
    EXPECT_LT(processorSeconds() - processor, 0.3);
}

// Time lost in a stall is not caught up: the frame after it takes the clock as its target, and the
// frames after that still come 1/fps apart.
TEST_F(ApplicationTest, TheLimiterDoesNotCatchUpAfterAStall)
{
    make(false);
    app->limitFrameRate(30);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double stallEnd = engineSeconds();
    app->limitFrameRate(30);
    // Catching up would have aimed at 1/30 s after the first target, long before the stall ended.
    EXPECT_GE(app->frameTargetTime(), stallEnd);
    double previous = app->frameTargetTime();
    for (int i = 0; i < 29; ++i) {
        app->limitFrameRate(30);
        EXPECT_GE(app->frameTargetTime() - previous, 1.0 / 30 - 1e-9);
        previous = app->frameTargetTime();
    }
    EXPECT_GE(engineSeconds(), previous);
}

// A script's run never reaches the pacing: no frame takes a target.
TEST_F(ApplicationTest, ARunDrivenByAScriptNeverWaits)
{
    make(false);
    app->attachScript("Frames(1)\n", Vudad::PFramework::PScriptSource::Text);
    ASSERT_NE(app->getApplicationScript(), nullptr);
    for (int i = 0; i < 600; ++i)
        app->limitFrameRate(1);
    EXPECT_LT(app->frameTargetTime(), 0.0);
}

// The render-target stack records onto the application's renderer; the records are counted.
class RenderTargetStackTest : public ApplicationTest
{
protected:
    static constexpr uint32_t kDataBytes = 0x100000;
    static constexpr uint32_t kCommandBytes = 0x80000;

    virtual bool withDemoData() const { return false; }
    void SetUp() override
    {
        make(withDemoData());
        // The views are read from the built-in globals, which a stop of an earlier test in this
        // process released; no simulation starts here.
        gml::GMLPools::Initialize();
        gml::remakeReleasedGlobals();
        // As the program does before the engine starts: the renderer reads cameras through it.
        Vudad::PRendering::setExtrasInterface(Vudad::getRenderingExtras());
        ASSERT_EQ(Vudad::initializeRenderMutex(), 0u);
        ASSERT_EQ(Vudad::PRendering::PRenderThread::getInstance().initialize(), 0u);
        memory = static_cast<uint8_t*>(Vudad::engineAllocate(kDataBytes + kCommandBytes, 16));
        ASSERT_EQ(app->getRenderer().initialize(memory, kDataBytes, kCommandBytes), 0u);
    }
    void TearDown() override
    {
        Vudad::PRendering::PRenderThread::getInstance().terminate();
        app->getRenderer().terminate();
        Vudad::engineFree(memory);
        ApplicationTest::TearDown();
    }
    // The opcodes recorded since the start, in order.
    std::vector<uint32_t> recorded() const
    {
        const Vudad::PRendering::PRenderCommandRingBuffer& ring = app->getRenderer().getCommandRing();
        std::vector<uint32_t> opcodes;
        for (const uint8_t* at = ring.getStart(); at < ring.getWritePosition(); at += Vudad::PRendering::kRenderCommandSize)
            opcodes.push_back(reinterpret_cast<const Vudad::PRendering::PRenderCommand*>(at)->m_opcode);
        return opcodes;
    }
    static size_t count(const std::vector<uint32_t>& opcodes, uint32_t opcode)
    {
        return std::count(opcodes.begin(), opcodes.end(), opcode);
    }

    uint8_t* memory = nullptr;
};

// A view's port counts its y from the back buffer's bottom; the current camera shows the view.
TEST_F(RenderTargetStackTest, AViewPushesItsPortFromTheBottomAndFitsTheCurrentCamera)
{
    // Ports count from the bottom of the frame, here the whole 600-pixel-high back buffer.
    app->getOptions().m_height = 600;
    app->FitFrameToWindow();
    shell::RoomManager rooms(app.get());
    using namespace gml::BuiltinGlobals;
    const std::pair<gml::GMLVarHandle*, int32_t> values[] = {{&view_xview, 0},   {&view_yview, 0},
                                                             {&view_wview, 640}, {&view_hview, 480},
                                                             {&view_xport, 0},   {&view_yport, 0},
                                                             {&view_wport, 640}, {&view_hport, 480}};
    for (const auto& [global, value] : values)
        global->element(0).assign_int(value);
    rooms.SetView(0);
    EXPECT_EQ(app->GetTopViewport(), (std::array<int32_t, 4>{0, 120, 640, 480}));
    Vudad::PCameraOrthographic* camera = app->GetTopRenderTargetCamera();
    EXPECT_EQ(camera->m_height, 240.0f);
    EXPECT_FLOAT_EQ(camera->m_aspect, 640.0f / 480.0f);
    ASSERT_NE(camera->m_localToWorldMatrix, nullptr);
    EXPECT_EQ(camera->m_localToWorldMatrix->m_matrix.toMatrix4().getCol(3).getX(), 320.0f);
    EXPECT_EQ(camera->m_localToWorldMatrix->m_matrix.toMatrix4().getCol(3).getY(), -240.0f);
    app->PopViewport();
}

TEST_F(RenderTargetStackTest, APushBindsNothingAndAClearedTargetPoppedUndrawnIsClearedOnce)
{
    using namespace Vudad::PRendering;
    PRenderTargetBinding binding;
    app->PushRenderTarget(&binding, nullptr, 0, 0, 64, 32);
    std::vector<uint32_t> opcodes = recorded();
    EXPECT_EQ(count(opcodes, OpcodeSetColorTarget), 0u);
    EXPECT_EQ(count(opcodes, OpcodeBeginScene), 0u);
    EXPECT_EQ(app->GetViewportDepth(), 1u);

    app->SetRenderTargetClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    app->ClearRenderTarget();
    app->PopRenderTarget();
    opcodes = recorded();
    EXPECT_EQ(count(opcodes, OpcodeSetColorTarget), 1u);
    EXPECT_EQ(count(opcodes, OpcodeBeginScene), 1u);
    EXPECT_EQ(count(opcodes, OpcodeEndScene), 1u);
    EXPECT_EQ(app->GetSceneDepth(), 0);
    EXPECT_EQ(app->GetRenderTargetDepth(), 1u);
    EXPECT_EQ(app->GetViewportDepth(), 0u);
}

TEST_F(RenderTargetStackTest, ApplyingAnAppliedEntryAgainEndsItsSceneFirst)
{
    app->EnsureRenderTargetApplied();
    app->EnsureRenderTargetApplied();
    EXPECT_EQ(app->GetSceneDepth(), 1);
    app->ClearRenderTarget();
    EXPECT_EQ(app->GetSceneDepth(), 1);
    const std::vector<uint32_t> opcodes = recorded();
    EXPECT_EQ(count(opcodes, Vudad::PRendering::OpcodeBeginScene), 2u);
    EXPECT_EQ(count(opcodes, Vudad::PRendering::OpcodeEndScene), 1u);
}

TEST_F(RenderTargetStackTest, ApplyingAnEntryMakesItsCameraTheRenderersAndPoppingItGivesTheCameraBelowBack)
{
    const Vudad::PCamera* below = nullptr;
    app->EnsureRenderTargetApplied();
    below = app->getRenderer().getCamera();
    ASSERT_NE(below, nullptr);
    Vudad::PCameraOrthographic camera;
    Vudad::PRendering::PRenderTargetBinding binding;
    app->PushRenderTarget(&binding, &camera, 0, 0, 64, 32);
    EXPECT_EQ(app->getRenderer().getCamera(), below);
    app->EnsureRenderTargetApplied();
    EXPECT_EQ(app->getRenderer().getCamera(), &camera);
    app->PopRenderTarget();
    app->EnsureRenderTargetApplied();
    EXPECT_EQ(app->getRenderer().getCamera(), below);
}

// The crash report goes through the Steam stand-in's comment file; the process dies by the signal.
class CrashReportTest : public ApplicationTest
{
protected:
    // The child is forked, so it writes into this test's folder.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }

    static void crash()
    {
        Vudad::Platform::installCrashHandler([](uint32_t code, Vudad::Platform::CrashPointers* pointers) {
            shell::Application::GetInstance()->handleStructuredException(code, pointers);
        });
        raise(SIGSEGV);
    }
    std::string comment() const { return vtest::readFileContents(m_folder.file("Steam/minidump_comment.txt")); }
    // The last line of debug.log.
    std::string lastLogLine() const
    {
        std::string log = vtest::readFileContents(m_folder.file("debug.log"));
        if (!log.empty() && log.back() == '\n')
            log.pop_back();
        return log.substr(log.rfind('\n') + 1);
    }
};

constexpr char kCrashLine[] = "Crashed with exception code 11: the crash report is in Steam/minidump_comment.txt";

// A fault of the program reaches the hook, then the handler that was there before (in the
// sanitizer build, its reporter; here a stand-in that ends the process with 7).
TEST_F(CrashReportTest, AFaultGoesToTheHookAndThenToTheHandlerInstalledBefore)
{
    EXPECT_EXIT(
        {
            struct sigaction previous = {};
            previous.sa_handler = [](int) { _exit(7); };
            sigemptyset(&previous.sa_mask);
            sigaction(SIGSEGV, &previous, nullptr);
            make(false);
            SteamAPI_Init();
            Vudad::Platform::installCrashHandler([](uint32_t code, Vudad::Platform::CrashPointers* pointers) {
                shell::Application::GetInstance()->handleStructuredException(code, pointers);
            });
            volatile uintptr_t unmapped = 16; // read at run time: no compiler sees the fault coming
            *reinterpret_cast<volatile int*>(unmapped) = 1;
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(comment(), "Initializing GMLPools\nException code: 11\nBuild: 182\n");
}

TEST_F(CrashReportTest, BeforeTheStartTheCommentIsTheLastStatusLineAlone)
{
    EXPECT_EXIT(
        {
            make(false);
            SteamAPI_Init();
            crash();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(comment(), "Initializing GMLPools\nException code: 11\nBuild: 182\n");
}

TEST_F(CrashReportTest, InARoomTheCommentNamesTheRoomThenTheProcessor)
{
    EXPECT_EXIT(
        {
            make(true);
            app->initApplication(nullptr, 0);
            waitForLoading();
            gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(12));
            app->GetRoomManager()->LoadRoom();
            crash();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(comment().rfind("Room ID: 12\nCPU: ", 0), 0u) << comment();
    EXPECT_EQ(lastLogLine(), kCrashLine);
}

// A thread's stack overflow reaches the hook on a stack of the thread's own.
TEST_F(CrashReportTest, AStackOverflowOnAnotherThreadLeavesTheCommentAndTheLastLogLine)
{
    EXPECT_EXIT(
        {
            make(false);
            SteamAPI_Init();
            Vudad::Platform::installCrashHandler([](uint32_t code, Vudad::Platform::CrashPointers* pointers) {
                shell::Application::GetInstance()->handleStructuredException(code, pointers);
                _exit(9); // past the sanitizer's report of the overflow
            });
            Vudad::Platform::WaitObject* thread = Vudad::Platform::createThread(
                [](void*) -> uint32_t {
                    struct Recursion
                    {
                        static int deeper(volatile char* previous, int depth)
                        {
                            volatile char frame[4096];
                            frame[0] = previous ? previous[0] : 1;
                            return depth > (1 << 30) ? 0 : deeper(frame, depth + 1) + frame[0];
                        }
                    };
                    return uint32_t(Recursion::deeper(nullptr, 0));
                },
                nullptr, 256 * 1024, "overflow", Vudad::Platform::ThreadPriority::Normal);
            Vudad::Platform::waitFor(thread);
        },
        ::testing::ExitedWithCode(9), "");
    EXPECT_EQ(comment(), "Initializing GMLPools\nException code: 11\nBuild: 182\n");
    EXPECT_EQ(lastLogLine(), kCrashLine);
}

TEST_F(CrashReportTest, BeforeAnyRoomTheCommentIsTheLastStatusLineThenTheProcessor)
{
    EXPECT_EXIT(
        {
            make(true);
            app->initApplication(nullptr, 0);
            waitForLoading();
            crash();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(comment().rfind("Initialization Done!\nCPU: ", 0), 0u) << comment();
}

} // namespace

namespace {

// The cursor is held inside the window in game rooms while the window has the focus.
TEST_F(ApplicationTest, TheCursorIsConfinedInGameRoomsOnlyWhileTheWindowHasTheFocus)
{
    make(false);
    ASSERT_EQ(app->initApplication(nullptr, 0), 0u);
    waitForLoading();
    ASSERT_NE(app->GetRoomManager(), nullptr);
    ASSERT_TRUE(Vudad::Platform::initializeVideo());
    Vudad::Platform::Window* window =
        Vudad::Platform::createWindow("test", 64, 48, Vudad::Platform::WindowHidden, Vudad::Platform::GLAttributes{});
    ASSERT_NE(window, nullptr);
    Vudad::PFramework::setMainWindow(window);
    const struct
    {
        int32_t room;
        bool focused;
        bool confined;
    } cases[] = {{16, true, true}, {39, true, false}, {12, true, true}, {16, false, false}};
    for (const auto& c : cases) {
        Vudad::Platform::confineCursor(window, nullptr);
        Vudad::PFramework::setMainWindowFocused(c.focused);
        app->confineCursor(c.room);
        EXPECT_EQ(Vudad::Platform::isCursorConfined(window), c.confined) << "room " << c.room;
    }
    Vudad::PFramework::setMainWindowFocused(true);
    app->confineCursor(16);
    app->focusLost();
    EXPECT_FALSE(Vudad::Platform::isCursorConfined(window));
    Vudad::PFramework::setMainWindowFocused(false);
    Vudad::PFramework::setMainWindow(nullptr);
    Vudad::Platform::destroyWindow(window);
    Vudad::Platform::terminateVideo();
}

} // namespace

namespace {

// The frame fills the back buffer and both cameras show it one pixel to a unit.
TEST_F(ApplicationTest, FittingTheFrameSizesItAndBothCamerasToTheBackBuffer)
{
    make(false);
    app->getOptions().m_width = 720;
    app->getOptions().m_height = 480;
    app->FitFrameToWindow();
    EXPECT_EQ(app->GetFrameWidth(), 720);
    EXPECT_EQ(app->GetFrameHeight(), 480);
    for (Vudad::PCameraOrthographic* camera : {&app->GetGameCamera(), &app->GetScreenCamera()}) {
        EXPECT_FLOAT_EQ(camera->m_height, 240.0f);
        EXPECT_FLOAT_EQ(camera->m_aspect, 1.5f);
    }
    // A minimised window (no back buffer) keeps the last fit of the cameras.
    app->getOptions().m_height = 0;
    app->FitFrameToWindow();
    EXPECT_FLOAT_EQ(app->GetGameCamera().m_aspect, 1.5f);
}

// Once the game asked for a size the frame keeps it: a window of another size shows it scaled to
// fit, centred, black around (the largest rectangle of the frame's aspect), and a point of the
// window maps through that rectangle, so a click at a button's centre on the screen lands on the
// button's centre in the frame.
TEST_F(ApplicationTest, AGameSizeInAnotherWindowIsLetterboxedAndTheMouseMapsThroughIt)
{
    make(false);
    app->SetWindowSize(1280, 720);
    const struct
    {
        int32_t windowWidth, windowHeight;
        std::array<int32_t, 4> rect; // left, top, width, height in the window
    } cases[] = {
        {1280, 720, {0, 0, 1280, 720}},   // the game's own size: the whole window
        {1600, 1000, {0, 50, 1600, 900}}, // taller: bands above and below
        {1920, 720, {320, 0, 1280, 720}}, // wider: bands left and right
        {1024, 768, {0, 96, 1024, 576}},  // smaller: scaled down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << " x " << c.windowHeight);
        app->getOptions().m_width = c.windowWidth;
        app->getOptions().m_height = c.windowHeight;
        app->FitFrameToWindow();
        EXPECT_EQ(app->GetFrameWidth(), 1280);
        EXPECT_EQ(app->GetFrameHeight(), 720);
        EXPECT_EQ(app->GetFrameRect(), c.rect);
        // A button centred at (640, 200) of the frame, clicked where the screen shows it.
        const double scale = double(c.rect[2]) / 1280;
        const std::array<double, 2> button = app->WindowToFrame(c.rect[0] + 640 * scale, c.rect[1] + 200 * scale);
        EXPECT_NEAR(button[0], 640.0, 1e-9);
        EXPECT_NEAR(button[1], 200.0, 1e-9);
        // The window's top-left corner lies in the band, outside the frame, when there is one.
        const std::array<double, 2> corner = app->WindowToFrame(0, 0);
        EXPECT_EQ(corner[0] < 0 || corner[1] < 0, c.rect[0] > 0 || c.rect[1] > 0);
    }
}

} // namespace

namespace {

// Whole frames over the demo data, recorded: the simulation starts here, so this comes last.
class GameFrameTest : public RenderTargetStackTest
{
protected:
    bool withDemoData() const override { return true; }
};

TEST_F(GameFrameTest, SplashAndGameFramesCloseEverySceneTheyOpen)
{
    using namespace Vudad::PRendering;
    ASSERT_EQ(app->initApplication(nullptr, 0), 0u);
    waitForLoading();
    ASSERT_EQ(app->render(), 0u); // the splash
    std::vector<uint32_t> opcodes = recorded();
    EXPECT_EQ(count(opcodes, OpcodeBeginScene), 2u);
    EXPECT_EQ(count(opcodes, OpcodeEndScene), 2u);
    EXPECT_EQ(app->GetSceneDepth(), 0);

    while (!shell::GetSplashScreen().IsFinished())
        app->animate();
    ASSERT_EQ(app->render(), 0u); // the first game frame enters the demo's first room, A
    opcodes = recorded();
    EXPECT_EQ(count(opcodes, OpcodeBeginScene), count(opcodes, OpcodeEndScene));
    EXPECT_EQ(app->GetSceneDepth(), 0);
    EXPECT_EQ(app->GetRenderTargetDepth(), 1u);
    EXPECT_EQ(app->GetViewportDepth(), 0u);
    EXPECT_EQ(app->GetRoomManager()->GetCurrentRoomIndex(), rm::DemoRoomA);
    EXPECT_EQ(gml::BuiltinGlobals::room_speed.to_int(), 60);
    EXPECT_EQ(gml::BuiltinGlobals::room_width.to_int(), 720);
    EXPECT_FALSE(app->GetRoomManager()->IsRoomChangePending());
    // In real time the game's clocks are the machine's: the tick count since its start.
    EXPECT_NE(gml::BuiltinGlobals::current_time.to_int(), 0);

    // Under a fixed time step they count the game's own time, which a replay repeats: here none
    // has passed, as no frame step ran.
    app->setFixedTimeStep(0.02f);
    ASSERT_EQ(app->render(), 0u);
    EXPECT_EQ(gml::BuiltinGlobals::current_time.to_int(), 0);
    EXPECT_EQ(gml::BuiltinGlobals::current_second.to_int(), 0);
    app->setFixedTimeStep(0.0f);

    // A room assigned in GML is entered by the next frame.
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(12));
    EXPECT_TRUE(app->GetRoomManager()->IsRoomChangePending());
    ASSERT_EQ(app->render(), 0u);
    EXPECT_EQ(app->GetRoomManager()->GetCurrentRoomIndex(), 12);
}

} // namespace

namespace {

// A room change carried out by the frame itself: the test's own event and room-code tables,
// every event logged as "<id> <type>,<sub>" and every room code as "code <room>".
std::vector<std::string> g_roomTrace;

void tracedEvent(gml::GMLObjectInstance* self, gml::GMLObjectInstance*);
unsigned g_lastType = 0;
int g_lastSub = 0;

EventFunction roomFrameEvents(int object, unsigned type, int sub)
{
    const bool defined = object == 694 && (type == EventType::Create || (type == EventType::Step && sub == 0) ||
                                           (type == EventType::Other && (sub == EventSub::RoomStart ||
                                                                         sub == EventSub::RoomEnd ||
                                                                         sub == EventSub::AnimationEnd)));
    g_lastType = type;
    g_lastSub = sub;
    return defined ? &tracedEvent : nullptr;
}

void tracedEvent(gml::GMLObjectInstance* self, gml::GMLObjectInstance*)
{
    const unsigned type = g_lastType;
    const int sub = g_lastSub;
    g_roomTrace.push_back(std::to_string(self->id()) + " " + std::to_string(type) + "," + std::to_string(sub));
    const int32_t room = gml::BuiltinGlobals::room.to_int();
    // In room 20 the step assigns room 39; in room 39 the room start asks for room 20 again.
    if (type == EventType::Step && room == 20)
        gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(39));
    if (type == EventType::Other && sub == EventSub::RoomStart && room == 39)
        shell::Application::GetInstance()->GetRoomManager()->RequestRoom(20);
}

void tracedRoomCode(gml::GMLObjectInstance*, gml::GMLObjectInstance*)
{
    g_roomTrace.push_back("code " + std::to_string(gml::BuiltinGlobals::room.to_int()));
}

EventFunction roomFrameCodes(int)
{
    return &tracedRoomCode;
}

EventFunction noPlacedCode(int, int)
{
    return nullptr;
}

class RoomFrameTest : public RenderTargetStackTest
{
protected:
    void SetUp() override
    {
        RenderTargetStackTest::SetUp();
        // Rooms 20 (100001 and 100002 of object 694) and 39 (100003), written to disk as the
        // program's tables.
        const char* source = "sound index=0 name=snd_rooms volume=100\nfont index=0 name=fnt_rooms\n"
                             "object index=694 sprite=-1 depth=0 parent=-1 mask=-1 visible=1\n"
                             "room index=20 width=320 height=240 speed=60\n"
                             "instance id=100001 object=694\n"
                             "instance id=100002 object=694\n"
                             "room index=39 width=320 height=240 speed=60\n"
                             "instance id=100003 object=694\n"
                             "order 20 39\nevents 0 0\n"
                             "localisation entries=2\nlanguage name=English\ntext id=1 text=\"Vellmark\"\n";
        Vellmark::DataKit::DataSet data;
        ASSERT_EQ(Vellmark::DataKit::parseDataSource(source, "rooms", data), 0u);
        std::filesystem::create_directories(m_folder.file("GL"));
        ASSERT_EQ(Vellmark::DataKit::writeDataSet(data, m_folder.file("GL")), 0u);
        shell::RoomManager::SetStartRoomSleep(0);
        gml::gameExports().objectEvent = &roomFrameEvents;
        gml::gameExports().roomCode = &roomFrameCodes;
        gml::gameExports().instanceCode = &noPlacedCode;
    }
    void TearDown() override
    {
        gml::gameExports().roomCode = nullptr;
        gml::gameExports().instanceCode = nullptr;
        gml::gameExports().objectEvent = nullptr;
        RenderTargetStackTest::TearDown();
    }
    std::vector<std::string> take() { return std::exchange(g_roomTrace, {}); }
};

TEST_F(RoomFrameTest, ARoomAssignedInAStepEndsThePassAndIsEnteredByTheNextFrame)
{
    vtest::LogCapture log;
    ASSERT_EQ(app->initApplication(nullptr, 0), 0u);
    waitForLoading();
    while (!shell::GetSplashScreen().IsFinished())
        app->animate();
    ASSERT_EQ(app->render(), 0u);
    // The first room of a run: other-7 after the creates; the first step ends the pass.
    EXPECT_EQ(take(), (std::vector<std::string>{"100001 0,0", "100002 0,0", "100001 7,7", "100002 7,7", "code 20",
                                                "100001 7,4", "100002 7,4", "100001 3,0"}));
    ASSERT_EQ(app->render(), 0u);
    EXPECT_EQ(take(), (std::vector<std::string>{"100001 7,5", "100002 7,5", "100003 0,0", "code 39", "100003 7,4"}));
    EXPECT_EQ(app->GetRoomManager()->GetCurrentRoomIndex(), 39);
    // The room asked for by the room start waits for this frame.
    EXPECT_EQ(app->GetRoomManager()->GetPendingRoom(), 20);
    ASSERT_EQ(app->render(), 0u);
    EXPECT_EQ(app->GetRoomManager()->GetCurrentRoomIndex(), 20);
    int loaded = 0;
    for (const auto& [level, text] : log.lines)
        loaded += text == "Loaded Room 39\n";
    EXPECT_EQ(loaded, 1);
}

} // namespace

namespace {

// The read-back rows are tightly packed RGB; the texture's rows RGBA at their own pitch. Only
// what both hold is copied: a larger back buffer never writes past the texture's rows.
TEST(CaptureBackBuffer, CopiesAtMostTheTexturesOwnSize)
{
    const struct
    {
        uint32_t width, height; // back buffer
        uint32_t textureWidth, textureHeight;
    } cases[] = {{3, 2, 3, 2}, {5, 4, 2, 2}, {2, 1, 3, 2}};
    for (const auto& c : cases) {
        std::vector<uint8_t> rgb(c.width * c.height * 3);
        for (size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = static_cast<uint8_t>(i + 1);
        const uint32_t pitch = c.textureWidth * 4 + 4; // a padded row
        std::vector<uint8_t> rgba(pitch * c.textureHeight, 0xEE);
        shell::Application::CopyBackBufferRows(rgb.data(), c.width, c.height, rgba.data(), pitch,
                                               c.textureWidth, c.textureHeight, 1.0f);
        for (uint32_t row = 0; row < c.textureHeight; ++row) {
            for (uint32_t column = 0; column * 4 < pitch; ++column) {
                const uint8_t* pixel = &rgba[row * pitch + column * 4];
                const bool copied = row < c.height && column < c.width && column < c.textureWidth;
                for (int channel = 0; channel < 4; ++channel) {
                    const uint8_t expected = !copied ? 0xEE
                                             : channel == 3 ? 255
                                                            : rgb[(row * c.width + column) * 3 + channel];
                    ASSERT_EQ(pixel[channel], expected) << c.width << "x" << c.height << " row " << row
                                                        << " column " << column << " channel " << channel;
                }
            }
        }
    }
}


// A letterboxed frame's rectangle read back scaled: texel (c, r) takes pixel (c, r) x the scale.
TEST(CaptureBackBuffer, ALetterboxedRectangleIsScaledBackToTheTexture)
{
    // A 4 x 2 rectangle (twice the frame) into a 2 x 1 texture: the even pixels of the bottom row.
    const std::vector<uint8_t> rgb = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8};
    std::vector<uint8_t> rgba(8, 0xEE);
    shell::Application::CopyBackBufferRows(rgb.data(), 4, 2, rgba.data(), 8, 2, 1, 2.0f);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{1, 1, 1, 255, 3, 3, 3, 255}));
}

} // namespace

namespace {

TEST_F(ApplicationTest, AStatusLineIsLoggedAsItStandsAndKeptAsTheLastOne)
{
    make(false);
    shell::Application::LogStatus("100% loaded %s");
    EXPECT_TRUE(sink->saw("100% loaded %s\n"));
    EXPECT_EQ(app->GetLastStatusLine(), "100% loaded %s");
}

} // namespace

// Each type goes to the head of the list, so the list reads them backwards; a second
// registration lists nothing again. The shell selects its blends from them by name.
TEST(GameRenderPassTypes, AreListedInDeclarationOrderOnce)
{
    using Vudad::PRendering::PSceneRenderPassType;
    const auto listed = [] {
        size_t count = 0;
        for (const PSceneRenderPassType* type = PSceneRenderPassType::getFirst(); type; type = type->getNext())
            ++count;
        return count;
    };
    shell::registerGameRenderPassTypes();
    const size_t once = listed();
    shell::registerGameRenderPassTypes();
    EXPECT_EQ(listed(), once);
    const char* const declared[shell::kGameRenderPassTypeCount] = {
        "ZT_OpaquePassCowMask",         "ZT_OpaquePassNormal",          "ZT_BlendNormalDepth",
        "ZT_BlendAdditiveDepth",        "ZT_BlendSubtractiveDepth",     "ZT_BlendNormal",
        "ZT_BlendAdditive",             "ZT_BlendSubtractive",          "ZT_CowMaskBlendNormalDepth",
        "ZT_CowMaskBlendAdditiveDepth", "ZT_CowMaskBlendSubtractiveDepth", "ZT_CowMaskBlendNormal",
        "ZT_CowMaskBlendAdditive",      "ZT_CowMaskBlendSubtractive",
    };
    const PSceneRenderPassType* type =
        PSceneRenderPassType::find(declared[shell::kGameRenderPassTypeCount - 1]);
    for (unsigned i = shell::kGameRenderPassTypeCount; i-- > 0; type = type->getNext()) {
        ASSERT_NE(type, nullptr) << declared[i];
        EXPECT_STREQ(type->m_name, declared[i]);
        EXPECT_FALSE(type->m_dynamic);
    }
}
