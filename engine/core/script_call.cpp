/*
 * Runs Lua functions under protection and carries values from one Lua state to another. A script
 * method that runs in a context of its own copies its arguments over with copyScriptValues, calls
 * through callProtected and copies the result back the same way. Values that cannot cross are
 * logged and dropped, so the caller has to count what arrived by the destination's top rather than
 * by what it asked for.
 */
#include "engine/core/script_call.h"

#include <algorithm>

#include <lua.h>

#include "engine/core/log.h"
#include "engine/core/script_object.h"
#include "engine/core/script_vector.h"
#include "engine/core/vectormath.h"

namespace Vudad::PScripting {

namespace {

void copyUserdata(lua_State* source, lua_State* destination, int index)
{
    if (const float* vector = testScriptVector(source, index)) {
        pushScriptVector(destination, vector[0], vector[1], vector[2], vector[3]);
    } else if (const float* matrix = testScriptMatrix(source, index)) {
        Vectormath::Scalar::Aos::Matrix4 copy;
        std::copy(matrix, matrix + 16, copy.m_elements);
        pushScriptMatrix(destination, copy);
    } else if (const PScriptObjectRecord* object = checkScriptObject(source, index)) {
        // Only the handle and its class are copied: both states then refer to the same engine
        // object.
        pushScriptObject(destination, object->m_handle, object->m_classDescriptor);
    } else {
        printMessage(MessageWarning, "Unsupported user data being copied between script contexts\n");
    }
}

} // namespace

// After a failure the function, its arguments and the message are all gone. With a function at
// index 3 and two arguments above it, the top is 2 again.
bool callProtected(lua_State* state, int arguments, int results, const char* sourceName)
{
    const int code = lua_pcallk(state, arguments, results, 0, 0, nullptr);
    if (code == LUA_OK)
        return true;
    const char* message = lua_tolstring(state, -1, nullptr);
    if (!message)
        message = "(null)"; // an error value that is no text
    if (sourceName)
        printMessage(MessageError, "execute: lua_pcall failed - error code: %d\n%s (%s)\n", code, message, sourceName);
    else
        printMessage(MessageError, "execute: lua_pcall failed - error code: %d\n%s\n", code, message);
    lua_settop(state, -2);
    return false;
}

void logTextOnTop(lua_State* state)
{
    // An empty stack has no top: index -1 would read below the stack.
    if (lua_gettop(state) == 0)
        return;
    if (const char* text = lua_tolstring(state, -1, nullptr))
        printMessage(MessageInfo, "%s\n", text);
}

PResult copyScriptValues(lua_State* source, lua_State* destination, int first, int count)
{
    if (!source || !destination)
        return Result::NullPointer;
    // Pushing onto the stack being read would shift what a negative index names, and 0 is never a
    // stack index.
    if (source == destination || first == 0)
        return Result::InvalidArgument;
    if (count > 0 && !lua_checkstack(destination, count))
        return Result::UnknownError;
    for (int index = first; index < first + count; ++index) {
        const int type = lua_type(source, index);
        switch (type) {
        case LUA_TNONE:
            break;
        case LUA_TNIL:
            lua_pushnil(destination);
            break;
        case LUA_TBOOLEAN:
            lua_pushboolean(destination, lua_toboolean(source, index));
            break;
        case LUA_TLIGHTUSERDATA:
            lua_pushlightuserdata(destination, lua_touserdata(source, index));
            break;
        case LUA_TNUMBER:
            lua_pushnumber(destination, lua_tonumberx(source, index, nullptr));
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            // The length travels along because a Lua string may hold zero bytes; the type is
            // already a string, so lua_tolstring converts nothing in the source.
            const char* text = lua_tolstring(source, index, &length);
            lua_pushlstring(destination, text, length);
            break;
        }
        case LUA_TUSERDATA:
            copyUserdata(source, destination, index);
            break;
        default:
            printMessage(MessageWarning, "Unsupported type being copied between script contexts: '%s'\n",
                         lua_typename(source, type));
            break;
        }
    }
    return Result::Ok;
}

} // namespace Vudad::PScripting
