/*
 * Implements the arithmetic behind the column-major matrix types, where element (column, row) sits
 * at index column * 4 + row. Products and point transforms all go through combineColumns, which
 * forms a weighted sum of a matrix's columns; the affine inverse uses it too, to carry the
 * translation back. Two inverses are offered: a short one from cross products that assumes an
 * affine matrix, and a full one from cofactors. Nothing here keeps state between calls, and
 * neither column indices nor determinants are checked, so callers must pass valid ones.
 */
#include "engine/core/vectormath.h"

#include <cstring>

namespace Vudad::Vectormath::Scalar::Aos {

namespace {

struct Xyz
{
    float x, y, z;
};

// Rows 0 to 2 of a column; row 3 is dropped, which is why affineInverse never sees the bottom row.
Xyz columnXyz(const Matrix4& m, int column)
{
    return {m.get(column, 0), m.get(column, 1), m.get(column, 2)};
}

Xyz cross(const Xyz& a, const Xyz& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Xyz& a, const Xyz& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// m.c0 x + m.c1 y + m.c2 z (+ m.c3 when `withTranslation`), all four rows, summed left to right.
Vector4 combineColumns(const Matrix4& m, float x, float y, float z, bool withTranslation)
{
    Vector4 result;
    for (int row = 0; row < 4; ++row) {
        float sum = m.get(0, row) * x + m.get(1, row) * y + m.get(2, row) * z;
        // Adding column 3 unscaled treats the input as having w = 1; without it the input is a
        // direction and translation has no effect.
        if (withTranslation)
            sum += m.get(3, row);
        result[row] = sum;
    }
    return result;
}

} // namespace

Matrix3::Matrix3(const Vector3& c0, const Vector3& c1, const Vector3& c2)
{
    // Each copy takes 16 bytes, so a column's ignored fourth float travels with it. The offsets 4
    // and 8 count floats, not bytes.
    std::memcpy(m_elements, c0.m_elements, sizeof(c0));
    std::memcpy(m_elements + 4, c1.m_elements, sizeof(c1));
    std::memcpy(m_elements + 8, c2.m_elements, sizeof(c2));
}

Vector3 Matrix3::getCol(int column) const
{
    // The column must be 0 to 2; a larger one would read past the twelve floats.
    Vector3 result;
    std::memcpy(result.m_elements, m_elements + column * 4, sizeof(result));
    return result;
}

Matrix4::Matrix4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
{
    // setCol returns the matrix itself, which lets the four writes chain.
    setCol(0, c0).setCol(1, c1).setCol(2, c2).setCol(3, c3);
}

Matrix4 Matrix4::identity()
{
    // Each inner brace is a column, not a row; the identity reads the same either way, but the
    // other matrices written like this do not.
    return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
}

Matrix4 Matrix4::orthographic(float left, float right, float bottom, float top, float nearPlane,
                              float farPlane)
{
    // Each reciprocal and each sum is rounded to float before it is used, so results match to the bit.
    const float inverseWidth = 1.0f / (right - left);
    const float inverseHeight = 1.0f / (top - bottom);
    // Near minus far is negative for the usual near < far, which flips the sign of z: with near 1
    // and far 3 the scale is -1 and the offset -2, so z = -1 gives -1 and z = -3 gives 1.
    const float inverseDepth = 1.0f / (nearPlane - farPlane);
    const float sumX = right + left;
    const float sumY = top + bottom;
    const float sumZ = nearPlane + farPlane;
    // With left 0 and right 4, inverseWidth is 0.25, the x scale 0.5 and the x offset -1, so x = 0
    // lands on -1 and x = 4 on 1. Equal opposite bounds divide by zero and leave non-finite
    // elements.
    return {{2 * inverseWidth, 0, 0, 0},
            {0, 2 * inverseHeight, 0, 0},
            {0, 0, 2 * inverseDepth, 0},
            {-sumX * inverseWidth, -sumY * inverseHeight, sumZ * inverseDepth, 1}};
}

Vector4 Matrix4::getCol(int column) const
{
    Vector4 result;
    std::memcpy(result.m_elements, m_elements + column * 4, sizeof(result));
    return result;
}

Matrix4& Matrix4::setCol(int column, const Vector4& value)
{
    std::memcpy(m_elements + column * 4, value.m_elements, sizeof(value));
    return *this;
}

Vector4 Matrix4::transformPoint(float x, float y, float z) const
{
    return combineColumns(*this, x, y, z, true);
}

Vector4 Matrix4::transform(const Vector4& vector) const
{
    // The first three terms are summed without translation because column 3 has to be weighted by
    // the vector's own w, not by 1.
    Vector4 result = combineColumns(*this, vector[0], vector[1], vector[2], false);
    for (int row = 0; row < 4; ++row)
        result[row] += get(3, row) * vector[3];
    return result;
}

Matrix4 Matrix4::operator*(const Matrix4& affine) const
{
    // The product applies `affine` first and this matrix second. Only its fourth column takes in
    // this matrix's translation, since the unread bottom row of `affine` counts as 0, 0, 0, 1.
    // This matrix may itself be a projection, because all four of its rows are combined.
    Matrix4 result;
    for (int column = 0; column < 4; ++column)
        result.setCol(column, combineColumns(*this, affine.get(column, 0), affine.get(column, 1),
                                             affine.get(column, 2), column == 3));
    return result;
}

Matrix4 affineInverse(const Matrix4& matrix)
{
    const Xyz a = columnXyz(matrix, 0);
    const Xyz b = columnXyz(matrix, 1);
    const Xyz c = columnXyz(matrix, 2);
    const Xyz t = columnXyz(matrix, 3);
    const Xyz p = cross(b, c);
    const Xyz q = cross(c, a);
    const Xyz r = cross(a, b);
    // c · (a × b) is the determinant of the upper 3x3 part, so the cross product already computed
    // for r is reused.
    const float inverseDeterminant = 1.0f / dot(c, r);

    // The rows of the inverse are p, q and r scaled by the inverse determinant.
    const Vector4 c0(p.x * inverseDeterminant, q.x * inverseDeterminant, r.x * inverseDeterminant, 0);
    const Vector4 c1(p.y * inverseDeterminant, q.y * inverseDeterminant, r.y * inverseDeterminant, 0);
    const Vector4 c2(p.z * inverseDeterminant, q.z * inverseDeterminant, r.z * inverseDeterminant, 0);
    Matrix4 result(c0, c1, c2, {0, 0, 0, 1});
    // The inverse translation is the old one taken through the inverted 3x3 part and negated. For
    // a uniform scale of 2 with translation (4, 0, 0), the scale inverts to 0.5, `moved` is (2, 0,
    // 0) and the new translation is (-2, 0, 0).
    const Vector4 moved = combineColumns(result, t.x, t.y, t.z, false);
    return result.setCol(3, {-moved.getX(), -moved.getY(), -moved.getZ(), 1});
}

Matrix4 transpose(const Matrix4& matrix)
{
    // Swapping the indices moves the x translation, at column 3 row 0, from element 12 to element
    // 3.
    Matrix4 result;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            result.m_elements[row * 4 + column] = matrix.get(column, row);
    return result;
}

Matrix4 inverse(const Matrix4& matrix)
{
    const float* m = matrix.m_elements;
    // Starts uninitialised; the sixteen assignments below fill every entry before the scaling loop
    // reads it. Each run of four assignments yields one row of the result.
    float c[16];
    // Cofactors of the transposed matrix (the adjugate), column-major like the matrix.
    c[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    c[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    c[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    c[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    c[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    c[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    c[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    c[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    c[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    c[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    c[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    c[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    // These are the bottom row. When m[3], m[7] and m[11] are 0, every term of c[3], c[7] and
    // c[11] vanishes, so an affine matrix keeps an affine inverse.
    c[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    c[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    c[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    c[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The determinant comes from the first column of the matrix and the first row of the adjugate,
    // so c must be complete in that row. For diagonal 2, 4, 5, 1, c[0] is 20, the determinant 40
    // and the first element of the inverse 20 / 40 = 0.5.
    const float inverseDeterminant = 1.0f / (m[0] * c[0] + m[1] * c[4] + m[2] * c[8] + m[3] * c[12]);
    Matrix4 result;
    for (int i = 0; i < 16; ++i)
        result.m_elements[i] = c[i] * inverseDeterminant;
    return result;
}

} // namespace Vudad::Vectormath::Scalar::Aos
