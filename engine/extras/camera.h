#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/matrix.h"
#include "engine/core/vectormath.h"

// Cameras: view and projection matrices of a placement.
namespace Vudad {

class PWorldMatrix;

class PCamera : public PBase
{
public:
    PMatrix4x3 m_viewMatrix{Vectormath::Scalar::Aos::Matrix4::identity()};
    Vectormath::Scalar::Aos::Matrix4 m_projectionMatrix = Vectormath::Scalar::Aos::Matrix4::identity();
    Vectormath::Scalar::Aos::Matrix4 m_viewProjectionMatrix = Vectormath::Scalar::Aos::Matrix4::identity();
    PWorldMatrix* m_localToWorldMatrix = nullptr; // null: the identity
    float m_nearPlane = 0.1f;
    float m_farPlane = 10000.0f;
};

class PCameraProjection : public PCamera
{
public:
    virtual ~PCameraProjection() = default;
};

class PCameraPerspective : public PCameraProjection
{
};

class PCameraOrthographic : public PCameraProjection
{
};

} // namespace Vudad

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PCamera)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PCameraProjection)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PCameraPerspective)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PCameraOrthographic)
