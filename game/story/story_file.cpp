/*
 * Turns a record file into checked lines and gives the loaders and savers their line-by-line
 * steps. Loading goes over the file twice: read takes it whole, splits it and runs the caller's
 * check, and once accepted it is opened again with openRead, as LoadStatLog does. Saving runs
 * openWrite, the writes and then closeWrite with the same path. numberLine, wholeIn and endLine
 * work on split text alone and touch no file.
 */
#include "game/story/story_files.h"

#include "engine/core/log.h"
#include "gml/crt.h"
#include "gml/file_builtins.h"
#include "gml/string_builtins.h"

// What the three record files share: their lines, their whole reads and the replace step.

namespace story {

namespace {

// file_text_read_string hands at most this many bytes of a line; a longer one would be cut and
// its rest read as the next line.
constexpr size_t kLineBytesLimit = 1023;

} // namespace

// Empty lines inside the file count, but a closing newline adds none: "a", an empty line and "b"
// give three lines whether or not "b" ends in a newline.
FileLines splitLines(std::string_view bytes)
{
    FileLines split;
    std::string line;
    // The first line too long refuses the file: nothing after it is split.
    const auto end = [&] {
        if (line.size() > kLineBytesLimit)
            split.check = {int(split.lines.size()) + 1, "the line is longer than 1023 bytes"};
        split.lines.push_back(std::move(line));
        // A moved-from string may hold anything, so it is emptied before the next line gathers in
        // it.
        line.clear();
        return split.check.accepted();
    };
    for (const char byte : bytes) {
        if (byte == '\n') {
            if (!end())
                return split;
        } else if (byte != '\r') {
            line += byte;
        }
    }
    if (!line.empty())
        end();
    return split;
}

namespace story_file {

// True means the file was there and was judged, not that it is good: a refused file gives true as
// well, so callers must also test lines.check. On false, lines is left as it was.
bool read(const char* script, const std::u16string& path, uint64_t mostBytes, FileLines& lines,
          LinesCheck (*check)(const std::vector<std::string>&))
{
    std::string bytes;
    if (!gml::file_exists(path))
        return false;
    const Vudad::PResult result = gml::readRecordFile(path, mostBytes, bytes);
    if (result == Vudad::Result::OutOfRange) {
        lines = {};
        lines.check = {1, "the file is larger than its format's largest file"};
        Vudad::printMessage(Vudad::MessageError, "%s: %s refused: the file is larger than %llu bytes\n", script,
                            gml::narrowLowByte(path).c_str(), static_cast<unsigned long long>(mostBytes));
        return true;
    }
    if (result)
        return false;
    lines = splitLines(bytes);
    lines.bytesRead = bytes.size();
    if (lines.check.accepted())
        lines.check = check(lines.lines);
    if (!lines.check.accepted())
        Vudad::printMessage(Vudad::MessageError, "%s: %s refused at line %d: %s\n", script,
                            gml::narrowLowByte(path).c_str(), lines.check.line, lines.check.reason);
    return true;
}

Value openWrite(Self self, int32_t fileVariable, const std::u16string& path)
{
    const Value file = gml::file_text_open_replacing(path);
    self[fileVariable] = file;
    return file;
}

Value openRead(Self self, int32_t fileVariable, const std::u16string& path)
{
    const Value file = gml::file_text_open_read(path);
    self[fileVariable] = file;
    return file;
}

Value Lines::read()
{
    if (ended)
        return Value::none();
    const std::u16string line = gml::file_text_read_string(file);
    self[var::settings_line] = line;
    // The file is not moved past "END". This call answers 0, and later ones answer none without
    // reading.
    if (line == u"END") {
        ended = true;
        self[var::settings_ended] = 1;
        return Value::from_int(0);
    }
    gml::file_text_readln(file);
    return Value::from_string(line);
}

Value Lines::readOr(const Value& fallback)
{
    if (ended)
        return fallback;
    const Value line = read();
    // Tested again because read answers 0 at "END", which would otherwise pass for a stored value.
    return ended ? fallback : line;
}

void Lines::write(const Value& value)
{
    gml::file_text_write_string(file, gml::string(value).as_string());
    gml::file_text_writeln(file);
}

Vudad::PResult closeWrite(const Value& file, const char* script, const std::u16string& path)
{
    return gml::file_text_close_replacing(file, path, script);
}

std::string text(const Value& value)
{
    return gml::narrowLowByte(gml::string(value).as_string());
}

bool numberLine(std::string_view line)
{
    size_t at = 0;
    const auto digits = [&] {
        const size_t from = at;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9')
            ++at;
        return at > from;
    };
    const auto sign = [&] {
        if (at < line.size() && (line[at] == '-' || line[at] == '+'))
            ++at;
    };
    if (line.empty())
        return true;
    sign();
    bool mantissa = digits();
    if (at < line.size() && line[at] == '.') {
        ++at;
        // digits must come first: with the operands swapped, "1.5" would skip it, stay at the "5"
        // and be refused at the end. Either side of the point may be empty, but not both.
        mantissa = digits() || mantissa;
    }
    if (!mantissa)
        return false;
    if (at < line.size() && (line[at] == 'e' || line[at] == 'E')) {
        ++at;
        sign();
        if (!digits())
            return false;
    }
    return at == line.size();
}

bool wholeIn(std::string_view line, int lowest, int highest)
{
    // Nine digits reach 999999999, which fits an int, so the sum below cannot overflow. Leading
    // zeros pass: "007" is 7.
    if (line.empty() || line.size() > 9)
        return false;
    int value = 0;
    for (const char digit : line) {
        if (digit < '0' || digit > '9')
            return false;
        value = value * 10 + (digit - '0');
    }
    return value >= lowest && value <= highest;
}

// Without an "END" the answer is the number of lines, so it must be compared before it is used as
// an index.
size_t endLine(const std::vector<std::string>& lines)
{
    size_t at = 0;
    while (at < lines.size() && lines[at] != kEnd)
        ++at;
    return at;
}

} // namespace story_file

} // namespace story
