#include <lua.h>

#include "engine/core/log.h"
#include "engine/core/script_call.h"
#include "engine/core/script_object.h"
#include "engine/core/script_scheduler.h"

namespace Vudad::PScripting {

namespace {

// The name of the function at the index; null when the index names no function (an
// invalidated entry's -1 among them), which would otherwise be read outside the names.
const char* functionName(const PScript& script, int32_t functionIndex)
{
    if (functionIndex < 0 || uint32_t(functionIndex) >= script.m_functionNames.getCount())
        return nullptr;
    return script.m_functionNames.m_els[functionIndex].c_str();
}

// Calls the entry's function on its object; script errors are logged with sourceName when
// one is given, and a text result is logged.
void callFunction(lua_State* state, const PScheduledScript& entry, const char* name, const char* sourceName)
{
    lua_getglobal(state, name);
    pushScriptObject(state, entry.m_object, entry.m_class);
    if (callProtected(state, 1, 0, sourceName))
        logTextOnTop(state);
}

void reportMissingFunction(const PScript& script)
{
    printMessage(MessageError, "execute: no valid script entryPoint set (%s)\n", script.m_sourceName.c_str());
}

} // namespace

PResult PScheduledScript::execute(int32_t functionIndex)
{
    if (!m_script)
        return Result::InsufficientInformation;
    if (!m_ownState)
        return Result::NullPointer;
    if (const char* name = functionName(*m_script, functionIndex))
        callFunction(m_ownState, *this, name, m_script->m_sourceName.c_str());
    else
        reportMissingFunction(*m_script);
    lua_gc(m_ownState, LUA_GCCOLLECT, 0);
    return Result::Ok;
}

PResult PScheduledScript::executeInContext(lua_State* state, int32_t functionIndex)
{
    if (!m_script)
        return Result::InsufficientInformation;
    if (!state)
        return Result::NullPointer;
    if (!m_script->loadChunk(state))
        return Result::UnknownError;
    lua_pushlightuserdata(state, m_script);
    lua_setglobal(state, "vudad_pscript");
    if (!callProtected(state, 0, 0, m_script->m_sourceName.c_str()))
        return Result::Ok;
    if (const char* name = functionName(*m_script, functionIndex))
        callFunction(state, *this, name, nullptr);
    else
        reportMissingFunction(*m_script);
    return Result::Ok;
}

} // namespace Vudad::PScripting
