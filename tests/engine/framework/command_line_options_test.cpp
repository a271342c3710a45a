/*
 * Feeds argument lists to the command line parser and checks the options, the process-wide
 * settings, the log lines and the text on the error stream that come out. Most tests go through
 * parse(), which clears the settings, builds an argument array over the caller's strings and
 * captures the error stream around the call. Window options land in the Parsed object, while file
 * names, time step and host land in commandLineSettings(). Those settings can point into the
 * argument strings, so the strings must stay alive and unchanged while the settings are read.
 */
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/framework/command_line_options.h"
#include "tests/support/log_capture.h"

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

// Everything one run of the parser fills in. The log capture lives as long as the object, so each
// run takes a fresh Parsed to keep earlier lines out of its comparison.
struct Parsed
{
    PApplicationOptions options;
    bool help = false;
    vtest::LogCapture log;
};

// Parses the arguments (program name first) over default options and fresh settings; the
// result, and the error stream's text in refused.
PResult parse(Parsed& parsed, std::vector<std::string>& arguments, std::string* refused = nullptr)
{
    // The settings are shared by the whole process; without this reset a value from an earlier run
    // would still be there in the next one.
    commandLineSettings() = {};
    // The cast only satisfies the char* type of the array. The text is a literal, so the parser
    // must not write to it.
    std::vector<char*> pointers{const_cast<char*>("/usr/games/vellmark")};
    // Taken by reference on purpose: the pointers lead into the caller's own strings, which
    // outlive this call, and not into copies that would be gone on return.
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    testing::internal::CaptureStderr();
    const PResult result =
        parseCommandLineOptions(static_cast<int>(pointers.size()), pointers.data(), &parsed.options, &parsed.help);
    const std::string errors = testing::internal::GetCapturedStderr();
    // A caller that passes no string expects silence, so any text on the error stream then fails
    // the test.
    if (refused)
        *refused = errors;
    else
        EXPECT_EQ(errors, "");
    return result;
}

using Lines = std::vector<std::pair<int, std::string>>;

// The lines state the old and the new value, so these two fit only a change that starts from the
// default 1920x1080.
const std::string kWidth720 =
    "The window width has been changed from 1920 to 1280 due to the \"resolution\" command line argument\n";
const std::string kHeight720 =
    "The window height has been changed from 1080 to 720 due to the \"resolution\" command line argument\n";
const std::string kVsyncOff = "V sync has been toggled due to the \"vsync\" command line argument (now OFF)\n";
const std::string kVsyncOn = "V sync has been toggled due to the \"vsync\" command line argument (now ON)\n";

} // namespace

TEST(CommandLineOptions, DefaultsAreTheBuiltInOptions)
{
    PApplicationOptions options;
    EXPECT_EQ(options.m_width, 1920);
    EXPECT_EQ(options.m_height, 1080);
    EXPECT_EQ(options.m_colorBits, 24);
    EXPECT_EQ(options.m_alphaBits, 8);
    EXPECT_EQ(options.m_depthBits, 24);
    EXPECT_EQ(options.m_stencilBits, 8);
    EXPECT_EQ(options.m_msaaSamples, 4);
    EXPECT_EQ(options.m_swapInterval, 1);
    EXPECT_EQ(options.m_resolutionId, 3);
    EXPECT_EQ(options.m_fullscreen, 0);
    EXPECT_EQ(options.m_existingWindow, nullptr);
}

