#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/matrix.h"
#include "engine/core/vectormath.h"

// World matrices and cameras: where things stand, and the view and projection matrices of a
// camera placed by one.
namespace Vudad {

// A free-standing affine placement. Entities, nodes, cameras and mesh instances point at one and
// never own it.
class PWorldMatrix : public PBase
{
public:
    PMatrix4x3 m_matrix{Vectormath::Scalar::Aos::Matrix4::identity()};

    PMatrix4x3& getMatrix() { return m_matrix; }
    // The 4x4 matrix with its bottom row dropped.
    void setMatrix(const PMatrix4& matrix);
    void setMatrix4x3(const PMatrix4x3& matrix) { m_matrix = matrix; }
    // Turns this placement, where it stands, so that its -Z axis points at the target's position,
    // keeping its Y axis as the up hint. A target at the eye or an up hint along the view gives
    // non-finite values.
    void lookAtWorldMatrix(const PWorldMatrix& target);
};

static_assert(sizeof(PWorldMatrix) == 48 && alignof(PWorldMatrix) == 4);

class PCamera : public PBase
{
public:
    PMatrix4x3 m_viewMatrix{Vectormath::Scalar::Aos::Matrix4::identity()};
    Vectormath::Scalar::Aos::Matrix4 m_projectionMatrix = Vectormath::Scalar::Aos::Matrix4::identity();
    Vectormath::Scalar::Aos::Matrix4 m_viewProjectionMatrix = Vectormath::Scalar::Aos::Matrix4::identity();
    PWorldMatrix* m_localToWorldMatrix = nullptr; // not owned; null: the identity
    float m_nearPlane = 0.1f;
    float m_farPlane = 10000.0f;

    PWorldMatrix* getLocalToWorldMatrix() const { return m_localToWorldMatrix; }
    // The view matrix from the placement, and the view-projection matrix from the current
    // projection (which this never recomputes).
    void updateViewMatrices();
};

// A camera with a projection. Whoever writes m_aspect, m_nearPlane, m_farPlane or a concrete
// kind's parameter calls updateProjectionMatrix afterwards; the view-projection matrix stays stale
// until the next updateViewMatrices.
class PCameraProjection : public PCamera
{
public:
    float m_aspect = 1.0f;

    virtual ~PCameraProjection() = default;
    virtual void updateProjectionMatrix() = 0;

    void setNearPlane(float nearPlane);
    void setFarPlane(float farPlane);
};

class PCameraPerspective : public PCameraProjection
{
public:
    float m_FOV = 0.7853982f; // the full vertical field of view, radians

    PCameraPerspective() { PCameraPerspective::updateProjectionMatrix(); }
    void updateProjectionMatrix() override;
};

class PCameraOrthographic : public PCameraProjection
{
public:
    float m_height = 1.0f; // half the height of the view volume; half its width is m_aspect times it

    PCameraOrthographic() { PCameraOrthographic::updateProjectionMatrix(); }
    void updateProjectionMatrix() override;
    // An animated value: the height from x, the aspect from y, then one projection update. Null
    // does nothing.
    void setOrthoAttributesFromAnimation(const Vectormath::Scalar::Aos::Vector4* attributes);
};

} // namespace Vudad

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PWorldMatrix)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PCamera)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PCameraProjection)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PCameraPerspective)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PCameraOrthographic)
