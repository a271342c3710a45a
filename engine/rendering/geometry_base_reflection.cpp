/*
 * Registers the vertex stream, data block, index block, bone remap and mesh segment classes with
 * reflection, each as a concrete class deriving from PBase, with no members listed.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/geometry_base.h"

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PVertexStream, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PDataBlockBase, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PIndexDataBlockBase, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PSkinBoneRemap, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PMeshSegmentBase, Vudad::PBase, Concrete)
VUDAD_CLASS_END()
