#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/framework/application.h"
#include "engine/framework/command_line_options.h"
#include "engine/framework/window.h"
#include "engine/platform/sdl/gl_window.h"
#include "engine/platform/sdl/window_messages.h"
#include "tests/support/log_capture.h"

namespace vtest {

// What a log recorded with -log= starts with: its fixed step, then the display the run sees
// (the desktop's, which no test changes; asked whether or not a run is on).
inline std::string inputLogStart()
{
    int width = 0, height = 0;
    Vudad::Platform::getDesktopSize(&width, &height);
    return "0:Timestep:0.016660\n0:Display:" + std::to_string(width) + ":" + std::to_string(height) + "\n";
}

// An application that records its phases and fails the ones it is told to.
class RecordingApplication : public Vudad::PFramework::PApplication
{
public:
    std::vector<std::string> calls;
    std::map<std::string, Vudad::PResult> failures;
    int quitAtFrame = 0; // animate sets the quit flag on this frame
    int focusGainedCount = 0;
    int focusLostCount = 0;

    Vudad::PResult phase(const char* name)
    {
        calls.push_back(name);
        auto failure = failures.find(name);
        return failure == failures.end() ? Vudad::Result::Ok : failure->second;
    }
    int count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& call : calls)
            n += call == name;
        return n;
    }

    void focusGained() override { ++focusGainedCount; }
    void focusLost() override { ++focusLostCount; }
    Vudad::PResult initApplication(char**, int) override { return phase("initApplication"); }
    Vudad::PResult initScene() override { return phase("initScene"); }
    Vudad::PResult animate() override
    {
        if (quitAtFrame && getFrameCount() >= quitAtFrame)
            setQuit(1);
        return phase("animate");
    }
    Vudad::PResult exitScene() override { return phase("exitScene"); }
    Vudad::PResult exitApplication() override { return phase("exitApplication"); }
    Vudad::PResult preAnimate() override { return phase("preAnimate"); }
    Vudad::PResult render() override { return phase("render"); }
    Vudad::PResult resize() override
    {
        if (Vudad::PResult result = phase("resize"))
            return result;
        return PApplication::resize();
    }
};

// The options as a command line of the given arguments sets them, over a small window.
inline void applyCommandLine(Vudad::PFramework::PApplicationOptions& options, std::vector<std::string>& arguments)
{
    Vudad::PFramework::commandLineSettings() = {};
    std::vector<char*> pointers{const_cast<char*>("test")};
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    bool help = false;
    Vudad::PFramework::parseCommandLineOptions(static_cast<int>(pointers.size()), pointers.data(), &options, &help);
}

// A started window, context and application; closing the window on tear-down terminates them.
class WindowedApplicationTest : public ::testing::Test
{
protected:
    void start(std::vector<std::string> arguments = {}, int width = 64, int height = 48)
    {
        Vudad::PFramework::PApplicationOptions& options = app.getOptions();
        options.m_width = width;
        options.m_height = height;
        options.m_msaaSamples = 0;
        m_arguments = std::move(arguments);
        applyCommandLine(options, m_arguments);
        ASSERT_TRUE(Vudad::Platform::initializeVideo()) << Vudad::Platform::getLastError();
        window = std::make_unique<Vudad::PFramework::PWindowWin32Base>(&options);
        ASSERT_EQ(window->initialize(nullptr, 0), 0u);
    }

    void TearDown() override
    {
        if (Vudad::Platform::Window* main = Vudad::PFramework::getMainWindow())
            Vudad::Platform::sendWindowMessage(main, Vudad::Platform::MessageClose, 0, 0);
        window.reset();
        Vudad::Platform::terminateVideo();
        Vudad::PFramework::commandLineSettings() = {};
        Vudad::PFramework::hostState() = {};
    }

    LogCapture log;
    RecordingApplication app;
    std::unique_ptr<Vudad::PFramework::PWindowWin32Base> window;

private:
    std::vector<std::string> m_arguments; // the settings point into them
};

} // namespace vtest
