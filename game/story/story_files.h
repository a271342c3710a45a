#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/result.h"
#include "game/story/story_access.h"

// The player's own records: the settings file, the progress file and the statistics log. Each is
// written whole beside its old self and renamed over it, and read only after the whole file has
// passed its check: a refused file changes nothing and says why in one log line.

namespace story {

// What a check of a file's lines found: accepted (line 0), or the line it is refused at and why.
struct LinesCheck
{
    int line = 0;
    const char* reason = "";
    bool accepted() const { return line == 0; }
};

// A file's lines as the text reader gives them: split at line feeds, carriage returns dropped,
// a last line without its line end kept when it is not empty. The first line longer than the
// reader takes whole (1023 bytes) refuses the file and ends the split.
struct FileLines
{
    std::vector<std::string> lines;
    LinesCheck check;
    // The bytes story_file::read took from the file (0 for a file refused by its size).
    uint64_t bytesRead = 0;
};
FileLines splitLines(std::string_view bytes);

// Checks of the three formats over split lines (the fuzz harnesses call these).
LinesCheck checkSettingsLines(const std::vector<std::string>& lines);
LinesCheck checkProgressLines(const std::vector<std::string>& lines);
LinesCheck checkStatLogLines(const std::vector<std::string>& lines);

// Settings file and the line routines shared with the progress file.
void save_root_set(Self self);
void WriteSettingLine(Self self, const Value& value);
Value ReadSettingLine(Self self);
Value ReadSettingLineOrDefault(Self self, const Value& fallback);
void settings_save(Self self);
void settings_load(Self self);

// The movement scheme read from a file: the keys swap when it is not the one in use.
void swapSchemeIfOther(Self self, const Value& read);

// Progress file.
void progress_save(Self self);
void progress_load(Self self);
void progress_erase(Self self);
// The campaign's progress held as the file would hold it (an array of its values in its order),
// and brought back from there: all but the writer's build and display and the player's options
// and keys, which he sets in any room.
void progress_keep(Self self, Var into);
void progress_bring_back(Self self, const Var& from);
// The same from the progress file as the hub last saved it; false when it is missing or refused
// (nothing changes then).
bool progress_bring_back_saved(Self self);

// Statistics log.
void LoadStatLog(Self self);
void SaveStatLog(Self self);
void stat_log_session_start(Self self);
void stat_log_session_end(Self self);
void stat_log_level_start(Self self, const Value& entry);
void stat_log_level_complete(Self self);
void stat_log_mark_completed(Self self);
void stat_log_count_load(Self self);

// What the readers and writers share: the script's lines to the log, whole reads and the
// replace step.
namespace story_file {
// The line routines over a file held here as well as in the caller's variables (219, 510, 586),
// so that a caller whose variables take no writes (a room's creation code) still reads and
// writes its file.
struct Lines
{
    Self self;
    Value file;
    bool ended = false;
    Value read();                        // ReadSettingLine
    Value readOr(const Value& fallback); // ReadSettingLineOrDefault
    void write(const Value& value);      // WriteSettingLine
};
// Reads the file at path and checks it; false when it is missing. A file larger than mostBytes
// is refused by its size before any byte is read ("<script>: <file> refused: the file is larger
// than <n> bytes"); a refused file logs "<script>: <file> refused at line <n>: <reason>". Either
// leaves `lines.check` refused.
bool read(const char* script, const std::u16string& path, uint64_t mostBytes, FileLines& lines,
          LinesCheck (*check)(const std::vector<std::string>&));
// Opens "<path>.tmp" for writing, kept also in the caller's file variable.
Value openWrite(Self self, int32_t fileVariable, const std::u16string& path);
// Opens path for reading, kept also in the caller's file variable.
Value openRead(Self self, int32_t fileVariable, const std::u16string& path);
// Brings the temporary over path only when every write, the flush and the close succeeded; a
// failure logs "<script>: <file> cannot be written: <why>" (gml::file_text_close_replacing) and
// answers its code.
Vudad::PResult closeWrite(const Value& file, const char* script, const std::u16string& path);
// The text of a value as the files hold it.
std::string text(const Value& value);
// Whether `real` reads the whole line as a number (the empty line reads 0).
bool numberLine(std::string_view line);
// Whether the line is a whole number in lowest..highest.
bool wholeIn(std::string_view line, int lowest, int highest);
// The index of the first line "END"; the line count when there is none.
size_t endLine(const std::vector<std::string>& lines);
inline constexpr char kEnd[] = "END";
} // namespace story_file

} // namespace story
