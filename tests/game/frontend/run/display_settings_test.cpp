// The display settings in room F1: the resolution file written and read back (a broken one gives
// the defaults, a line in the log and stays as it was), the defaults without a file, and a try
// cancelled and the page closed, outside the chooser and in it. Room changes show as their log
// line (the area has no hub or chooser room to enter).
#include "app/application.h"
#include "engine/framework/command_line_options.h"
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "tests/game/frontend/run/frontend_run.h"
#include "tests/game/frontend/run/upper_stand_ins.h"
#include "tests/support/log_capture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vtest {
namespace {

namespace fs = std::filesystem;
using game::global;
using game::Value;

constexpr char kFile[] = "Settings/Resolution.txt";
// The size the screen is expected to have whenever the settings are windowed, whatever size is
// chosen.
constexpr int kDisplayWidth = 1920, kDisplayHeight = 1080;

// Read in binary, so that the comparisons see each \r\n as stored. A missing file reads as "",
// just like an empty one.
std::string fileBytes()
{
    std::ifstream in(kFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& bytes)
{
    // The folder is made first because a stream does not create it. An existing file is replaced
    // as a whole.
    fs::create_directories("Settings");
    std::ofstream(kFile, std::ios::binary) << bytes;
}

// Compares whole entries, closing line feed included, so a line with other sizes in it does not
// count.
int logCount(const LogCapture& log, const std::string& line)
{
    return int(std::count_if(log.lines.begin(), log.lines.end(), [&](const auto& each) { return each.second == line; }));
}

void displayOf(int width, int height)
{
    global(glb::display_width) = width;
    global(glb::display_height) = height;
}

// Only sets the globals. The window and the screen size do not follow until a load, a try or a
// cancel applies them.
void choose(int width, int height, int full, int sync)
{
    global(glb::chosen_width) = width;
    global(glb::chosen_height) = height;
    global(glb::full_screen) = full;
    global(glb::vertical_sync) = sync;
}

bool windowFullScreen()
{
    // Asks the window itself and not the full_screen global, so a check shows that the mode was
    // applied and not merely stored.
    return shell::Application::GetInstance()->IsFullscreen();
}

// The cases read the resolution file: no size on the command line holds over it.
class DisplaySettingsRun : public FrontendRun
{
protected:
    DisplaySettingsRun() { commandLineSize.clear(); }
};

// First the save, checked byte for byte, then a table of files, each loaded from the same starting
// state. A file is either taken as it stands or refused as a whole, in which case the defaults
// 1024 x 600, windowed and without sync, replace everything.
TEST_F(DisplaySettingsRun, TheFileKeepsTheChoiceAndABrokenOneGivesTheDefaultsAndStays)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 2)
            return;
        // Set before any load, because the display's size decides both which sizes are accepted
        // and how large a windowed screen is.
        displayOf(kDisplayWidth, kDisplayHeight);
        choose(1024, 600, 0, 1);
        frontend::display_settings_save(controller());
        // Width, height, full screen and sync, one a line, with no line end after the last.
        EXPECT_EQ(fileBytes(), "1024\r\n600\r\n0\r\n1");

