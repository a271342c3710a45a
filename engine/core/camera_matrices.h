#pragma once

#include "engine/core/matrix.h"

namespace Vudad {

// The orthographic camera's projection: `halfHeight` above and below the view axis, `aspect` times
// that to either side, depth from the near plane to the far plane.
Vectormath::Scalar::Aos::Matrix4 orthographicCameraProjection(float aspect, float halfHeight, float nearPlane,
                                                              float farPlane);

// A camera's view matrix (the inverse of where the camera stands; no placement = the identity) and
// its view-projection matrix (projection times view).
void computeCameraViewMatrices(const PMatrix4x3* localToWorld,
                               const Vectormath::Scalar::Aos::Matrix4& projection, PMatrix4x3& view,
                               Vectormath::Scalar::Aos::Matrix4& viewProjection);

} // namespace Vudad
