#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/matrix.h"
#include "engine/rendering/shader_base.h"

// The values of a mesh segment's per-instance (group 2) and per-shader (group 3) parameters.
namespace Vudad::PRendering {

class PMeshSegmentContext;
struct PMeshArrays;
struct PParameterContext;

// The matrices a segment is placed with and the camera it is seen through.
struct PDrawMatrices
{
    Vectormath::Scalar::Aos::Matrix4 m_model;        // the segment's world matrix
    Vectormath::Scalar::Aos::Matrix4 m_modelInverse; // its affine inverse
    Vectormath::Scalar::Aos::Matrix4 m_view;
    Vectormath::Scalar::Aos::Matrix4 m_cameraToWorld;
    Vectormath::Scalar::Aos::Matrix4 m_viewProjection;
};

// Writes each untweakable definition's value into the block of `size` bytes. The pose matrices
// start with the instance's own (poseCount + 1 in all).
void writeInstanceValues(uint8_t* block, uint32_t size, const PArray<PShaderParameterDefinition>& definitions,
                         const PDrawMatrices& matrices, const PParameterContext& context, const PMeshArrays& mesh,
                         const PMatrix4* pose, uint32_t poseCount);

// Writes each per-shader definition's value (lights of the context's slots, shadows, the level of
// detail's blend) into the block of `size` bytes.
void writeShaderValues(uint8_t* block, uint32_t size, const PArray<PShaderParameterDefinition>& definitions,
                       const PDrawMatrices& matrices, const PParameterContext& context,
                       const PMeshSegmentContext& lights);

// Whether the parameter type's value is a texture capture: 18, 66 to 68, 217 to 220.
bool isTextureParameter(uint32_t parameterType);

} // namespace Vudad::PRendering
