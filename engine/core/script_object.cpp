/*
 * Represents engine objects in Lua as userdata holding a handle and its class, told apart from
 * other userdata by a metatable kept in the registry. Pushing copies the two pointers only, so the
 * object's lifetime is not extended here. The pointer and reference readers take the value on top
 * of the stack and look for the required class along the parent chain; a mismatch raises a Lua
 * error, so they belong inside a protected call. The PScriptStack helpers at the end do the plain
 * stack work for the caller templates.
 */
#include "engine/core/script_object.h"

#include <lauxlib.h>
#include <lua.h>

#include "engine/core/class_descriptor.h"
#include "engine/core/log.h"
#include "engine/core/typed_object.h"

namespace Vudad {

namespace {

constexpr const char* kObjectMetatable = "VudadObject";

bool derivesFrom(const PClassDescriptor* found, const PClassDescriptor* required)
{
    for (; found; found = found->m_parent)
        if (found == required)
            return true;
    return false;
}

} // namespace

// The metatable must already be registered: a missing field reads as nil, which leaves the
// userdata without one, and testScriptUserdata then rejects it. The returned memory is not filled
// in yet and lives as long as Lua keeps the userdata.
void* pushScriptUserdata(lua_State* state, unsigned size, const char* metatable)
{
    lua_checkstack(state, 2); // the userdata, then its metatable for a moment
    void* data = lua_newuserdata(state, size);
    lua_getfield(state, LUA_REGISTRYINDEX, metatable);
    lua_setmetatable(state, -2);
    return data;
}

void* testScriptUserdata(lua_State* state, int index, const char* metatable)
{
    void* data = lua_touserdata(state, index);
    // Light userdata is a bare pointer with no block to read. lua_getmetatable pushes nothing when
    // there is none, so this return leaves the stack level.
    if (!data || lua_islightuserdata(state, index) || !lua_getmetatable(state, index))
        return nullptr;
    lua_getfield(state, LUA_REGISTRYINDEX, metatable);
    const bool matches = lua_rawequal(state, -1, -2) != 0;
    lua_settop(state, -3);
    return matches ? data : nullptr;
}

void pushScriptObject(lua_State* state, PBase* handle, PClassDescriptor* descriptor)
{
    *static_cast<PScriptObjectRecord*>(pushScriptUserdata(state, sizeof(PScriptObjectRecord), kObjectMetatable)) = {
        descriptor, handle};
}

PScriptObjectRecord* checkScriptObject(lua_State* state, int index)
{
    return static_cast<PScriptObjectRecord*>(testScriptUserdata(state, index, kObjectMetatable));
}

PBase* getObjectPointerFromScript(lua_State* state, PClassDescriptor* required)
{
    if (PScriptObjectRecord* record = checkScriptObject(state, -1)) {
        // Copied before the pop, after which Lua may collect the userdata that holds the record.
        PScriptObjectRecord object = *record;
        lua_settop(state, -2);
        if (!object.m_handle || !object.m_classDescriptor)
            return object.m_handle;
        if (!derivesFrom(object.m_classDescriptor, required))
            luaL_error(state,
                       "Object pointer obtained from script was of type \"%s\" when an object of type \"%s\" was "
                       "required.\n",
                       object.m_classDescriptor->m_name, required->m_name);
        return object.m_handle;
    }
    if (lua_isnil(state, -1)) {
        lua_settop(state, -2);
        return nullptr;
    }
    luaL_error(state, "Unable to obtain object pointer from script - found another type of data instead (Lua type %d)\n",
               lua_type(state, -1));
    return nullptr;
}

// Unlike the pointer variant this one has no null answer: nil raises an error too.
PBase* getObjectReferenceFromScript(lua_State* state, PClassDescriptor* required)
{
    PScriptObjectRecord* record = checkScriptObject(state, -1);
    PScriptObjectRecord object = record ? *record : PScriptObjectRecord{nullptr, nullptr};
    lua_settop(state, -2);
    // A null handle would make a null reference; it is refused like a value that is no object.
    if (object.m_classDescriptor && object.m_handle) {
        if (!derivesFrom(object.m_classDescriptor, required))
            luaL_error(state,
                       "Object obtained from script was of type \"%s\" when an object of type \"%s\" was required.\n",
                       object.m_classDescriptor->m_name, required->m_name);
        return object.m_handle;
    }
    if (!record)
        required->getDefaultObject();
    luaL_error(state, "Object obtained from script was not a Vudad Object when an object of type \"%s\" was required.\n",
               required->m_name);
    return nullptr;
}

PTypedObject readTypedObjectFromScript(lua_State* state)
{
    PClassDescriptor* base = getClassDescriptor<PBase>();
    if (PScriptObjectRecord* record = checkScriptObject(state, -1)) {
        // No class is required here; a record without one is reported as PBase.
        PTypedObject object{record->m_handle, record->m_classDescriptor ? record->m_classDescriptor : base};
        lua_settop(state, -2);
        return object;
    }
    return PTypedObject{nullptr, base};
}

PTypedObject takeTypedObjectFromArguments()
{
    printMessage(MessageWarning, "Returning default instance since objects cannot be passed via varargs.\n");
    return PTypedObject{nullptr, getClassDescriptor<PBase>()};
}

void pushTypedObject(lua_State* state, const PTypedObject& object)
{
    // A null object becomes nil, which getObjectPointerFromScript turns back into null.
    if (object.m_object)
        pushScriptObject(state, object.m_object, object.m_classDescriptor);
    else
        PScriptStack::pushNil(state);
}

namespace PScriptStack {

void ensureSpace(lua_State* state, int count)
{
    lua_checkstack(state, count);
}

// Only adds: with 1 value and a count of 3, two nils are pushed, while surplus values stay.
void padArguments(lua_State* state, int count)
{
    if (lua_gettop(state) < count) {
        lua_checkstack(state, count);
        lua_settop(state, count);
    }
}

void pushNil(lua_State* state)
{
    lua_checkstack(state, 1);
    lua_pushnil(state);
}

// Reserves no slot, unlike pushNil, so the caller needs one free beforehand; a null text is pushed
// as nil.
void pushString(lua_State* state, const char* text)
{
    lua_pushstring(state, text);
}

const char* popString(lua_State* state)
{
    const char* text = lua_tolstring(state, -1, nullptr);
    lua_settop(state, -2);
    return text;
}

} // namespace PScriptStack

} // namespace Vudad
