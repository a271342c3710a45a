// The display settings: the choice the resolution page tries, keeps or takes back, its backup,
// the defaults and the resolution file "Settings\Resolution.txt" that keeps the choice between
// runs (the chosen width, height and full-screen flag, then the vertical-sync flag, one value a
// line, CR LF between lines and none after the last).
//   display_choice_try      self 347 := 1 and 422 := 1; the room entered again (162 stays 162,
//                           anywhere else the hub) with the display mode applied
//   display_choice_cancel   1137, 1138, 1158, 1165, 1164 from their backups (vertical sync has
//                           none); 422 := 1; the room entered again as for a try
//   display_settings_backup 1408-1412 := 1137, 1138, 1158, 1165, 1164
//   display_page_close      275, 347 := 0, page "Main"; in room 162: 193 := 0, resumed, 422 := 0,
//                           the progress loaded when the chooser leads to the hub, then the hub
//                           when a progress file exists, else the room in 1235
//   display_reset_defaults  MenuController 686 := 1; windowed 1024 x 600 without vertical sync,
//                           the screen the display's; every controller on the page "Resolution",
//                           backed up, 275, 347 := 0
//   display_settings_load   the file read (or the defaults without one, or for a size larger
//                           than the display offers), then applied; a command-line size the
//                           display does not offer is refused the same way
//   display_settings_save   the file written whole through self's 229 beside the old one, then
//                           renamed over it
#include "app/builtins.h"
#include "engine/core/log.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/crt.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"
#include "gml/string_builtins.h"

#include <algorithm>
#include <vector>

