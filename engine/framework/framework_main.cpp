#include "engine/framework/framework_main.h"

#include <cstring>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/thread_pool.h"
#include "engine/framework/application.h"
#include "engine/framework/engine.h"
#include "engine/framework/input_devices.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/framework/window.h"
#include "engine/platform/crash_signals.h"
#include "engine/platform/debugger.h"
#include "engine/platform/processors.h"
#include "engine/platform/sdl/gl_window.h"
#include "engine/platform/sdl/window_messages.h"
#include "engine/platform/stop_signals.h"
#include "engine/serialization/stream_file.h"

namespace Vudad::PFramework {

namespace {

// The framework's own copy of the arguments: the option settings point into it, so it lives
// until the run ends. An empty or missing argument becomes an empty string, never a null entry.
class PArgumentVector
{
public:
    PArgumentVector(int count, char** arguments)
    {
        m_entries = static_cast<char**>(engineAllocate(sizeof(char*) * (count > 0 ? count : 1), alignof(char*)));
        if (!m_entries)
            return;
        for (; m_count < count; ++m_count) {
            const char* text = arguments[m_count] ? arguments[m_count] : "";
            const size_t length = std::strlen(text);
            m_entries[m_count] = static_cast<char*>(engineAllocate(static_cast<uint32_t>(length + 1), 1));
            if (!m_entries[m_count])
                return;
            std::memcpy(m_entries[m_count], text, length + 1);
        }
        m_complete = true;
    }

    ~PArgumentVector()
    {
        for (int i = 0; i < m_count; ++i)
            engineFree(m_entries[i]);
        engineFree(m_entries);
    }

    PArgumentVector(const PArgumentVector&) = delete;
    PArgumentVector& operator=(const PArgumentVector&) = delete;

