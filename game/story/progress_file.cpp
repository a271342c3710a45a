#include <algorithm>
#include <array>
#include <limits>

#include "app/input/window_builtins.h"
#include "app/save/game_save.h"
#include "engine/platform/assertion.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/crt.h"
#include "gml/file_builtins.h"
#include "gml/string_builtins.h"

// The progress file "Savegames\Progress.vmk", the campaign's record: a head of 29 lines, five
// lines per mission-list entry (N, line 29, of them), a tail of 64 values and "END". A bounded
// value outside what the game gives it refuses the file as a damaged line does.
//   progress_save   whole to "<file>.tmp", renamed over the file; a file that cannot be written
//                   keeps the old one and the player is told why (player_notice_show)
//   progress_load   the whole file checked first. A refused file is renamed "<file>.refused" so
//                   that no save overwrites it; the display settings are loaded, only the resume
//                   test reads its lines 1-3, then the first room is chosen as for a missing
//                   file, deleting nothing, and the player is told when no autosave resumed.
//                   An accepted file: the display settings by the
//                   writer's build, the resume of the latest autosave when display and build
//                   match, else every value; then the room
//                   progress_erase   the file and the latest autosave deleted

namespace story {

namespace {

constexpr char16_t kRefusedSuffix[] = u".refused";
constexpr char16_t kRefusedNotice[] =
    u"Your progress file was damaged. It was kept as Progress.vmk.refused and the campaign starts again.";
constexpr char16_t kResolutionName[] = u"Settings\\Resolution.txt";
constexpr char16_t kLatestName[] = u"Savegames\\Latest.vmk";
// Files of builds before this one lose the display settings.
constexpr double kFirstBuildWithDisplaySettings = 92;
// The shot-deflecting gadget's upgrade levels are its tens; any other value above owned is owned.
constexpr double kOwned = 1;
constexpr int kUpgradeLevelStep = 10;
constexpr int kTopUpgradeLevel = 60;
// A thousand mission-list entries of short texts fit many times over; larger files are refused
// before they are read.
constexpr uint64_t kMostBytes = Vudad::Platform::mostBytesOf(Vudad::Platform::FileKind::Progress);

enum class Line
{
    Number,
    Text,
    Scheme,     // compared with the scheme in use
    Overlay,    // read, then on whatever the file held
    Ignored,    // read and discarded
    Deflector,  // the gadget or one of its upgrade levels; other values above owned become owned
    Kept,       // the value in use when the file has ended
    SoundVolume // 1 when the file has ended
};

// Any finite value; lines of a bounded value name their range.
constexpr double kUnbounded = std::numeric_limits<double>::max();

struct ProgressLine
{
    int32_t global;
    Line how = Line::Number;
    int32_t element = -1; // of an array global
    // The values the game itself can give it: drawing and stepping loops count up to some of them.
    double lowest = -kUnbounded;
    double highest = kUnbounded;
};

// The ranges the shop and the upgrades page give (a jump strength of 540 + 30 a level up to ten
// levels, a charge-up time of 0.7 less up to five steps of 0.138, one to three batteries), the
// volumes' fractions and the virtual-key codes.
constexpr double kLeastLeapSpeed = 540;
constexpr double kMostLeapSpeed = 840;
constexpr double kMostChargeTime = 0.7;
constexpr double kLeastCapacity = 1;
constexpr double kMostCapacity = 3;
constexpr double kLeastLandingSpeed = 12;
constexpr double kMostLandingSpeed = 22;
constexpr double kMostGadgetUpgradeLevel = 4;
constexpr double kMostKeyCode = 255;
// Clips of six bought with any cash the campaign can earn; the HUD draws one mark a bullet.
constexpr double kMostBullets = 9999;
constexpr double kMostSkips = 2;

constexpr ProgressLine keyLine(int32_t global)
{
    return {global, Line::Kept, -1, 0, kMostKeyCode};
}

// Lines 4 to 29; lines 1 to 3 (build, display size) go to the caller's variables.
constexpr std::array<int32_t, 26> kHead{
    glb::level_state_intro,       glb::level_state_act_one_1,  glb::level_state_act_one_2,
    glb::level_state_act_one_3,   glb::level_state_act_one_4,  glb::level_state_act_one_5,
    glb::level_state_act_two_1,   glb::level_state_act_two_2,  glb::level_state_act_two_3,
    glb::level_state_act_two_4,   glb::level_state_corp_1,     glb::level_state_corp_2,
    glb::level_state_corp_3,      glb::level_state_corp_4,     glb::level_state_corp_offer,
    glb::level_state_corp_client_offer, glb::level_state_police_1, glb::level_state_police_2,
    glb::level_state_police_3,    glb::level_state_police_4,   glb::level_state_police_5,
    glb::level_state_act_three_1, glb::level_state_act_three_2, glb::global1271,
    glb::mission_list_current,    glb::mission_list_count,
};
constexpr size_t kHeadLines = 3 + kHead.size();
constexpr size_t kCurrentLine = kHeadLines - 1; // 1148, index of the entry being played
constexpr size_t kCountLine = kHeadLines;       // 1129 = N

// The five lines of one entry; the first is its room.
constexpr std::array<int32_t, 5> kEntry{glb::mission_list_room, glb::mission_list_name, glb::mission_list_rating,
                                        glb::mission_list_badges, glb::mission_list_time};

constexpr std::array<ProgressLine, 64> kTail{{
    {glb::intro_seconds},
    {glb::story_camera_saw_player_53},
    {glb::story_police_debrief_line},
    {glb::story_camera_saw_player_84},
    {glb::story_corp_debrief_line},
    {glb::has_killed},
    {glb::knockout_count},
    {glb::kill_count},
    {glb::act_three_choice},
    {glb::tackler_fought_back},
    {glb::boss_killed},
    {glb::new_game_clock, Line::Number, 0},
    {glb::new_game_clock, Line::Number, 1},
    {glb::new_game_clock, Line::Number, 2},
    {glb::debug_keys_enabled},
    {glb::movement_scheme_name, Line::Text},
    {glb::movement_scheme, Line::Scheme},
    {glb::global1256},
    {glb::option_colour_blind},
    {glb::option_mouse_over_descriptions},
    {glb::option_control_tips},
    {glb::option_tutorial_boxes},
    {glb::device_overlay_on, Line::Overlay},
    {glb::global1238},
    {glb::music_volume, Line::Number, -1, 0, 1},
    {glb::step_time, Line::Ignored},
    {glb::option_highlight_objectives},
    {glb::cash},
    {glb::upgrade_points},
    {glb::gadget_charge, Line::Number, -1, 0, kMostCapacity},
    {glb::charge_capacity, Line::Number, -1, kLeastCapacity, kMostCapacity},
    {glb::mission_skips_left, Line::Number, -1, 0, kMostSkips},
    {glb::jump_charge_time, Line::Number, -1, 0, kMostChargeTime},
    {glb::leap_speed_per_second, Line::Number, -1, kLeastLeapSpeed, kMostLeapSpeed},
    {glb::handgun_owned},
    {glb::bullets, Line::Number, -1, -1, kMostBullets},
    {glb::dedazirav_owned},
    {glb::darodire_owned},
    {glb::didudevora_owned},
    {glb::devedidaviza_owned},
    {glb::vodivarudo_owned, Line::Deflector},
    {glb::zevizovore_owned},
    {glb::dezedavi_owned},
    {glb::ruduzezer_owned},
    {glb::zozezazedez_owned},
    {glb::hint_enforcers_shown},
    {glb::hint_professionals_shown},
    {glb::option_swearing, Line::Kept},
    keyLine(glb::key_dedazirav),
    keyLine(glb::key_aim),
    keyLine(glb::key_right),
    keyLine(glb::key_left),
    keyLine(glb::key_up),
    keyLine(glb::key_down),
    keyLine(glb::key_pan_right),
    keyLine(glb::key_pan_left),
    keyLine(glb::key_pan_up),
    keyLine(glb::key_pan_down),
    {glb::sound_volume, Line::SoundVolume, -1, 0, 1},
    {glb::cold_call_level, Line::Kept, -1, 0, kMostGadgetUpgradeLevel},
    {glb::didudevora_level, Line::Kept, -1, 0, kMostGadgetUpgradeLevel},
    // COLD CALL bought and its uses, and DROPSHOT's safe landing speed: files written before
    // these were kept end before them and keep the values in use.
    {glb::cold_call_owned, Line::Kept},
    {glb::cold_call_uses, Line::Kept},
    {glb::safe_landing_speed, Line::Kept, -1, kLeastLandingSpeed, kMostLandingSpeed},
}};
// Files end at the first kept line at the earliest; those written before the two upgrade
// levels were stored end two lines early.
constexpr size_t kFirstKeptLine =
    size_t(std::find_if(kTail.begin(), kTail.end(), [](const ProgressLine& line) { return line.how == Line::Kept; }) -
           kTail.begin());

// The player's options and keys among the tail's lines, in two runs: he sets them in any room,
// and they stay as he set them when the campaign's own values are brought back.
constexpr size_t tailIndex(int32_t number)
{
    size_t line = 0;
    while (line < kTail.size() && kTail[line].global != number)
        ++line;
    return line;
}
struct LineRun
{
    size_t first;
    size_t last;
};
constexpr LineRun kPlayerChoices[] = {
    {tailIndex(glb::debug_keys_enabled), tailIndex(glb::option_highlight_objectives)},
    {tailIndex(glb::option_swearing), tailIndex(glb::sound_volume)},
};
static_assert(kPlayerChoices[0].last < kPlayerChoices[1].first && kPlayerChoices[1].last < kTail.size());

bool playerChoice(size_t line)
{
    return std::any_of(std::begin(kPlayerChoices), std::end(kPlayerChoices),
                       [line](const LineRun& run) { return line >= run.first && line <= run.last; });
}

// The variables the file holds, in its order, each with whether it is the campaign's own (not
// the writer's build and display, nor the player's options and keys). The mission list is as
// long as its count when the count has been visited.
template <class Each> void eachProgressValue(Self self, Each each)
{
    for (const int32_t first : {glb::build_number, glb::display_width, glb::display_height})
        each(global(first), false);
    for (const int32_t head : kHead)
        each(global(head), true);
    const int entries = global(glb::mission_list_count).integer();
    for (int entry = 0; entry < entries; ++entry) {
        self[var::loop_i] = entry;
        for (const int32_t line : kEntry)
            each(global(line)[uint32_t(entry)], true);
    }
    for (size_t line = 0; line < kTail.size(); ++line) {
        const ProgressLine& read = kTail[line];
        each(read.element < 0 ? global(read.global) : global(read.global)[uint32_t(read.element)], !playerChoice(line));
    }
}

// The rooms a mission-list entry may name: the hub (the blank entry) and the offers' rooms.
constexpr std::array<int32_t, 24> kEntryRooms{
    rm::Hub,           rm::ActOne1Brief,   rm::ActOne2Brief,    rm::ActOne3Brief,   rm::ActOne4,
    rm::ActOne5Brief,  rm::ActTwo1Brief,   rm::ActTwo2Brief,    rm::ActTwo3Brief,   rm::ActTwo4Brief,
    rm::ActThree1,     rm::ActThree2,      rm::ActCorp1Brief,   rm::ActCorp2Brief,  rm::ActCorp3Brief,
    rm::ActCorp4Brief, rm::CorpOffer,      rm::CorpMarloBrief,  rm::ActPolice1Brief, rm::ActPolice2Brief,
    rm::ActPolice3Brief, rm::ActPolice4Brief, rm::ActPolice5Brief, rm::Intro,
};

std::u16string saveRootPath(const char16_t* name)
{
    return global(glb::save_root).text() + name;
}

double number(const std::string& line)
{
    return gml::real(Value::from_string(gml::widenLatin1(line)));
}

bool entryRoom(const std::string& line)
{
    if (!story_file::numberLine(line))
        return false;
    const double room = number(line);
    return std::find(kEntryRooms.begin(), kEntryRooms.end(), room) != kEntryRooms.end();
}

Value deflector(double level)
{
    const int whole = int(level);
    const bool upgrade = level == whole && whole % kUpgradeLevelStep == 0 && whole >= kUpgradeLevelStep &&
                         whole <= kTopUpgradeLevel;
    return Value::from_real(level > kOwned && !upgrade ? kOwned : level);
}

void readLine(story_file::Lines& file, const ProgressLine& line)
{
    Var target = line.element < 0 ? global(line.global) : global(line.global)[uint32_t(line.element)];
    switch (line.how) {
    case Line::Number:
        target = gml::real(file.read());
        break;
    case Line::Text:
        target = file.read();
        break;
    case Line::Scheme:
        swapSchemeIfOther(file.self, file.read());
        break;
    case Line::Overlay:
        target = gml::real(file.read());
        target = 1;
        break;
    case Line::Ignored:
        file.read();
        break;
    case Line::Deflector:
        target = deflector(gml::real(file.read()));
        break;
    case Line::Kept:
        target = gml::real(file.readOr(target.value()));
        break;
    case Line::SoundVolume:
        target = gml::real(file.readOr(Value::from_int(1)));
        break;
    }
}

// Lines 1 to 3: the writer's build and display size, kept also in the caller's variables.
struct Written
{
    double build = 0;
    double width = 0;
    double height = 0;
};

Written keepWritten(Self self, const std::array<double, 3>& read)
{
    const Written written{read[0], read[1], read[2]};
    self[var::progress_build] = written.build;
    self[var::progress_display_width] = written.width;
    self[var::progress_display_height] = written.height;
    return written;
}

// The latest autosave resumes only on the display and build it was written on, outside debug
// mode; true when game_load took it.
bool resumeLatest(const Written& written)
{
    const std::u16string latest = saveRootPath(kLatestName);
    if (written.width != global(glb::display_width).real() || written.height != global(glb::display_height).real() ||
        written.build != global(glb::build_number).real() || global(glb::debug_keys_enabled).real() != 0 ||
        !gml::file_exists(latest))
        return false;
    gml::game_load(latest);
    return global(glb::game_load_failed).real() == 0;
}

// The hub when a display resolution was chosen, else the resolution room on a fresh file. A
// refused file's campaign keeps its latest autosave.
void chooseRoom(Self self, bool keepLatest)
{
    if (gml::file_exists(saveRootPath(kResolutionName))) {
        room_goto_scaled(game::room(rm::Hub));
        return;
    }
    progress_save(self);
    const std::u16string latest = saveRootPath(kLatestName);
    if (!keepLatest && gml::file_exists(latest))
        gml::file_delete(latest);
    room_goto_scaled(game::room(rm::ResolutionChooser));
}

// Lines 4 to the end into the globals: the campaign's values, and the player's options and keys
// too when choices is true (else their lines are passed over).
void readValues(Self self, story_file::Lines& file, bool choices)
{
    for (const int32_t head : kHead)
        global(head) = gml::real(file.read());
    const int entries = global(glb::mission_list_count).integer();
    for (int entry = 0; entry < entries; ++entry) {
        self[var::loop_i] = entry;
        global(kEntry.front())[uint32_t(entry)] = gml::real(file.read());
        for (size_t line = 1; line < kEntry.size(); ++line)
            global(kEntry[line])[uint32_t(entry)] = file.read();
        global(glb::mission_list_objective)[uint32_t(entry)] = u"";
    }
    mission_list_add_blank();
    for (size_t line = 0; line < kTail.size(); ++line) {
        if (choices || !playerChoice(line))
            readLine(file, kTail[line]);
        else
            file.read();
    }
}

void readAccepted(Self self, const std::u16string& path)
{
    story_file::Lines file{self, story_file::openRead(self, var::settings_file, path)};
    std::array<double, 3> first{};
    for (double& value : first)
        value = gml::real(file.read());
    const Written written = keepWritten(self, first);
    if (written.build < kFirstBuildWithDisplaySettings) {
        const std::u16string resolution = saveRootPath(kResolutionName);
        if (gml::file_exists(resolution))
            gml::file_delete(resolution);
        display_reset_defaults();
        gml::apply_display_settings(self.handle(), Value::none());
    } else {
        display_settings_load();
    }
    if (resumeLatest(written)) {
        gml::file_text_close(file.file);
        return;
    }
    manual_save_delete(self);
    readValues(self, file, true);
    gml::file_text_close(file.file);
    chooseRoom(self, false);
}

} // namespace

LinesCheck checkProgressLines(const std::vector<std::string>& lines)
{
    const size_t end = story_file::endLine(lines);
    if (end < kHeadLines)
        return {int(end) + 1, "the head has fewer than 29 lines"};
    for (size_t line = 0; line < kHeadLines; ++line)
        if (!story_file::numberLine(lines[line]))
            return {int(line) + 1, "the line is no number"};
    if (!story_file::wholeIn(lines[kCountLine - 1], 0, kMostListEntries))
        return {int(kCountLine), "the entry count is no whole number in 0..1000"};
    const int entries = int(number(lines[kCountLine - 1]));
    if (!story_file::wholeIn(lines[kCurrentLine - 1], 0, entries))
        return {int(kCurrentLine), "the current entry is no whole number in 0..the entry count"};
    const size_t tail = kHeadLines + size_t(entries) * kEntry.size();
    if (end < tail)
        return {int(end) + 1, "the mission list is shorter than its entry count"};
    for (size_t line = kHeadLines; line < tail; line += kEntry.size())
        if (!entryRoom(lines[line]))
            return {int(line) + 1, "the entry's room is neither the hub nor a mission's"};
    if (end == lines.size())
        return {int(lines.size()) + 1, "the file ends without END"};
    if (end < tail + kFirstKeptLine)
        return {int(end) + 1, "END comes before the options and keys"};
    if (end > tail + kTail.size())
        return {int(end) + 1, "END comes after the last value"};
    for (size_t line = tail; line < end; ++line) {
        const ProgressLine& read = kTail[line - tail];
        if (read.how == Line::Text)
            continue;
        if (!story_file::numberLine(lines[line]))
            return {int(line) + 1, "the line is no number"};
        const double value = number(lines[line]);
        if (!(value >= read.lowest && value <= read.highest))
            return {int(line) + 1, "the value is outside what the game gives it"};
    }
    return {};
}

void progress_save(Self self)
{
    const std::u16string path = global(glb::progress_file_path).text();
    story_file::Lines file{self, story_file::openWrite(self, var::settings_file, path)};
    eachProgressValue(self, [&file](const Var& value, bool) { file.write(value.value()); });
    file.write(Value::from_string(u"END"));
    // The old file stays, so the next start would offer what was just finished again.
    if (const Vudad::PResult failed = story_file::closeWrite(file.file, "progress_save", path))
        game::entries().player_notice_show(Value::from_string(frontend::progress_not_saved_notice(failed)));
}

void progress_load(Self self)
{
    self[var::settings_ended] = 0;
    const std::u16string path = global(glb::progress_file_path).text();
    FileLines checked;
    if (!story_file::read("progress_load", path, kMostBytes, checked, checkProgressLines)) {
        chooseRoom(self, false);
        return;
    }
    if (checked.check.accepted()) {
        readAccepted(self, path);
        return;
    }
    gml::renameWholeFile(path, path + kRefusedSuffix);
    // The display comes from the resolution file, as it does for an accepted file of this build:
    // a room entered without it has a view of 0 x 0.
    display_settings_load();
    std::array<double, 3> first{};
    for (size_t line = 0; line < first.size() && line < checked.lines.size(); ++line)
        first[line] = number(checked.lines[line]);
    if (resumeLatest(keepWritten(self, first)))
        return;
    game::entries().player_notice_show(Value::from_cstring(kRefusedNotice));
    chooseRoom(self, true);
}

void progress_erase(Self self)
{
    for (const std::u16string& path : {global(glb::progress_file_path).text(), saveRootPath(kLatestName)})
        if (gml::file_exists(path))
            gml::file_delete(path);
    snapshots_erase(self);
}

void progress_keep(Self self, Var into)
{
    into = Value::none();
    uint32_t kept = 0;
    eachProgressValue(self, [&into, &kept](const Var& value, bool) { into[kept++] = value; });
}

bool progress_bring_back_saved(Self self)
{
    const std::u16string path = global(glb::progress_file_path).text();
    FileLines checked;
    if (!story_file::read("progress_bring_back_saved", path, kMostBytes, checked, checkProgressLines) ||
        !checked.check.accepted())
        return false;
    story_file::Lines file{self, story_file::openRead(self, var::settings_file, path)};
    for (size_t line = 0; line < kHeadLines - kHead.size(); ++line)
        file.read();
    readValues(self, file, false);
    gml::file_text_close(file.file);
    return true;
}

void progress_bring_back(Self self, const Var& from)
{
    uint32_t kept = 0;
    eachProgressValue(self, [&from, &kept](Var value, bool campaign) {
        VUDAD_ASSERT(kept < from.length());
        if (campaign)
            value = from[kept];
        ++kept;
    });
    mission_list_add_blank();
}

} // namespace story
