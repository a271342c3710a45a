/*
 * Brings the game up on two threads and takes it down again. The constructor opens the archive and
 * keeps the outcome; beginRun turns that and the folder lock into a start or an error line.
 * initApplication then builds what the loading thread needs and starts it, and initializeManagers
 * makes the remaining managers and loads their tables there. The threads share atomic flags for
 * done, quit and failed, and exitApplication waits for the loading thread before it deletes what
 * was made. Status, GPU and CPU texts stay in static storage, where the crash handler can read
 * them.
 */
#include "app/application.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/cluster_manager.h"
#include "app/collision/collision_manager.h"
#include "app/drawing/atlas_manager.h"
#include "app/drawing/drawing_builtins.h"
#include "app/drawing/shape_drawing_manager.h"
#include "app/drawing/sprite_manager.h"
#include "app/drawing/surface_manager.h"
#include "app/input/input_manager.h"
#include "app/master_tty_callback.h"
#include "app/objects/object_manager.h"
#include "app/render_pass_types.h"
#include "app/rooms/room_manager.h"
#include "app/rooms/transition_renderer.h"
#include "app/save/game_save.h"
#include "app/save/replay_state.h"
#include "app/sound/sound_manager.h"
#include "app/splash_screen.h"
#include "app/steam/steam_workshop.h"
#include "app/text/font_manager.h"
#include "app/tick_manager.h"
#include "assets/archive_manager.h"
#include "assets/file_manager.h"
#include "assets/gmk_data_manager.h"
#include "assets/localisation_table.h"
#include "engine/core/log.h"
#include "engine/core/render_context_lock.h"
#include "engine/core/thread.h"
#include "engine/framework/command_line_options.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/framework/window.h"
#include "engine/platform/assertion.h"
#include "engine/platform/crash_signals.h"
#include "engine/platform/debugger.h"
#include "engine/platform/file.h"
#include "engine/platform/file_limits.h"
#include "engine/platform/heap.h"
#include "engine/platform/processors.h"
#include "engine/platform/sdl/gl_window.h"
#include "engine/platform/steam/steam_api.h"
#include "engine/platform/steam/steam_stand_in.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/gpu_information.h"
#include "engine/rendering/gl/render_target_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/render_target.h"
#include "engine/rendering/texture_format.h"
#include "engine/rendering/vram_allocator.h"
#include "gml/asset_tables.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"
#include "gml/instance_record.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/services.h"
#include "gml/simulation.h"
#include "gml/value_builtins.h"

