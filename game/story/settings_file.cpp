#include <algorithm>
#include <array>

#include "game/story/story.h"
#include "gml/crt.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"
#include "gml/string_builtins.h"

// The settings file "Savegames\Settings.vmk": the options apart from the saved games, so that a
// loaded snapshot never brings back the options it was written with. Also the save root and the
// line routines the progress file shares.
//   file            one value a line, CR LF, then "END": 14 values (13 from builds before 174)
//   settings_save   whole to "<file>.tmp", renamed over the file
//   settings_load   the whole file checked first: "END" on line 14 or 15, else refused, nothing
//                   changes and the file is renamed "<file>.refused"; line 3 swaps the movement
//                   keys when it differs from the scheme in use; line 14 only from a file whose
//                   line 13 (the writer's build) is 174 or more

namespace story {

namespace {

constexpr char kScript[] = "settings_load";
constexpr char16_t kSettingsName[] = u"Savegames\\Settings.vmk";
constexpr char16_t kRootSeparator[] = u"\\";
constexpr char16_t kRefusedSuffix[] = u".refused";
// Writers of this build and later store the sound volume on line 14.
constexpr double kFirstBuildWithSoundVolume = 174;
// Fifteen whole lines: larger files are refused before they are read.
constexpr uint64_t kMostBytes = Vudad::Platform::mostBytesOf(Vudad::Platform::FileKind::Settings);

enum class Line
{
    Number,
    Text,   // kept as the line's text
    Scheme, // compared with the scheme in use
    Build,  // the writer's build: whether the next line is there
    Sound,  // only after a build line of kFirstBuildWithSoundVolume or more
};

struct SettingsLine
{
    int32_t global;
    Line how;
    // Whether the line is a fraction 0..1 (a volume) when it is a number at all.
    bool fraction = false;
};

constexpr std::array<SettingsLine, 14> kLines{{
    {glb::debug_keys_enabled, Line::Number},
    {glb::movement_scheme_name, Line::Text},
    {glb::movement_scheme, Line::Scheme},
    {glb::global1256, Line::Number},
    {glb::option_colour_blind, Line::Number},
    {glb::option_mouse_over_descriptions, Line::Number},
    {glb::option_control_tips, Line::Number},
    {glb::option_tutorial_boxes, Line::Number},
    {glb::device_overlay_on, Line::Number},
    {glb::global1238, Line::Number},
    {glb::music_volume, Line::Number, true},
    {glb::option_highlight_objectives, Line::Number},
    {glb::build_number, Line::Build},
    {glb::sound_volume, Line::Sound, true},
}};

// "END" stands after the 13 values of an old writer or the 14 of a new one.
constexpr size_t kOldEndIndex = kLines.size() - 1;
constexpr size_t kEndIndex = kLines.size();

std::u16string settingsPath()
{
    return global(glb::save_root).text() + kSettingsName;
}

} // namespace

void swapSchemeIfOther(Self self, const Value& read)
{
    const double scheme = gml::real(read);
    self[var::settings_scheme] = scheme;
    if (scheme != global(glb::movement_scheme).real())
        controls_swap_scheme();
}

LinesCheck checkSettingsLines(const std::vector<std::string>& lines)
{
    const size_t end = story_file::endLine(lines);
    for (size_t line = 0; line < std::min(end, kLines.size()); ++line) {
        // A word reads as 0, as it always did; a number must be one the game gives.
        if (!kLines[line].fraction || !story_file::numberLine(lines[line]))
            continue;
        const double value = gml::real(Value::from_string(gml::widenLatin1(lines[line])));
        if (!(value >= 0 && value <= 1))
            return {int(line) + 1, "the value is outside what the game gives it"};
    }
    if (end == kOldEndIndex || end == kEndIndex)
        return {};
    if (end == lines.size())
        return {int(lines.size()) + 1, "the file ends without END"};
    return {int(end) + 1, end < kOldEndIndex ? "END comes before the last value" : "END comes after the last value"};
}

void save_root_set(Self)
{
    global(glb::save_root) = gml::BuiltinGlobals::working_directory.as_string() + kRootSeparator;
}

void WriteSettingLine(Self self, const Value& value)
{
    story_file::Lines{self, self[var::settings_file].value()}.write(value);
}

Value ReadSettingLine(Self self)
{
    story_file::Lines lines{self, self[var::settings_file].value(), self.truthy(var::settings_ended)};
    return lines.read();
}

Value ReadSettingLineOrDefault(Self self, const Value& fallback)
{
    story_file::Lines lines{self, self[var::settings_file].value(), self.truthy(var::settings_ended)};
    return lines.readOr(fallback);
}

void settings_save(Self self)
{
    // The path is kept here, not read back from self: a room's code has no variables to hold it.
    const std::u16string path = settingsPath();
    self[var::settings_path] = path;
    story_file::Lines file{self, story_file::openWrite(self, var::settings_file, path)};
    for (const SettingsLine& line : kLines)
        file.write(global(line.global).value());
    file.write(Value::from_string(u"END"));
    story_file::closeWrite(file.file, "settings_save", path);
}

void settings_load(Self self)
{
    // The path is kept here, not read back from self: a room's code has no variables to hold it.
    const std::u16string path = settingsPath();
    self[var::settings_path] = path;
    FileLines checked;
    if (!story_file::read(kScript, path, kMostBytes, checked, checkSettingsLines))
        return;
    // Put aside, as a refused progress file is: the next settings_save writes a whole file, and
    // the refused one stays for the player.
    if (!checked.check.accepted()) {
        gml::renameWholeFile(path, path + kRefusedSuffix);
        return;
    }
    self[var::settings_ended] = 0;
    story_file::Lines file{self, story_file::openRead(self, var::settings_file, path)};
    double build = 0;
    for (const SettingsLine& line : kLines) {
        switch (line.how) {
        case Line::Number:
            global(line.global) = gml::real(file.read());
            break;
        case Line::Text:
            global(line.global) = file.read();
            break;
        case Line::Scheme:
            swapSchemeIfOther(self, file.read());
            break;
        case Line::Build:
            build = gml::real(file.read());
            break;
        case Line::Sound:
            // A file of 13 values whose build line says 174 keeps the volume in use rather than
            // reading its "END" as silence.
            if (build >= kFirstBuildWithSoundVolume)
                global(line.global) = gml::real(file.readOr(global(line.global).value()));
            break;
        }
    }
    gml::file_text_close(file.file);
}

} // namespace story
