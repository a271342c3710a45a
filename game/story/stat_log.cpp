#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/story/story.h"
#include "gml/crt.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"
#include "gml/string_builtins.h"

// The statistics log "StatLog.vml" in the save root: play-testing times, kept only when somebody
// placed the file there and only until it says the game is completed. Entry n is line n; the
// entry "END" ends it and is written back in place. Every update reads the whole log, changes
// one to three entries and writes it back whole; the game never makes the file.
//   entries   2 completed, 4 run start, 6 play time, 10 level start, 12 level time of earlier
//             runs, 14 loads in the level; per level k its time, k + 2 its loads
//   refused   over 1000 lines without "END" in the first 1000, a line over 1023 bytes, a number
//             that no whole millisecond count is (below -2^31 or above 2^31 - 1): logging
//             is off for the call and the file is left as it is

namespace story {

namespace {

constexpr char16_t kLogName[] = u"StatLog.vml";
constexpr int kMostEntries = 1000;
// The entries are whole millisecond counts and load counts, as the writer writes them.
constexpr double kLeastMilliseconds = std::numeric_limits<int32_t>::min();
constexpr double kMostMilliseconds = std::numeric_limits<int32_t>::max();
// A thousand entries of whole lines: larger files are refused before they are read.
constexpr uint64_t kMostBytes = Vudad::Platform::mostBytesOf(Vudad::Platform::FileKind::StatLog);

enum Entry : uint32_t
{
    Completed = 2,
    RunStart = 4,
    PlayTime = 6,
    LevelStart = 10,
    LevelEarlierTime = 12,
    LevelLoads = 14,
};
// A level's loads stand two entries after its time.
constexpr uint32_t kLoadsAfterTime = 2;

std::u16string logPath()
{
    return global(glb::save_root).text() + kLogName;
}

Var entry(uint32_t n)
{
    return global(glb::stat_log)[n];
}

double entryValue(uint32_t n)
{
    return gml::real(entry(n).value());
}

double now()
{
    return gml::BuiltinGlobals::current_time.to_real();
}

// Times are whole milliseconds, written whole: a real would be written with six significant
// digits and lose the seconds of any time past 16 minutes. A sum past what a whole number holds
// (24 days) stays at its end rather than wrapping.
Value milliseconds(double time)
{
    return Value::from_int(int32_t(std::clamp(time, kLeastMilliseconds, kMostMilliseconds)));
}

bool logging()
{
    return global(glb::stat_log_enabled).real() == 1;
}

bool firstAttempt()
{
    return global(glb::stat_log_level_new).real() == 1;
}

// The attempt's time in this run: from the level's start while no earlier run counted any, else
// from this run's start.
double attemptTime()
{
    return now() - (entryValue(LevelEarlierTime) == 0 ? entryValue(LevelStart) : entryValue(RunStart));
}

} // namespace

LinesCheck checkStatLogLines(const std::vector<std::string>& lines)
{
    const size_t end = story_file::endLine(lines);
    if (lines.size() > size_t(kMostEntries) && end >= size_t(kMostEntries))
        return {kMostEntries + 1, "no END in the first 1000 lines"};
    // A word reads as 0; a number must be one the writer gives.
    for (size_t line = 0; line < std::min(end, size_t(kMostEntries)); ++line) {
        if (!story_file::numberLine(lines[line]))
            continue;
        const double value = gml::real(Value::from_string(gml::widenLatin1(lines[line])));
        if (!(value >= kLeastMilliseconds && value <= kMostMilliseconds))
            return {int(line) + 1, "the value is outside what the game gives it"};
    }
    return {};
}

void LoadStatLog(Self self)
{
    global(glb::stat_log_enabled) = 0;
    const std::u16string path = logPath();
    FileLines checked;
    if (!story_file::read("LoadStatLog", path, kMostBytes, checked, checkStatLogLines) || !checked.check.accepted())
        return;
    const Value file = story_file::openRead(self, var::stat_log_file, path);
    for (int n = 1; n <= kMostEntries; ++n) {
        self[var::loop_i] = n;
        entry(uint32_t(n)) = gml::file_text_read_string(file);
        gml::file_text_readln(file);
        if (entry(uint32_t(n)).text() == u"END")
            break;
    }
    gml::file_text_close(file);
    if (entryValue(Completed) == 0)
        global(glb::stat_log_enabled) = 1;
}

void SaveStatLog(Self self)
{
    const std::u16string path = logPath();
    const Value file = story_file::openWrite(self, var::stat_log_file, path);
    for (int n = 1; n <= kMostEntries; ++n) {
        self[var::loop_i] = n;
        gml::file_text_write_string(file, gml::string(entry(uint32_t(n)).value()).as_string());
        gml::file_text_writeln(file);
        if (entry(uint32_t(n)).text() == u"END")
            break;
    }
    story_file::closeWrite(file, "SaveStatLog", path);
}

void stat_log_session_start(Self self)
{
    LoadStatLog(self);
    if (logging()) {
        entry(RunStart) = milliseconds(now());
        SaveStatLog(self);
    }
    global(glb::stat_log_level_new) = 0;
    global(glb::stat_log_level_entry) = 0;
}

void stat_log_session_end(Self self)
{
    LoadStatLog(self);
    if (!logging())
        return;
    const double session = now() - entryValue(RunStart);
    self[var::stat_log_session_time] = session;
    entry(PlayTime) = milliseconds(entryValue(PlayTime) + session);
    // Replaces, never adds to, what an earlier run counted: the attempt time measured from the
    // run's start once the level's start lies in an earlier run.
    if (firstAttempt())
        entry(LevelEarlierTime) = milliseconds(attemptTime());
    SaveStatLog(self);
}

void stat_log_level_start(Self self, const Value& level)
{
    global(glb::stat_log_enabled) = 1;
    LoadStatLog(self);
    if (!logging())
        return;
    global(glb::stat_log_level_entry) = level;
    if (entryValue(uint32_t(gml::real(level))) > 0) {
        global(glb::stat_log_level_new) = 0;
        return;
    }
    global(glb::stat_log_level_new) = 1;
    entry(LevelStart) = milliseconds(now());
    SaveStatLog(self);
}

void stat_log_level_complete(Self self)
{
    if (!firstAttempt())
        return;
    LoadStatLog(self);
    if (!logging())
        return;
    const uint32_t level = uint32_t(global(glb::stat_log_level_entry).integer());
    const double attempt = attemptTime();
    self[var::stat_log_level_time] = attempt;
    entry(level) = milliseconds(attempt + entryValue(LevelEarlierTime));
    entry(level + kLoadsAfterTime) = entry(LevelLoads);
    entry(LevelEarlierTime) = 0;
    entry(LevelLoads) = 0;
    SaveStatLog(self);
    global(glb::stat_log_level_new) = 0;
}

void stat_log_mark_completed(Self self)
{
    LoadStatLog(self);
    if (!logging())
        return;
    entry(Completed) = 1;
    SaveStatLog(self);
}

void stat_log_count_load(Self self)
{
    if (!logging() || !firstAttempt())
        return;
    LoadStatLog(self);
    if (!logging())
        return;
    entry(LevelLoads) = entryValue(LevelLoads) + 1;
    SaveStatLog(self);
}

} // namespace story
