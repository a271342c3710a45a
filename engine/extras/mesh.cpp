#include "engine/core/reflection.h"
#include "engine/extras/mesh.h"

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PMeshSegment, Vudad::PGeometry::PMeshSegmentGL, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PMesh, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PMaterialSet, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PShape, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PSkeletonJointBounds, Vudad::PBase, Concrete)
VUDAD_CLASS_END()
