#pragma once

#include "engine/core/log.h"

namespace shell {

// The log sink of the game: every message is appended to "debug.log" (opened and closed per
// message, so the file is complete after every line) and also goes to the terminal. Making it
// empties the file.
class CMasterTTYCallback : public Vudad::PTTYCallback
{
public:
    static constexpr const char* kLogFileName = "debug.log";

    CMasterTTYCallback();
    void print(int level, const char* text) override;
};

} // namespace shell
