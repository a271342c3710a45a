#pragma once

#include <cstdint>

#include "engine/platform/result.h"

namespace Vudad::Platform {
struct Window;
}

namespace Vudad::PFramework {

// Window and framebuffer settings of the application; the command line may change them.
struct PApplicationOptions
{
    int m_width = 1920;
    int m_height = 1080;
    int m_colorBits = 24;
    int m_alphaBits = 8;
    int m_depthBits = 24;
    int m_stencilBits = 8;
    int m_msaaSamples = 4; // 0: no multisampling
    uint8_t m_swapInterval = 1; // 1: presentation waits for vertical sync
    int m_resolutionId = 3; // 0 480-line, 1 576-line, 2 720-line, 3 1080-line output
    uint8_t m_fullscreen = 0;
    Platform::Window* m_existingWindow = nullptr; // rendered into instead of a window of our own
};

// Settings of the whole process that the command line gives. The names point into the
// argument strings, which therefore live as long as the program.
struct PCommandLineSettings
{
    const char* m_scriptFileName = nullptr;
    const char* m_inputLogFileName = nullptr;
    const char* m_playbackFileName = nullptr;
    float m_fixedTimeStep = 0.0f; // 0: real time
    uintptr_t m_hostWindow = 0;
    int m_heapReportSteps = 0; // "heapreport=": frame steps between heap lines in the log, 0 none
    // "draw=read": a played run rasterises only the frames its screenshots may show (no one
    // watches the window); "draw=all", the default: every frame.
    bool m_drawReadFramesOnly = false;
    // "watch=1": after every game step the program checks that no character or flying object
    // stays in or passes through a solid or leaves the room, and a breach ends the run failed
    // (the tests' runs ask for it); "watch=0", the default: no check.
    bool m_watch = false;
    // "resolution=": the value as given and its size; null and 0 x 0 without one. The size holds
    // over a size the program keeps in its own settings, for this run.
    const char* m_resolutionName = nullptr;
    int m_resolutionWidth = 0;
    int m_resolutionHeight = 0;
};

PCommandLineSettings& commandLineSettings();

// Reads every entry after the program name; only entries that start with '-' or '/' count. Logs
// the changes it makes to the options. An unknown option or a value out of range is told in one
// line on the error stream (the first such entry: the option and its valid values) and gives
// Result::InvalidArgument, unless help was asked for, which the caller answers first.
PResult parseCommandLineOptions(int count, char** arguments, PApplicationOptions* options, bool* help);

// Every option with its values, the help options and the program's exit codes, to the output stream.
void printUsage(const char* programName);

} // namespace Vudad::PFramework
