/*
 * Creates the program's main window and its OpenGL context, moves the window between windowed and
 * full screen, and can place it inside another program's window. initialize runs the start in a
 * fixed order: the display modes are collected, the window is created or adopted, the context is
 * made for it, and only then is the application initialised. The window pointer, context record,
 * focus flag and host state are process-wide and reached through small accessors, while the object
 * holds the mode list and the context. The host state feeds back into placement and mode changes:
 * once hosted, the window sits at the host's corner and full screen is refused.
 */
#include "engine/framework/window.h"

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/framework/application.h"
#include "engine/framework/command_line_options.h"
#include "engine/framework/display_modes.h"
#include "engine/platform/sdl/display_modes.h"
#include "engine/platform/sdl/window_messages.h"
#include "engine/platform/thread.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/window_context.h"

#include <algorithm>

namespace Vudad::PFramework {

namespace {

constexpr PResult kWindowUnavailable = 0x80004005;   // E_FAIL
constexpr PResult kExtensionsMissing = 0x80004002;   // E_NOINTERFACE

Platform::Window* g_mainWindow = nullptr;

// Failure is the top bit, as in an HRESULT: 0x80004005 read as a signed 32-bit number is
// -2147467259 and fails. Positive codes pass this test even when they differ from Result::Ok.
bool isFailure(PResult result)
{
    return static_cast<int32_t>(result) < 0;
}

const char* glText(GLenum name)
{
    // glGetString returns null on an error, and a null pointer must not reach the "%s" of a log
    // line. The name is only meaningful with a current context.
    const auto* text = reinterpret_cast<const char*>(PRendering::gl().glGetString(name));
    return text ? text : "UNKNOWN";
}

// A window of its own stands in the middle of the work area; one inside a host at the host's top
// left corner, where the host shows the whole of it.
void placeWindow(Platform::Window* window, int outerWidth, int outerHeight)
{
    if (hostState().m_hosted) {
        Platform::setWindowOuterRect(window, 0, 0, outerWidth, outerHeight);
        return;
    }
    const Platform::Rect area = Platform::getWorkArea();
    // Half the work area minus half the window, offset by the area's origin. With an area from (0,
    // 0) to (1920, 1040) and an outer size of 1290 x 759, x is 960 - 645 = 315 and y is 520 - 379
    // = 141. A window larger than the area gets an origin to the left of or above it.
    const int x = area.left + ((area.right - area.left) >> 1) - (outerWidth >> 1);
    const int y = area.top + ((area.bottom - area.top) >> 1) - (outerHeight >> 1);
    Platform::setWindowOuterRect(window, x, y, outerWidth, outerHeight);
}

void getOuterSize(Platform::Window* window, int width, int height, int* outerWidth, int* outerHeight)
{
    int frame = 0, caption = 0;
    // The frame counts on both sides and the caption once, at the top. A 1280 x 720 client area
    // with a frame of 5 and a caption of 29 needs 1290 x 759 outside.
    Platform::getWindowFrameMetrics(window, &frame, &caption);
    *outerWidth = width + 2 * frame;
    *outerHeight = height + 2 * frame + caption;
}

// The game refuses a size the display does not offer only once it runs: the first window (the
// command line's size) is held to the same bound, or it takes the memory of its size meanwhile.
void boundToDisplay(PApplicationOptions* options)
{
    int displayWidth = 0, displayHeight = 0;
    Platform::getScreenSize(&displayWidth, &displayHeight);
    const PDisplaySize largest = largestOfferedSize(displayWidth, displayHeight);
    if (options->m_width <= largest.m_width && options->m_height <= largest.m_height)
        return;
    // Each side is cut on its own, so the aspect ratio may change: 2560 x 1000 against a largest
    // size of 1920 x 1080 becomes 1920 x 1000. The result goes back into the options, where
    // createWindow and createGLContext read it.
    const int width = std::min(options->m_width, largest.m_width);
    const int height = std::min(options->m_height, largest.m_height);
    printMessage(MessageWarning,
                 "Window: %d x %d is larger than the display offers (%d x %d at most): the window starts at %d x %d\n",
                 options->m_width, options->m_height, largest.m_width, largest.m_height, width, height);
    options->m_width = width;
    options->m_height = height;
}

} // namespace

Platform::Window* getMainWindow()
{
    return g_mainWindow;
}

// The window stored here is the one the destructor destroys, unless it is the options'
// m_existingWindow. Code that destroys the window earlier has to store null here.
void setMainWindow(Platform::Window* window)
{
    g_mainWindow = window;
}

// One static record, so its address stays good for the whole run; createGLContext hands that
// address to the application.
PRendering::PWindowContext& getWindowContextRecord()
{
    static PRendering::PWindowContext record;
    return record;
}

namespace {
bool g_mainWindowFocused = false;
}

bool isMainWindowFocused()
{
    return g_mainWindowFocused;
}

void setMainWindowFocused(bool focused)
{
    g_mainWindowFocused = focused;
}

uint8_t& deviceReenumerationFlag()
{
    static uint8_t flag = 0;
    return flag;
}

PHostState& hostState()
{
    static PHostState state;
    return state;
}

namespace {

void refuseHost(unsigned long number, const char* why)
{
    int& told = hostState().m_toldRefusals;
    if (told > kMostToldHostRefusals)
        return;
    // Compares the old count and then raises it. With a limit of 8, calls one to eight print their
    // reason, the ninth finds 8 and prints the closing line, and from the tenth on the count is 9
    // and the test above returns. The count stops there, so it cannot overflow.
    if (told++ == kMostToldHostRefusals) {
        printMessage(MessageWarning, "Further host windows the game cannot use are not told\n");
        return;
    }
    printMessage(MessageWarning, "The host window %lu %s; it keeps its own window\n", number, why);
}

} // namespace

void enterHostWindow(Platform::Window* window, uintptr_t host, intptr_t hostData)
{
    const auto number = static_cast<unsigned long>(host);
    // Each refusal returns before hostState is touched, so a failed attempt leaves placement and
    // full screen working as for a window of its own.
    switch (Platform::setParentWindow(window, host)) {
    case Platform::ParentResult::NotAvailable:
        refuseHost(number, "is not available: only an X11 display lets the game into another program's window");
        return;
    case Platform::ParentResult::NoSuchWindow:
        refuseHost(number, "cannot be used: the display has no such window to hold the game's");
        return;
    case Platform::ParentResult::ScreenRoot:
        refuseHost(number, "cannot be used: it is the screen's root window, not a program's");
        return;
    case Platform::ParentResult::Done:
        break;
    }
    PHostState& state = hostState();
    state.m_hosted = 1;
    state.m_hostWindow = host;
    state.m_hostData = hostData;
    const Platform::ForeignWindow own = Platform::getForeignWindowHandle(window);
    printMessage(MessageInfo, "The game's window %lu is inside the host window %lu\n", static_cast<unsigned long>(own),
                 number);
    // A host that cannot be told does not undo the move: the window is already inside and m_hosted
    // stays set, so only a warning follows.
    if (!Platform::sendForeignWindowMessage(window, host, Platform::registerWindowMessage("VUDADMSG_SENDHWND"), own, 0))
        printMessage(MessageWarning, "The host window %lu could not be told the game's window\n", number);
}

void getWindowClientRect(Platform::Window* window, Platform::Rect* rect, uint8_t noFrame)
{
    Platform::Rect outer;
    Platform::getWindowOuterRect(window, &outer);
    Platform::getWindowClientArea(window, rect);
    int frame = 0, caption = 0;
    if (!noFrame)
        Platform::getWindowFrameMetrics(window, &frame, &caption);
    const int dx = outer.left + (noFrame ? 0 : 2 * frame + caption);
    const int dy = outer.top + (noFrame ? 0 : 2 * frame + caption);
    *rect = {rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
}

namespace {
PWindowWin32Base* g_frameworkWindow = nullptr;
}

PWindowWin32Base* getFrameworkWindow()
{
    return g_frameworkWindow;
}

// Keeps the pointer, not a copy. The options must outlive this object, since even the destructor
// reads them.
PWindowWin32Base::PWindowWin32Base(PApplicationOptions* options) : m_options(options)
{
    g_frameworkWindow = this;
}

// Only a start that failed half-way leaves the context or the window behind.
PWindowWin32Base::~PWindowWin32Base()
{
    if (g_frameworkWindow == this)
        g_frameworkWindow = nullptr;
    // The context goes before the window, because releasing it still names g_mainWindow. The
    // shared record is cleared as well, as the application may hold its address.
    if (m_glContext) {
        PRendering::gl().makeCurrent(g_mainWindow, nullptr);
        PRendering::gl().deleteContext(m_glContext);
        getWindowContextRecord().m_context = nullptr;
    }
    // A window supplied from outside belongs to its supplier and is left standing.
    if (g_mainWindow && g_mainWindow != m_options->m_existingWindow)
        Platform::destroyWindow(g_mainWindow);
    engineFree(m_displayModes);
}

void PWindowWin32Base::collectDisplayModes()
{
    int count = 0;
    Platform::DisplayModeInfo mode;
    // A first pass only counts, so that both arrays can be sized. With no modes at all, the list
    // stays null and its count 0.
    while (Platform::getDisplayMode(count, &mode))
        ++count;
    if (count == 0)
        return;
    auto* modes = static_cast<Platform::DisplayModeInfo*>(engineAllocate(sizeof(Platform::DisplayModeInfo) * count, 4));
    m_displayModes = static_cast<PDisplayMode*>(engineAllocate(sizeof(PDisplayMode) * count, 4));
    if (modes && m_displayModes) {
        int read = 0;
        // Asks again for each mode and stops early if the display now offers fewer than were
        // counted, so only entries that were really read go on to keepDisplayModes.
        while (read < count && Platform::getDisplayMode(read, &modes[read]))
            ++read;
        m_displayModeCount = keepDisplayModes(modes, read, m_displayModes);
    }
    engineFree(modes);
}

// The pixel format belongs to the window here, so the window asks for it: multisampled as the
// options say, else the plain format.
Platform::Window* PWindowWin32Base::createPlatformWindow(int width, int height, bool fullscreen)
{
    Platform::GLAttributes attributes;
    attributes.colorBits = m_options->m_colorBits;
    attributes.alphaBits = m_options->m_alphaBits;
    attributes.depthBits = m_options->m_depthBits;
    attributes.stencilBits = m_options->m_stencilBits;
    attributes.samples = m_options->m_msaaSamples;
    PApplication* application = PApplication::getApplication();
    const char* title = application && application->getApplicationName() ? application->getApplicationName() : "";
    const unsigned flags = Platform::WindowHidden | (fullscreen ? Platform::WindowBorderless : 0u);
    Platform::Window* window = Platform::createWindow(title, width, height, flags, attributes);
    // Records the first attempt only. If the plain format is used instead, this stays false and
    // createGLContext leaves GL_MULTISAMPLE off.
    m_multisampled = window && attributes.samples > 0;
    if (!window && attributes.samples > 0) {
        attributes.samples = 0;
        window = Platform::createWindow(title, width, height, flags, attributes);
    }
    return window;
}

PResult PWindowWin32Base::createWindow()
{
    VUDAD_ASSERT_MAIN_THREAD();
    collectDisplayModes();
    // A window given from outside keeps the size it has.
    if (!m_options->m_existingWindow)
        boundToDisplay(m_options);
    int width = m_options->m_width;
    int height = m_options->m_height;
    const bool fullscreen = m_options->m_fullscreen != 0;
    // Only the local width and height move to the closest mode; the options keep their values.
    if (fullscreen)
        chooseClosestDisplayMode(m_displayModes, m_displayModeCount, &width, &height);

    Platform::Window* window = m_options->m_existingWindow;
    const bool created = !window;
    if (created)
        window = createPlatformWindow(width, height, fullscreen);
    if (!window)
        return kWindowUnavailable;
    g_mainWindow = window;
    // The object is attached before the procedure, so a message arriving in windowProc can already
    // find it.
    Platform::setWindowUserData(window, this);
    Platform::setWindowProcedure(window, windowProc);
    // A new window gets its creation message by hand, carrying this object; an adopted window was
    // created before and gets none.
    if (created)
        windowProc(window, Platform::MessageCreate, 0, reinterpret_cast<intptr_t>(this));

    if (!fullscreen) {
        int outerWidth = 0, outerHeight = 0;
        getOuterSize(window, width, height, &outerWidth, &outerHeight);
        placeWindow(window, outerWidth, outerHeight);
    }
    if (!Platform::registerDeviceNotification(window))
        printMessage(MessageError, "Register device notification failed\n");
    return Result::Ok;
}

PResult PWindowWin32Base::createGLContext()
{
    VUDAD_ASSERT_MAIN_THREAD();
    const PRendering::PGLDispatch& gl = PRendering::gl();
    m_glContext = gl.createContext(g_mainWindow);
    PRendering::PWindowContext& record = getWindowContextRecord();
    record.m_window = g_mainWindow;
    record.m_context = m_glContext;
    record.m_width = m_options->m_width;
    record.m_height = m_options->m_height;
    if (PApplication* application = PApplication::getApplication())
        application->setWindowContext(&record);

    if (m_glContext) {
        // Too little colour depth is logged but does not stop the start.
        const int colorBits = Platform::getGLAttributeColorBits();
        if (colorBits < m_options->m_colorBits)
            printMessage(MessageError,
                         "Unable to get sufficient color depth in GL render context for %d-bit rendering - got "
                         "%d-bit pixel format.\n",
                         m_options->m_colorBits, colorBits);
        if (m_multisampled)
            gl.glEnable(GL_MULTISAMPLE);
    }
    // Without a context no extension can be found.
    if (!m_glContext || PRendering::initGLExtensions() != Result::Ok) {
        printMessage(MessageError, "Unable to gather all required GL extensions\n");
        // glText needs a context, so without one the text is fixed instead of asked for.
        printMessage(MessageError, "\tUsing renderer: '%s'\n", m_glContext ? glText(GL_RENDERER) : "UNKNOWN");
        printMessage(MessageError, "\tBy vendor:      '%s'\n", m_glContext ? glText(GL_VENDOR) : "UNKNOWN");
        printMessage(MessageError, "\tVersion number: '%s'\n", m_glContext ? glText(GL_VERSION) : "UNKNOWN");
        return kExtensionsMissing;
    }
    // The extension is optional: a null pointer skips the call. Any non-zero interval is passed as
    // 1.
    if (PRendering::g_glExtensions.m_wglSwapIntervalEXT)
        PRendering::g_glExtensions.m_wglSwapIntervalEXT(m_options->m_swapInterval ? 1 : 0);
    // The command line's host takes the window once it can draw; a host's message may come later.
    if (const uintptr_t host = commandLineSettings().m_hostWindow; host && !hostState().m_hosted)
        enterHostWindow(g_mainWindow, host, 0);
    return Result::Ok;
}

PResult PWindowWin32Base::initialize(char** arguments, int count)
{
    VUDAD_ASSERT_MAIN_THREAD();
    // The context is not tried when the window failed, as it is made for g_mainWindow. Either
    // failure reaches the caller as UnknownError; the more exact code is dropped here.
    if (isFailure(createWindow()) || isFailure(createGLContext()))
        return Result::UnknownError;
    PApplication* application = PApplication::getApplication();
    if (!application)
        return Result::Ok;
    const PResult result = application->initialize(arguments, count);
    // Stricter than isFailure: a positive code other than Ok also terminates the application.
    if (result != Result::Ok)
        application->terminate();
    return result;
}

bool PWindowWin32Base::changeDisplayMode(int width, int height, uint8_t fullscreen)
{
    VUDAD_ASSERT_MAIN_THREAD();
    Platform::Window* window = g_mainWindow;
    // Inside a host the window covers the host's corner, never the screen (nor switches its mode).
    // It has no frame of its own there and stays shown: SDL waits for a window to be viewable
    // after either change, for ever once the host has taken it away.
    const bool hosted = hostState().m_hosted != 0;
    // The mode's size is kept apart from the requested one, so that a refused full screen can
    // still fall back to a window of the size asked for.
    int modeWidth = width, modeHeight = height;
    if (fullscreen) {
        chooseClosestDisplayMode(m_displayModes, m_displayModeCount, &modeWidth, &modeHeight);
        if (hosted || !Platform::enterFullscreenMode(window, modeWidth, modeHeight)) {
            printMessage(MessageWarning, "Full screen at %d x %d is not available %s: staying windowed\n", width, height,
                         hosted ? "inside a host window" : "on this display");
            // Clearing the request sends control into the windowed branch below and makes the
            // function return false.
            fullscreen = 0;
        }
    }
    if (fullscreen) {
        Platform::setWindowBordered(window, false);
        // The display may have taken a mode other than the one asked for: the window covers it,
        // and the frame is letterboxed into whatever size that is.
        Platform::Rect client;
        Platform::getWindowClientArea(window, &client);
        width = client.right > 0 ? client.right : modeWidth;
        height = client.bottom > 0 ? client.bottom : modeHeight;
        // Without a window manager nothing else makes the window that size.
        Platform::setWindowOuterRect(window, 0, 0, width, height);
    } else {
        // The options still hold the previous state, since the caller updates that byte
        // afterwards; the display is released only if it was in full screen.
        if (m_options->m_fullscreen)
            Platform::leaveFullscreenMode(window);
        if (!hosted)
            Platform::setWindowBordered(window, true);
        int outerWidth = 0, outerHeight = 0;
        getOuterSize(window, width, height, &outerWidth, &outerHeight);
        placeWindow(window, outerWidth, outerHeight);
    }
    if (!hosted)
        Platform::showWindow(window);
    // Stores the size actually reached, which in full screen can differ from the request, before
    // the application is told that a resize is due.
    m_options->m_width = width;
    m_options->m_height = height;
    if (PApplication* application = PApplication::getApplication())
        application->setResizePending();
    return fullscreen != 0;
}

} // namespace Vudad::PFramework
