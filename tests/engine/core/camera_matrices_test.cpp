/*
 * Checks the orthographic projection and the view matrices derived from a camera placement. The
 * projection is built first from aspect, half height and the two depth planes, then combined with
 * an optional placement into a view and a view-projection matrix. Results are compared with
 * hand-written matrices or by sending known world points through them.
 */
#include "engine/core/camera_matrices.h"
#include "tests/engine/core/matrix_expect.h"

#include <gtest/gtest.h>

using namespace Vudad;
using namespace Vudad::Vectormath::Scalar::Aos;

namespace {

constexpr float kNear = 0.1f;
constexpr float kFar = 10000;

TEST(CameraMatrices, OrthographicProjectionSpansAspectTimesHeight)
{
    const Matrix4 projection = orthographicCameraProjection(1.5f, 2, kNear, kFar);
    expectElementsNear(projection, Matrix4::orthographic(-3, 3, -2, 2, kNear, kFar));
    // The half width is 1.5 * 2 = 3 and the half height is 2, so the scales are 1/3 and 1/2.
    EXPECT_FLOAT_EQ(projection.get(0, 0), 1 / 3.0f);
    EXPECT_EQ(projection.get(1, 1), 0.5f);
}

TEST(CameraMatrices, NoPlacementMeansIdentityView)
{
    const Matrix4 projection = orthographicCameraProjection(16 / 9.0f, 360, kNear, kFar);
    PMatrix4x3 view;
    Matrix4 viewProjection;
    computeCameraViewMatrices(nullptr, projection, view, viewProjection);
    expectElementsNear(view, PMatrix4x3(Matrix4::identity()));
    expectElementsNear(viewProjection, projection);
}

TEST(CameraMatrices, PlacedCameraSeesItsOwnBoxAsTheUnitCube)
{
    // Height 2 and aspect 1.5 make the box x in [7, 13], y in [3, 7] around a camera at (10, 5).
    const Matrix4 projection = orthographicCameraProjection(1.5f, 2, kNear, kFar);
    PMatrix4x3 placement(Matrix4::identity());
    placement.setTranslation(Vector3(10, 5, 0));
    PMatrix4x3 view;
    Matrix4 viewProjection;
    computeCameraViewMatrices(&placement, projection, view, viewProjection);

    // The view is the inverse of the placement, so the translation in the last column changes
    // sign.
    expectElementsNear(view.toMatrix4(), Matrix4({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-10, -5, 0, 1}));
    // The camera looks down negative z: -kNear maps to depth -1 and -kFar to +1.
    expectElementsNear(viewProjection.transformPoint(10, 5, -kNear), Vector4(0, 0, -1, 1), 1e-6f);
    expectElementsNear(viewProjection.transformPoint(7, 3, -kFar), Vector4(-1, -1, 1, 1), 1e-6f);
    expectElementsNear(viewProjection.transformPoint(13, 7, -kNear), Vector4(1, 1, -1, 1), 1e-6f);
}

TEST(CameraMatrices, RolledCameraViewUndoesItsPlacement)
{
    // Turned a quarter to the left and moved to (3, 0, 0).
    const PMatrix4x3 placement(Matrix4({0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {3, 0, 0, 1}));
    PMatrix4x3 view;
    Matrix4 viewProjection;
    computeCameraViewMatrices(&placement, Matrix4::identity(), view, viewProjection);
    // The product is the identity only if the view undoes both turn and translation; negating the
    // translation alone would fail here.
    expectElementsNear(view.toMatrix4() * placement.toMatrix4(), Matrix4::identity());
    expectElementsNear(viewProjection, view.toMatrix4());
}

} // namespace