        struct Case
        {
            const char* name;
            const char* bytes; // null: no file
            // The values expected after the load. "words" ends in 1 and 1 yet expects 0 and 0, as
            // nothing of a refused file is kept. 1920 x 1200 is accepted although the display is
            // only 1080 high, because a row offers it.
            int width, height, full, sync;
            // Whether the load reports the file as unusable. A missing file also gives the
            // defaults, but without a line.
            bool logged;
        };
        // Before each read: 1600 x 900 full screen with vertical sync, nothing reset.
        const Case cases[] = {
            {"full screen", "1280\r\n720\r\n1\r\n0", 1280, 720, 1, 0, false},
            {"windowed, blanks and a last line end", " 1366\r\n768\r\n0\r\n0\r\n", 1366, 768, 0, 0, false},
            {"three lines keep the sync", "1024\r\n600\r\n1", 1024, 600, 1, 1, false},
            {"line feeds alone", "800\n480\n0\n0", 800, 480, 0, 0, false},
            {"zero size", "0\r\n0\r\n0", 1024, 600, 0, 0, true},
            {"one line", "800", 1024, 600, 0, 0, true},
            {"words", "wide\r\nhigh\r\n1\r\n1", 1024, 600, 0, 0, true},
            {"too wide", "99999\r\n600\r\n1", 1024, 600, 0, 0, true},
            {"too small", "319\r\n600\r\n1", 1024, 600, 0, 0, true},
            {"infinite", "1e999\r\n600\r\n1", 1024, 600, 0, 0, true},
            // Sizes are bounded by what the display offers: its own, or the rows' largest.
            {"16384 x 16384", "16384\r\n16384\r\n0\r\n0", 1024, 600, 0, 0, true},
            {"wider than the display and the rows", "2560\r\n1080\r\n0\r\n0", 1024, 600, 0, 0, true},
            {"the rows' largest", "1920\r\n1200\r\n0\r\n0", 1920, 1200, 0, 0, false},
            {"empty", "", 1024, 600, 0, 0, true},
            {"no file", nullptr, 1024, 600, 0, 0, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Clears the file of the case before, which is what the case without a file relies on.
            // Removing a missing file is no error.
            fs::remove(kFile);
            if (c.bytes)
                writeFile(c.bytes);
            // Differs from the defaults in every value, so falling back to them shows. The sync of
            // 1 is also what the file with three lines is expected to keep.
            choose(1600, 900, 1, 1);
            global(glb::menu_page) = u"Main";
            controller()[var::display_reset] = 0;
            // Made anew for each case, so lines logged by earlier cases are not counted.
            LogCapture log;
            frontend::display_settings_load();
            EXPECT_EQ(global(glb::chosen_width).integer(), c.width);
            EXPECT_EQ(global(glb::chosen_height).integer(), c.height);
            EXPECT_EQ(global(glb::full_screen).integer(), c.full);
            EXPECT_EQ(global(glb::vertical_sync).integer(), c.sync);
            // Full screen takes the file's size, as with 1280 x 720, while a windowed 1366 x 768
            // leaves the screen at the display's 1920 x 1080.
            EXPECT_EQ(global(glb::screen_width).integer(), c.full == 1 ? c.width : kDisplayWidth);
            EXPECT_EQ(global(glb::screen_height).integer(), c.full == 1 ? c.height : kDisplayHeight);
            EXPECT_EQ(windowFullScreen(), c.full == 1);
            // Both ways to the defaults, a refused file and a missing one, set the reset flag and
            // open the Resolution page. An accepted file leaves both alone.
            const bool reset = c.logged || !c.bytes;
            EXPECT_EQ(controller().integer(var::display_reset), reset ? 1 : 0);
            EXPECT_EQ(global(glb::menu_page).text(), reset ? u"Resolution" : u"Main");
            // Only the start of the line is compared, because the size named after it differs from
            // case to case.
            const int lines = int(std::count_if(log.lines.begin(), log.lines.end(), [](const auto& each) {
                return each.second.starts_with("display_settings_load: .\\Settings\\Resolution.txt holds no usable size");
            }));
            EXPECT_EQ(lines, c.logged ? 1 : 0);
            if (c.bytes) {
                EXPECT_EQ(fileBytes(), c.bytes) << "the player's file stays as it was";
            }
        }
        // The last case has no file, so this shows that loading the defaults does not write one.
        // It holds only while that case stays last.
        EXPECT_FALSE(fs::exists(kFile));
    }));
}

