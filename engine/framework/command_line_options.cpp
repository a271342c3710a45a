#include "engine/framework/command_line_options.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/text_compare.h"

namespace Vudad::PFramework {

namespace {

struct PResolution
{
    const char* names[2];
    int width;
    int height;
    int id;
};

constexpr PResolution kResolutions[] = {
    {{"480i", "480p"}, 720, 480, 0},
    {{"576i", "576p"}, 720, 576, 1},
    {{"720i", "720p"}, 1280, 720, 2},
    {{"1080i", "1080p"}, 1920, 1080, 3},
};

const PResolution* findResolution(const char* name)
{
    for (const PResolution& resolution : kResolutions) {
        for (const char* candidate : resolution.names) {
            if (equalsIgnoringCase(name, candidate))
                return &resolution;
        }
    }
    return nullptr;
}

void setScript(const char* value, PApplicationOptions&)
{
    commandLineSettings().m_scriptFileName = value;
}

void setInputLog(const char* value, PApplicationOptions&)
{
    commandLineSettings().m_inputLogFileName = value;
}

void setPlayback(const char* value, PApplicationOptions&)
{
    commandLineSettings().m_playbackFileName = value;
}

void setTimeStep(const char* value, PApplicationOptions&)
{
    commandLineSettings().m_fixedTimeStep = static_cast<float>(std::atof(value));
}

void setResolution(const char* value, PApplicationOptions& options)
{
    const int oldWidth = options.m_width;
    const int oldHeight = options.m_height;
    if (const PResolution* resolution = findResolution(value)) {
        options.m_width = resolution->width;
        options.m_height = resolution->height;
        options.m_resolutionId = resolution->id;
    } else {
        printMessage(MessageInfo, "The window output resolution is unsupported\n");
    }
    if (options.m_width != oldWidth)
        printMessage(MessageInfo,
                     "The window width has been changed from %d to %d due to the \"resolution\" command line argument\n",
                     oldWidth, options.m_width);
    if (options.m_height != oldHeight)
        printMessage(MessageInfo,
                     "The window height has been changed from %d to %d due to the \"resolution\" command line argument\n",
                     oldHeight, options.m_height);
}

void setMsaa(const char* value, PApplicationOptions& options)
{
    const int oldSamples = options.m_msaaSamples;
    options.m_msaaSamples = std::atoi(value);
    if (options.m_msaaSamples != oldSamples)
        printMessage(MessageInfo,
                     "The number of MSAA samples has been changed from %d to %d due to the \"msaa\" command line argument\n",
                     oldSamples, options.m_msaaSamples);
}

// The value 1 turns waiting for vertical sync off and anything else turns it on.
void setVsync(const char* value, PApplicationOptions& options)
{
    const uint8_t oldInterval = options.m_swapInterval;
    options.m_swapInterval = std::atoi(value) == 1 ? 0 : 1;
    if (options.m_swapInterval != oldInterval)
        printMessage(MessageInfo, "V sync has been toggled due to the \"vsync\" command line argument (now %s)\n",
                     options.m_swapInterval ? "ON" : "OFF");
}

// The first character of the value is skipped; an empty value has none to skip.
void setHost(const char* value, PApplicationOptions&)
{
    commandLineSettings().m_hostWindow = static_cast<uintptr_t>(std::atoi(*value ? value + 1 : value));
}

struct POptionRule
{
    const char* key;
    void (*apply)(const char* value, PApplicationOptions& options);
};

constexpr POptionRule kOptionRules[] = {
    {"script=", setScript},       {"log=", setInputLog},   {"input=", setPlayback},
    {"timestep=", setTimeStep},   {"resolution=", setResolution}, {"msaa=", setMsaa},
    {"vsync=", setVsync},         {"host=", setHost},
};

bool isHelp(const char* text)
{
    return std::strcmp(text, "h") == 0 || std::strcmp(text, "help") == 0 || std::strcmp(text, "?") == 0;
}

} // namespace

PCommandLineSettings& commandLineSettings()
{
    static PCommandLineSettings settings;
    return settings;
}

PResult parseCommandLineOptions(int count, char** arguments, PApplicationOptions* options, bool* help)
{
    for (int i = 0; i < count; ++i) {
        const char* argument = arguments[i];
        if (!argument || (argument[0] != '-' && argument[0] != '/'))
            continue;
        const char* text = argument + 1;
        if (isHelp(text)) {
            *help = true;
            continue;
        }
        for (const POptionRule& rule : kOptionRules) {
            const size_t keyLength = std::strlen(rule.key);
            if (std::strncmp(text, rule.key, keyLength) == 0) {
                rule.apply(text + keyLength, *options);
                break;
            }
        }
    }
    return Result::Ok;
}

} // namespace Vudad::PFramework
