/*
 * Checks the reflected primitive types: what their descriptors report, how they reverse bytes, and
 * how values cross between C++ and Lua. A script test either pushes a number and lets the type
 * read it into C++ memory, or lets the type push a C++ value and inspects the Lua stack
 * afterwards. The two helper templates open a fresh state per call, so no stack content leaks from
 * one check to the next. Unimplemented operations are observed through captured log messages.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>

#include "engine/core/basic_types.h"
#include "tests/engine/core/reflection_test_support.h"

using namespace Vudad;
using namespace ReflectionTest;

namespace {

struct LuaState
{
    lua_State* state = luaL_newstate();
    ~LuaState() { lua_close(state); }
};

template <typename T>
T readFromNumber(lua_Integer number)
{
    LuaState lua;
    lua_pushinteger(lua.state, number);
    T value{};
    getType<T>()->getValueFromScriptContext(lua.state, &value);
    // An empty stack here means that reading a value also pops it.
    EXPECT_EQ(lua_gettop(lua.state), 0);
    return value;
}

template <typename T>
lua_Integer pushedInteger(T value)
{
    LuaState lua;
    getType<T>()->putValueToScriptContext(lua.state, &value);
    // The integer is copied out before lua is destroyed and closes the state.
    return lua_tointegerx(lua.state, -1, nullptr);
}

} // namespace

TEST(BasicTypes, NamesSizesAndAlignments)
{
    struct Row
    {
        PType* type;
        const char* name;
        uint32_t size;
    };
    const Row rows[] = {
        {getType<bool>(), "bool", 1},       {getType<PChar>(), "PChar", 1},       {getType<PUInt8>(), "PUInt8", 1},
        {getType<PInt16>(), "PInt16", 2},   {getType<PUInt16>(), "PUInt16", 2},   {getType<PInt32>(), "PInt32", 4},
        {getType<PUInt32>(), "PUInt32", 4}, {getType<PUInt64>(), "PUInt64", 8},   {getType<PInt64>(), "PInt64", 8},
        {getType<float>(), "float", 4},     {getType<double>(), "double", 8},     {getType<PUInt128>(), "PUInt128", 16},
        {getType<PResultTypeTag>(), "Vudad::PResult", 4},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(row.type->getName(), row.name);
        EXPECT_EQ(row.type->getSize(), row.size) << row.name;
        // Alignment equals size in this table, so one column serves both, up to 16 for PUInt128.
        EXPECT_EQ(row.type->getAlignment(), row.size) << row.name;
        EXPECT_EQ(row.type->getClassDescriptorView(), nullptr);
        EXPECT_EQ(row.type->getNamedSemanticView(), nullptr);
    }
}

TEST(BasicTypes, SwapsReverseAllBytes)
{
    uint32_t word = 0x01020304;
    EXPECT_TRUE(getType<PUInt32>()->swapEndianness(&word, false));
    EXPECT_EQ(word, 0x04030201u);
    // The swap runs across all 16 bytes, so the low half ends up reversed in the high half, and
    // the zero high half moves down.
    PQWord wide{0x0102030405060708ull, 0};
    EXPECT_TRUE(getType<PUInt128>()->swapEndianness(&wide, true));
    EXPECT_EQ(wide.m_low, 0u);
    EXPECT_EQ(wide.m_high, 0x0807060504030201ull);
    uint8_t byte = 9;
    EXPECT_TRUE(getType<PUInt8>()->swapEndianness(&byte, true));
    EXPECT_EQ(byte, 9);
}

TEST(BasicTypes, ScriptIntegersKeepWidthAndSign)
{
    // Out-of-range numbers wrap to the width of the type: 300 - 256 = 44, and below 200 - 256 =
    // -56 for the signed PChar.
    EXPECT_EQ(readFromNumber<PUInt8>(300), 44);
    EXPECT_EQ(readFromNumber<PChar>(200), PChar(-56));
    EXPECT_EQ(readFromNumber<PUInt32>(-1), 0xFFFFFFFFu);
    EXPECT_EQ(readFromNumber<PUInt64>(-2), 0xFFFFFFFFFFFFFFFEull);
    PQWord wide = readFromNumber<PUInt128>(5);
    EXPECT_EQ(wide.m_low, 5u);
    EXPECT_EQ(wide.m_high, 0u);

    // A 32-bit unsigned value is pushed as a signed one, so 0xFFFFFFFF arrives as -1, while 250
    // fits and stays positive.
    EXPECT_EQ(pushedInteger<PUInt32>(0xFFFFFFFFu), -1);
    EXPECT_EQ(pushedInteger<PUInt8>(250), 250);
    EXPECT_EQ(pushedInteger<PChar>(PChar(-3)), -3);
    EXPECT_EQ(pushedInteger<PUInt64>(0x1FFFFFFFFull), -1); // the low 32 bits, read as signed
}

TEST(BasicTypes, ScriptNumbersAndBools)
{
    LuaState lua;
    lua_pushnumber(lua.state, 0.1);
    float narrowed = 0;
    getType<float>()->getValueFromScriptContext(lua.state, &narrowed);
    EXPECT_EQ(narrowed, 0.1f);
    lua_pushboolean(lua.state, 1);
    bool flag = false;
    getType<bool>()->getValueFromScriptContext(lua.state, &flag);
    EXPECT_TRUE(flag);
    double value = 2.5;
    getType<double>()->putValueToScriptContext(lua.state, &value);
    EXPECT_EQ(lua_tonumberx(lua.state, -1, nullptr), 2.5);
}

TEST(BasicTypes, ObjectPointerSlotsAreNotImplemented)
{
    LuaState lua;
    // This one integer is a marker: the stack height must still be 1 after both pointer calls, so
    // neither pops nor pushes.
    lua_pushinteger(lua.state, 1);
    LogCapture log;
    int32_t* slot = nullptr;
    getType<PInt32>()->getPointerFromScriptContext(lua.state, &slot);
    getType<PInt32>()->putPointerToScriptContext(lua.state, &slot);
    EXPECT_TRUE(log.contains(MessageInfo, "Type::getPointerFromScriptContext: Not implemented for 'PInt32' type"));
    EXPECT_TRUE(log.contains(MessageInfo, "Type::putPointerToScriptContext: Not implemented for 'PInt32' type"));
    EXPECT_EQ(lua_gettop(lua.state), 1);

    // A type built with a null name is logged as 'Unnamed'.
    PType unnamed(nullptr, 4, 4);
    unnamed.getValueFromScriptContext(lua.state, &slot);
    EXPECT_TRUE(log.contains(MessageInfo, "Type::getValueFromScriptContext: Not implemented for 'Unnamed' type"));
}