TEST(CommandLineOptions, WindowSettingsChangeAndLogExactly)
{
    // The numbers are the options expected after all arguments of the case have been read, and
    // lines is the complete log, with levels and in order.
    struct Case
    {
        std::vector<std::string> arguments;
        int width, height, resolutionId, samples, swapInterval;
        Lines lines;
    };
    // Each argument works on the values the one before it left, so -resolution=720p followed by
    // 576P logs 1920 to 1280 and then 1280 to 720. A value equal to the current one logs nothing,
    // as with -msaa=4. The named sizes set ids 0 to 3 for 480, 576, 720 and 1080 lines; a free
    // size such as 1600x900 leaves the id at its default 3. Either prefix and either letter case
    // of the suffix is taken.
    const std::vector<Case> cases = {
        {{"-resolution=720P"}, 1280, 720, 2, 4, 1, {{2, kWidth720}, {2, kHeight720}}},
        {{"/resolution=480i"},
         720,
         480,
         0,
         4,
         1,
         {{2, "The window width has been changed from 1920 to 720 due to the \"resolution\" command line argument\n"},
          {2, "The window height has been changed from 1080 to 480 due to the \"resolution\" command line argument\n"}}},
        {{"-resolution=1080p"}, 1920, 1080, 3, 4, 1, {}},
        // Any size, as the game's resolution page offers them.
        {{"-resolution=1600x900"},
         1600,
         900,
         3,
         4,
         1,
         {{2, "The window width has been changed from 1920 to 1600 due to the \"resolution\" command line argument\n"},
          {2, "The window height has been changed from 1080 to 900 due to the \"resolution\" command line argument\n"}}},
        {{"-resolution=1024X600"},
         1024,
         600,
         3,
         4,
         1,
         {{2, "The window width has been changed from 1920 to 1024 due to the \"resolution\" command line argument\n"},
          {2, "The window height has been changed from 1080 to 600 due to the \"resolution\" command line argument\n"}}},
        {{"-resolution=720p", "-resolution=576P"},
         720,
         576,
         1,
         4,
         1,
         {{2, kWidth720},
          {2, kHeight720},
          {2, "The window width has been changed from 1280 to 720 due to the \"resolution\" command line argument\n"},
          {2, "The window height has been changed from 720 to 576 due to the \"resolution\" command line argument\n"}}},
        {{"-msaa=4"}, 1920, 1080, 3, 4, 1, {}},
        {{"-msaa=0"},
         1920,
         1080,
         3,
         0,
         1,
         {{2, "The number of MSAA samples has been changed from 4 to 0 due to the \"msaa\" command line argument\n"}}},
        // 1 waits for vertical sync, 0 does not.
        {{"-vsync=1"}, 1920, 1080, 3, 4, 1, {}},
        {{"-vsync=0"}, 1920, 1080, 3, 4, 0, {{2, kVsyncOff}}},
        {{"-vsync=0", "-vsync=1"}, 1920, 1080, 3, 4, 1, {{2, kVsyncOff}, {2, kVsyncOn}}},
        {{"-msaa=16"},
         1920,
         1080,
         3,
         16,
         1,
         {{2, "The number of MSAA samples has been changed from 4 to 16 due to the \"msaa\" command line argument\n"}}},
        // Entries without a prefix are ignored.
        {{"resolution=720p", "msaa=x"}, 1920, 1080, 3, 4, 1, {}},
    };
    for (const Case& c : cases) {
        Parsed parsed;
        // The cases are const, but the parser takes char*, so it is given a copy it could write
        // to.
        std::vector<std::string> arguments = c.arguments;
        EXPECT_EQ(parse(parsed, arguments), Result::Ok);
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(parsed.options.m_width, c.width);
        EXPECT_EQ(parsed.options.m_height, c.height);
        EXPECT_EQ(parsed.options.m_resolutionId, c.resolutionId);
        EXPECT_EQ(parsed.options.m_msaaSamples, c.samples);
        EXPECT_EQ(parsed.options.m_swapInterval, c.swapInterval);
        // Comparing the whole list also catches extra lines, a wrong level and a wrong order.
        EXPECT_EQ(parsed.log.lines, c.lines);
        EXPECT_FALSE(parsed.help);
    }
}

TEST(CommandLineOptions, ProcessSettingsPointIntoTheArguments)
{
    Parsed parsed;
    // The last entry has no prefix and is ignored, so it must not replace the "in.log" set before
    // it.
    std::vector<std::string> arguments = {"-script=C:\\run.txt", "/log=in.log", "-input=play.log", "/timestep=0.02",
                                          "-host=x1234", "LOG=x"};
    parse(parsed, arguments);
    // A reference to the one shared object, not a copy: every later parse() in this test changes
    // what it shows.
    const PCommandLineSettings& settings = commandLineSettings();
    EXPECT_STREQ(settings.m_scriptFileName, "C:\\run.txt");
    // "-script=" has 8 characters, so the value starts at offset 8 of the argument itself. The
    // setting is a pointer into that string, not a copy of its text.
    EXPECT_EQ(settings.m_scriptFileName, arguments[0].data() + 8);
    EXPECT_STREQ(settings.m_inputLogFileName, "in.log");
    EXPECT_STREQ(settings.m_playbackFileName, "play.log");
    EXPECT_FLOAT_EQ(settings.m_fixedTimeStep, 0.02f);
    // The first character of the host value is skipped, which leaves 1234 of "x1234".
    EXPECT_EQ(settings.m_hostWindow, 1234u);
    EXPECT_EQ(settings.m_heapReportSteps, 0); // the heap is not reported unless asked
    EXPECT_FALSE(settings.m_drawReadFramesOnly); // every frame is drawn unless asked
    EXPECT_FALSE(settings.m_watch);              // a player's run is not watched
    EXPECT_TRUE(parsed.log.lines.empty());
    // A second run with its own Parsed; parse() clears the settings first, so the file names from
    // above are gone.
    Parsed heap;
    std::vector<std::string> heapArguments = {"-heapreport=60", "-draw=read", "-watch=1"};
    parse(heap, heapArguments);
    EXPECT_EQ(commandLineSettings().m_heapReportSteps, 60);
    EXPECT_TRUE(commandLineSettings().m_drawReadFramesOnly);
    EXPECT_TRUE(commandLineSettings().m_watch);
    Parsed unwatched;
    std::vector<std::string> unwatchedArguments = {"-watch=0"};
    parse(unwatched, unwatchedArguments);
    EXPECT_FALSE(commandLineSettings().m_watch);
    // No size given: the program's own settings hold.
    EXPECT_EQ(settings.m_resolutionName, nullptr);
    // Still reads the shared settings, which now come from the last run, where only -watch=0 was
    // given.
    EXPECT_EQ(settings.m_resolutionWidth, 0);

    // The size the command line gave, which holds over the program's settings for the run.
    for (const auto& [given, width, height] : {std::tuple{"720p", 1280, 720}, std::tuple{"1600x900", 1600, 900}}) {
        Parsed sized;
        std::vector<std::string> sizeArguments = {std::string("-resolution=") + given};
        parse(sized, sizeArguments);
        EXPECT_STREQ(commandLineSettings().m_resolutionName, given);
        EXPECT_EQ(commandLineSettings().m_resolutionWidth, width);
        EXPECT_EQ(commandLineSettings().m_resolutionHeight, height);
    }
}

