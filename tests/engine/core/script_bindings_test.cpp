/*
 * Runs small Lua chunks against native objects to check how scripts find inherited methods, read
 * and write data members, and call class functions published as Lua globals. The fixture builds
 * the class descriptors, registers Box and BigBox, creates the Lua state and only then registers
 * LateBox, an order that decides which functions the state knows. Each test prepares the native
 * objects, runs a chunk and reads the outcome from globals or from the objects themselves.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "engine/core/script_object.h"
#include "tests/engine/core/script_test_support.h"

namespace BindingTest {

struct Box : Vudad::PBase
{
    int32_t m_size = 3;
    Box* m_inner = nullptr;

    int32_t twice() const { return m_size * 2; }
    static int32_t Count() { return 11; }
};

struct BigBox : Box
{
};

// Registered after the state was made: its function is no global there.
struct LateBox : Vudad::PBase
{
    static int32_t Late() { return 1; }
};

} // namespace BindingTest

VUDAD_CLASS_BEGIN(BindingTest::Box, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_size, 0)
    VUDAD_MEMBER(m_inner, 0)
    VUDAD_METHOD("twice", &Class::twice)
    VUDAD_FUNCTION("CountBoxes", &Class::Count)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(BindingTest::BigBox, BindingTest::Box, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(BindingTest::LateBox, Vudad::PBase, Concrete)
    VUDAD_FUNCTION("LateBoxes", &Class::Late)
VUDAD_CLASS_END()

using namespace Vudad;
using namespace BindingTest;

namespace {

class ScriptBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        ScriptTest::constructScriptClassDescriptors();
        constructClassDescriptor<Box>();
        constructClassDescriptor<BigBox>();
        constructClassDescriptor<LateBox>();
        getClassDescriptor<Box>()->registerMembers();
        getClassDescriptor<BigBox>()->registerMembers();
        // Class functions become globals of a state when it is created, so CountBoxes must be
        // registered before this line and LateBoxes after it.
        lua = std::make_unique<ScriptTest::LuaState>();
        getClassDescriptor<LateBox>()->registerMembers();
        pushScriptObject(lua->L, &big, getClassDescriptor<BigBox>());
        lua_setglobal(lua->L, "big");
    }

    std::unique_ptr<ScriptTest::LuaState> lua;
    BigBox big;
    Box inner;
};

} // namespace

TEST_F(ScriptBindings, ObjectsFindMethodsUpTheirParentsAndReadTheirMembers)
{
    big.m_size = 5;
    big.m_inner = &inner;
    // BigBox registers nothing itself, so both names resolve on Box: twice gives 5 * 2 = 10.
    // Unknown names and integer keys read as nil instead of raising an error.
    ASSERT_EQ(lua->run("twice = big:twice()\n"
                       "size = big.m_size\n"
                       "innerSize = big.m_inner.m_size\n"
                       "unknown = big.nothing == nil and big[1] == nil\n"
                       "boxes = CountBoxes()\n"
                       "late = LateBoxes == nil\n"),
              "");
    EXPECT_EQ(lua->number("twice"), 10);
    EXPECT_EQ(lua->number("size"), 5);
    EXPECT_EQ(lua->number("innerSize"), 3);
    EXPECT_EQ(lua->number("boxes"), 11);
    for (const char* name : {"unknown", "late"}) {
        lua_getglobal(lua->L, name);
        EXPECT_TRUE(lua_toboolean(lua->L, -1)) << name;
    }
}

TEST_F(ScriptBindings, ScriptsSetDataMembersAndAreToldOfOnesThatDoNotExist)
{
    ASSERT_EQ(lua->run("big.m_size = 8"), "");
    EXPECT_EQ(big.m_size, 8);
    pushScriptObject(lua->L, &inner, getClassDescriptor<Box>());
    lua_setglobal(lua->L, "inner");
    ASSERT_EQ(lua->run("big.m_inner = inner"), "");
    EXPECT_EQ(big.m_inner, &inner);
    // Unlike a read, a write to an unknown member raises an error.
    EXPECT_EQ(lua->run("big.m_colour = 1", "=set"), "set:1: No data member \"m_colour\" to set on this object.\n");
}