    bool isComplete() const { return m_complete; }
    int count() const { return m_count; }
    char** entries() const { return m_entries; }

private:
    char** m_entries = nullptr;
    int m_count = 0;
    bool m_complete = false;
};

// The text after the last '/' or '\', or the whole name when it has neither.
const char* programName(const char* path)
{
    const char* name = path;
    for (const char* at = path; *at; ++at) {
        if (*at == '/' || *at == '\\')
            name = at + 1;
    }
    return name;
}

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitRefusedOption = 2;

// The files the command line names, checked before anything starts: a run that cannot read its
// script or its input log, or write its log, would not do what it was asked.
bool commandLineFilesUsable()
{
    const PCommandLineSettings& settings = commandLineSettings();
    for (const auto& [option, name] : {std::pair{"-script=", settings.m_scriptFileName},
                                       std::pair{"-input=", settings.m_playbackFileName}}) {
        if (name && !PSerialization::PStreamReaderFile(name).isOpen()) {
            printMessage(MessageError, "%s%s: the file cannot be read\n", option, name);
            return false;
        }
    }
    if (settings.m_inputLogFileName) {
        PSerialization::PStreamWriterFile* log = PSerialization::PStreamWriterFile::create(settings.m_inputLogFileName);
        const bool writable = log && log->isOpen();
        delete log;
        if (!writable) {
            printMessage(MessageError, "-log=%s: the file cannot be written\n", settings.m_inputLogFileName);
            return false;
        }
    }
    return true;
}

void closeMainWindow()
{
    Platform::postWindowMessage(getMainWindow(), Platform::MessageClose, 0, 0);
}

// A stop asked for by a signal ends the run as a quit does: the window closes and the
// application's exit runs in order.
void answerStopSignal(PApplication& application)
{
    const int signal = Platform::stopRequestSignal();
    if (!signal)
        return;
    Platform::answerStopRequest();
    if (application.getQuit())
        return;
    printMessage(MessageInfo, "Stopping on signal %d\n", signal);
    application.setQuit(1);
}

void tellLostDisplay()
{
    printMessage(MessageError, "The connection to the display was lost: the program ends\n");
}

// The display's errors are met on any thread, where nothing may be logged while the display is
// held: the main thread tells them as their count grows, in a few lines at most.
constexpr int kMostDisplayErrorLines = 4;
unsigned g_toldDisplayErrors = 0;
int g_displayErrorLines = 0;

void tellDisplayErrors()
{
    Platform::DisplayError first{};
    const unsigned count = Platform::countDisplayErrors(&first);
    if (count == g_toldDisplayErrors || g_displayErrorLines == kMostDisplayErrorLines)
        return;
    g_toldDisplayErrors = count;
    ++g_displayErrorLines;
    printMessage(MessageWarning,
                 "The display refused %u request(s) of the program, which went on without them; the first: error %d "
                 "of request %d.%d about 0x%lx\n",
                 count, first.code, first.request, first.minorRequest, first.resource);
}

void runIdlePass(PApplication& application)
{
    tellDisplayErrors();
    answerStopSignal(application);
    if (pollInputDevices() != Result::Ok || application.getQuit()) {
        closeMainWindow();
        return;
    }
    application.getInputMapper()->updateInputState();
    if (application.getQuit()) {
        closeMainWindow();
        return;
    }
    const PResult result = application.runCurrentStep();
    if (result == Result::Ok)
        return;
    // A script that has run out ends the run as asked; any other failure fails it.
    if (!application.hasFinishedItsScript())
        application.failRun(result);
    closeMainWindow();
}

void runMessageLoop(PApplication& application)
{
    Platform::WindowMessageRecord record{nullptr, Platform::MessageNone, 0, 0};
    Platform::peekWindowMessage(&record, false);
    while (record.message != Platform::MessageQuit) {
        if (Platform::peekWindowMessage(&record, true))
            Platform::dispatchWindowMessage(record);
        else
            runIdlePass(application);
    }
}

int run(int argc, char** argv)
{
    PApplication* application = PApplication::getApplication();
    PArgumentVector arguments(argc, argv);
    if (!application || !arguments.isComplete())
        return 1;

    application->registerClasses();
    if (arguments.count() > 1) {
        bool help = false;
        if (parseCommandLineOptions(arguments.count(), arguments.entries(), &application->getOptions(), &help))
            return kExitRefusedOption;
        if (help) {
            printUsage(programName(arguments.entries()[0]));
            return kExitDone;
        }
    }
    if (application->beginRun() != Result::Ok || !commandLineFilesUsable())
        return kExitFailed;
    const uint32_t processors = Platform::processorCount();
    if (processors > 1)
        setWorkerThreadCount(processors);

    if (initializeEngine() != Result::Ok) {
        printMessage(MessageError, "The engine cannot be started\n");
        terminateEngine(); // the start did not complete, so this finds nothing to stop
        return kExitFailed;
    }
    int exitCode = kExitFailed;
    Platform::setDisplayLostHandler(tellLostDisplay);
    if (Platform::initializeVideo()) {
        {
            PWindowWin32Base window(&application->getOptions());
            if (window.initialize(arguments.entries(), arguments.count()) == Result::Ok) {
                runMessageLoop(*application);
                exitCode = application->getRunFailure() == Result::Ok ? kExitDone : kExitFailed;
            } else if (hostState().m_hosted && Platform::isWindowGone(getMainWindow())) {
                // The host closed while the game started, taking its window: as a close later would.
                printMessage(MessageInfo, "The host window closed while the game started: the game ends\n");
                exitCode = kExitDone;
            }
        }
        Platform::terminateVideo();
        tellDisplayErrors();
    } else {
        printMessage(MessageError, "The display cannot be opened: %s\n", Platform::getLastError());
    }
    terminateEngine();
    return exitCode;
}

void reportCrash(uint32_t code, Platform::CrashPointers* pointers)
{
    if (PApplication* application = PApplication::getApplication())
        application->handleStructuredException(code, pointers);
}

} // namespace

int frameworkMain(int argc, char** argv)
{
    // Before anything else can build a class descriptor: the table fixes every class id.
    constructStaticEngineObjects();
    Platform::ignoreFileSizeLimitSignal();
    Platform::installStopSignalHandler();
    if (Platform::isDebuggerAttached())
        return run(argc, argv);
    Platform::installCrashHandler(reportCrash);
    try {
        return run(argc, argv);
    } catch (...) {
        return -1;
    }
}

} // namespace Vudad::PFramework
