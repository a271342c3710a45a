/*
 * Places world matrices and derives camera projections from their parameters. A setter stores its
 * value and calls the virtual updateProjectionMatrix, which the perspective and orthographic kinds
 * each answer with their own formula. View matrices are a separate step: updateViewMatrices
 * combines the placement with whatever projection is stored, so it has to run after the projection
 * is up to date.
 */
#include "engine/extras/camera.h"

#include <cmath>

#include "engine/core/camera_matrices.h"
#include "engine/core/reflection.h"

namespace Vudad {

using Vectormath::Scalar::Aos::Matrix4;
using Vectormath::Scalar::Aos::Vector3;
using Vectormath::Scalar::Aos::Vector4;

namespace {

Vector3 difference(const Vector3& a, const Vector3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A zero vector divides 0 by 0 and yields NaNs; callers must rule it out where that matters.
Vector3 normalised(const Vector3& v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / length, v[1] / length, v[2] / length};
}

Vector3 xyz(const Vector4& v)
{
    return {v[0], v[1], v[2]};
}

// A w of 0 makes the result an axis column of an affine matrix, untouched by translation.
Vector4 direction(const Vector3& v)
{
    return {v[0], v[1], v[2], 0};
}

} // namespace

void PWorldMatrix::setMatrix(const PMatrix4& matrix)
{
    m_matrix = PMatrix4x3(matrix.toMatrix4());
}

void PWorldMatrix::lookAtWorldMatrix(const PWorldMatrix& target)
{
    // A copy, so the eye and the up hint still hold the old placement when m_matrix is overwritten
    // at the end.
    const Matrix4 placement = m_matrix.toMatrix4();
    const Vector4 eye = placement.getCol(3);
    const Vector3 up = normalised(xyz(placement.getCol(1)));
    const Vector3 targetPosition = xyz(target.m_matrix.toMatrix4().getCol(3));
    const Vector3 view = normalised(difference(targetPosition, xyz(eye)));
    // The order of both cross products keeps the axes right-handed. Looking along (1, 0, 0) with
    // up (0, 1, 0) gives x = (0, 0, 1), then y = (0, 1, 0) and z = (-1, 0, 0). The second product
    // replaces the up hint with an axis square to the view.
    const Vector3 x = normalised(cross(view, up));
    const Vector3 y = normalised(cross(x, view));
    const Vector3 z(-view[0], -view[1], -view[2]);
    // The three axes have unit length, so any scale in the old placement is lost; only the
    // position is kept.
    m_matrix = PMatrix4x3(Matrix4(direction(x), direction(y), direction(z), {eye[0], eye[1], eye[2], 1}));
}

void PCamera::updateViewMatrices()
{
    computeCameraViewMatrices(m_localToWorldMatrix ? &m_localToWorldMatrix->m_matrix : nullptr, m_projectionMatrix,
                              m_viewMatrix, m_viewProjectionMatrix);
}

void PCameraProjection::setNearPlane(float nearPlane)
{
    m_nearPlane = nearPlane;
    // Dispatches to the concrete camera kind. Changing both planes through the setters computes
    // the projection twice, and only the second result uses both new values.
    updateProjectionMatrix();
}

void PCameraProjection::setFarPlane(float farPlane)
{
    m_farPlane = farPlane;
    updateProjectionMatrix();
}

void PCameraOrthographic::updateProjectionMatrix()
{
    m_projectionMatrix = orthographicCameraProjection(m_aspect, m_height, m_nearPlane, m_farPlane);
}

void PCameraOrthographic::setOrthoAttributesFromAnimation(const Vector4* attributes)
{
    if (!attributes)
        return;
    // Both values are stored before the single update, so no projection is built from a new height
    // and an old aspect.
    m_height = attributes->getX();
    m_aspect = attributes->getY();
    updateProjectionMatrix();
}

void PCameraPerspective::updateProjectionMatrix()
{
    // The cotangent of half the field of view, as the tangent of its complement taken in double
    // from pi/2 rounded to float.
    const float k = float(std::tan(1.5707963705062866 - 0.5 * double(m_FOV)));
    // The -1 in the third column makes w equal to -z, the distance ahead of the camera. With near
    // 1 and far 3 the depth terms are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3
    // = 1. Equal planes or a zero aspect divide by zero.
    const float inverseDepth = 1.0f / (m_nearPlane - m_farPlane);
    m_projectionMatrix = Matrix4({k / m_aspect, 0, 0, 0}, {0, k, 0, 0},
                                 {0, 0, (m_nearPlane + m_farPlane) * inverseDepth, -1},
                                 {0, 0, 2 * m_nearPlane * m_farPlane * inverseDepth, 0});
}

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::PWorldMatrix, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_matrix, Vudad::MemberFlags::Attribute10)
    VUDAD_METHOD("getMatrix", &Class::getMatrix)
    VUDAD_METHOD("setMatrix", &Class::setMatrix)
    VUDAD_METHOD("setMatrix4x3", &Class::setMatrix4x3)
    VUDAD_METHOD("lookAtWorldMatrix", &Class::lookAtWorldMatrix)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PCamera, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_viewMatrix, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_projectionMatrix, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_viewProjectionMatrix, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_localToWorldMatrix, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_nearPlane, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_farPlane, Vudad::MemberFlags::Attribute10)
    VUDAD_METHOD("getLocalToWorldMatrix", &Class::getLocalToWorldMatrix)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PCameraProjection, Vudad::PCamera, Abstract)
    VUDAD_MEMBER(m_aspect, Vudad::MemberFlags::Attribute10)
    VUDAD_METHOD("setNearPlane", &Class::setNearPlane)
    VUDAD_METHOD("setFarPlane", &Class::setFarPlane)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PCameraPerspective, Vudad::PCameraProjection, Concrete)
    VUDAD_MEMBER(m_FOV, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PCameraOrthographic, Vudad::PCameraProjection, Concrete)
    VUDAD_MEMBER(m_height, Vudad::MemberFlags::Attribute10)
    VUDAD_METHOD("setOrthoAttributesFromAnimation", &Class::setOrthoAttributesFromAnimation)
VUDAD_CLASS_END()
