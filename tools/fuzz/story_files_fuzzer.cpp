// libFuzzer over the checks of the player's three record files (settings, progress, statistics
// log): every input is split into lines and goes through each check under the sanitizers; what a
// check accepts must hold what the reader then counts on. The corpus lives in
// tests/fuzz/story_files.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "game/story/story_files.h"

namespace {

struct QuietLog : Vudad::PTTYCallback
{
    void print(int, const char*) override {}
};

constexpr size_t kLineBytesLimit = 1023;
constexpr size_t kSettingsEnds[] = {13, 14};
constexpr size_t kProgressHead = 29;
constexpr size_t kMostLogLines = 1000;
constexpr size_t kEntryLines = 5;

// Tail lines and their ranges: the capacity and the jump strength.
struct Bound
{
    size_t t;
    double lowest;
    double highest;
};
constexpr Bound kBounds[] = {{31, 1, 3}, {34, 540, 840}};

void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QuietLog quiet;
    Vudad::PTTYCallback::setCurrent(&quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const story::FileLines split = story::splitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!split.check.accepted())
        return 0;
    for (const std::string& line : split.lines)
        require(line.size() <= kLineBytesLimit);
    const std::vector<std::string>& lines = split.lines;
    const size_t end = story::story_file::endLine(lines);
    if (story::checkSettingsLines(lines).accepted())
        require(end == kSettingsEnds[0] || end == kSettingsEnds[1]);
    if (story::checkProgressLines(lines).accepted()) {
        require(end < lines.size() && end >= kProgressHead);
        require(story::story_file::wholeIn(lines[kProgressHead - 1], 0, int(kMostLogLines)));
        // The values that bound the upgrades page's and the HUD's loops stay what the game gives.
        const size_t tail = kProgressHead + size_t(std::atoi(lines[kProgressHead - 1].c_str())) * kEntryLines;
        for (const Bound& bound : kBounds) {
            const size_t line = tail + bound.t - 1;
            if (line < end && !lines[line].empty())
                require(std::strtod(lines[line].c_str(), nullptr) >= bound.lowest &&
                        std::strtod(lines[line].c_str(), nullptr) <= bound.highest);
        }
    }
    if (story::checkStatLogLines(lines).accepted())
        require(lines.size() <= kMostLogLines || end < kMostLogLines);
    return 0;
}
