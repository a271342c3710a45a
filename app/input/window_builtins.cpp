/*
 * Carries GML's window and display calls to the application, which is looked up at each use and
 * may be absent. Sizes come from two sources: the platform's current screen mode, used when
 * setting the window or leaving full screen, and the application's display size, which the width
 * and height getters report. apply_display_settings passes the stored settings on in a fixed
 * order, full screen before size, because the size call acts on the flag already stored.
 */
#include "app/input/window_builtins.h"

#include "app/application.h"
#include "engine/framework/command_line_options.h"
#include "engine/platform/sdl/display_modes.h"
#include "gml/arithmetic.h"
#include "gml/globals.h"
#include "gml/value_builtins.h"
#include "names/globals.h"

using namespace shell;

namespace gml {

namespace {

struct ScreenSize
{
    int width = 0;
    int height = 0;
};

ScreenSize screenSize()
{
    ScreenSize size;
    Vudad::Platform::getScreenSize(&size.width, &size.height);
    return size;
}

// The display as the run sees it: a replay sees the one its recording saw.
ScreenSize displaySize()
{
    ScreenSize size;
    if (const Application* application = Application::GetInstance())
        application->getDisplaySize(&size.width, &size.height);
    return size;
}

} // namespace

void window_set_fullscreen(bool full)
{
    Application* application = Application::GetInstance();
    if (!application || application->IsFullscreen() == full)
        return;
    application->SetFullscreen(full ? 1 : 0);
    // Only leaving full screen compares the current mode with the desktop: a screen at 1280 x 720
    // over a 1920 x 1080 desktop is switched back, while a matching mode is left alone.
    const ScreenSize screen = screenSize();
    if (!full && (screen.width != application->GetDesktopWidth() || screen.height != application->GetDesktopHeight()))
        application->ChangeDisplayMode(application->GetDesktopWidth(), application->GetDesktopHeight(), 1);
}

bool window_get_fullscreen()
{
    const Application* application = Application::GetInstance();
    return application && application->IsFullscreen();
}

void display_set_all(double w, double h, double freq, double bpp)
{
    if (freq != -1.0 || bpp != -1.0)
        logStubLine("display_set_all");
    Application* application = Application::GetInstance();
    if (!application)
        return;
    const ScreenSize screen = screenSize();
    const int32_t width = truncateToInt(w), height = truncateToInt(h);
    application->SetWindowSize(width == -1 ? screen.width : width, height == -1 ? screen.height : height);
}

int32_t display_get_width()
{
    return displaySize().width;
}

int32_t display_get_height()
{
    return displaySize().height;
}

void set_synchronization(bool flag)
{
    if (Application* application = Application::GetInstance())
        application->SetVSync(flag);
}

void apply_display_settings(const GMLVarHandle&, const GMLVarHandle&)
{
    // Only a value of exactly 1 means full screen, so a stored 2 gives a window; vertical sync
    // goes by is_true instead.
    window_set_fullscreen(globalVar(glb::full_screen)->to_real() == 1.0);
    display_set_all(globalVar(glb::chosen_width)->to_real(), globalVar(glb::chosen_height)->to_real(), -1, -1);
    set_synchronization(globalVar(glb::vertical_sync)->is_true());
}

CommandLineWindowSize command_line_window_size()
{
    const Vudad::PFramework::PCommandLineSettings& settings = Vudad::PFramework::commandLineSettings();
    // Returning the default struct here gives callers an empty name instead of a null one.
    if (!settings.m_resolutionName)
        return {};
    return {settings.m_resolutionWidth, settings.m_resolutionHeight, settings.m_resolutionName};
}

} // namespace gml
