#pragma once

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

    void print(int level, const char* text) override { lines.emplace_back(level, text); }

    bool contains(int level, const std::string& text) const
    {
        for (const auto& line : lines) {
            if (line.first == level && line.second == text)
                return true;
        }
        return false;
    }

    std::vector<std::pair<int, std::string>> lines;

private:
    Vudad::PTTYCallback* m_previous;
};

} // namespace vtest
