#pragma once

#include "engine/core/vectormath.h"

namespace Vudad {

// The packed 4x3 matrix: the upper three rows of a Matrix4 in the engine's own element order
// (see kPackedElementSource in matrix.cpp), not plain column order. The bottom row is implied
// (0, 0, 0, 1). Derived classes (world matrices) add no virtual functions, so the 48 bytes stay.
class PMatrix4x3
{
public:
    float m_elements[12]{};

    PMatrix4x3() = default;
    explicit PMatrix4x3(const Vectormath::Scalar::Aos::Matrix4& matrix);

    Vectormath::Scalar::Aos::Matrix4 toMatrix4() const;
    // Stores the translation in e8, e9, e10 and nothing else.
    PMatrix4x3& setTranslation(const Vectormath::Scalar::Aos::Vector3& translation);
};

// A Matrix4 under the engine's own class name: the same sixteen floats in the same order.
class PMatrix4
{
public:
    float m_elements[16]{};

    PMatrix4() = default;
    explicit PMatrix4(const Vectormath::Scalar::Aos::Matrix4& matrix);

    Vectormath::Scalar::Aos::Matrix4 toMatrix4() const;
};

static_assert(Vectormath::Scalar::Aos::kIsPlainFloatRecord<PMatrix4x3, 48>);
static_assert(Vectormath::Scalar::Aos::kIsPlainFloatRecord<PMatrix4, 64>);

} // namespace Vudad
