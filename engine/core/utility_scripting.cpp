#include "engine/core/utility_scripting.h"

#include "engine/core/random_generator.h"
#include "engine/core/script_scheduler.h"

#include <cmath>
#include <lauxlib.h>
#include <lualib.h>

namespace Vudad::PScripting {

namespace {

constexpr double kCrtRandMax = 0x7FFF;

// math.random over the C runtime's generator: in [0, 1) without arguments, in [1, u] with one,
// in [l, u] with two.
int mathRandom(lua_State* state)
{
    const double r = double(PRandom::crtRand() % 0x7FFF) / kCrtRandMax;
    switch (lua_gettop(state)) {
    case 0:
        lua_pushnumber(state, r);
        return 1;
    case 1: {
        const double upper = luaL_checknumber(state, 1);
        luaL_argcheck(state, 1.0 <= upper, 1, "interval is empty");
        lua_pushnumber(state, std::floor(r * upper) + 1.0);
        return 1;
    }
    case 2: {
        const double lower = luaL_checknumber(state, 1);
        const double upper = luaL_checknumber(state, 2);
        luaL_argcheck(state, lower <= upper, 2, "interval is empty");
        lua_pushnumber(state, std::floor(r * (upper - lower + 1.0)) + lower);
        return 1;
    }
    default:
        return luaL_error(state, "wrong number of arguments");
    }
}

// The seed, then one value drawn and dropped: the first after a seed follows the seed too closely.
int mathRandomSeed(lua_State* state)
{
    PRandom::crtSeed(luaL_checkunsigned(state, 1));
    PRandom::crtRand();
    return 0;
}

// Lua's math library, its random numbers drawn from the one generator the whole program shares.
int openMath(lua_State* state)
{
    luaopen_math(state);
    lua_pushcfunction(state, mathRandom);
    lua_setfield(state, -2, "random");
    lua_pushcfunction(state, mathRandomSeed);
    lua_setfield(state, -2, "randomseed");
    return 1;
}

} // namespace

PResult PUtilityScripting::initialize()
{
    runClassRegistrations({getClassDescriptor<PScript>(), getClassDescriptor<PScheduler>(),
                           getClassDescriptor<PAsyncProcessHeader>(),
                           getClassDescriptor<PClassCallableMethodScript>()});

    static constexpr PScriptLibrary kLibraries[] = {
        {"math", &openMath},
        {"bit32", &luaopen_bit32},
        {"string", &luaopen_string},
        {"coroutine", &luaopen_coroutine},
    };
    for (const PScriptLibrary& library : kLibraries) {
        const uint32_t count = m_libraries.getCount();
        if (m_libraries.resize(count + 1) == Result::Ok)
            m_libraries.m_els[count] = library;
    }
    return Result::Ok;
}

PResult PUtilityScripting::terminate()
{
    m_libraries.reset();
    return Result::Ok;
}

} // namespace Vudad::PScripting
