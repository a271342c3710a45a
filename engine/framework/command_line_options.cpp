/*
 * Turns the program's arguments into changes to the caller's PApplicationOptions and to one
 * process-wide PCommandLineSettings. One table, kOptionRules, drives everything:
 * parseCommandLineOptions matches an argument's text against the keys and passes what follows the
 * key to that rule's function, which checks the value, stores it and answers whether it was
 * acceptable. The same rows supply the wording for refuse and printUsage, so an option is added
 * with one row and one function. Arguments take effect in order as they are read, so a repeated
 * option ends with its last accepted value.
 */
#include "engine/framework/command_line_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/core/text_compare.h"
#include "engine/platform/sdl/window_messages.h"

namespace Vudad::PFramework {

namespace {

constexpr double kLongestTimeStep = 1.0;
constexpr int kMostSamples = 16;
constexpr int kLeastSide = 320;
constexpr int kMostSide = 16384;
// The table below spells this limit out as text, so a changed constant stops the build until that
// text is changed with it.
static_assert(Platform::kLargestForeignWindow == 536870911, "the host option's refusal names the largest window");

// One output size under two names; id is what ends up in PApplicationOptions::m_resolutionId.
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
    // The result points into the constant table, so it stays valid for the whole run; null tells
    // setResolution to try the value as a size.
    for (const PResolution& resolution : kResolutions) {
        for (const char* candidate : resolution.names) {
            if (equalsIgnoringCase(name, candidate))
                return &resolution;
        }
    }
    return nullptr;
}

// A value a rule accepts; false refuses it (the caller names the option and its valid values).
using PApply = bool (*)(const char* value, PApplicationOptions& options);

// Keeps the pointer, not a copy, so the argument string has to outlive the settings. An empty
// value, as in "-script=", is refused.
bool setScript(const char* value, PApplicationOptions&)
{
    commandLineSettings().m_scriptFileName = value;
    return *value != '\0';
}

bool setInputLog(const char* value, PApplicationOptions&)
{
    commandLineSettings().m_inputLogFileName = value;
    return *value != '\0';
}

bool setPlayback(const char* value, PApplicationOptions&)
{
    commandLineSettings().m_playbackFileName = value;
    return *value != '\0';
}

// The whole value read as an integer; false for an empty value or text after the number.
bool readInteger(const char* value, int& number)
{
    char* end = nullptr;
    const long read = std::strtol(value, &end, 10);
    // No digits leave end at value, and trailing text leaves it before the terminator. The range
    // test matters where long has 64 bits: 4294967297 is refused here instead of being cut to 1.
    // On failure number keeps its old value.
    if (end == value || *end != '\0' || read < INT32_MIN || read > INT32_MAX)
        return false;
    number = static_cast<int>(read);
    return true;
}

bool setTimeStep(const char* value, PApplicationOptions&)
{
    char* end = nullptr;
    const double seconds = std::strtod(value, &end);
    // The range is written as a negated "inside" test because strtod also accepts "nan": each
    // comparison with NaN is false, so the negation refuses it, while a plain "below 0 or above 1"
    // test would let it through.
    if (end == value || *end != '\0' || !(seconds >= 0.0 && seconds <= kLongestTimeStep))
        return false;
    commandLineSettings().m_fixedTimeStep = static_cast<float>(seconds);
    return true;
}

// "WIDTHxHEIGHT" (an "X" too), each side kLeastSide..kMostSide pixels.
bool readSize(const char* value, int& width, int& height)
{
    const char* separator = std::strpbrk(value, "xX");
    if (!separator)
        return false;
    // readInteger insists that the number reaches the end of its string, so the width needs a copy
    // that stops at the separator. "1600x900" is read as "1600" and "900"; "1600x900x2" fails
    // because the second part is "900x2".
    const std::string widthText(value, separator);
    return readInteger(widthText.c_str(), width) && readInteger(separator + 1, height) && width >= kLeastSide &&
           width <= kMostSide && height >= kLeastSide && height <= kMostSide;
}

// Tries the named sizes first and then WIDTHxHEIGHT. Width and height are read into locals, so a
// refused value leaves both the options and the settings as they were.
bool setResolution(const char* value, PApplicationOptions& options)
{
    const int oldWidth = options.m_width;
    const int oldHeight = options.m_height;
    int width = 0, height = 0;
    if (const PResolution* resolution = findResolution(value)) {
        width = resolution->width;
        height = resolution->height;
        // Only a named size has an id; after a value such as 1600x900, m_resolutionId keeps what
        // it held before.
        options.m_resolutionId = resolution->id;
    } else if (!readSize(value, width, height)) {
        return false;
    }
    options.m_width = width;
    options.m_height = height;
    // The size is recorded in the settings as well, so that code without access to the options can
    // tell that the command line asked for one.
    commandLineSettings().m_resolutionName = value;
    commandLineSettings().m_resolutionWidth = width;
    commandLineSettings().m_resolutionHeight = height;
    if (options.m_width != oldWidth)
        printMessage(MessageInfo,
                     "The window width has been changed from %d to %d due to the \"resolution\" command line argument\n",
                     oldWidth, options.m_width);
    if (options.m_height != oldHeight)
        printMessage(MessageInfo,
                     "The window height has been changed from %d to %d due to the \"resolution\" command line argument\n",
                     oldHeight, options.m_height);
    return true;
}

bool setMsaa(const char* value, PApplicationOptions& options)
{
    int samples = 0;
    // A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5 is 4 and is
    // refused. 0 passes too and means no multisampling. Negative numbers are turned away before
    // the subtraction, which would overflow for the smallest int.
    if (!readInteger(value, samples) || samples < 0 || samples > kMostSamples || (samples & (samples - 1)) != 0)
        return false;
    const int oldSamples = options.m_msaaSamples;
    options.m_msaaSamples = samples;
    if (options.m_msaaSamples != oldSamples)
        printMessage(MessageInfo,
                     "The number of MSAA samples has been changed from %d to %d due to the \"msaa\" command line argument\n",
                     oldSamples, options.m_msaaSamples);
    return true;
}

// 1 waits for vertical sync, 0 does not.
bool setVsync(const char* value, PApplicationOptions& options)
{
    int on = 0;
    if (!readInteger(value, on) || (on != 0 && on != 1))
        return false;
    const uint8_t oldInterval = options.m_swapInterval;
    options.m_swapInterval = static_cast<uint8_t>(on);
    if (options.m_swapInterval != oldInterval)
        printMessage(MessageInfo, "V sync has been toggled due to the \"vsync\" command line argument (now %s)\n",
                     options.m_swapInterval ? "ON" : "OFF");
    return true;
}

// Frame steps between two lines on the heap in use; 0 (the default) writes none.
bool setHeapReport(const char* value, PApplicationOptions&)
{
    int steps = 0;
    if (!readInteger(value, steps) || steps < 0)
        return false;
    commandLineSettings().m_heapReportSteps = steps;
    return true;
}

bool setDraw(const char* value, PApplicationOptions&)
{
    // Exactly "read" or "all", in lower case; anything else is refused and leaves the setting
    // alone.
    const bool read = std::strcmp(value, "read") == 0;
    if (!read && std::strcmp(value, "all") != 0)
        return false;
    commandLineSettings().m_drawReadFramesOnly = read;
    return true;
}

bool setWatch(const char* value, PApplicationOptions&)
{
    int on = 0;
    if (!readInteger(value, on) || (on != 0 && on != 1))
        return false;
    commandLineSettings().m_watch = on == 1;
    return true;
}

// The first character of the value is skipped; an empty value has none to skip. The number reads
// as atoi reads it (text that is no number is 0, no host), but past the largest window number, or
// below 0, it is refused rather than cut to another window's.
bool setHost(const char* value, PApplicationOptions&)
{
    // strtoll sets errno on overflow but never clears it, so a leftover ERANGE would refuse a good
    // number.
    errno = 0;
    // "x1234" gives 1234, and "1234" gives 234, since its first digit is the one skipped. For an
    // empty value the read starts at the terminator and gives 0.
    const long long number = std::strtoll(*value ? value + 1 : value, nullptr, 10);
    if (errno == ERANGE || number < 0 || static_cast<unsigned long long>(number) > Platform::kLargestForeignWindow)
        return false;
    commandLineSettings().m_hostWindow = static_cast<uintptr_t>(number);
    return true;
}

// One option. The key includes its '=', so the text after the key is exactly the value handed to
// apply; printUsage shows values and meaning, while refuse shows values and range.
struct POptionRule
{
    const char* key;
    PApply apply;
    const char* values; // the valid values, as the refusal and the usage name them
    const char* meaning;
    const char* range = nullptr; // what a refusal adds where the values do not say it
};

// The row order is the order in the usage text and in the list of options after an unknown one.
// Each key ends in '=', so no key is the beginning of another and the first match is the only one.
constexpr POptionRule kOptionRules[] = {
    {"script=", setScript, "FILE", "run the application script FILE, one command per line"},
    {"log=", setInputLog, "FILE", "record the run's input into FILE (with a fixed time step)"},
    {"input=", setPlayback, "FILE", "play back the input log FILE"},
    {"timestep=", setTimeStep, "SECONDS", "a fixed time step from 0 (real time) to 1 second", "from 0 to 1"},
    {"resolution=", setResolution, "480p|576p|720p|1080p|WxH",
     "the window size (480i, 576i, 720i, 1080i too; WxH any size, such as 1600x900)"},
    {"msaa=", setMsaa, "0|1|2|4|8|16", "multisample count, 0 for none"},
    {"vsync=", setVsync, "0|1", "1 waits for vertical sync, 0 does not"},
    {"host=", setHost, "WINDOW", "play inside the X11 window whose number follows one skipped character (x1234)",
     "a number from 0 to 536870911"},
    {"heapreport=", setHeapReport, "STEPS", "log the heap in use every STEPS frame steps (0, the default: never)",
     "0 or more"},
    {"draw=", setDraw, "all|read",
     "read: a played run draws only the frames its screenshots may show, for runs no one watches "
     "(all, the default: every frame)"},
    {"watch=", setWatch, "0|1",
     "1: after every game step, a character or flying object in or through a solid, or out of the room, "
     "ends the run with exit code 4 (0, the default: no check)"},
};

// Takes the argument without its prefix: "-h" and "/?" arrive as "h" and "?". After a second dash
// only the full word counts, so "--h" is not help and ends up as an unknown option.
bool isHelp(const char* text)
{
    // "--help" is "-help" after the prefix.
    if (text[0] == '-')
        return std::strcmp(text, "-help") == 0;
    return std::strcmp(text, "h") == 0 || std::strcmp(text, "help") == 0 || std::strcmp(text, "?") == 0;
}

// One line on the error stream: the command line is the user's, not the log's.
void refuse(const char* argument, const POptionRule* rule)
{
    // A rule means that the option is known but its value is not. The user's own prefix is
    // repeated: "/msaa=3" is answered with "use /msaa=0|1|2|4|8|16", and "-timestep=2" with "use
    // -timestep=SECONDS, from 0 to 1".
    if (rule) {
        std::fprintf(stderr, "Option %s is not valid: use %c%s%s%s%s\n", argument, argument[0], rule->key, rule->values,
                     rule->range ? ", " : "", rule->range ? rule->range : "");
        return;
    }
    std::fprintf(stderr, "Unknown option %s: the options are", argument);
    for (const POptionRule& known : kOptionRules)
        std::fprintf(stderr, " -%s%s", known.key, known.values);
    std::fprintf(stderr, " and --help\n");
}

} // namespace

