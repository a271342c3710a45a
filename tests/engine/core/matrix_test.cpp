/*
 * Checks how matrices are laid out in memory by building them from Matrix4 values or from raw
 * packed floats and comparing the elements. PMatrix4x3 stores twelve floats in an order of its own
 * and rebuilds the bottom row when it is expanded, so conversions are tested in both directions;
 * PMatrix4 is compared with Matrix4 byte for byte.
 */
#include "engine/core/matrix.h"
#include "tests/engine/core/matrix_expect.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace Vudad;
using namespace Vudad::Vectormath::Scalar::Aos;

namespace {

// Elements are given in storage order, and callers pass twelve, because the copy neither checks
// the length nor fills a gap.
PMatrix4x3 packed(std::initializer_list<float> elements)
{
    PMatrix4x3 result;
    std::copy(elements.begin(), elements.end(), result.m_elements);
    return result;
}

TEST(PMatrix4x3Layout, IdentityPacksOutOfColumnOrder)
{
    const PMatrix4x3 identity(Matrix4::identity());
    // Storage order is c1.xyz, c0.x, c2.xyz, c0.y, c3.xyz, c0.z, so the identity starts with 0, 1,
    // 0 from c1 and then the 1 of c0.x.
    expectElementsNear(identity, packed({0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}));
    expectElementsNear(identity.toMatrix4(), Matrix4::identity());
}

TEST(PMatrix4x3Layout, EveryElementHasItsPlace)
{
    // c0 = (1, 2, 3), c1 = (5, 6, 7), c2 = (9, 10, 11), c3 = (13, 14, 15); the bottom row is dropped.
    const Matrix4 counting{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    const PMatrix4x3 matrix(counting);
    expectElementsNear(matrix, packed({5, 6, 7, 1, 9, 10, 11, 2, 13, 14, 15, 3}));
    expectElementsNear(matrix.toMatrix4(),
                       Matrix4({1, 2, 3, 0}, {5, 6, 7, 0}, {9, 10, 11, 0}, {13, 14, 15, 1}));
}

TEST(PMatrix4x3Layout, RoundTripKeepsEveryElementAndRestoresTheBottomRow)
{
    const PMatrix4x3 original = packed({0.5f, -1, 2, 3.25f, 4, -5, 6, 7, 8e6f, -9e-6f, 10, 11});
    const Matrix4 full = original.toMatrix4();
    expectElementsNear(Vector4(full.get(0, 3), full.get(1, 3), full.get(2, 3), full.get(3, 3)),
                       Vector4(0, 0, 0, 1));
    expectElementsNear(PMatrix4x3(full), original);
}

TEST(PMatrix4x3Layout, SetTranslationChangesOnlyTheTranslation)
{
    PMatrix4x3 matrix = packed({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_EQ(&matrix.setTranslation(Vector3(-1, -2, -3)), &matrix);
    // The translation sits in elements 8 to 10; element 11 is c0.z and must stay 12.
    expectElementsNear(matrix, packed({1, 2, 3, 4, 5, 6, 7, 8, -1, -2, -3, 12}));
    expectElementsNear(matrix.toMatrix4().getCol(3), Vector4(-1, -2, -3, 1));
}

TEST(PMatrix4Layout, SameFloatsAsMatrix4)
{
    const Matrix4 counting{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    const PMatrix4 matrix(counting);
    EXPECT_EQ(std::memcmp(&matrix, &counting, sizeof(matrix)), 0);
    expectElementsNear(matrix.toMatrix4(), counting);
}

} // namespace
