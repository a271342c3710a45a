/*
 * Describes the five OpenGL buffer, block and mesh segment classes to the engine's reflection,
 * naming the base of each; the bodies are empty, so no member is listed for them.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/gl/data_block_gl.h"

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PDataBlockBufferGL, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PDataBlockGL, Vudad::PGeometry::PDataBlockBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PIndexDataBlockBufferGL, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PIndexDataBlockGL, Vudad::PGeometry::PIndexDataBlockBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PMeshSegmentGL, Vudad::PGeometry::PMeshSegmentBase, Concrete)
VUDAD_CLASS_END()
