#include "tools/fuzz/fuzz_application.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/framework/application.h"
#include "engine/framework/application_script.h"
#include "engine/framework/engine.h"
#include "engine/framework/input_playback.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/framework/window.h"
#include "engine/platform/sdl/gl_window.h"
#include "engine/platform/sdl/window_messages.h"
#include "tools/fuzz/working_folder.h"

namespace Vudad::Tools {

namespace {

class QuietLog final : public PTTYCallback
{
public:
    void print(int, const char*) override {}
};

// Frames and screenshots only need a window to exist; nothing draws much. Each frame asks, as the
// shell does under -draw=read, whether a screenshot may read it: that walks the loaded log ahead.
class FuzzApplication final : public PFramework::PApplication
{
public:
    PResult render() override
    {
        static_cast<void>(isFrameUnread(kReadReach));
        return Result::Ok;
    }

private:
    static constexpr int kReadReach = 60;
};

// An application's own line type, so that playback reads and hands back such lines too: each
// frame's line is the frame number in 16 hex digits, and a line played back is read as one.
class FuzzLogLines final : public PFramework::PInputLogExtension
{
public:
    const char* getLineName() const override { return "StateHash"; }
    bool getFrameLine(int frame, char* parameters, uint32_t size) override
    {
        std::snprintf(parameters, size, "%016x", static_cast<unsigned>(frame));
        return true;
    }
    void playLine(int frame, const char* parameters) override
    {
        m_matched += std::strtoull(parameters, nullptr, 16) == static_cast<unsigned>(frame);
    }

private:
    unsigned m_matched = 0;
};

std::filesystem::path g_folder;
FuzzApplication* g_application = nullptr;
PFramework::PWindowWin32Base* g_window = nullptr;

void startFuzzApplication()
{
    PFramework::commandLineSettings().m_drawReadFramesOnly = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // One folder per process: fuzz workers run side by side.
    std::string pattern = (std::filesystem::temp_directory_path() / "vudad-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    g_folder = pattern;
    std::atexit([] {
        std::error_code error;
        std::filesystem::current_path(g_folder.parent_path(), error);
        std::filesystem::remove_all(g_folder, error);
    });
    static QuietLog quiet;
    PTTYCallback::setCurrent(&quiet);
    constructStaticEngineObjects();
    g_application = new FuzzApplication;
    static FuzzLogLines lines;
    g_application->setInputLogExtension(&lines);
    g_application->registerClasses();
    PFramework::PApplicationOptions& options = g_application->getOptions();
    options.m_width = 64;
    options.m_height = 48;
    options.m_msaaSamples = 0;
    if (initializeEngine() != Result::Ok || !Platform::initializeVideo())
        std::abort();
    g_window = new PFramework::PWindowWin32Base(&options);
    if (g_window->initialize(nullptr, 0) != Result::Ok)
        std::abort();
    // Closed as the program closes, before the input layer's statics are gone.
    std::atexit([] {
        if (Platform::Window* main = PFramework::getMainWindow())
            Platform::sendWindowMessage(main, Platform::MessageClose, 0, 0);
        delete g_window;
        Platform::terminateVideo();
        terminateEngine();
    });
}

void resetFuzzApplication(PFramework::PApplication& application)
{
    // A quit makes the playback pass drop every loaded event and its cursor.
    application.setQuit(1);
    PFramework::playbackFrame(&application, nullptr);
    application.setQuit(0);
    application.attachScript("", PFramework::PScriptSource::Text);
    application.setFixedTimeStep(0.0f);
    application.setFrameCount(0);
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(g_folder, error))
        std::filesystem::remove_all(entry.path(), error);
}

} // namespace

void runScriptOverInput(const uint8_t* data, size_t size, const char* fileName, const char* script,
                        PFramework::PScriptSource kind, int steps)
{
    FuzzFolder::enterOnce(g_folder);
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text) {
        if (c == '/' || c == '\\')
            c = '_';
    }
    std::ofstream(fileName, std::ios::binary) << text;
    g_application->attachScript(script, kind);
    for (int i = 0; i < steps && g_application->runCurrentStep() == Result::Ok; ++i) {
    }
    resetFuzzApplication(*g_application);
}

} // namespace Vudad::Tools

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Vudad::Tools::startFuzzApplication();
    return 0;
}

// SDL and Mesa leak at exit (read by the replay program).
extern "C" bool vudadFuzzDetectLeaks()
{
    return false;
}
