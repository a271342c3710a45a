#pragma once

#include "engine/core/class_descriptor.h"
#include "engine/core/matrix.h"
#include "engine/core/random_generator.h"
#include "engine/core/vectormath.h"

// The maths types are wrappers: values with elements, no parent and no images.
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::Vectormath::Scalar::Aos::Vector3)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::Vectormath::Scalar::Aos::Vector4)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::Vectormath::Scalar::Aos::Quat)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::Vectormath::Scalar::Aos::Point3)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::Vectormath::Scalar::Aos::Matrix3)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::Vectormath::Scalar::Aos::Matrix4)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PMatrix4)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PMatrix4x3)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRandom::PRandomGenerator)