PCommandLineSettings& commandLineSettings()
{
    // Built on the first call and shared by all callers, so what the apply functions store here is
    // what later readers see.
    static PCommandLineSettings settings;
    return settings;
}

// Both pointers must be valid. *help is set to true but never to false here, so the caller has to
// start it at false.
PResult parseCommandLineOptions(int count, char** arguments, PApplicationOptions* options, bool* help)
{
    const char* refused = nullptr;
    const POptionRule* refusedRule = nullptr;
    // The program name may be a path that starts with '/': it is never an option.
    for (int i = 1; i < count; ++i) {
        const char* argument = arguments[i];
        // Null entries and words without a prefix are passed over without a message.
        if (!argument || (argument[0] != '-' && argument[0] != '/'))
            continue;
        const char* text = argument + 1;
        if (isHelp(text)) {
            *help = true;
            continue;
        }
        // Stays null when no key fits, which is how refuse later tells an unknown option from a
        // bad value.
        const POptionRule* matched = nullptr;
        for (const POptionRule& rule : kOptionRules) {
            if (std::strncmp(text, rule.key, std::strlen(rule.key)) == 0) {
                matched = &rule;
                break;
            }
        }
        // The rule writes its setting at once, so valid options on either side of a refused one
        // still take effect.
        if (matched && matched->apply(text + std::strlen(matched->key), *options))
            continue;
        // The loop goes on after a refusal because a later --help changes the outcome: "-msaa=3
        // --help" returns Result::Ok with *help set and prints no refusal.
        if (!refused) {
            refused = argument;
            refusedRule = matched;
        }
    }
    // The first refusal is told; help anywhere on the line is answered instead.
    if (!refused || *help)
        return Result::Ok;
    refuse(refused, refusedRule);
    return Result::InvalidArgument;
}

