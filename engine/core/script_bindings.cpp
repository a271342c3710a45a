/*
 * Exposes reflected classes to Lua through three metatables and a set of global functions. An
 * access on an object goes from its descriptor to a method, returned as a closure, or to a data
 * member, which converts the value itself. Vectors and matrices are read straight from their
 * floats. openScriptBindings takes the functions from the global namespace, so classes must be
 * registered before it runs.
 */
#include "engine/core/script_bindings.h"

#include <cstring>

#include <lauxlib.h>
#include <lua.h>

#include "engine/core/caller.h"
#include "engine/core/maths_reflection.h"
#include "engine/core/namespace.h"
#include "engine/core/script_object.h"
#include "engine/core/script_vector.h"

namespace Vudad::PScripting {

namespace {

int callCaller(lua_State* state)
{
    // pushCaller stored the caller as the closure's only upvalue, as a bare pointer, so the caller
    // must outlive the Lua state's use of it.
    return static_cast<PCaller*>(lua_touserdata(state, lua_upvalueindex(1)))->callFromScript(state);
}

void pushCaller(lua_State* state, PCaller* caller)
{
    lua_pushlightuserdata(state, caller);
    lua_pushcclosure(state, &callCaller, 1);
}

const char* keyName(lua_State* state)
{
    // The type is tested first because lua_tolstring would convert a number key in place.
    return lua_type(state, 2) == LUA_TSTRING ? lua_tolstring(state, 2, nullptr) : nullptr;
}

// Method lookups see one class's own methods, so the walk goes up through the parents.
PClassMethod* findMethodUpwards(const PClassDescriptor* descriptor, const char* name)
{
    for (; descriptor; descriptor = descriptor->m_parent)
        if (PClassMethod* method = descriptor->findMethod(name); method && method->m_caller)
            return method;
    return nullptr;
}

int indexObject(lua_State* state)
{
    const PScriptObjectRecord* object = checkScriptObject(state, 1);
    const char* name = keyName(state);
    if (!object || !object->m_classDescriptor || !name)
        return 0;
    // Methods come first, so one hides a data member of the same name, and it is found even when
    // the handle is null.
    if (PClassMethod* method = findMethodUpwards(object->m_classDescriptor, name)) {
        pushCaller(state, method->m_caller);
        return 1;
    }
    PClassDataMember* member = object->m_classDescriptor->findDataMember(name);
    if (!member || !object->m_handle)
        return 0;
    member->pushToScript(state, object->m_handle);
    return 1;
}

int setObjectMember(lua_State* state)
{
    const PScriptObjectRecord* object = checkScriptObject(state, 1);
    const char* name = keyName(state);
    PClassDataMember* member =
        object && object->m_classDescriptor && name ? object->m_classDescriptor->findDataMember(name) : nullptr;
    if (!member || !object->m_handle)
        return luaL_error(state, "No data member \"%s\" to set on this object.\n", name ? name : "?");
    // Trims the stack to object, key and value, leaving the value on top for readFromScript, which
    // is given no index.
    lua_settop(state, 3);
    member->readFromScript(state, object->m_handle);
    return 0;
}

int indexVector(lua_State* state)
{
    const float* vector = testScriptVector(state, 1);
    const char* name = keyName(state);
    if (!vector || !name)
        return 0;
    static constexpr const char kComponents[] = "xyzw";
    // A one-letter key is a component: "y" is at position 1 in "xyzw" and reads vector[1]. Other
    // letters give nil, and longer keys are looked up as methods.
    if (name[0] && !name[1]) {
        const char* component = std::strchr(kComponents, name[0]);
        if (!component)
            return 0;
        lua_pushnumber(state, vector[component - kComponents]);
        return 1;
    }
    PClassMethod* setter = getClassDescriptor<Vectormath::Scalar::Aos::Vector4>()->findMethod(name);
    if (!setter)
        return 0;
    pushCaller(state, setter->m_caller);
    return 1;
}

int indexMatrix(lua_State* state)
{
    const float* matrix = testScriptMatrix(state, 1);
    if (!matrix || lua_type(state, 2) != LUA_TNUMBER)
        return 0;
    const lua_Integer element = lua_tointegerx(state, 2, nullptr);
    // Lua counts from 1, so keys 1 to 16 read matrix[0] to matrix[15].
    if (element < 1 || element > 16)
        return 0;
    lua_pushnumber(state, matrix[element - 1]);
    return 1;
}

struct PMetatable
{
    const char* name;
    lua_CFunction index;
    lua_CFunction newIndex;
};

constexpr PMetatable kMetatables[] = {
    {"VudadObject", &indexObject, &setObjectMember},
    {"Vector", &indexVector, nullptr},
    {"Matrix", &indexMatrix, nullptr},
};

void installMetatable(lua_State* state, const PMetatable& metatable)
{
    luaL_newmetatable(state, metatable.name);
    lua_pushcfunction(state, metatable.index);
    lua_setfield(state, -2, "__index");
    if (metatable.newIndex) {
        lua_pushcfunction(state, metatable.newIndex);
        lua_setfield(state, -2, "__newindex");
    }
    // Pops the metatable; the registry still holds it under its name.
    lua_settop(state, -2);
}

} // namespace

void openScriptBindings(lua_State* state)
{
    lua_checkstack(state, 4);
    for (const PMetatable& metatable : kMetatables)
        installMetatable(state, metatable);
    for (PClassDescriptor* descriptor : PNamespace::GetGlobalNamespace().getClasses())
        for (PClassMethod* function : descriptor->m_functions)
            if (function->m_name && function->m_caller) {
                // A name used by two classes ends up bound to the one visited last.
                pushCaller(state, function->m_caller);
                lua_setglobal(state, function->m_name);
            }
}

} // namespace Vudad::PScripting
