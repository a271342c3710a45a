#include "engine/core/maths_reflection.h"

#include "engine/core/reflection.h"

// Each maths type is its elements: four, twelve or sixteen floats.
#define VUDAD_MATHS_WRAPPER(T)                                                                               \
    VUDAD_WRAPPER_BEGIN(T)                                                                                   \
        VUDAD_MEMBER(m_elements, 0)                                                                          \
    VUDAD_WRAPPER_END()

VUDAD_MATHS_WRAPPER(Vudad::Vectormath::Scalar::Aos::Vector3)
VUDAD_MATHS_WRAPPER(Vudad::Vectormath::Scalar::Aos::Vector4)
VUDAD_MATHS_WRAPPER(Vudad::Vectormath::Scalar::Aos::Quat)
VUDAD_MATHS_WRAPPER(Vudad::Vectormath::Scalar::Aos::Point3)
VUDAD_MATHS_WRAPPER(Vudad::Vectormath::Scalar::Aos::Matrix3)
VUDAD_MATHS_WRAPPER(Vudad::Vectormath::Scalar::Aos::Matrix4)
VUDAD_MATHS_WRAPPER(Vudad::PMatrix4)
VUDAD_MATHS_WRAPPER(Vudad::PMatrix4x3)

VUDAD_CLASS_BEGIN(Vudad::PRandom::PRandomGenerator, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_FUNCTION("GenerateRandomFloat01", &Class::GenerateRandomFloat01)
VUDAD_CLASS_END()
