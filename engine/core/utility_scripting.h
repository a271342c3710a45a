#pragma once

#include "engine/core/array.h"
#include "engine/core/utility.h"

struct lua_State;

namespace Vudad::PScripting {

// A Lua library the scripting module names for opening: its name and its opening function.
struct PScriptLibrary
{
    const char* name;
    int (*open)(lua_State* state);
};

// The "Scripting" module: registers the script classes and names the Lua libraries that a
// script state opens.
class PUtilityScripting final : public PUtility
{
public:
    PUtilityScripting() : PUtility("Scripting", 255) {}

    PResult initialize() override;
    PResult terminate() override;

    const PArray<PScriptLibrary>& getLibraries() const { return m_libraries; }

private:
    PArray<PScriptLibrary> m_libraries;
};

} // namespace Vudad::PScripting