// A command-line size the display does not offer is refused as the file's would be: the file's
// size is used for the run.
TEST_F(DisplaySettingsRun, ACommandLineSizeLargerThanTheDisplayOffersIsRefused)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 2)
            return;
        displayOf(kDisplayWidth, kDisplayHeight);
        // A usable file that differs from both command-line sizes, so the chosen width tells which
        // source was used.
        writeFile("1280\r\n720\r\n0\r\n0");
        Vudad::PFramework::PCommandLineSettings& settings = Vudad::PFramework::commandLineSettings();
        // The settings are shared by the whole process, so a copy is kept and put back at the end.
        // The checks in between are EXPECTs, which do not return early and so cannot skip that.
        const Vudad::PFramework::PCommandLineSettings kept = settings;
        struct Case
        {
            const char* name;
            int width, height;
            int chosenWidth;
        };
        // 16384 x 16384 is refused and the file's 1280 is used, while 1600 x 900 fits the display
        // and holds over the file.
        for (const Case& c : {Case{"16384x16384", 16384, 16384, 1280}, Case{"1600x900", 1600, 900, 1600}}) {
            SCOPED_TRACE(c.name);
            settings.m_resolutionName = c.name;
            settings.m_resolutionWidth = c.width;
            settings.m_resolutionHeight = c.height;
            LogCapture log;
            frontend::display_settings_load();
            EXPECT_EQ(global(glb::chosen_width).integer(), c.chosenWidth);
            // The refusal names both sizes and is expected once for the refused case. For 1600 x
            // 900 the count must be 0.
            EXPECT_EQ(logCount(log, "Display: 16384 x 16384 from the command line (-resolution=16384x16384) is larger "
                                    "than the display offers; 1280 x 720 from .\\Settings\\Resolution.txt is used\n"),
                      c.chosenWidth == 1280 ? 1 : 0);
        }
        settings = kept;
    }));
}

TEST_F(DisplaySettingsRun, TheDefaultsBackUpEveryControllerAndTheZeroFileSaysSo)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 2)
            return;
        displayOf(kDisplayWidth, kDisplayHeight);
        writeFile("0\r\n0\r\n0");
        // Both flags are raised first, so that the zeros checked at the end show that the load
        // cleared them.
        controller()[var::display_changed] = 1;
        controller()[var::display_trying] = 1;
        LogCapture log;
        frontend::display_settings_load();
        EXPECT_EQ(logCount(log, "display_settings_load: .\\Settings\\Resolution.txt holds no usable size (0 x 0, or larger "
                                "than the display offers); the default display settings are used and the file is "
                                "left as it is\n"),
                  1);
        // The defaults are windowed, so the screen's backup is the display's 1920 x 1080 while the
        // choice's backup is 1024 x 600.
        constexpr std::pair<int32_t, int> kBackups[] = {
            {glb::backup_screen_width, kDisplayWidth}, {glb::backup_screen_height, kDisplayHeight},
            {glb::backup_chosen_width, 1024},          {glb::backup_chosen_height, 600},
            {glb::backup_full_screen, 0}};
        for (const auto& [backup, value] : kBackups)
            EXPECT_EQ(global(backup).integer(), value) << backup;
        EXPECT_EQ(controller().integer(var::display_changed), 0);
        EXPECT_EQ(controller().integer(var::display_trying), 0);
    }));
}

