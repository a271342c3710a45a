/*
 * Checks the vector types, matrix arithmetic, the orthographic projection and the affine inverse
 * against values worked out by hand. Matrices are written column by column, get takes the column
 * before the row, and the translation sits in column 3. A value placed in the wrong order here
 * would therefore test the transpose.
 */
#include "engine/core/vectormath.h"
#include "tests/engine/core/matrix_expect.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace Vudad::Vectormath::Scalar::Aos;

namespace {

// Columns (1, 2, 3, 4), (5, 6, 7, 8), (9, 10, 11, 12), (13, 14, 15, 16).
Matrix4 countingMatrix()
{
    // All sixteen values differ, so swapped indices show up: get(1, 0) is 5 while get(0, 1) is 2.
    return {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
}

TEST(VectorTypes, SettersStoreOneElementAndReturnTheObject)
{
    Vector3 vector(1, 2, 3);
    // The fourth float is given a value by hand to show that setY leaves it alone.
    vector.m_elements[3] = 7;
    EXPECT_EQ(&vector.setY(9), &vector);
    expectElementsNear(vector, Vector4(1, 9, 3, 7));

    Point3 point(1, 2, 3);
    point.setX(4).setZ(5);
    expectElementsNear(point, Vector4(4, 2, 5, 0));

    Quat quat(1, 2, 3, 4);
    EXPECT_EQ(&quat.setW(8), &quat);
    expectElementsNear(quat, Vector4(1, 2, 3, 8));
}

TEST(Matrix4Arithmetic, IdentityAndCopy)
{
    const Matrix4 identity = Matrix4::identity();
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(identity.get(column, row), column == row ? 1.0f : 0.0f);

    Matrix4 copy(countingMatrix());
    expectElementsNear(copy, countingMatrix());
    copy = identity;
    expectElementsNear(copy, identity);
}

// The point counts as having a fourth element of 1, so the last column is added once in each row:
// row 0 is 1 + 10 + 27 + 13 = 51, and row 3 is 4 + 16 + 36 + 16 = 72.
TEST(Matrix4Arithmetic, TransformPointAddsTheTranslationInAllFourRows)
{
    // c0 + 2 c1 + 3 c2 + c3.
    expectElementsNear(countingMatrix().transformPoint(1, 2, 3), Vector4(51, 58, 65, 72));
    expectElementsNear(countingMatrix().transformPoint(0, 0, 0), Vector4(13, 14, 15, 16));
}

TEST(Matrix4Arithmetic, ProductReadsOnlyTheUpperRowsOfTheRightOperand)
{
    // Scale (1, 2, 3) then translate (1, 1, 1); the bottom row holds junk that must not be read.
    const Matrix4 junkBottom{{1, 0, 0, 99}, {0, 2, 0, -5}, {0, 0, 3, 7}, {1, 1, 1, 42}};
    // The right operand's bottom row is taken as 0, 0, 0, 1. The first three columns are thus 1, 2
    // and 3 times those of the counting matrix, and the last is the sum of all four: 1 + 5 + 9 +
    // 13 = 28 at the top.
    const Matrix4 expected{{1, 2, 3, 4}, {10, 12, 14, 16}, {27, 30, 33, 36}, {28, 32, 36, 40}};
    expectElementsNear(countingMatrix() * junkBottom, expected);

    const Matrix4 cleanBottom{{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 3, 0}, {1, 1, 1, 1}};
    expectElementsNear(countingMatrix() * cleanBottom, expected);
    expectElementsNear(countingMatrix() * Matrix4::identity(), countingMatrix());
}

TEST(Orthographic, CameraDefaults)
{
    const Matrix4 projection = Matrix4::orthographic(-2, 2, -1, 1, 0.1f, 10000);
    // 2 / (right - left) = 2 / 4, and below it 2 / (top - bottom) = 2 / 2.
    EXPECT_EQ(projection.get(0, 0), 0.5f);
    EXPECT_EQ(projection.get(1, 1), 1.0f);
    // The expected value is computed in double and then rounded, so it may differ in the last bits
    // from float arithmetic; an exact comparison would be too strict.
    EXPECT_FLOAT_EQ(projection.get(2, 2), float(2 / (0.1 - 10000)));
    expectElementsNear(projection.getCol(3), Vector4(0, 0, float((0.1 + 10000) / (0.1 - 10000)), 1), 1e-6f);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (column != row && column != 3) {
                EXPECT_EQ(projection.get(column, row), 0.0f) << column << "," << row;
            }
}

TEST(Orthographic, MapsTheViewBoxOntoTheUnitCube)
{
    // x in [0, 4], y in [0, 2], depth 1 to 3: 1/width 0.25, 1/height 0.5, 1/(near - far) -0.5.
    const Matrix4 projection = Matrix4::orthographic(0, 4, 0, 2, 1, 3);
    // The scales are twice the reciprocals: 0.5, 1 and -1. The last column is -(0 + 4) * 0.25 =
    // -1, -(0 + 2) * 0.5 = -1 and (1 + 3) * -0.5 = -2.
    expectElementsNear(projection, Matrix4({0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {-1, -1, -2, 1}));

    struct Case
    {
        float x, y, z;
        Vector4 clip;
    };
    // The view looks along minus z, so depth 1 is z = -1 and gives 1 - 2 = -1, while depth 3 is z
    // = -3 and gives 3 - 2 = 1.
    const Case cases[] = {
        {0, 0, -1, {-1, -1, -1, 1}},
        {4, 2, -3, {1, 1, 1, 1}},
        {2, 1, -2, {0, 0, 0, 1}},
        {1, 1.5f, -1.5f, {-0.5f, 0.5f, -0.5f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
        expectElementsNear(projection.transformPoint(c.x, c.y, c.z), c.clip);
    }
}

TEST(AffineInverse, HandWorkedCases)
{
    struct Case
    {
        const char* name;
        Matrix4 matrix;
        Matrix4 inverse;
    };
    // The inverse translation is the negated one taken through the inverted axes. With scales 2, 4
    // and 0.5, the move (2, 4, 6) becomes -2 / 2 = -1, -4 / 4 = -1 and -6 / 0.5 = -12.
    const Case cases[] = {
        {"translation",
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -2, -3, 1}}},
        {"rotation about z inverts to its transpose",
         {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
         {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"scale and translation",
         {{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 0.5f, 0}, {2, 4, 6, 1}},
         {{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 2, 0}, {-1, -1, -12, 1}}},
        {"rotation and translation",
         {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {3, 0, 0, 1}},
         {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 3, 0, 1}}},
        {"bottom row is not read",
         {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}, {1, 2, 3, 8}},
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -2, -3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectElementsNear(affineInverse(c.matrix), c.inverse);
    }
}

TEST(AffineInverse, ProductWithTheInverseIsTheIdentity)
{
    const float s = std::sin(0.5f), k = std::cos(0.5f);
    const Matrix4 cases[] = {
        {{2, 0.5f, -1, 0}, {0.3f, 1.5f, 0.2f, 0}, {-0.7f, 0.1f, 3, 0}, {10, -20, 5, 1}},
        {{k, s, 0, 0}, {-s, k, 0, 0}, {0, 0, 1, 0}, {-640, 360, 0, 1}},                 // camera roll
        {{0.01f, 0, 0, 0}, {0, 100, 0, 0}, {0, 0.5f, 1, 0}, {0.25f, 0, -1000, 1}},      // extremes, shear
        {{k * 3, 0, -s * 3, 0}, {0, 0.5f, 0, 0}, {s, 0, k, 0}, {1e3f, 2e3f, -3e3f, 1}}, // yaw and scale
    };
    for (const Matrix4& matrix : cases) {
        SCOPED_TRACE(testing::Message() << "first column " << matrix.get(0, 0) << "," << matrix.get(0, 1));
        // Float rounding grows with the distance moved.
        const float reach =
            std::max({std::abs(matrix.get(3, 0)), std::abs(matrix.get(3, 1)), std::abs(matrix.get(3, 2))});
        // A translation of 1000 allows an error of about 0.001, while a matrix that moves nothing
        // would be held to 0.00001.
        const float tolerance = 1e-5f + 1e-6f * reach;
        const Matrix4 inverse = affineInverse(matrix);
        // Both orders are checked, since matrix products do not commute and an error may show in
        // only one of them.
        expectElementsNear(matrix * inverse, Matrix4::identity(), tolerance);
        expectElementsNear(inverse * matrix, Matrix4::identity(), tolerance);
        expectElementsNear(affineInverse(inverse), matrix, tolerance);
    }
}

TEST(AffineInverse, SingularMatrixGivesInfinitiesWithoutComplaint)
{
    // A flat matrix (no z axis) has determinant 0.
    const Matrix4 flat{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    const Matrix4 inverse = affineInverse(flat);
    // The cofactor here is 1, and 1 times the infinite reciprocal of the determinant stays
    // infinite. For the element at (0, 0) the cofactor is 0, and 0 times infinity is not a number,
    // so that check asks only for a value that is not finite.
    EXPECT_TRUE(std::isinf(inverse.get(2, 2)));
    EXPECT_FALSE(std::isfinite(inverse.get(0, 0)));
}

} // namespace
