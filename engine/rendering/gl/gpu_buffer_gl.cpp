/*
 * Registers the OpenGL buffer classes with the reflection system as concrete types, each under its
 * direct base, with nothing listed between begin and end.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/gl/gpu_buffer_gl.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PConstantBufferGL, Vudad::PRendering::PConstantBufferBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PStructuredBufferGL, Vudad::PRendering::PStructuredBufferBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PConstantBuffer, Vudad::PRendering::PConstantBufferGL, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PStructuredBuffer, Vudad::PRendering::PStructuredBufferGL, Concrete)
VUDAD_CLASS_END()