void printUsage(const char* programName)
{
    constexpr char kHelp[] = "-?, -h, --help";
    // The meanings start in one column, one space past the longest option.
    int width = int(sizeof(kHelp) - 1);
    // The 1 counts the leading dash. The resolution row is the longest: 1 + 11 + 24 gives a width
    // of 36.
    for (const POptionRule& rule : kOptionRules)
        width = std::max(width, int(1 + std::strlen(rule.key) + std::strlen(rule.values)));
    std::printf("Usage: %s [option]...\n", programName);
    // The dash and the key use part of the column, so the values are padded to the rest: for
    // "msaa=" that is 36 - 1 - 5 = 30.
    for (const POptionRule& rule : kOptionRules)
        std::printf("  -%s%-*s %s\n", rule.key, width - 1 - int(std::strlen(rule.key)), rule.values, rule.meaning);
    std::printf("  %-*s %s\n", width, kHelp, "print this text and exit");
    std::printf("Exit codes: 0 the run did what it was asked; 1 it could not start or was stopped by a\n"
                "failure (one line on the error stream says which); 2 a command-line option was refused;\n"
                "3 a played-back run left the recorded state; 4 the watch (-watch=1) saw a character or\n"
                "flying object in or through a solid, or out of the room; 130 a second Ctrl-C ended it at\n"
                "once (143 a second SIGTERM).\n");
    // Output to a file or pipe is usually held in a buffer; flushing hands the text over before
    // the caller goes on.
    std::fflush(stdout);
}

} // namespace Vudad::PFramework
