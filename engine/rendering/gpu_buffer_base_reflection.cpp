/*
 * Describes the two buffer base classes to reflection as children of PBase, without members.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/gpu_buffer_base.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PConstantBufferBase, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PStructuredBufferBase, Vudad::PBase, Concrete)
VUDAD_CLASS_END()