TEST(CommandLineOptions, HostSkipsTheFirstCharacterOfItsValue)
{
    // The first character is dropped whatever it is, so "1234" gives 234 and "5" leaves nothing,
    // which counts as 0. The largest accepted number is 536870911, which is 2^29 - 1. An empty
    // value is no error here, unlike for -script and -heapreport.
    const std::vector<std::pair<std::string, uintptr_t>> cases = {
        {"-host=x1234", 1234}, {"-host=1234", 234}, {"-host=", 0}, {"-host=5", 0},
        // Read as atoi reads: text that is no number is no host, what follows a number is left.
        {"-host=xroot", 0}, {"-host=x12abc", 12}, {"-host=x536870911", 536870911}};
    for (const auto& [argument, host] : cases) {
        Parsed parsed;
        std::vector<std::string> arguments = {argument};
        parse(parsed, arguments);
        EXPECT_EQ(commandLineSettings().m_hostWindow, host) << argument;
    }
}

TEST(CommandLineOptions, ZeroTimeStepIsRealTime)
{
    Parsed parsed;
    std::vector<std::string> arguments = {"-timestep=0"};
    // 0 is the lower end of the accepted range and must not be refused as if the value were
    // missing.
    EXPECT_EQ(parse(parsed, arguments), Result::Ok);
    EXPECT_EQ(commandLineSettings().m_fixedTimeStep, 0.0f);
}

