// The front end's scripts that stand in their least form until their issues build them: each
// does what its callers rely on; those whose work lies elsewhere (the display menu) record their
// call in the log.
#include "game/frontend/frontend.h"
#include "gml/file_builtins.h"
#include "gml/string_builtins.h"

namespace frontend {
namespace {

using game::recordLeastForm;

constexpr int32_t kWindowedWidth = 1024;
constexpr int32_t kWindowedHeight = 600;

// The resolution file, one value a line: windowed width, windowed height, windowed flag and,
// from later versions on, the vertical-sync flag.
constexpr int32_t kResolutionGlobals[] = {glb::chosen_width, glb::chosen_height, glb::full_screen, glb::vertical_sync};
constexpr char16_t kResolutionFile[] = u"Settings\\Resolution.txt";

// Whether the text starts, after blanks, with a number.
bool holdsNumber(const std::u16string& line)
{
    const size_t start = line.find_first_not_of(u" \t");
    if (start == std::u16string::npos)
        return false;
    const size_t digit = line[start] == u'-' || line[start] == u'+' ? start + 1 : start;
    return digit < line.size() && ((line[digit] >= u'0' && line[digit] <= u'9') || line[digit] == u'.');
}

// The window size follows the chosen size when windowed, the display's otherwise.
void fitWindowToChoice()
{
    const bool windowed = global(glb::full_screen).truthy();
    global(glb::screen_width) = global(windowed ? glb::chosen_width : glb::display_width);
    global(glb::screen_height) = global(windowed ? glb::chosen_height : glb::display_height);
}

} // namespace

// Without the menu page: the options menu is the front end's.
void display_reset_defaults()
{
    recordLeastForm("display_reset_defaults");
    setEach(obj::MenuController, var::display_reset, 1);
    global(glb::full_screen) = 0;
    global(glb::screen_width) = global(glb::display_width);
    global(glb::screen_height) = global(glb::display_height);
    global(glb::chosen_width) = kWindowedWidth;
    global(glb::chosen_height) = kWindowedHeight;
    global(glb::vertical_sync) = 0;
}

// Without applying the display mode: the front end's. The file is the player's to break: a line
// that holds no number, or one the file lacks, keeps its setting rather than make a window of
// no size.
void display_settings_load()
{
    recordLeastForm("display_settings_load");
    const std::u16string path = global(glb::save_root).text() + kResolutionFile;
    if (!gml::file_exists(path)) {
        display_reset_defaults();
        return;
    }
    const Value file = gml::file_text_open_read(path);
    for (int32_t setting : kResolutionGlobals) {
        if (gml::file_text_eof(file))
            break;
        const std::u16string line = gml::file_text_read_string(file);
        if (holdsNumber(line))
            global(setting) = gml::real(Value::from_string(line));
        gml::file_text_readln(file);
    }
    gml::file_text_close(file);
    fitWindowToChoice();
}

// Without the resolution page: records the call.
void display_settings_backup()
{
    recordLeastForm("display_settings_backup");
}

} // namespace frontend
