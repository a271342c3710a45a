/*
 * Moves maths values between C++ and Lua as full userdata of single-precision floats.
 * PScriptMathsValue picks its branch by type at compile time: read mostly goes through
 * getScriptVector or getScriptMatrix, which pop the value, and copies the floats into the target,
 * while push ends in pushUserdata. A value of the wrong kind yields the address of a shared zero
 * array, so readers copy without a null check. PMatrix4x3 differs in being read through an engine
 * object pointer.
 */
#include "engine/core/script_vector.h"

#include <cstring>

#include <lua.h>

#include "engine/core/maths_reflection.h"
#include "engine/core/script_object.h"

namespace Vudad {

namespace Aos = Vectormath::Scalar::Aos;

namespace PScripting {

namespace {

constexpr const char* kVectorMetatable = "Vector";
constexpr const char* kMatrixMetatable = "Matrix";
constexpr int kVectorFloats = 4;
constexpr int kMatrixFloats = 16;

// Stand-ins for values of the wrong kind; nothing may write them.
float g_zeroVector[kVectorFloats];
float g_zeroMatrix[kMatrixFloats];

// The value is popped before its data is used, so the pointer holds only while the script still
// refers to the value or until Lua next collects garbage. Copy the floats before calling Lua
// again.
float* popUserdata(lua_State* state, const char* metatable, float* zero)
{
    auto* data = static_cast<float*>(testScriptUserdata(state, -1, metatable));
    // A top of -2 drops exactly one value whatever its kind, so the stack balance does not depend
    // on the test.
    lua_settop(state, -2);
    return data ? data : zero;
}

void pushUserdata(lua_State* state, const char* metatable, const float* values, int count)
{
    std::memcpy(pushScriptUserdata(state, sizeof(float) * count, metatable), values, sizeof(float) * count);
}

} // namespace

float* testScriptVector(lua_State* state, int index)
{
    return static_cast<float*>(testScriptUserdata(state, index, kVectorMetatable));
}

float* testScriptMatrix(lua_State* state, int index)
{
    return static_cast<float*>(testScriptUserdata(state, index, kMatrixMetatable));
}

float* getScriptVector(lua_State* state)
{
    return popUserdata(state, kVectorMetatable, g_zeroVector);
}

float* getScriptMatrix(lua_State* state)
{
    return popUserdata(state, kMatrixMetatable, g_zeroMatrix);
}

// Compares addresses, not contents: a script's own Vector of 0, 0, 0, 0 gives false.
bool isZeroScriptValue(const float* data)
{
    return data == g_zeroVector || data == g_zeroMatrix;
}

void pushScriptVector(lua_State* state, float x, float y, float z, float w)
{
    const float values[kVectorFloats] = {x, y, z, w};
    pushUserdata(state, kVectorMetatable, values, kVectorFloats);
}

void pushScriptMatrix(lua_State* state, const Aos::Matrix4& matrix)
{
    pushUserdata(state, kMatrixMetatable, matrix.m_elements, kMatrixFloats);
}

void pushScriptMatrix3(lua_State* state, const Aos::Matrix3& matrix)
{
    Aos::Matrix4 square;
    // Matrix3 columns also lie four floats apart, so column 2 copies elements 8 to 10 and skips
    // 11.
    for (int column = 0; column < 3; ++column)
        std::memcpy(&square.m_elements[column * 4], &matrix.m_elements[column * 4], 3 * sizeof(float));
    square.m_elements[15] = 1;
    pushScriptMatrix(state, square);
}

} // namespace PScripting

template <typename T>
void PScriptMathsValue<T>::read(lua_State* state, T& target)
{
    if constexpr (std::is_same_v<T, Aos::Vector3> || std::is_same_v<T, Aos::Point3>) {
        std::memcpy(target.m_elements, PScripting::getScriptVector(state), 3 * sizeof(float));
    } else if constexpr (std::is_same_v<T, Aos::Vector4> || std::is_same_v<T, Aos::Quat>) {
        std::memcpy(target.m_elements, PScripting::getScriptVector(state), 4 * sizeof(float));
    } else if constexpr (std::is_same_v<T, Aos::Matrix3>) {
        const float* matrix = PScripting::getScriptMatrix(state);
        for (int column = 0; column < 3; ++column)
            std::memcpy(&target.m_elements[column * 4], &matrix[column * 4], 3 * sizeof(float));
    } else if constexpr (std::is_same_v<T, PMatrix4x3>) {
        PBase* object = getObjectPointerFromScript(state, getClassDescriptor<PMatrix4x3>());
        // Null leaves the target as it was, whereas the other branches overwrite it with zeros for
        // a wrong kind.
        if (object)
            std::memcpy(target.m_elements, reinterpret_cast<const PMatrix4x3*>(object)->m_elements,
                        sizeof(target.m_elements));
    } else {
        std::memcpy(target.m_elements, PScripting::getScriptMatrix(state), sizeof(target.m_elements));
    }
}

template <typename T>
void PScriptMathsValue<T>::push(lua_State* state, const T& value)
{
    // The last branch below serves both Matrix4 and PMatrix4, and its cast needs the two to share
    // one layout.
    const float* v = value.m_elements;
    if constexpr (std::is_same_v<T, Aos::Vector3>)
        PScripting::pushScriptVector(state, v[0], v[1], v[2], 0);
    else if constexpr (std::is_same_v<T, Aos::Point3>)
        PScripting::pushScriptVector(state, v[0], v[1], v[2], 1);
    else if constexpr (std::is_same_v<T, Aos::Vector4> || std::is_same_v<T, Aos::Quat>)
        PScripting::pushScriptVector(state, v[0], v[1], v[2], v[3]);
    else if constexpr (std::is_same_v<T, Aos::Matrix3>)
        PScripting::pushScriptMatrix3(state, value);
    else if constexpr (std::is_same_v<T, PMatrix4x3>)
        PScripting::pushScriptMatrix(state, value.toMatrix4());
    else
        PScripting::pushScriptMatrix(state, reinterpret_cast<const Aos::Matrix4&>(value));
}

// The member bodies live in this source file, so other sources can link only the types
// instantiated here. A new type also needs a fitting branch above, or it falls into the
// sixteen-float one.
template struct PScriptMathsValue<Aos::Vector3>;
template struct PScriptMathsValue<Aos::Point3>;
template struct PScriptMathsValue<Aos::Vector4>;
template struct PScriptMathsValue<Aos::Quat>;
template struct PScriptMathsValue<Aos::Matrix3>;
template struct PScriptMathsValue<Aos::Matrix4>;
template struct PScriptMathsValue<PMatrix4>;
template struct PScriptMathsValue<PMatrix4x3>;

} // namespace Vudad
