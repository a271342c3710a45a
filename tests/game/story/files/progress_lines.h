#pragma once

#include <string>
#include <vector>

// Progress files by their lines, for the tests and the fuzz corpus: the file a new game writes and
// the damaged forms made from it. A head of 29 lines, five lines per entry (N on line 29), then
// the tail T1 ... and "END".

namespace vtest {

struct ProgressLines
{
    static constexpr size_t kHead = 29;
    static constexpr size_t kEntryLines = 5;

    std::vector<std::string> lines;
    int entries = 0;

    // What progress_save writes from a new game's values (FilesWorld::newGame, a 1024 x 600
    // display): 94 lines.
    static ProgressLines newGame()
    {
        ProgressLines file;
        file.lines = {"182", "1024", "600", "-1", "0"};
        file.lines.insert(file.lines.end(), 22, "-1");
        file.lines.insert(file.lines.end(), {"0", "0"});
        const std::vector<std::string> tail = {
            "0", "0", "0", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "W, A, S, D", "0", "0",
            "0", "1", "1", "1", "1", "1", "0.4", "0.0166667", "1", "0", "1", "1", "1", "2", "0.7", "540", "0",
            "-1", "0", "0", "-1", "0", "0", "-1", "0", "0", "0", "0", "0", "1", "18", "16", "68", "65", "87",
            "83", "39", "37", "38", "40", "1", "0", "0", "-1", "0", "12", "END"};
        file.lines.insert(file.lines.end(), tail.begin(), tail.end());
        return file;
    }

    // Split at CR LF.
    static ProgressLines of(const std::string& bytes)
    {
        ProgressLines file;
        for (size_t at = 0; at < bytes.size();) {
            const size_t end = bytes.find("\r\n", at);
            file.lines.push_back(bytes.substr(at, end - at));
            at = end == std::string::npos ? bytes.size() : end + 2;
        }
        return file;
    }

    // N entries of a mission offered from room 103, line 29 saying so.
    ProgressLines withEntries(int count) const
    {
        ProgressLines file = *this;
        const std::vector<std::string> entry = {"103", "Mission", "A", "", "1:00"};
        for (int n = 0; n < count; ++n)
            file.lines.insert(file.lines.begin() + long(kHead), entry.begin(), entry.end());
        file.lines[kHead - 1] = std::to_string(entries + count);
        file.entries = entries + count;
        return file;
    }

    // Line n of the file (1-based) or Tn of the tail replaced.
    ProgressLines withHead(size_t line, const std::string& text) const
    {
        ProgressLines file = *this;
        file.lines[line - 1] = text;
        return file;
    }
    ProgressLines withTail(size_t t, const std::string& text) const { return withHead(tailLine(t), text); }
    // "END" on Tt, the rest gone.
    ProgressLines endingAt(size_t t) const
    {
        ProgressLines file = *this;
        file.lines.resize(tailLine(t));
        file.lines.back() = "END";
        return file;
    }
    const std::string& tail(size_t t) const { return lines[tailLine(t) - 1]; }
    size_t tailLine(size_t t) const { return kHead + size_t(entries) * kEntryLines + t; }
};

} // namespace vtest
