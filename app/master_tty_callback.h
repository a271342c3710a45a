#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace shell {

// The log sink of the game: every message is appended to "debug.log" (opened and closed per
// message, so the file is complete after every line, even when the run is killed). Trace lines
// stay in the file; the rest also reach the terminal, information on the output stream, warnings
// and errors on the error stream. Until the run begins, lines are held, so a run that its command
// line ends (help, a refused option) leaves the previous log as it was.
class CMasterTTYCallback : public Vudad::PTTYCallback
{
public:
    static constexpr const char* kLogFileName = "debug.log";
    static constexpr const char* kPreviousLogFileName = "debug.1.log";

    void print(int level, const char* text) override;
    // The previous run's log is kept as debug.1.log, debug.log starts empty, and the held lines
    // go out, after firstLine when one is given. Only the first call of Open or OpenWithoutFile
    // counts.
    void Open(const std::string& firstLine = std::string());
    // The held lines are dropped and no log file is written: the run is not in a data folder.
    void OpenWithoutFile();

private:
    enum State
    {
        Holding,
        Writing,
        TerminalOnly
    };

    void open(State state, const std::string& firstLine);
    void write(int level, const char* text);

    std::atomic<State> m_state{Holding};
    std::mutex m_heldMutex;
    std::vector<std::pair<int, std::string>> m_held;
};

} // namespace shell
