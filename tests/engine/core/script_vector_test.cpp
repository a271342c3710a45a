/*
 * Checks how vectors and matrices pass between C++ and Lua: pushed and popped on the stack,
 * through the callers of reflected setters, through class descriptors and from running scripts.
 * The fixture gives each test a Lua state of its own; a test puts values on that stack and
 * compares the floats behind the userdata. Vectors are compared as four floats and matrices as
 * sixteen, so the elements a narrower C++ type lacks are checked as well.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/maths_reflection.h"
#include "engine/core/script_object.h"
#include "engine/core/script_vector.h"
#include "tests/engine/core/script_test_support.h"

using namespace Vudad;
using namespace Vudad::PScripting;
using namespace Vudad::Vectormath::Scalar::Aos;

namespace {

// Lua numbers are doubles here; the userdata keep floats, so a number read back from a
// "Vector" is the float nearest to what was written.
class ScriptMaths : public testing::Test
{
protected:
    // The name must be a reflected method of the class, since the lookup's result is used without
    // a check.
    static PCaller* method(PClassDescriptor* descriptor, const char* name)
    {
        return descriptor->findMethod(name)->m_caller;
    }
    // Copies the floats out so that a test can compare all four at once. The top value must be a
    // Vector, and it stays on the stack.
    std::vector<float> vectorOnTop()
    {
        const float* data = testScriptVector(L, -1);
        return std::vector<float>(data, data + 4);
    }
    std::vector<float> matrixOnTop()
    {
        const float* data = testScriptMatrix(L, -1);
        return std::vector<float>(data, data + 16);
    }
    // Reads nil as a vector and as a matrix, which gives the zero values, and checks that they
    // still hold only zeros. Run after a setter was called on something that is no Vector, it
    // shows that the setter did not write into them.
    bool zeroStaysZero()
    {
        lua_pushnil(L);
        const float* vector = getScriptVector(L);
        lua_pushnil(L);
        const float* matrix = getScriptMatrix(L);
        return std::vector<float>(vector, vector + 4) == std::vector<float>(4, 0.0f) &&
               std::vector<float>(matrix, matrix + 16) == std::vector<float>(16, 0.0f);
    }
    // Calls as Lua would: the receiver and the argument on the stack.
    int call(PCaller* caller, void (*pushReceiver)(lua_State*), double argument)
    {
        pushReceiver(L);
        lua_pushnumber(L, argument);
        return caller->callFromScript(L);
    }

    // Must stay declared before L: members are initialised in order of declaration, and L is
    // copied from this object.
    ScriptTest::LuaState lua;
    lua_State* L = lua.L;
};

} // namespace

TEST_F(ScriptMaths, ValuesOfAnotherKindReadAsZeroAndArePopped)
{
    // The vector stays at the bottom of the stack; the number, the table and the object go above
    // it.
    pushScriptVector(L, 1, 2, 3, 4);
    EXPECT_EQ(testScriptMatrix(L, -1), nullptr);
    lua_pushnumber(L, 5);
    lua_newtable(L);
    pushScriptObject(L, nullptr, getClassDescriptor<PBase>()); // a userdata of another metatable
    // Each read must pop exactly one value, whatever its kind: three reads take the stack from 4
    // values to 1, the vector.
    for (int i = 0; i < 3; ++i) {
        const float* data = getScriptVector(L);
        EXPECT_TRUE(isZeroScriptValue(data));
    }
    ASSERT_EQ(lua_gettop(L), 1);
    const float* vector = getScriptVector(L);
    EXPECT_FALSE(isZeroScriptValue(vector));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptMaths, SettersChangeTheReceiverAndReturnANewVectorWithTheTypesW)
{
    struct Case
    {
        PClassDescriptor* descriptor;
        const char* setter;
        // The floats of the returned vector. The receiver starts as 1, 2, 3, 9, so a 9 at the end
        // was carried over from it.
        std::vector<float> result;
    };
    // The fourth float depends on the type: 0 for Vector3, 1 for Point3, the receiver's own for
    // Quat, and for Vector4 here the number just set.
    const Case cases[] = {
        {getClassDescriptor<Vector3>(), "setY", {1, 0.25f, 3, 0}},
        {getClassDescriptor<Point3>(), "setZ", {1, 2, 0.25f, 1}},
        {getClassDescriptor<Vector4>(), "setW", {1, 2, 3, 0.25f}},
        {getClassDescriptor<Quat>(), "setX", {0.25f, 2, 3, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setter);
        pushScriptVector(L, 1, 2, 3, 9);
        const int receiver = lua_gettop(L);
        // A second reference to the same userdata goes in as the argument, so the first stays at a
        // known index and shows the change made in place.
        lua_pushvalue(L, receiver);
        lua_pushnumber(L, 0.25);
        ASSERT_EQ(method(c.descriptor, c.setter)->callFromScript(L), 1);
        EXPECT_EQ(vectorOnTop(), c.result);
        const float* changed = testScriptVector(L, receiver);
        // The setter's fourth letter gives the index: 'Y' - 'X' is 1 and 'Z' - 'X' is 2. W comes
        // before X in the alphabet, so it needs a case of its own.
        const int element = c.setter[3] == 'W' ? 3 : c.setter[3] - 'X';
        EXPECT_EQ(changed[element], 0.25f);
        // The type's 0 or 1 goes only into the returned vector; the receiver keeps its 9 unless
        // setW replaced it.
        EXPECT_EQ(changed[3], element == 3 ? 0.25f : 9.0f);
        lua_settop(L, 0);
    }

    // A receiver that is no Vector: a copy of zero takes the element.
    EXPECT_EQ(call(method(getClassDescriptor<Vector3>(), "setX"), [](lua_State* state) { lua_pushnumber(state, 8); },
                   0.1),
              1);
    EXPECT_EQ(vectorOnTop(), (std::vector<float>{0.1f, 0, 0, 0}));
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_TRUE(zeroStaysZero());
}

TEST_F(ScriptMaths, ScriptsReadVectorsAndMatricesAndCallTheVectorSetters)
{
    pushScriptVector(L, 0.1f, 2, 3, 4);
    lua_setglobal(L, "v");
    Matrix4 matrix;
    // Each element is its index plus one. Scripts count from 1, so m[1] is 1 and m[16] is 16,
    // which makes the sum below 17.
    for (int i = 0; i < 16; ++i)
        matrix.m_elements[i] = float(i + 1);
    pushScriptMatrix(L, matrix);
    lua_setglobal(L, "m");
    ASSERT_EQ(lua.run("x = v.x\n"
                      "w = v:setW(7).w\n"
                      "changed = v.w\n"
                      "sum = m[1] + m[16]\n"
                      "outside = m[17] == nil and m[0] == nil and v.q == nil\n"),
              "");
    EXPECT_EQ(lua.number("x"), double(0.1f)); // the float, widened
    EXPECT_EQ(lua.number("w"), 7);
    EXPECT_EQ(lua.number("changed"), 7);
    EXPECT_EQ(lua.number("sum"), 17);
    lua_getglobal(L, "outside");
    EXPECT_TRUE(lua_toboolean(L, -1));
}

TEST_F(ScriptMaths, WrapperSlotsExchangeTheScriptForms)
{
    Vector3 vector(1, 2, 3);
    // A mark in the float that a Vector3 does not use: it must neither reach the script, which
    // sees 0 there, nor be overwritten when a value is read back.
    vector[3] = 42;
    getClassDescriptor<Vector3>()->putValueToScriptContext(L, &vector);
    EXPECT_EQ(vectorOnTop(), (std::vector<float>{1, 2, 3, 0}));
    Point3 point(4, 5, 6);
    getClassDescriptor<Point3>()->putValueToScriptContext(L, &point);
    EXPECT_EQ(vectorOnTop(), (std::vector<float>{4, 5, 6, 1}));
    // The top of the stack is still the point 4, 5, 6, 1, so x becomes 4.
    getClassDescriptor<Vector3>()->getValueFromScriptContext(L, &vector);
    EXPECT_EQ(vector.getX(), 4);
    EXPECT_EQ(vector[3], 42); // its own fourth float is kept

    // The three vectors are columns. In the script's form each gets a 0 at its end, and a fourth
    // column 0, 0, 0, 1 follows.
    Matrix3 rotation(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9));
    getClassDescriptor<Matrix3>()->putValueToScriptContext(L, &rotation);
    EXPECT_EQ(matrixOnTop(), (std::vector<float>{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1}));
    Matrix3 read;
    getClassDescriptor<Matrix3>()->getValueFromScriptContext(L, &read);
    // Column 2, row 1, counted from 0: the middle number of the third vector.
    EXPECT_EQ(read.get(2, 1), 8);

    // The script sees the packed matrix in full: the translation lands in floats 12 to 14, with a
    // 1 after it.
    PMatrix4x3 packed(Matrix4::identity());
    packed.setTranslation(Vector3(1, 2, 3));
    getClassDescriptor<PMatrix4x3>()->putValueToScriptContext(L, &packed);
    EXPECT_EQ(matrixOnTop(), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
    lua_settop(L, 0);

    // Pointers: the userdata's own data; nil for null; null, never the zero value, otherwise.
    pushScriptVector(L, 1, 2, 3, 4);
    const float* data = testScriptVector(L, -1);
    // The read below pops this second reference; the first keeps the userdata alive, so data and
    // pointer stay valid.
    lua_pushvalue(L, -1);
    Vector4* pointer = nullptr;
    getClassDescriptor<Vector4>()->getPointerFromScriptContext(L, &pointer);
    EXPECT_EQ(static_cast<void*>(pointer), data);
    lua_pushnumber(L, 1);
    getClassDescriptor<Vector4>()->getPointerFromScriptContext(L, &pointer);
    EXPECT_EQ(pointer, nullptr);
    Matrix4* none = nullptr;
    getClassDescriptor<Matrix4>()->putPointerToScriptContext(L, &none);
    EXPECT_TRUE(lua_isnil(L, -1));
    // The vector and the nil. Both pointer reads popped the value they looked at.
    EXPECT_EQ(lua_gettop(L), 2);
}

TEST_F(ScriptMaths, APackedMatrixIsAnEngineObjectToScriptsThatSetItsTranslation)
{
    PMatrix4x3 packed(Matrix4::identity());
    // The script object refers to packed itself, so what the script sets shows up in this local
    // variable.
    pushScriptObject(L, reinterpret_cast<PBase*>(&packed), getClassDescriptor<PMatrix4x3>());
    lua_setglobal(L, "packed");
    pushScriptVector(L, 1, 2, 3, 4);
    lua_setglobal(L, "v");
    ASSERT_EQ(lua.run("m = packed:setTranslation(v)\n"
                      "t = m[13] + m[14] * 10 + m[15] * 100\n"),
              "");
    // 1 + 2 * 10 + 3 * 100: the weights make the order of the three numbers count, not just their
    // sum.
    EXPECT_EQ(lua.number("t"), 321);
    EXPECT_EQ(packed.m_elements[8], 1);
    EXPECT_EQ(packed.m_elements[10], 3);
    EXPECT_EQ(packed.m_elements[0], 0); // e0..e7 and e11 unchanged: the identity's packed form
    EXPECT_EQ(packed.m_elements[3], 1);

    // Read back as a value it must be an engine object of that class.
    PMatrix4x3 copy;
    lua_getglobal(L, "packed");
    getClassDescriptor<PMatrix4x3>()->getValueFromScriptContext(L, &copy);
    EXPECT_EQ(std::memcmp(copy.m_elements, packed.m_elements, sizeof(copy.m_elements)), 0);
    EXPECT_EQ(lua.run("m = v.setTranslation", "=lookup"), ""); // no such setter on a Vector
    lua_getglobal(L, "m");
    EXPECT_TRUE(lua_isnil(L, -1));

    // Missing arguments read as nil: no receiver means no call, a missing number is 0.
    ASSERT_EQ(lua.run("none = #{packed.setTranslation()}\n"
                      "y = v:setY().y\n"),
              "");
    // The table collects what the call returned; a length of 0 shows that no matrix came back.
    EXPECT_EQ(lua.number("none"), 0);
    EXPECT_EQ(lua.number("y"), 0);
    // Still the x set by the first script, so the call without a receiver changed nothing.
    EXPECT_EQ(packed.m_elements[8], 1);
}

TEST_F(ScriptMaths, TheRandomGeneratorIsAGlobalFunction)
{
    // The fixture's state was opened before this registration, so the test makes a second one,
    // which gets the function as a global.
    constructClassDescriptor<PRandom::PRandomGenerator>();
    getClassDescriptor<PRandom::PRandomGenerator>()->registerMembers();
    ScriptTest::LuaState withRandom;
    ASSERT_EQ(withRandom.run("r = GenerateRandomFloat01()"), "");
    const double r = withRandom.number("r");
    EXPECT_GE(r, 0.0);
    EXPECT_LE(r, 1.0);
    EXPECT_EQ(r, double(float(r))); // a float, widened
}