namespace frontend {
namespace {

constexpr int32_t kDefaultWidth = 1024;
constexpr int32_t kDefaultHeight = 600;
constexpr char16_t kResolutionFile[] = u"Settings\\Resolution.txt";
constexpr char16_t kResolutionPage[] = u"Resolution";
constexpr char16_t kMainPage[] = u"Main";
constexpr char16_t kLineEnd[] = u"\r\n";
// The lines the reader takes: the fourth only when the file goes on after the third.
constexpr size_t kRequiredLines = 3;
constexpr size_t kMostLines = 4;

// Each display global and its backup.
constexpr std::pair<int32_t, int32_t> kBackedUp[] = {
    {glb::screen_width, glb::backup_screen_width},   {glb::screen_height, glb::backup_screen_height},
    {glb::chosen_width, glb::backup_chosen_width},   {glb::chosen_height, glb::backup_chosen_height},
    {glb::full_screen, glb::backup_full_screen},
};

std::u16string resolutionPath()
{
    return global(glb::save_root).text() + kResolutionFile;
}

bool inRoom(int32_t room)
{
    return gml::BuiltinGlobals::room.to_int() == room;
}

// A try or a cancel enters its room again: the chooser stays the chooser, the menu goes by the hub.
void enterAgain()
{
    room_goto_scaled(game::room(inRoom(rm::ResolutionChooser) ? rm::ResolutionChooser : rm::Hub));
}

// The screen in effect: the chosen size in full screen, the display's when windowed.
void screenFromChoice()
{
    const bool full = holds(global(glb::full_screen), 1);
    global(glb::screen_width) = global(full ? glb::chosen_width : glb::display_width);
    global(glb::screen_height) = global(full ? glb::chosen_height : glb::display_height);
}

bool usableSize(double size)
{
    // Written so that NaN fails too.
    return size >= kLeastDisplaySize && size <= kMostDisplaySize;
}

// The largest size the resolution rows offer.
constexpr int32_t largestOffered(int32_t DisplayMode::*side)
{
    int32_t largest = 0;
    for (const DisplayMode& mode : kDisplayModes)
        largest = std::max(largest, mode.*side);
    return largest;
}
// The engine holds the program's first window to the same bound.
static_assert(largestOffered(&DisplayMode::width) == gml::kLargestOfferedWidth &&
              largestOffered(&DisplayMode::height) == gml::kLargestOfferedHeight);

// Whether the display offers the size: no side over the display's own or, on a smaller display,
// the rows' largest. A window of 16384 x 16384 took 1.2 GB before a frame was drawn.
bool offered(double width, double height)
{
    const gml::PDisplaySize largest = gml::largestOfferedSize(
        global(glb::display_width).integer(), global(glb::display_height).integer());
    return width <= largest.m_width && height <= largest.m_height;
}

// The command line's size holds over the file's (or the defaults') for the run; the file stays
// as it is. One line says which size is in use and where it came from; without a source (the
// defaults set alone) only a size from the command line says so. True when the command line's
// size was taken.
bool takeDisplaySize(const char* source)
{
    const gml::CommandLineWindowSize given = gml::command_line_window_size();
    if (!source && given.width > 0 && given.height > 0)
        source = "the defaults";
    const bool givenOffered = offered(given.width, given.height);
    if (given.width > 0 && given.height > 0 && !givenOffered)
        Vudad::printMessage(Vudad::MessageError,
                            "Display: %d x %d from the command line (-resolution=%s) is larger than the display "
                            "offers; %g x %g from %s is used\n",
                            given.width, given.height, given.name, global(glb::chosen_width).real(),
                            global(glb::chosen_height).real(), source);
    if (given.width > 0 && given.height > 0 && givenOffered) {
        Vudad::printMessage(Vudad::MessageInfo,
                            "Display: %d x %d from the command line (-resolution=%s) for this run, instead of %g x "
                            "%g from %s (left as it is)\n",
                            given.width, given.height, given.name, global(glb::chosen_width).real(),
                            global(glb::chosen_height).real(), source);
        global(glb::chosen_width) = given.width;
        global(glb::chosen_height) = given.height;
        screenFromChoice();
        return true;
    }
    if (source)
        Vudad::printMessage(Vudad::MessageInfo, "Display: %g x %g %s, from %s\n", global(glb::chosen_width).real(),
                            global(glb::chosen_height).real(),
                            holds(global(glb::full_screen), 1) ? "full screen" : "windowed", source);
    return false;
}

void applyDisplaySettings(const char* source)
{
    takeDisplaySize(source);
    gml::apply_display_settings(Value::none(), Value::none());
}

// The defaults, then the size the command line gives for the run (one line says which size and
// from where): a first start's chooser under -resolution= gets views of that size, so its room
// stands in the window's middle as every other room smaller than the window does (with views of
// the default size it stood at the top left while the pointer was mapped through the whole
// window). Every controller then shows the page with that as its backup; a size from the command
// line is a choice not yet kept, so "Try it!" stands under the rows from the start (as the row of
// the size in use its row takes no click: the player could neither keep that size nor take it full
// screen on the first page).
void resetDefaults(const char* source)
{
    setEach(obj::MenuController, var::display_reset, 1);
    global(glb::full_screen) = 0;
    global(glb::screen_width) = global(glb::display_width);
    global(glb::screen_height) = global(glb::display_height);
    global(glb::chosen_width) = kDefaultWidth;
    global(glb::chosen_height) = kDefaultHeight;
    global(glb::vertical_sync) = 0;
    const bool fromCommandLine = takeDisplaySize(source);
    game::with(obj::MenuController, [fromCommandLine](Self controller) {
        global(glb::menu_page) = kResolutionPage;
        display_settings_backup();
        controller[var::display_changed] = fromCommandLine ? 1 : 0;
        controller[var::display_trying] = 0;
    });
}

} // namespace

DisplayFileValues resolutionFileValues(std::span<const std::u16string> lines)
{
    DisplayFileValues values;
    double* const read[] = {&values.width, &values.height, &values.fullScreen, &values.verticalSync};
    for (size_t line = 0; line < std::min(lines.size(), kMostLines); ++line)
        *read[line] = gml::real(Value::from_string(lines[line]));
    values.hasVerticalSync = lines.size() >= kMostLines;
    values.usable = usableSize(values.width) && usableSize(values.height);
    return values;
}

void display_settings_backup()
{
    for (const auto& [setting, backup] : kBackedUp)
        global(backup) = global(setting);
}

void display_choice_try(Self self)
{
    self[var::display_trying] = 1;
    self[var::display_reapply] = 1;
    enterAgain();
}

void display_choice_cancel(Self self)
{
    for (const auto& [setting, backup] : kBackedUp)
        global(setting) = global(backup);
    self[var::display_reapply] = 1;
    enterAgain();
}

void display_page_close(Self self)
{
    self[var::display_changed] = 0;
    self[var::display_trying] = 0;
    global(glb::menu_page) = kMainPage;
    if (!inRoom(rm::ResolutionChooser))
        return;
    self[var::escape_released] = 0;
    game_resume(self);
    self[var::display_reapply] = 0;
    if (global(glb::chooser_exit_room).integer() == rm::Hub)
        game::entries().progress_load(self);
    if (gml::file_exists(global(glb::progress_file_path).text()))
        room_goto_scaled(game::room(rm::Hub));
    else
        room_goto_scaled(global(glb::chooser_exit_room).value());
}

void display_reset_defaults()
{
    resetDefaults(nullptr);
}

// The file is the player's to break: a size that no display has (a missing line or a word reads
// as 0) gives the defaults instead, and the file stays as it is for the player to mend.
void display_settings_load()
{
    const std::u16string path = resolutionPath();
    const std::string shownPath = gml::narrowLowByte(path);
    if (!gml::file_exists(path)) {
        resetDefaults(("the defaults (no " + shownPath + ")").c_str());
        gml::apply_display_settings(Value::none(), Value::none());
        return;
    }
    if (!gml::fileWithinLimit(path, Vudad::Platform::FileKind::Resolution)) {
        resetDefaults("the defaults");
        gml::apply_display_settings(Value::none(), Value::none());
        return;
    }
    // The value the open gave is the one to read through; the global keeps a copy of it.
    const Value file = gml::file_text_open_read(path);
    global(glb::text_file_handle) = file;
    std::vector<std::u16string> lines;
    while (lines.size() < kMostLines && (lines.size() < kRequiredLines || !gml::file_text_eof(file))) {
        lines.push_back(gml::file_text_read_string(file));
        gml::file_text_readln(file);
    }
    gml::file_text_close(file);
    const DisplayFileValues values = resolutionFileValues(lines);
    if (values.usable && offered(values.width, values.height)) {
        global(glb::chosen_width) = values.width;
        global(glb::chosen_height) = values.height;
        global(glb::full_screen) = values.fullScreen;
        if (values.hasVerticalSync)
            global(glb::vertical_sync) = values.verticalSync;
        screenFromChoice();
        applyDisplaySettings(shownPath.c_str());
        return;
    }
    Vudad::printMessage(Vudad::MessageError,
                        "display_settings_load: %s holds no usable size (%g x %g, or larger than the display "
                        "offers); the default display settings are used and the file is left as it is\n",
                        shownPath.c_str(), values.width, values.height);
    resetDefaults("the defaults");
    gml::apply_display_settings(Value::none(), Value::none());
}

// Written beside the old file and renamed over it: a kill or a full disk keeps the old choice.
void display_settings_save(Self self)
{
    const std::u16string path = resolutionPath();
    const Value file = gml::file_text_open_replacing(path);
    self[var::display_file] = file;
    for (size_t line = 0; line < std::size(gml::kDisplaySettings); ++line) {
        if (line > 0)
            gml::file_text_write_string(file, kLineEnd);
        gml::file_text_write_string(file, shown(global(gml::kDisplaySettings[line]).value()));
    }
    gml::file_text_close_replacing(file, path, "display_settings_save");
}

} // namespace frontend
