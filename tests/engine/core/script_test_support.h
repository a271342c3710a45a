#pragma once

#include <cstring>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>

#include "engine/core/script_bindings.h"
#include "engine/core/script_scheduler.h"
#include "engine/core/utility_scripting.h"
#include "tests/engine/core/reflection_test_support.h"

namespace ScriptTest {

// An engine object for scripts to work on (reflected in script_test_classes.cpp).
struct Crate : Vudad::PBase
{
    int32_t m_weight = 7;

    int32_t getWeight() const { return m_weight; }
};

} // namespace ScriptTest

VUDAD_DECLARE_CLASS_DESCRIPTOR(ScriptTest::Crate)

namespace ScriptTest {

// The chunk's text and the names of the functions it defines, under the name "crate.lua".
inline void setScript(Vudad::PScripting::PScript& script, const char* source,
                      std::initializer_list<const char*> functions = {})
{
    const uint32_t size = uint32_t(std::strlen(source));
    ASSERT_EQ(script.m_scriptChunk.resize(size), Vudad::Result::Ok);
    if (size)
        std::memcpy(script.m_scriptChunk.m_els, source, size);
    ASSERT_EQ(script.m_functionNames.resize(uint32_t(functions.size())), Vudad::Result::Ok);
    uint32_t i = 0;
    for (const char* name : functions)
        script.m_functionNames.m_els[i++].assign(name);
    script.m_sourceName.assign("crate.lua");
}

// The descriptors of the core and script classes, as static start-up builds them.
inline void constructScriptClassDescriptors()
{
    using namespace Vudad;
    using namespace Vudad::PScripting;
    ReflectionTest::constructCoreClassDescriptors();
    constructClassDescriptor<PScriptCallbackHandler>();
    constructClassDescriptor<PScript>();
    constructClassDescriptor<PAsyncProcessHeader>();
    constructClassDescriptor<PScheduler>();
    constructClassDescriptor<PClassCallableMethodScript>();
}

// The script classes and Crate, registered.
inline void constructCrateClass()
{
    constructScriptClassDescriptors();
    Vudad::constructClassDescriptor<Crate>();
    Vudad::getClassDescriptor<Crate>()->registerMembers();
}

// A Lua state as a program makes one (the engine makes none): the scripting module's
// classes registered and its libraries opened, then the engine's bindings. Classes
// registered later have no globals in it.
class LuaState
{
public:
    LuaState()
    {
        constructScriptClassDescriptors();
        Vudad::PScripting::PUtilityScripting module;
        module.initialize();
        const auto& libraries = module.getLibraries();
        for (uint32_t i = 0; i < libraries.getCount(); ++i) {
            luaL_requiref(L, libraries.m_els[i].name, libraries.m_els[i].open, 1);
            lua_settop(L, 0);
        }
        Vudad::PScripting::openScriptBindings(L);
    }
    ~LuaState() { lua_close(L); }
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    // Runs a chunk (named after its text unless a name is given); its error message, or ""
    // when it ran.
    std::string run(const char* code, const char* name = nullptr)
    {
        if (luaL_loadbufferx(L, code, std::strlen(code), name ? name : code, nullptr) == LUA_OK &&
            lua_pcall(L, 0, LUA_MULTRET, 0) == LUA_OK)
            return "";
        std::string error = lua_tostring(L, -1);
        lua_settop(L, -2);
        return error;
    }
    // The global's number (0 when it is none).
    double number(const char* global)
    {
        lua_getglobal(L, global);
        const double value = lua_tonumberx(L, -1, nullptr);
        lua_settop(L, -2);
        return value;
    }

    lua_State* const L = luaL_newstate();
};

} // namespace ScriptTest
