#include "engine/core/reflection.h"
#include "engine/extras/occluder_geometry.h"

namespace Vudad {

// The header carries no child data.
template <>
struct PClassHooks<Vudad::POccluderGeometry::POccluderGeometryObject>
{
    static void visitChildren(void*, PIChildClassVisitor&) {}
};

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::POccluderGeometry::POccluderGeometryInstance,
                  Vudad::PBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::POccluderGeometry::POccluderGeometryObject, Vudad::PBase, Header)
VUDAD_CLASS_END()
