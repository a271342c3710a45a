#pragma once

#include <type_traits>

// Maths values in scripts: a "Vector" is a full userdata of four floats (x, y, z, w), a
// "Matrix" one of sixteen floats in Matrix4 order, each with the registry's metatable of
// that name. The userdata keep single-precision floats; Lua numbers read from them are
// doubles.

struct lua_State;

namespace Vudad::Vectormath::Scalar::Aos {
class Vector3;
class Point3;
class Vector4;
class Quat;
class Matrix3;
class Matrix4;
} // namespace Vudad::Vectormath::Scalar::Aos

namespace Vudad {

class PMatrix4;
class PMatrix4x3;

namespace PScripting {

// The data of the value at the stack index when it is a "Vector" ("Matrix"), else null. The
// stack is left as it was.
float* testScriptVector(lua_State* state, int index);
float* testScriptMatrix(lua_State* state, int index);
// Pops the top value and returns its data, or the shared zero value when it is of another
// kind. The zero value must never be written: see isZeroScriptValue.
float* getScriptVector(lua_State* state);
float* getScriptMatrix(lua_State* state);
bool isZeroScriptValue(const float* data);

void pushScriptVector(lua_State* state, float x, float y, float z, float w);
void pushScriptMatrix(lua_State* state, const Vectormath::Scalar::Aos::Matrix4& matrix);
// The Matrix4 with the Matrix3's columns (w = 0) and (0, 0, 0, 1) as fourth column.
void pushScriptMatrix3(lua_State* state, const Vectormath::Scalar::Aos::Matrix3& matrix);

} // namespace PScripting

// The maths types whose values cross into scripts as "Vector" or "Matrix".
template <typename T>
inline constexpr bool kIsScriptMathsValue =
    std::is_same_v<T, Vectormath::Scalar::Aos::Vector3> || std::is_same_v<T, Vectormath::Scalar::Aos::Point3> ||
    std::is_same_v<T, Vectormath::Scalar::Aos::Vector4> || std::is_same_v<T, Vectormath::Scalar::Aos::Quat> ||
    std::is_same_v<T, Vectormath::Scalar::Aos::Matrix3> || std::is_same_v<T, Vectormath::Scalar::Aos::Matrix4> ||
    std::is_same_v<T, PMatrix4> || std::is_same_v<T, PMatrix4x3>;

// The script form of one maths type (defined in script_vector.cpp for those types):
//   Vector3, Point3  x, y, z of a "Vector" (the target's fourth float kept); pushed with
//                    w = 0 (Vector3) or 1 (Point3)
//   Vector4, Quat    all four floats of a "Vector"
//   Matrix3          x, y, z of a "Matrix"'s first three columns; pushed by pushScriptMatrix3
//   Matrix4, PMatrix4 the sixteen floats of a "Matrix"
//   PMatrix4x3       read from an engine object of class PMatrix4x3 (the pointer accessor's
//                    errors; nil leaves the target); pushed as the "Matrix" of toMatrix4
// A value of another kind reads as zero.
template <typename T>
struct PScriptMathsValue
{
    static void read(lua_State* state, T& target);
    static void push(lua_State* state, const T& value);
};

} // namespace Vudad
