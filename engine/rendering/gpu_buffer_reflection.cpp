/*
 * Describes the two final buffer classes to reflection, each under its OpenGL parent and adding no
 * members.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/gpu_buffer.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PConstantBuffer, Vudad::PRendering::PConstantBufferGL, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PStructuredBuffer, Vudad::PRendering::PStructuredBufferGL, Concrete)
VUDAD_CLASS_END()
