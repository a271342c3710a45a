#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace vtest {

// Collects every message while it lives, then puts the previous sink back.
class LogCapture : public Vudad::PTTYCallback
{
public:
    LogCapture() : m_previous(setCurrent(this)) {}
    ~LogCapture() override { setCurrent(m_previous); }

    // Messages may come from another thread while the test polls.
    void print(int level, const char* text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        lines.emplace_back(level, text);
    }

    bool contains(int level, const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& line : lines) {
            if (line.first == level && line.second == text)
                return true;
        }
        return false;
    }

    // The lines that hold the text; safe while another thread still logs.
    size_t countContaining(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t count = 0;
        for (const auto& line : lines)
            count += line.second.find(text) != std::string::npos;
        return count;
    }

    // A copy of the lines so far; safe while another thread still logs.
    std::vector<std::pair<int, std::string>> snapshot() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return lines;
    }

    std::vector<std::pair<int, std::string>> lines;

private:
    mutable std::mutex m_mutex;
    Vudad::PTTYCallback* m_previous;
};

} // namespace vtest
