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
    }
    if (story::checkStatLogLines(lines).accepted())
        require(lines.size() <= kMostLogLines || end < kMostLogLines);
    return 0;
}
