#include "app/master_tty_callback.h"

#include <cstdio>

namespace shell {

// No lock and no shared handle once writing: the main thread and the loading thread each append
// their line with a file handle of their own.
void CMasterTTYCallback::print(int level, const char* text)
{
    if (m_state.load(std::memory_order_acquire) == Holding) {
        std::lock_guard<std::mutex> lock(m_heldMutex);
        if (m_state.load(std::memory_order_relaxed) == Holding) {
            m_held.emplace_back(level, text);
            return;
        }
    }
    write(level, text);
}

void CMasterTTYCallback::write(int level, const char* text)
{
    if (m_state.load(std::memory_order_acquire) == Writing) {
        if (std::FILE* file = std::fopen(kLogFileName, "a+")) {
            std::fputs(text, file);
            std::fclose(file);
        }
    }
    if (level == Vudad::MessageTrace)
        return;
    if (level == Vudad::MessageInfo) {
        std::fputs(text, stdout);
        std::fflush(stdout); // in order with the error stream when both go to one place
        return;
    }
    Vudad::PTTYCallback::print(level, text);
}

void CMasterTTYCallback::Open(const std::string& firstLine)
{
    open(Writing, firstLine);
}

void CMasterTTYCallback::OpenWithoutFile()
{
    open(TerminalOnly, std::string());
}

void CMasterTTYCallback::open(State state, const std::string& firstLine)
{
    std::lock_guard<std::mutex> lock(m_heldMutex);
    if (m_state.load(std::memory_order_relaxed) != Holding)
        return;
    if (state == Writing) {
        // A log that cannot be kept (none yet) is no reason to stop: the new one starts anyway.
        std::rename(kLogFileName, kPreviousLogFileName);
        if (std::FILE* file = std::fopen(kLogFileName, "w"))
            std::fclose(file);
    }
    m_state.store(state, std::memory_order_release);
    if (state == Writing) {
        if (!firstLine.empty())
            write(Vudad::MessageInfo, firstLine.c_str());
        for (const auto& [level, text] : m_held)
            write(level, text.c_str());
    }
    m_held.clear();
}

} // namespace shell
