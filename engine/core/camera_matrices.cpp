/*
 * Builds an orthographic projection from a half height and aspect, and derives view and
 * view-projection matrices from a camera's placement.
 */
#include "engine/core/camera_matrices.h"

namespace Vudad {

using Vectormath::Scalar::Aos::Matrix4;

Matrix4 orthographicCameraProjection(float aspect, float halfHeight, float nearPlane, float farPlane)
{
    // Aspect 1.5 and half height 2 give 3, a box 6 wide and 4 high.
    const float halfWidth = aspect * halfHeight;
    return Matrix4::orthographic(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, farPlane);
}

void computeCameraViewMatrices(const PMatrix4x3* localToWorld, const Matrix4& projection, PMatrix4x3& view,
                               Matrix4& viewProjection)
{
    const Matrix4 world = localToWorld ? localToWorld->toMatrix4() : Matrix4::identity();
    const Matrix4 viewMatrix = affineInverse(world);
    // Vectors are columns, so the view applies first.
    viewProjection = projection * viewMatrix;
    view = PMatrix4x3(viewMatrix);
}

} // namespace Vudad
