#pragma once

#include <type_traits>

// The engine's value types for 3D maths. Plain records of floats, 4-byte aligned, so that they can
// be stored in cluster files and copied to script values element by element. Matrices are
// column-major; a Matrix4's fourth column is the translation.
namespace Vudad::Vectormath::Scalar::Aos {

namespace Detail {

// Four floats x, y, z, w. The setters return the derived object so calls chain the way scripts
// see them; w is reachable by name only where it takes part in the type's arithmetic.
template <class Derived, bool HasW> struct FloatQuad
{
    float m_elements[4]{};

    float getX() const { return m_elements[0]; }
    float getY() const { return m_elements[1]; }
    float getZ() const { return m_elements[2]; }
    float getW() const requires HasW { return m_elements[3]; }

    Derived& setX(float value) { return setElement(0, value); }
    Derived& setY(float value) { return setElement(1, value); }
    Derived& setZ(float value) { return setElement(2, value); }
    Derived& setW(float value) requires HasW { return setElement(3, value); }

    float operator[](int index) const { return m_elements[index]; }
    float& operator[](int index) { return m_elements[index]; }

private:
    Derived& setElement(int index, float value)
    {
        m_elements[index] = value;
        return static_cast<Derived&>(*this);
    }
};

} // namespace Detail

// x, y, z and a fourth float that vector operations ignore (but copies keep).
class Vector3 : public Detail::FloatQuad<Vector3, false>
{
public:
    Vector3() = default;
    Vector3(float x, float y, float z) { setX(x).setY(y).setZ(z); }
};

// As Vector3; scripts see a point's w as 1.
class Point3 : public Detail::FloatQuad<Point3, false>
{
public:
    Point3() = default;
    Point3(float x, float y, float z) { setX(x).setY(y).setZ(z); }
};

class Vector4 : public Detail::FloatQuad<Vector4, true>
{
public:
    Vector4() = default;
    Vector4(float x, float y, float z, float w) { setX(x).setY(y).setZ(z).setW(w); }
};

class Quat : public Detail::FloatQuad<Quat, true>
{
public:
    Quat() = default;
    Quat(float x, float y, float z, float w) { setX(x).setY(y).setZ(z).setW(w); }
};

// Three columns, each laid out as a Vector3 (with its ignored fourth float).
class Matrix3
{
public:
    float m_elements[12]{};

    Matrix3() = default;
    Matrix3(const Vector3& c0, const Vector3& c1, const Vector3& c2);

    Vector3 getCol(int column) const;
    float get(int column, int row) const { return m_elements[column * 4 + row]; }
};

// Four columns c0..c3, each a Vector4; c3 is the translation.
class Matrix4
{
public:
    float m_elements[16]{};

    Matrix4() = default;
    Matrix4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3);
    Matrix4(const Matrix4&) = default;
    Matrix4& operator=(const Matrix4&) = default;

    static Matrix4 identity();
    // Maps x in [left, right], y in [bottom, top] and z in [-near, -far] onto [-1, 1].
    static Matrix4 orthographic(float left, float right, float bottom, float top, float nearPlane,
                                float farPlane);

    Vector4 getCol(int column) const;
    Matrix4& setCol(int column, const Vector4& value);
    float get(int column, int row) const { return m_elements[column * 4 + row]; }

    // This matrix times (x, y, z, 1).
    Vector4 transformPoint(float x, float y, float z) const;
    // This matrix times the 4-vector.
    Vector4 transform(const Vector4& vector) const;
    // This matrix times an affine one: the bottom row of `affine` is taken as (0, 0, 0, 1), unread.
    Matrix4 operator*(const Matrix4& affine) const;
};

// The inverse of the upper three rows taken as an affine transform; the bottom row is (0, 0, 0, 1).
// Nothing is checked: a singular matrix inverts to infinities.
Matrix4 affineInverse(const Matrix4& matrix);
Matrix4 transpose(const Matrix4& matrix);
// The general inverse by cofactors and one over the determinant; a singular matrix gives
// infinities or NaNs.
Matrix4 inverse(const Matrix4& matrix);

template <class T, unsigned Size>
constexpr bool
    kIsPlainFloatRecord = sizeof(T) == Size &&
                          alignof(T) == 4 && std::is_standard_layout_v<T>&& std::is_trivially_copyable_v<T>;
static_assert(kIsPlainFloatRecord<Vector3, 16> && kIsPlainFloatRecord<Point3, 16>);
static_assert(kIsPlainFloatRecord<Vector4, 16> && kIsPlainFloatRecord<Quat, 16>);
static_assert(kIsPlainFloatRecord<Matrix3, 48> && kIsPlainFloatRecord<Matrix4, 64>);

} // namespace Vudad::Vectormath::Scalar::Aos
