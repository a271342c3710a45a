/*
 * Compiles a stored Lua chunk, finds functions by name and sets up an empty callback handler.
 */
#include "engine/core/script.h"

#include <cstring>

#include <lauxlib.h>
#include <lua.h>

#include "engine/core/class_descriptor.h"

namespace Vudad::PScripting {

bool PScript::loadChunk(lua_State* state) const
{
    const uint32_t count = m_scriptChunk.getCount();
    if (count == 0 || !m_scriptChunk.m_els)
        return false;
    if (luaL_loadbufferx(state, reinterpret_cast<const char*>(m_scriptChunk.m_els), count, m_sourceName.c_str(),
                         nullptr) != LUA_OK) {
        // Index -2 pops one value, the error message, so a failure leaves the stack as it was.
        lua_settop(state, -2);
        return false;
    }
    return true;
}

int32_t PScript::findFunction(const char* entryPoint) const
{
    for (uint32_t i = 0; i < m_functionNames.getCount(); ++i) {
        const char* name = m_functionNames.m_els[i].c_str();
        // Comparing pointers first makes two nulls equal and keeps null away from strcmp.
        if (name == entryPoint || (name && entryPoint && std::strcmp(name, entryPoint) == 0))
            return int32_t(i);
    }
    return -1;
}

PScriptCallbackHandler::PScriptCallbackHandler() : m_handler{nullptr, getClassDescriptor<PBase>()} {}

} // namespace Vudad::PScripting
