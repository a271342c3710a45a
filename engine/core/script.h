#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/basic_types.h"
#include "engine/core/pstring.h"
#include "engine/core/typed_object.h"

struct lua_State;

namespace Vudad::PScripting {

// A Lua chunk (source or compiled) and the names of the global functions it defines;
// scheduled calls name a function by its index in m_functionNames.
class PScript : public PBase
{
public:
    // Compiles the chunk onto the state's stack, named m_sourceName. False when the chunk is
    // empty or does not compile (the error message is dropped).
    bool loadChunk(lua_State* state) const;
    // The first index whose name equals entryPoint; -1 when none does.
    int32_t findFunction(const char* entryPoint) const;

    PArray<PUInt8, 1> m_scriptChunk;
    PArray<PString> m_functionNames;
    // The entry points, persistence and interval are data for whoever schedules the script.
    PString m_onLoadEntryPoint;
    PString m_onUnloadEntryPoint;
    PString m_defaultEntryPoint;
    PString m_sourceName;
    bool m_isPersistent = false;
    uint32_t m_executionInterval = 1;
};

// A script function and the object to call it on (trigger components hold one).
class PScriptCallbackHandler : public PBase
{
public:
    PScriptCallbackHandler(); // no entry point; handler {null, PBase}

    PString m_entryPoint;
    PTypedObject m_handler;
};

} // namespace Vudad::PScripting
