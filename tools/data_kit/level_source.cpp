/*
 * Turns a level's text source into the bytes of a level file. buildLevelFile collects the output
 * lines through a callback run on each source line, with positions passing through parsePosition
 * and levelNumberText, and joins them only once the whole source has parsed.
 */
#include "tools/data_kit/level_source.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/data_kit/source_lines.h"

namespace Vellmark::DataKit {

namespace {

constexpr size_t kRecordLines = 3;
constexpr size_t kExponentDigits = 3;

// strtod stops quietly at the first character it can't use, so the end pointer must reach the end
// of the text: "12x" is refused. The finite test turns away "inf", "nan" and numbers too large for
// a double.
bool parsePosition(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

} // namespace

std::string levelNumberText(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%g", value);
    std::string written = text;
    // Skips the "e" and its sign to count the digits: 1234567 prints as "1.23457e+06", has two,
    // and becomes "1.23457e+006".
    const size_t exponent = written.find('e');
    if (exponent != std::string::npos) {
        const size_t digits = exponent + 2;
        const size_t count = written.size() - digits;
        if (count < kExponentDigits)
            written.insert(digits, kExponentDigits - count, '0');
    }
    return written;
}

PResult buildLevelFile(std::string_view source, const std::string& sourceName, bool forge, std::string& bytes)
{
    std::vector<std::string> lines = {"1"};
    bool lineFeedsAlone = false;
    bool cut = false;
    const PResult result = eachSourceLine(source, sourceName, [&](const SourceLine& line) -> PResult {
        if (forge && line.kind() == "raw" && line.size() == 2) {
            lines.push_back(line.token(1));
            return Vudad::Result::Ok;
        }
        // A flag for the whole file, wherever the line stands, as line ends are written after the
        // parse.
        if (forge && line.kind() == "lf" && line.size() == 1) {
            lineFeedsAlone = true;
            return Vudad::Result::Ok;
        }
        if (forge && line.kind() == "cut" && line.size() == 1) {
            cut = true;
            return Vudad::Result::Ok;
        }
        int32_t object = 0;
        double x = 0, y = 0;
        if (line.size() != kRecordLines || !parseSourceNumber(line.kind(), object) ||
            !parsePosition(line.token(1), x) || !parsePosition(line.token(2), y))
            return line.error(forge ? "expected \"object x y\", \"raw TEXT\", \"lf\" or \"cut\""
                                    : "expected \"object x y\"");
        lines.push_back(std::to_string(object));
        lines.push_back(levelNumberText(x));
        lines.push_back(levelNumberText(y));
        return Vudad::Result::Ok;
    });
    if (result != Vudad::Result::Ok)
        return result;
    // Drops the last collected line, whatever made it, but never the opening "1": a sole record "5
    // 10 20" leaves 1, 5 and 10.
    if (cut && lines.size() > 1)
        lines.pop_back();
    // Reached only on success, so a refused source leaves the caller's bytes as they were.
    bytes.clear();
    for (const std::string& line : lines)
        bytes += line + (lineFeedsAlone ? "\n" : "\r\n");
    return Vudad::Result::Ok;
}

} // namespace Vellmark::DataKit
