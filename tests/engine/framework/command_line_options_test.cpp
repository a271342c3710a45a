#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/framework/command_line_options.h"
#include "tests/support/log_capture.h"

using namespace Vudad::PFramework;

namespace {

struct Parsed
{
    PApplicationOptions options;
    bool help = false;
    vtest::LogCapture log;
};

// Parses the arguments (program name first) over default options and fresh settings.
void parse(Parsed& parsed, std::vector<std::string>& arguments)
{
    commandLineSettings() = {};
    std::vector<char*> pointers{const_cast<char*>("vellmark")};
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    EXPECT_EQ(parseCommandLineOptions(static_cast<int>(pointers.size()), pointers.data(), &parsed.options,
                                      &parsed.help),
              0u);
}

using Lines = std::vector<std::pair<int, std::string>>;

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
    struct Case
    {
        std::vector<std::string> arguments;
        int width, height, resolutionId, samples, swapInterval;
        Lines lines;
    };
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
        {{"-resolution=4k"}, 1920, 1080, 3, 4, 1, {{2, "The window output resolution is unsupported\n"}}},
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
        {{"-msaa=x"},
         1920,
         1080,
         3,
         0,
         1,
         {{2, "The number of MSAA samples has been changed from 4 to 0 due to the \"msaa\" command line argument\n"}}},
        {{"-vsync=1"}, 1920, 1080, 3, 4, 0, {{2, kVsyncOff}}},
        {{"-vsync=0"}, 1920, 1080, 3, 4, 1, {}},
        {{"-vsync=1", "-vsync=0"}, 1920, 1080, 3, 4, 1, {{2, kVsyncOff}, {2, kVsyncOn}}},
        // Any value but 1 turns the wait on, and the message says so.
        {{"-vsync=1", "-vsync=2"}, 1920, 1080, 3, 4, 1, {{2, kVsyncOff}, {2, kVsyncOn}}},
        // Keys are exact and case-sensitive; entries without a prefix are ignored.
        {{"-RESOLUTION=720p", "resolution=720p", "-msaas=2", "-Vsync=1"}, 1920, 1080, 3, 4, 1, {}},
    };
    for (const Case& c : cases) {
        Parsed parsed;
        std::vector<std::string> arguments = c.arguments;
        parse(parsed, arguments);
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(parsed.options.m_width, c.width);
        EXPECT_EQ(parsed.options.m_height, c.height);
        EXPECT_EQ(parsed.options.m_resolutionId, c.resolutionId);
        EXPECT_EQ(parsed.options.m_msaaSamples, c.samples);
        EXPECT_EQ(parsed.options.m_swapInterval, c.swapInterval);
        EXPECT_EQ(parsed.log.lines, c.lines);
        EXPECT_FALSE(parsed.help);
    }
}

TEST(CommandLineOptions, ProcessSettingsPointIntoTheArguments)
{
    Parsed parsed;
    std::vector<std::string> arguments = {"-script=C:\\run.txt", "/log=in.log", "-input=play.log", "/timestep=0.02",
                                          "-host=x1234", "LOG=x", "-logfile=y"};
    parse(parsed, arguments);
    const PCommandLineSettings& settings = commandLineSettings();
    EXPECT_STREQ(settings.m_scriptFileName, "C:\\run.txt");
    EXPECT_EQ(settings.m_scriptFileName, arguments[0].data() + 8);
    EXPECT_STREQ(settings.m_inputLogFileName, "in.log");
    EXPECT_STREQ(settings.m_playbackFileName, "play.log");
    EXPECT_FLOAT_EQ(settings.m_fixedTimeStep, 0.02f);
    EXPECT_EQ(settings.m_hostWindow, 1234u);
    EXPECT_TRUE(parsed.log.lines.empty());
}

TEST(CommandLineOptions, HostSkipsTheFirstCharacterOfItsValue)
{
    const std::vector<std::pair<std::string, uintptr_t>> cases = {
        {"-host=x1234", 1234}, {"-host=1234", 234}, {"-host=", 0}, {"-host=5", 0}};
    for (const auto& [argument, host] : cases) {
        Parsed parsed;
        std::vector<std::string> arguments = {argument};
        parse(parsed, arguments);
        EXPECT_EQ(commandLineSettings().m_hostWindow, host) << argument;
    }
}

TEST(CommandLineOptions, EmptyScriptNameAndZeroTimeStepAreKept)
{
    Parsed parsed;
    std::vector<std::string> arguments = {"-script=", "-timestep=0"};
    parse(parsed, arguments);
    ASSERT_NE(commandLineSettings().m_scriptFileName, nullptr);
    EXPECT_STREQ(commandLineSettings().m_scriptFileName, "");
    EXPECT_EQ(commandLineSettings().m_fixedTimeStep, 0.0f);
}

TEST(CommandLineOptions, HelpIsAWholeWordAndTheRestIsStillParsed)
{
    for (const char* help : {"-h", "/help", "-?"}) {
        Parsed parsed;
        std::vector<std::string> arguments = {help, "-msaa=2"};
        parse(parsed, arguments);
        EXPECT_TRUE(parsed.help) << help;
        EXPECT_EQ(parsed.options.m_msaaSamples, 2);
    }
    for (const char* notHelp : {"-H", "-helpme", "?", "-"}) {
        Parsed parsed;
        std::vector<std::string> arguments = {notHelp};
        parse(parsed, arguments);
        EXPECT_FALSE(parsed.help) << notHelp;
    }
}

TEST(CommandLineOptions, NullAndEmptyEntriesAreSkipped)
{
    PApplicationOptions options;
    bool help = false;
    char empty[] = "";
    char msaa[] = "-msaa=8";
    char* arguments[] = {nullptr, empty, msaa};
    vtest::LogCapture log;
    EXPECT_EQ(parseCommandLineOptions(3, arguments, &options, &help), 0u);
    EXPECT_EQ(options.m_msaaSamples, 8);
}