namespace shell {

namespace {

// 4 x 1024 x 1024 = 4194304, the size the VRAM allocator is made with in initApplication.
constexpr uint32_t kVRAMRegionSize = 0x400000;
constexpr const char* kArchiveName = "Vellmark.wad";
constexpr size_t kStatusCapacity = 256;
// The terminator is counted, so a crash comment or the closing crash line holds at most 1023
// characters.
constexpr size_t kCommentCapacity = 1024;

// Set by the constructor and cleared by the destructor. The callbacks handed to the managers
// capture nothing and find the application through it at the time of the call.
Application* g_application = nullptr;
// A plain pointer, not an object with a destructor of its own: the program's Application lives in
// static storage and may be destroyed after this file's statics.
CMasterTTYCallback* g_logSink = nullptr;

// The crash report reads these from inside a signal handler: fixed storage, byte-wise atomics,
// no allocation. The loading thread writes the status line while the main thread may crash.
std::array<std::atomic<char>, kStatusCapacity> g_lastStatusLine{};
// Owns a heap copy made by copyText, or is null: before initApplication has run, and also after it
// when the GPU query gave an empty text. Readers have to test it.
std::atomic<char*> g_gpuInformation{nullptr};
std::atomic<char*> g_cpuInformation{nullptr};

// Filled in initApplication before the loading thread starts and emptied in exitApplication. As a
// static it outlives the Application object.
LocalisationTable g_localisationTable;

// The caller owns the array and gives it back through freeText, whose delete[] matches this new[].
// The extra byte carries the terminator across.
char* copyText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The pointer is taken out before the array is deleted, so a later load finds null instead of
// freed memory. Calling it on an empty slot does nothing, since delete[] accepts null;
// initApplication relies on that at the first start.
void freeText(std::atomic<char*>& text)
{
    delete[] text.exchange(nullptr);
}

// Appends text to the comment without allocating; cut at the end of the buffer.
void appendComment(char (&comment)[kCommentCapacity], size_t& length, const char* text)
{
    // One byte is held back for the terminator: at length 1023 the loop stops and the rest of the
    // text is dropped. The caller's length moves along with the text, so successive calls continue
    // where the last one ended.
    while (*text && length + 1 < kCommentCapacity)
        comment[length++] = *text++;
    // Terminated after each call, so the buffer is a complete string even if the handler gets no
    // further.
    comment[length] = '\0';
}

// Formats without the C library, since it runs in the crash handler. Digits are written backwards
// from the end: for -45, '5' goes to index 10, '4' to 9 and '-' to 8, count is 3, and the text
// starts at 12 - 1 - 3 = 8.
void appendNumber(char (&comment)[kCommentCapacity], size_t& length, int32_t value)
{
    // The longest value, -2147483648, needs a sign, ten digits and the terminator: exactly 12
    // bytes.
    char digits[12];
    size_t count = 0;
    // Negated as unsigned because -2147483648 has no positive int32_t: 0u - 0x80000000 gives
    // 2147483648, where a signed negation would overflow.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // The body runs once before the test, so 0 is written as "0" and not as an empty text.
    do {
        digits[sizeof(digits) - 2 - count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[sizeof(digits) - 2 - count++] = '-';
    digits[sizeof(digits) - 1] = '\0';
    appendComment(comment, length, digits + sizeof(digits) - 1 - count);
}

// Installed as Steam's warning hook at the end of the loading. The severity is dropped, and the
// text goes through "%s" so that a percent sign in it is not read as a format.
void logSteamWarning(int severity, const char* text)
{
    Vudad::printMessage(Vudad::MessageInfo, "%s", text);
}

} // namespace

LocalisationTable& GetLocalisationTable()
{
    return g_localisationTable;
}

// Runs before the framework's phases. The log callback is installed before the first LogStatus so
// that the early lines reach it, and an archive that fails to open stops nothing here.
Application::Application()
{
    VUDAD_ASSERT_MSG(!g_application, "only one Application may exist at a time");
    Vudad::Platform::returnFreedLargeBlocks();
    // With a debugger attached no callback is made and g_logSink stays null, which is why
    // beginRun, initApplication and the destructor test it.
    if (!Vudad::Platform::isDebuggerAttached()) {
        g_logSink = new CMasterTTYCallback;
        Vudad::PTTYCallback::setCurrent(g_logSink);
    }
    g_application = this;
    // An application made again in one process (tests) finds the engine's objects built with
    // the game's pass types already.
    if (!Vudad::areStaticEngineObjectsConstructed())
        Vudad::setProgramSceneRenderPassTypes(&registerGameRenderPassTypes);
    setApplicationName("Vellmark");
    Vudad::Platform::getDesktopSize(&m_desktopWidth, &m_desktopHeight);
    setWindowSize(m_windowWidth, m_windowHeight);
    getOptions().m_msaaSamples = 0;
    getOptions().m_swapInterval = 0;

    LogStatus("Initializing ArchiveManager");
    m_archiveManager = new ArchiveManager;
    LogStatus("Loading Vellmark.wad");
    // Kept, not acted on: beginRun reads it to choose its message and result.
    m_archiveOpened = m_archiveManager->Open(kArchiveName);
    LogStatus("Initializing GMLPools");
    gml::GMLPools::Initialize();

    // GetTopRenderTargetCamera reads the back of this stack with no test for an empty one, so the
    // bottom entry has to be there from now on. The three zeros mean not applied, no clear pending
    // and no clear colour given.
    m_renderTargets.push_back({nullptr, &m_screenCamera, 0, 0, 0, {0.0f, 0.0f, 0.0f, 0.0f}});
    Vudad::Platform::showCursor(false);
}

// Also serves an application that never reached exitApplication: what that phase already deleted
// is null by now, and deleting or resetting it again does nothing.
Application::~Application()
{
    if (m_folderLock != Vudad::Platform::kInvalidFileHandle)
        Vudad::Platform::closeFile(m_folderLock);
    freeText(g_gpuInformation);
    freeText(g_cpuInformation);
    // exitApplication deletes the archive; a test's application that never ran it still owns it.
    delete m_archiveManager;
    m_archiveManager = nullptr;
    // The render target was built on the texture that lives in m_cluster, so it goes before the
    // cluster's instances do.
    m_frameTarget.reset();
    m_cluster.deleteAllInstances();
    // The status line is static and would otherwise still show this application's last step to a
    // later one in the same process.
    g_lastStatusLine[0].store('\0');
    // The input log holds a bare pointer to the replay check, so it is detached before the check
    // is deleted.
    setInputLogExtension(nullptr);
    m_replayCheck.reset();
    g_application = nullptr;
    if (g_logSink) {
        // Detached before it is deleted, and last of all, so that lines printed by the steps above
        // still have a receiver.
        Vudad::PTTYCallback::setCurrent(nullptr);
        delete g_logSink;
        g_logSink = nullptr;
    }
}

// A missing or damaged archive ends the run with one line, before anything else is said: the
// start would only fail later, in many lines, at the first table or cluster it lacks.
// A second game in the same folder ends here too, before its log moves the first one's aside:
// both would write the same saves, each over the other's.
Vudad::PResult Application::beginRun()
{
    // size is what the file holds and needed is the byte its entries reach to. Equal values are
    // fine; 1000 held against 1200 needed is a file cut short.
    const uint64_t size = m_archiveManager->GetFileSize();
    const uint64_t needed = m_archiveManager->GetNeededSize();
    // A lock already held counts as success, so a repeated call does not try to lock the folder
    // against itself.
    const Vudad::PResult locked =
        m_folderLock == Vudad::Platform::kInvalidFileHandle ? Vudad::Platform::lockFolder(".", m_folderLock) : Vudad::Result::Ok;
    // A PResult converts to true on failure, so !m_archiveOpened means the archive opened. Of the
    // lock's failures just AlreadyExists prevents the start; the others end in the warning below
    // and the game runs on.
    const bool starts = !m_archiveOpened && needed <= size && locked != Vudad::Result::AlreadyExists;
    if (g_logSink) {
        if (starts)
            g_logSink->Open(windowSizeLine());
        else
            g_logSink->OpenWithoutFile();
    }
    // The overload with an error code does not throw. If the folder cannot be found out, its name
    // is empty in the messages and the result stays the same.
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    // A folder the player may write but not list (or any other reason but another holder): the
    // game runs on, but says that nothing keeps a second one out.
    if (locked && locked != Vudad::Result::AlreadyExists)
        Vudad::printMessage(Vudad::MessageWarning,
                            "The lock of %s cannot be taken (%s): nothing stops a second Vellmark started there, and "
                            "the two would write over each other's saves\n",
                            folder.c_str(), Vudad::describeResult(locked));
    if (starts)
        return Vudad::Result::Ok;
    // Tested ahead of the archive's own faults: when the folder is taken and the archive is bad
    // too, the lock is what gets reported.
    if (locked == Vudad::Result::AlreadyExists) {
        Vudad::printMessage(Vudad::MessageError,
                            "Another Vellmark is running in %s: one game at a time in a folder, so that neither "
                            "writes over the other's saves\n",
                            folder.c_str());
        return Vudad::Result::AlreadyExists;
    }
    // From here on the lock is no obstacle, so the archive is the cause. The particular errors
    // come first, each handing its own result back to the framework; whatever is left becomes
    // CorruptData.
    if (m_archiveOpened == Vudad::Result::OutOfRange) {
        Vudad::printMessage(
            Vudad::MessageError, "%s",
            Vudad::Platform::tooLargeLine(kArchiveName, Vudad::Platform::FileKind::Archive, size).c_str());
        return Vudad::Result::OutOfRange;
    }
    if (m_archiveOpened == Vudad::Result::WrongType) {
        Vudad::printMessage(Vudad::MessageError, "%s", Vudad::Platform::notAFileLine(kArchiveName).c_str());
        return Vudad::Result::WrongType;
    }
    if (m_archiveOpened == Vudad::Result::FileNotFound) {
        Vudad::printMessage(Vudad::MessageError,
                            "%s not found in %s: run the game from its data folder, or use scripts/play.sh\n",
                            kArchiveName, folder.c_str());
        return Vudad::Result::FileNotFound;
    }
    // An error not named above means an unreadable directory. Without an error, the one condition
    // of starts that can still have failed is needed <= size, hence the two byte counts in the
    // other message.
    if (m_archiveOpened)
        Vudad::printMessage(Vudad::MessageError, "%s in %s is damaged: its directory cannot be read\n", kArchiveName,
                            folder.c_str());
    else
        Vudad::printMessage(Vudad::MessageError,
                            "%s in %s is cut short: it holds %llu bytes, its entries reach to byte %llu\n",
                            kArchiveName, folder.c_str(), static_cast<unsigned long long>(size),
                            static_cast<unsigned long long>(needed));
    return Vudad::Result::CorruptData;
}

// The log's first line: the window's size and where it came from.
std::string Application::windowSizeLine()
{
    // The sizes come from the options as they stand when the run begins. snprintf cuts a very long
    // resolution name at 255 characters instead of writing past the buffer.
    const Vudad::PFramework::PCommandLineSettings& settings = Vudad::PFramework::commandLineSettings();
    char line[256];
    if (settings.m_resolutionName)
        std::snprintf(line, sizeof(line),
                      "Window: %d x %d from the command line (-resolution=%s), over the game's saved size for this "
                      "run\n",
                      getOptions().m_width, getOptions().m_height, settings.m_resolutionName);
    else
        std::snprintf(line, sizeof(line),
                      "Window: %d x %d to start with, then the game's saved size (Settings/Resolution.txt) or "
                      "its default\n",
                      getOptions().m_width, getOptions().m_height);
    return line;
}

// Null before the constructor and after the destructor. The managers' callbacks use the result
// without a test, so they may run only while the application exists.
Application* Application::GetInstance()
{
    return g_application;
}

// Either pointer being non-null is enough. initApplication asks this once to decide whether a
// replay check is made.
bool Application::IsReplayRun() const
{
    return getApplicationScript() || Vudad::PFramework::commandLineSettings().m_inputLogFileName;
}

IStepCheck* Application::GetStepCheck() const
{
    return Vudad::PFramework::commandLineSettings().m_watch ? m_stepCheck : nullptr;
}

// Outside a replay run, and before initApplication, there is no check object and the answer is
// false.
bool Application::HasReplayMismatch() const
{
    return m_replayCheck && m_replayCheck->HasMismatch();
}

// Called from the main thread and from the loading thread. The stored copy is cut but the printed
// line is whole: of a 300-character text, 255 characters are stored with the terminator at index
// 255.
void Application::LogStatus(const char* text)
{
    size_t length = 0;
    for (; text[length] && length + 1 < kStatusCapacity; ++length)
        g_lastStatusLine[length].store(text[length], std::memory_order_relaxed);
    // The release store makes the characters written before it visible to a reader that acquires
    // this terminator. Index 255 receives nothing but '\0', so a reader that catches the line half
    // rewritten still comes to an end.
    g_lastStatusLine[length].store('\0', std::memory_order_release);
    // The line is printed as text, not as a format: a "%" in it prints as itself.
    Vudad::printMessage(Vudad::MessageInfo, "%s\n", text);
}

// Builds a std::string and so may allocate, which is why the crash handler copies the characters
// itself instead of calling this.
std::string Application::GetLastStatusLine() const
{
    std::string line;
    for (const std::atomic<char>& character : g_lastStatusLine) {
        const char value = character.load(std::memory_order_acquire);
        if (!value)
            break;
        line += value;
    }
    return line;
}

bool Application::IsLanguageNotEnglish() const
{
    // The comparison is exact and case-sensitive: any name other than "English" counts as another
    // language.
    return std::strcmp(g_localisationTable.GetLanguageName(), "English") != 0;
}

void Application::SetWindowSize(int32_t width, int32_t height)
{
    m_windowWidth = width;
    m_windowHeight = height;
    // The frame takes a size just when both sides are positive. With 1280 x 0 the window members
    // and the display mode call get the values as given, while the frame keeps the size it had.
    if (width > 0 && height > 0) {
        m_gameWidth = width;
        m_gameHeight = height;
    }
    ChangeDisplayMode(width, height, m_fullscreen);
    // The frame takes the size before the next frame, even when the window keeps its own or a
    // playback drops the window's resizes.
    m_displayChangePending = true;
}

void Application::SetFullscreen(uint8_t fullscreen)
{
    if (fullscreen == m_fullscreen)
        return;
    m_fullscreen = fullscreen;
    // With a 1920 x 1080 desktop and a stored size of 1024 x 600, leaving full screen changes the
    // mode here. Entering it, or leaving it with equal sizes, just stores the flag, which the next
    // SetWindowSize passes on.
    if (!fullscreen && (m_desktopWidth != m_windowWidth || m_desktopHeight != m_windowHeight))
        ChangeDisplayMode(m_windowWidth, m_windowHeight, 0);
}

// The window leaves full screen only when its options say it is in it, so they follow every
// change. A display that refuses full screen leaves the window windowed, and the flag that
// window_get_fullscreen answers says so: the next toggle asks for full screen again.
void Application::ChangeDisplayMode(int32_t width, int32_t height, uint8_t fullscreen)
{
    // Without a window neither the options nor m_fullscreen change, so a flag set beforehand stays
    // for a later call.
    Vudad::PFramework::PWindowWin32Base* window = Vudad::PFramework::getFrameworkWindow();
    if (!window)
        return;
    // The option records what the window reports, not what was asked for. If full screen was asked
    // for and refused, m_fullscreen falls back to 0 as well.
    getOptions().m_fullscreen = window->changeDisplayMode(width, height, fullscreen) ? 1 : 0;
    if (fullscreen && !getOptions().m_fullscreen)
        m_fullscreen = 0;
}

void Application::SetVSync(bool on)
{
    // The swap interval belongs to the GL context current on the calling thread, so the lock is
    // held across the call.
    Vudad::PRenderContextLock lock;
    getOptions().m_swapInterval = on ? 1 : 0;
    // Null when the driver lacks the extension or it has not been looked up; then the option alone
    // records the choice.
    if (Vudad::PRendering::g_glExtensions.m_wglSwapIntervalEXT)
        Vudad::PRendering::g_glExtensions.m_wglSwapIntervalEXT(on ? 1 : 0);
}

// The order is one of dependence: ClusterManager and the localisation table need the archive, and
// everything the loading thread takes over has to exist before it starts. Once it runs, the
// managers it makes are off limits until the done flag is set.
Vudad::PResult Application::initApplication(char**, int)
{
    // An application started without the framework's entry holds its lines until now.
    if (g_logSink)
        g_logSink->Open();
    const std::string gpu = Vudad::PRendering::readGPUInformation();
    if (!gpu.empty()) {
        // The old copy is released first, so an application started again in the same process does
        // not leak it.
        freeText(g_gpuInformation);
        g_gpuInformation.store(copyText(gpu));
    }
    char brand[49];
    Vudad::Platform::processorBrand(brand);
    freeText(g_cpuInformation);
    g_cpuInformation.store(copyText(std::string("CPU: ") + brand));
    if (const char* text = g_gpuInformation.load())
        Vudad::printMessage(Vudad::MessageInfo, "GPU Info: %s\n", text);
    if (const char* text = g_cpuInformation.load())
        Vudad::printMessage(Vudad::MessageInfo, "CPU Info: %s\n", text);

    if (IsReplayRun()) {
        // Owned here and lent to the input log as a bare pointer; the destructor takes that
        // pointer back before deleting the check.
        m_replayCheck = std::make_unique<ReplayStateCheck>();
        setInputLogExtension(m_replayCheck.get());
    }
    FitFrameToWindow();
    LogStatus("Initializing VRAM Allocator");
    m_vramAllocator = new Vudad::PRendering::VRAMAllocator(kVRAMRegionSize);
    LogStatus("Initializing ClusterManager");
    m_clusterManager = new ClusterManager(m_archiveManager);
    LogStatus("Initializing FileManager");
    m_fileManager = new FileManager;
    // The GML side gets a bare pointer through shellServices while the Application keeps
    // ownership. exitApplication sets such an entry to null when its manager goes.
    gml::shellServices().files = m_fileManager;
    LogStatus("Loading Localization Data");
    g_localisationTable.Load("vellmark_localization.bin", m_archiveManager);
    LogStatus("Initializing Splashs Screen");
    GetSplashScreen().Initialize();
    // The loading thread hands the surface manager to the sprite manager: it is made before the
    // thread starts.
    LogStatus("Initializing SurfaceManager");
    m_surfaceManager = new SurfaceManager(*this);
    gml::shellServices().surfaces = m_surfaceManager;
    if (Vudad::PResult result = GetSplashScreen().StartLoadingThread()) {
        Vudad::printMessage(Vudad::MessageError, "LoadingThread cannot be started: %s\n",
                            Vudad::describeResult(result));
        // The failure is stored before the done flag, so a thread that sees the start as done sees
        // the failure too. No loading thread exists to set done in this case, and exitApplication
        // may wait for it.
        m_startFailed.store(1, std::memory_order_release);
        m_initializationDone.store(1, std::memory_order_release);
        return result;
    }
    return Vudad::Result::Ok;
}

// The target is built on the texture and the binding on the target. If the texture cannot be
// created, all three stay null and the phase still reports Ok.
Vudad::PResult Application::initScene()
{
    using namespace Vudad::PRendering;
    m_frameTexture = static_cast<PTexture2D*>(m_cluster.create(Vudad::getClassDescriptor<PTexture2D>(), 1));
    if (m_frameTexture) {
        setFrameTextureSize();
        m_frameTarget = std::make_unique<PRenderTarget>(*m_frameTexture);
        m_frameTargetBinding = new PRenderTargetBinding(m_frameTarget.get(), 0);
    }
    setOrthographicCamera(m_gameCamera, 1.0f, 40000.0f);
    setOrthographicCamera(m_screenCamera, 1.0f, 4000.0f);
    m_screenCamera.updateViewMatrices();
    return Vudad::Result::Ok;
}

// GL keeps the storage a texture was made with until something uploads to it again. A frame that
// changes size before its texture was ever drawn into again (a later start going full screen in
// the boot room, whose room change captured the old frame in the same frame) would be drawn into
// storage of the old size and shown stretched by the ratio: the storage goes, and its next use
// (a bind or a capture) makes it at the new size.
void Application::setFrameTextureSize()
{
    using namespace Vudad::PRendering;
    const uint32_t width = static_cast<uint32_t>(m_frameWidth), height = static_cast<uint32_t>(m_frameHeight);
    // Compared before the new dimensions overwrite the old ones. Going from 1024 x 600 to 1920 x
    // 1080 drops the storage; setting the same size again keeps it.
    if (m_frameTexture->isCreated() && (m_frameTexture->m_width != width || m_frameTexture->m_height != height))
        m_frameTexture->destroy();
    m_frameTexture->setDimensionsAndFormat(width, height, findTextureFormat("RGBA8"), 0);
    // The flag is cleared before updateMaxMipLevel, so the highest level is worked out for a
    // texture without a full mip chain.
    m_frameTexture->m_textureFlags &= ~TextureFlags::FullMipChain;
    m_frameTexture->updateMaxMipLevel();
}

// The pointers are copied as they are now, so a manager made later would go in as null. That is
// why the SpriteManager step comes after the atlas and data manager steps.
SpriteManagerContext Application::spriteManagerContext()
{
    SpriteManagerContext context;
    context.m_renderer = &getRenderer();
    context.m_vram = m_vramAllocator;
    context.m_atlases = m_atlasManager;
    context.m_tables = m_gmkDataManager;
    context.m_surfaces = m_surfaceManager;
    context.m_clusters = m_clusterManager;
    context.m_ensureTargetApplied = [] { GetInstance()->EnsureRenderTargetApplied(); };
    context.m_requestQuit = [] { GetInstance()->failRun(Vudad::Result::CorruptData); };
    return context;
}

// Called in the last loading step, when the cluster, atlas and VRAM pointers it copies are set.
RoomBackgroundContext Application::roomBackgroundContext()
{
    RoomBackgroundContext context;
    context.m_renderer = &getRenderer();
    context.m_clusters = m_clusterManager;
    context.m_atlases = m_atlasManager;
    context.m_vram = m_vramAllocator;
    context.m_ensureTargetApplied = [] { GetInstance()->EnsureRenderTargetApplied(); };
    return context;
}

// Copies the sprite and shape managers' pointers, so the FontManager step has to follow both of
// theirs.
FontManagerContext Application::fontManagerContext()
{
    FontManagerContext context;
    context.m_renderer = &getRenderer();
    context.m_tables = m_gmkDataManager;
    context.m_archive = m_archiveManager;
    context.m_clusters = m_clusterManager;
    context.m_sprites = m_spriteManager;
    context.m_shapes = m_shapeDrawingManager;
    context.m_isQuitRequested = [] { return GetInstance()->IsQuitRequested(); };
    context.m_isLanguageNotEnglish = [] { return GetInstance()->IsLanguageNotEnglish(); };
    context.m_ensureTargetApplied = [] { GetInstance()->EnsureRenderTargetApplied(); };
    // The unmaps are queued on the application instead of being done by the font code; the flush
    // later finishes them and frees the mapping record.
    context.m_queueVertexUnmap = [](Vudad::PGeometry::PBufferMapping* mapping, Vudad::PGeometry::PDataBlockGL* block) {
        GetInstance()->QueueVertexUnmap(mapping, block);
    };
    context.m_queueIndexUnmap = [](Vudad::PGeometry::PBufferMapping* mapping,
                                   Vudad::PGeometry::PIndexDataBlockGL* block) {
        GetInstance()->QueueIndexUnmap(mapping, block);
    };
    return context;
}

// Failure is stored before quit, so a thread that sees the quit request can already tell a failed
// start from an ordinary end. The done flag is left to the caller, which sets it afterwards.
void Application::stopLoading(const char* what)
{
    Vudad::printMessage(Vudad::MessageError, "Initialization failed: %s\n", what);
    m_startFailed.store(1, std::memory_order_release);
    m_quitRequested.store(1, std::memory_order_release);
}

void Application::initializeManagers()
{
    // Steps 1 to 25: each is skipped, and the rest with it, once quit has been requested; a step
    // that fails names what failed and requests quit.
    struct Step
    {
        // Serves twice: logged before the step runs, and named in the error line if it fails.
        const char* m_line;
        // True means success. The table loaders return a PResult that converts to true on failure,
        // hence the ! in their entries. The lambdas capture nothing, so they convert to plain
        // function pointers.
        bool (*m_run)(Application& application);
    };
    // The order is a rule, not a list: later entries use pointers set by earlier ones. Sprites
    // need the atlas and data managers, collisions the object manager, fonts the sprite and shape
    // managers. Tables are read once their owners exist, and the fonts and sounds themselves after
    // their tables.
    static constexpr Step kSteps[] = {
        {"Initializing RoomManager", [](Application& a) { return bool(a.m_roomManager = new RoomManager(&a)); }},
        {"Initializing GMKDataManager",
         [](Application& a) {
             a.m_gmkDataManager = new GMKDataManager(a.m_archiveManager);
             gml::shellServices().assetTables = a.m_gmkDataManager;
             return true;
         }},
        {"Initializing AtlasManager",
         [](Application& a) {
             a.m_atlasManager = new AtlasManager(a.m_clusterManager, a.m_archiveManager, a.m_gmkDataManager);
             // The room manager was made two steps earlier, before these two could be passed to
             // its constructor, so it gets them now.
             a.m_roomManager->SetAssetManagers(a.m_clusterManager, a.m_atlasManager);
             return true;
         }},
        {"Initializing SpriteManager",
         [](Application& a) {
             a.m_spriteManager = new SpriteManager(a.spriteManagerContext());
             gml::shellServices().sprites = a.m_spriteManager;
             return true;
         }},
        {"Initializing ObjectManager",
         [](Application& a) {
             a.m_objectManager = new ObjectManager(a.m_roomManager);
             a.m_roomManager->SetObjectManager(a.m_objectManager);
             gml::shellServices().objects = a.m_objectManager;
             installSaveGameManagers({a.m_roomManager, a.m_objectManager, a.m_fileManager});
             return true;
         }},
        {"Initializing InputManager", [](Application& a) { return bool(a.m_inputManager = new InputManager(&a)); }},
        {"Initializing CollisionManager",
         [](Application& a) {
             // The collision manager keeps working on a list that lives inside the object manager,
             // so exitApplication deletes the collision manager first.
             a.m_collisionManager = new CollisionManager(a.m_archiveManager, &a.m_objectManager->updateList());
             gml::shellServices().collisions = a.m_collisionManager;
             a.m_objectManager->SetCollisionManager(a.m_collisionManager);
             return true;
         }},
        {"Initializing ShapeDrawingManager",
         [](Application& a) {
             a.m_shapeDrawingManager =
                 new ShapeDrawingManager({&a.getRenderer(), a.m_spriteManager, a.m_vramAllocator, a.m_clusterManager,
                                          [] { GetInstance()->EnsureRenderTargetApplied(); }});
             return true;
         }},
        {"Initializing FontManager",
         [](Application& a) {
             a.m_fontManager = new FontManager(a.fontManagerContext());
             // The drawing built-ins reach the managers through this record; exitApplication
             // installs an empty one before deleting them.
             installDrawingManagers({a.m_shapeDrawingManager, a.m_fontManager, a.m_roomManager});
             return true;
         }},
        {"Initializing TickManager",
         [](Application& a) {
             a.m_tickManager = new TickManager;
             a.m_objectManager->SetTickManager(a.m_tickManager);
             return true;
         }},
        {"Initializing SoundManager",
         [](Application& a) { return bool(a.m_soundManager = new SoundManager(a.m_archiveManager)); }},
        {"Loading Background Data",
         [](Application& a) { return !a.m_gmkDataManager->LoadBackgrounds("vellmark_backgrounds.bin"); }},
        {"Loading Room Data", [](Application& a) { return !a.m_gmkDataManager->LoadRooms("vellmark_rooms.bin"); }},
        // The rooms' cluster lists stay empty: no file of them is read.
        {"Loading Room Cluster Data", [](Application&) { return true; }},
        {"Loading Sprite Data", [](Application& a) { return !a.m_gmkDataManager->LoadSprites("vellmark_sprites.bin"); }},
        {"Loading Object Data", [](Application& a) { return !a.m_gmkDataManager->LoadObjects("vellmark_objects.bin"); }},
        {"Loading Font Data", [](Application& a) { return !a.m_gmkDataManager->LoadFonts("vellmark_fonts.bin"); }},
        {"Loading Sound Data", [](Application& a) { return !a.m_gmkDataManager->LoadSounds("vellmark_sounds.bin"); }},
        {"Loading Atlas Data", [](Application& a) { return !a.m_atlasManager->Load("vellmark_atlases.bin"); }},
        {"Loading Collision Event Data",
         [](Application& a) { return !a.m_collisionManager->LoadCollisionEvents("vellmark_collision_events.bin"); }},
        {"Loading Collision Masks",
         [](Application& a) { return !a.m_collisionManager->LoadCollisionMasks("vellmark_collision_masks.bin"); }},
        {"Initializing Fonts", [](Application& a) { return !a.m_fontManager->LoadFonts(); }},
        {"Initializing Sounds",
         [](Application& a) {
             // The quit test is passed along so that a request can be noticed inside this step and
             // not just between steps.
             return !a.m_soundManager->LoadSounds(*a.m_gmkDataManager,
                                                  [] { return GetInstance()->IsQuitRequested(); });
         }},
        {"Initializing GML Simulation",
         [](Application&) {
             gml::startGMLSimulation();
             return true;
         }},
        {"Initializing Room Manager",
         [](Application& a) {
             a.m_roomManager->Init(a.roomBackgroundContext());
             return true;
         }},
    };
    for (const Step& step : kSteps) {
        // Tested before each step, so a request made during the last one no longer stops the work
        // after the loop.
        if (IsQuitRequested()) {
            // Set on the early exits as well: exitApplication sleeps until it sees this flag and
            // would otherwise wait forever.
            m_initializationDone.store(1, std::memory_order_release);
            return;
        }
        LogStatus(step.m_line);
        if (!step.m_run(*this)) {
            stopLoading(step.m_line);
            m_initializationDone.store(1, std::memory_order_release);
            return;
        }
    }
    LogStatus("Loading Clusters for initial room!");
    m_roomManager->LoadRoomClusters(-1, gml::BuiltinGlobals::room.to_int());
    LogStatus("Initialization TransitionRenderer!");
    m_transitionRenderer = new TransitionRenderer(m_surfaceManager);
    // Held from here to the end of the function, so the Steam set-up below runs under it too.
    Vudad::PRenderContextLock lock;
    LogStatus("Initializing Steam API");
    // A run that records an input log, or plays one back, meets every achievement locked: what a
    // player of this folder has earned would take the game another way than the log went.
    const Vudad::PFramework::PCommandLineSettings& settings = Vudad::PFramework::commandLineSettings();
    // True when an input log is recorded, or when one is played back without a script. A playback
    // with a script and no recording gives false, as does an ordinary run. It is settled before
    // SteamAPI_Init and the request for the current statistics.
    Vudad::Platform::steamStandInReplayStatistics(settings.m_inputLogFileName ||
                                                  (settings.m_playbackFileName && !settings.m_scriptFileName));
    // Comes before the SteamUserStats and SteamClient calls below, whose interfaces are available
    // once the API is initialised.
    SteamAPI_Init();
    LogStatus("Initializing Steam Workshop");
    m_steamWorkshop = new SteamWorkshop;
    LogStatus("Initializing User Stats");
    SteamUserStats()->RequestCurrentStats();
    SteamClient()->SetWarningMessageHook(logSteamWarning);
    LogStatus("Initialization Done!");
    m_initializationDone.store(1, std::memory_order_release);
}

// Takes down whatever was built, including a start that stopped half way. Users go before what
// they use, and pointers lent to other modules are cleared along the way.
Vudad::PResult Application::exitApplication()
{
    // Makes a loading thread that is still at work stop before its next step, which keeps the wait
    // below short.
    m_quitRequested.store(1, std::memory_order_release);
    // Done while the managers still exist, since the queued unmaps refer to blocks that text and
    // shape drawing filled.
    FlushPendingUnmaps();
    CSplashScreen& splash = GetSplashScreen();
    if (splash.IsLoading()) {
        while (!IsInitializationDone())
            Vudad::PThread::sleep(100);
    }
    // The done flag is set shortly before the thread returns, so seeing it is not enough: the join
    // makes sure the thread has left before its managers are deleted.
    splash.JoinLoadingThread();
    if (!splash.IsFinished()) {
        splash.Release();
    }
    m_frameTarget.reset();
    m_cluster.deleteAllInstances();
    // The texture belonged to the cluster just emptied, so the pointer is dropped and not deleted.
    m_frameTexture = nullptr;

    // Takes the member by reference so that it ends up null. A manager that was not made is null
    // already, and deleting it does nothing.
    const auto destroy = [](auto*& manager) {
        delete manager;
        manager = nullptr;
    };
    installDrawingManagers({});
    destroy(m_roomManager);
    destroy(m_shapeDrawingManager);
    destroy(m_fontManager);
    gml::shellServices().collisions = nullptr;
    // The object manager outlives the collision manager by a few lines and has to let go of it
    // first.
    if (m_objectManager)
        m_objectManager->SetCollisionManager(nullptr);
    destroy(m_collisionManager);
    installSaveGameManagers({});
    destroy(m_objectManager);
    gml::shellServices().objects = nullptr;
    destroy(m_inputManager);
    // A start that stopped before the simulation step has nothing to stop here.
    if (gml::simulationRunning())
        gml::stopGMLSimulation();
    destroy(m_tickManager);
    destroy(m_soundManager);
    gml::shellServices().assetTables = nullptr;
    destroy(m_gmkDataManager);
    gml::shellServices().files = nullptr;
    destroy(m_fileManager);
    g_localisationTable.Clear();
    gml::shellServices().sprites = nullptr;
    destroy(m_spriteManager);
    destroy(m_atlasManager);
    destroy(m_transitionRenderer);
    gml::shellServices().surfaces = nullptr;
    destroy(m_surfaceManager);
    destroy(m_clusterManager);
    destroy(m_frameTargetBinding);
    destroy(m_steamWorkshop);
    // Follows the deletion of the Workshop object, so that object is gone before the API closes.
    SteamAPI_Shutdown();
    m_released = 1;
    // These two go last because the managers above were given pointers to them. The archive
    // pointer becomes null, so the destructor does not delete it again.
    destroy(m_vramAllocator);
    destroy(m_archiveManager);
    return Vudad::Result::Ok;
}

// May run inside a signal handler on whichever thread crashed, so it builds its texts in stack
// buffers through appendComment and appendNumber. The comment names the current room, or before
// there is one the last status line, then the GPU and CPU texts.
void Application::handleStructuredException(uint32_t code, void* exceptionPointers)
{
    char comment[kCommentCapacity];
    size_t length = 0;
    comment[0] = '\0';
    // The manager is null until the loading thread has made it, and after that there may still be
    // no room; in both cases the status line tells how far the start got.
    if (m_roomManager && m_roomManager->HasCurrentRoom()) {
        appendComment(comment, length, "Room ID: ");
        appendNumber(comment, length, m_roomManager->GetCurrentRoomIndex());
        appendComment(comment, length, "\n");
    } else {
        char status[kStatusCapacity];
        size_t at = 0;
        // Stops at the terminator or after 255 characters, whichever comes first; the assignment
        // inside the condition copies and tests in one step.
        for (; at + 1 < kStatusCapacity && (status[at] = g_lastStatusLine[at].load(std::memory_order_acquire)); ++at) {
        }
        status[at] = '\0';
        appendComment(comment, length, status);
        appendComment(comment, length, "\n");
    }
    for (const std::atomic<char*>* text : {&g_gpuInformation, &g_cpuInformation}) {
        if (const char* information = text->load()) {
            appendComment(comment, length, information);
            appendComment(comment, length, "\n");
        }
    }
    // Set before the dump is written, so that the report carries it.
    SteamAPI_SetMiniDumpComment(comment);
    SteamAPI_WriteMiniDump(code, exceptionPointers, uint32_t(gml::kGameBuildNumber));
    // The log ends saying how the run ended, whichever thread it was.
    char line[kCommentCapacity];
    length = 0;
    line[0] = '\0';
    appendComment(line, length, "Crashed with exception code ");
    // Codes with the top bit set print as negative numbers: 0xC0000005 appears as -1073741819,
    // while 11 appears as 11.
    appendNumber(line, length, int32_t(code));
    appendComment(line, length, ": the crash report is in Steam/minidump_comment.txt\n");
    // Appended to the log file by name and not printed through the log callback, whose state is
    // uncertain after a crash.
    Vudad::Platform::appendCrashText(CMasterTTYCallback::kLogFileName, line);
}

} // namespace shell