// One line on the error stream names the first refused entry and what it takes; the rest of the
// line is still read, and help anywhere answers instead.
TEST(CommandLineOptions, UnknownOptionsAndValuesOutOfRangeAreRefusedInOneLine)
{
    // The tail of the message for an unknown option name. A known name with a bad value gets a
    // message about that option alone.
    const std::string kOptions = "the options are -script=FILE -log=FILE -input=FILE -timestep=SECONDS "
                                 "-resolution=480p|576p|720p|1080p|WxH -msaa=0|1|2|4|8|16 -vsync=0|1 -host=WINDOW "
                                 "-heapreport=STEPS -draw=all|read -watch=0|1 and --help\n";
    // The expected text is compared whole, so it also fixes that only the first refused entry is
    // reported: after -frames=3 the equally bad -vsync=9 adds nothing. The message repeats the
    // prefix that was typed, "/" for /resolution. Names must match in case, so -RESOLUTION is
    // unknown, and only one dash is taken off, so --msaa is unknown too. Host 4294968589 is 2^32 +
    // 1293 and would become window 1293 if it were cut to 32 bits before the range check.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-msaa=-3"}, "Option -msaa=-3 is not valid: use -msaa=0|1|2|4|8|16\n"},
        {{"-msaa=3"}, "Option -msaa=3 is not valid: use -msaa=0|1|2|4|8|16\n"},
        {{"-msaa=x"}, "Option -msaa=x is not valid: use -msaa=0|1|2|4|8|16\n"},
        {{"-timestep=-1"}, "Option -timestep=-1 is not valid: use -timestep=SECONDS, from 0 to 1\n"},
        {{"-timestep=2"}, "Option -timestep=2 is not valid: use -timestep=SECONDS, from 0 to 1\n"},
        {{"-timestep=0.02s"}, "Option -timestep=0.02s is not valid: use -timestep=SECONDS, from 0 to 1\n"},
        {{"/resolution=4k"}, "Option /resolution=4k is not valid: use /resolution=480p|576p|720p|1080p|WxH\n"},
        {{"-resolution=1600x"}, "Option -resolution=1600x is not valid: use -resolution=480p|576p|720p|1080p|WxH\n"},
        {{"-resolution=100x100"}, "Option -resolution=100x100 is not valid: use -resolution=480p|576p|720p|1080p|WxH\n"},
        {{"-resolution=1600x900x2"},
         "Option -resolution=1600x900x2 is not valid: use -resolution=480p|576p|720p|1080p|WxH\n"},
        {{"-vsync=2"}, "Option -vsync=2 is not valid: use -vsync=0|1\n"},
        {{"-script="}, "Option -script= is not valid: use -script=FILE\n"},
        {{"-heapreport=-60"}, "Option -heapreport=-60 is not valid: use -heapreport=STEPS, 0 or more\n"},
        {{"-heapreport="}, "Option -heapreport= is not valid: use -heapreport=STEPS, 0 or more\n"},
        {{"-draw=seen"}, "Option -draw=seen is not valid: use -draw=all|read\n"},
        {{"-watch=2"}, "Option -watch=2 is not valid: use -watch=0|1\n"},
        {{"-watch=on"}, "Option -watch=on is not valid: use -watch=0|1\n"},
        // Past the largest window number, which cut to 32 bits would name another window.
        {{"-host=x4294968589"}, "Option -host=x4294968589 is not valid: use -host=WINDOW, a number from 0 to 536870911\n"},
        {{"-host=x536870912"}, "Option -host=x536870912 is not valid: use -host=WINDOW, a number from 0 to 536870911\n"},
        {{"-host=x99999999999999999999"},
         "Option -host=x99999999999999999999 is not valid: use -host=WINDOW, a number from 0 to 536870911\n"},
        {{"-host=x-5"}, "Option -host=x-5 is not valid: use -host=WINDOW, a number from 0 to 536870911\n"},
        {{"-msaa=2", "-frames=3", "-vsync=9"}, "Unknown option -frames=3: " + kOptions},
        {{"-RESOLUTION=720p"}, "Unknown option -RESOLUTION=720p: " + kOptions},
        {{"--msaa=2"}, "Unknown option --msaa=2: " + kOptions},
    };
    for (const auto& [given, line] : cases) {
        Parsed parsed;
        std::vector<std::string> arguments = given;
        std::string refused;
        EXPECT_EQ(parse(parsed, arguments, &refused), Result::InvalidArgument) << given.front();
        EXPECT_EQ(refused, line);
        // A refusal must not look like a request for help, which has its own flag.
        EXPECT_FALSE(parsed.help);
    }
    Parsed parsed;
    std::vector<std::string> arguments = {"-msaa=-3", "--help"};
    // No string is passed for the refusal, so parse() also checks that the bad -msaa=-3 leaves the
    // error stream empty once help is asked for.
    EXPECT_EQ(parse(parsed, arguments), Result::Ok);
    EXPECT_TRUE(parsed.help);
}

TEST(CommandLineOptions, HelpIsAWholeWordAndTheRestIsStillParsed)
{
    // Both prefixes work, and --help is the one form with two dashes.
    for (const char* help : {"-h", "/help", "-?", "--help"}) {
        Parsed parsed;
        // The option stands after the help entry on purpose: the 2 reaches the options only if
        // reading goes on past help.
        std::vector<std::string> arguments = {help, "-msaa=2"};
        EXPECT_EQ(parse(parsed, arguments), Result::Ok);
        EXPECT_TRUE(parsed.help) << help;
        EXPECT_EQ(parsed.options.m_msaaSamples, 2);
    }
    // Near misses are refused as unknown options, not ignored: a wrong case, a longer word, the
    // short form with two dashes, and a prefix with nothing behind it.
    for (const char* notHelp : {"-H", "-helpme", "--h", "-"}) {
        Parsed parsed;
        std::vector<std::string> arguments = {notHelp};
        std::string refused;
        EXPECT_EQ(parse(parsed, arguments, &refused), Result::InvalidArgument) << notHelp;
        EXPECT_FALSE(parsed.help) << notHelp;
    }
    Parsed parsed;
    std::vector<std::string> arguments = {"?"}; // no prefix: not an option at all
    EXPECT_EQ(parse(parsed, arguments), Result::Ok);
    EXPECT_FALSE(parsed.help);
}

TEST(CommandLineOptions, NullAndEmptyEntriesAreSkipped)
{
    PApplicationOptions options;
    bool help = false;
    char empty[] = "";
    char msaa[] = "-msaa=8";
    // Calls the parser directly, because parse() takes its pointers from std::string objects and
    // cannot produce a null entry. The -msaa=8 at the end proves that reading goes on past the
    // entries before it.
    char* arguments[] = {nullptr, empty, msaa};
    vtest::LogCapture log;
    EXPECT_EQ(parseCommandLineOptions(3, arguments, &options, &help), 0u);
    EXPECT_EQ(options.m_msaaSamples, 8);
}