// One long sequence whose parts build on each other: back up, change, try, cancel, close the page
// outside the chooser, then close it inside. Flags are set by hand between the parts so that each
// call's effect shows.
TEST_F(DisplaySettingsRun, ACancelledTryTakesBackAllButTheSyncAndClosingTheChooserEntersTheGame)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 2)
            return;
        // Put in place before the page is closed, as upperCalls then lists the calls by name.
        installUpperStandIns();
        displayOf(kDisplayWidth, kDisplayHeight);
        choose(1280, 720, 0, 0);
        global(glb::screen_width) = kDisplayWidth;
        global(glb::screen_height) = kDisplayHeight;
        // Keeps the state to return to: 1280 x 720 windowed on a 1920 x 1080 screen. The sync of 0
        // is not part of it.
        frontend::display_settings_backup();
        choose(1024, 768, 1, 1);
        // 1 x 2 is no size used elsewhere in the case, so a screen size that was not put back
        // would stand out.
        global(glb::screen_width) = 1;
        global(glb::screen_height) = 2;
        {
            LogCapture log;
            frontend::display_choice_try(controller());
            EXPECT_EQ(controller().integer(var::display_trying), 1);
            EXPECT_EQ(controller().integer(var::display_reapply), 1);
            EXPECT_EQ(logCount(log, "room_goto_scaled 39\n"), 1);
            EXPECT_TRUE(windowFullScreen()) << "the try applies the mode";
        }
        // The try has just raised it, so it is lowered here to show that the cancel raises it
        // again.
        controller()[var::display_reapply] = 0;
        {
            LogCapture log;
            asIfInRoom(rm::ResolutionChooser, [] { frontend::display_choice_cancel(controller()); });
            EXPECT_EQ(logCount(log, "room_goto_scaled 162\n"), 1);
        }
        EXPECT_EQ(global(glb::chosen_width).integer(), 1280);
        EXPECT_EQ(global(glb::chosen_height).integer(), 720);
        EXPECT_EQ(global(glb::full_screen).integer(), 0);
        EXPECT_EQ(global(glb::screen_width).integer(), kDisplayWidth);
        EXPECT_EQ(global(glb::screen_height).integer(), kDisplayHeight);
        // The 1 comes from the second choose; a restored sync would be the 0 from before the
        // backup.
        EXPECT_EQ(global(glb::vertical_sync).integer(), 1) << "vertical sync has no backup";
        EXPECT_EQ(controller().integer(var::display_reapply), 1);
        EXPECT_FALSE(windowFullScreen());

        // Outside the chooser the page only goes back to the main page.
        controller()[var::display_changed] = 1;
        global(glb::menu_page) = u"Resolution";
        upperCalls().clear();
        frontend::display_page_close(controller());
        EXPECT_EQ(controller().integer(var::display_changed), 0);
        EXPECT_EQ(controller().integer(var::display_trying), 0);
        EXPECT_EQ(global(glb::menu_page).text(), u"Main");
        // Left over from the cancel: closing the page outside the chooser does not touch it, while
        // from the chooser it ends at 0.
        EXPECT_EQ(controller().integer(var::display_reapply), 1);
        EXPECT_TRUE(upperCalls().empty());

        // From the chooser: resumed, the flag cleared, the progress loaded when the chooser leads
        // to the hub, and the hub entered when there is a progress file, else the room in 1235.
        struct Case
        {
            const char* name;
            int32_t exitRoom;
            bool progressFile;
            std::vector<std::string> calls;
            const char* room;
        };
        // The calls depend on the exit room alone, as only the hub adds progress_load. The room
        // entered depends on the file too: with Intro as the exit, 88 is entered without progress
        // and 39 with it.
        const Case cases[] = {
            {"to the hub with progress", rm::Hub, true, {"settings_save", "progress_load"}, "room_goto_scaled 39\n"},
            {"to the hub without", rm::Hub, false, {"settings_save", "progress_load"}, "room_goto_scaled 39\n"},
            {"a new game", rm::Intro, false, {"settings_save"}, "room_goto_scaled 88\n"},
            {"a new game with progress", rm::Intro, true, {"settings_save"}, "room_goto_scaled 39\n"},
        };
        global(glb::progress_file_path) = u"Savegames\\Progress.vmk";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The first case leaves a progress file behind, which would otherwise turn the second
            // into a case with progress.
            fs::remove_all("Savegames");
            if (c.progressFile) {
                fs::create_directories("Savegames");
                // The temporary stream closes at the end of the statement, so the file is complete
                // before the page is closed.
                std::ofstream("Savegames/Progress.vmk") << "progress";
            }
            global(glb::chooser_exit_room) = game::room(c.exitRoom);
            // Raised anew for each case, since the close is expected to lower all three and the
            // next case would otherwise start from zeros.
            controller()[var::escape_released] = 1;
            controller()[var::display_reapply] = 1;
            controller()[var::menu_open] = 1;
            upperCalls().clear();
            LogCapture log;
            asIfInRoom(rm::ResolutionChooser, [] { frontend::display_page_close(controller()); });
            // Compares the order as well: the settings are saved before the progress is loaded.
            EXPECT_EQ(upperCalls(), c.calls);
            EXPECT_EQ(controller().integer(var::escape_released), 0);
            EXPECT_EQ(controller().integer(var::display_reapply), 0);
            EXPECT_EQ(controller().integer(var::menu_open), 0);
            EXPECT_EQ(logCount(log, c.room), 1);
        }
    }));
}

} // namespace
} // namespace vtest
