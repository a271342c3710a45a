/*
 * Tells reflection how occluders and their placed instances are laid out and built. The occluder's
 * hook visits the data that follows the header in the same block, at offsets computed from the
 * header's counts, so the counts must be set before a visit. The instance's hook supplies the
 * construction that its registration leaves out.
 */
#include "engine/extras/occluder_geometry.h"

#include "engine/core/basic_types.h"
#include "engine/core/maths_reflection.h"
#include "engine/core/reflection.h"
#include "engine/extras/camera.h"

namespace Vudad {

using POccluderGeometry::POccluderGeometryInstance;
using POccluderGeometry::POccluderGeometryObject;
using Vectormath::Scalar::Aos::Matrix4;
using Vectormath::Scalar::Aos::Point3;

// The payload's three runs, as a loaded file must describe them too.
template <>
struct PClassHooks<POccluderGeometryObject>
{
    // With 6 planes, 8 vertices and 12 edges, the runs start at bytes 48, 176 and 304 and end at
    // 352: two plane groups of 64 bytes, 8 points of 16 and 48 edge bytes.
    static void visitChildren(void* object, PIChildClassVisitor& visitor)
    {
        auto* occluder = static_cast<POccluderGeometryObject*>(object);
        auto* bytes = static_cast<unsigned char*>(object);
        visitor.visitChild(bytes + sizeof(POccluderGeometryObject), occluder->getPlaneGroupCount(),
                           getClassDescriptor<Matrix4>(), 0);
        visitor.visitChild(bytes + occluder->getVerticesOffset(), occluder->m_vertexCount, getClassDescriptor<Point3>(),
                           0);
        // Edges are visited as single bytes, hence four per edge.
        visitor.visitChild(bytes + occluder->getEdgesOffset(), 4 * occluder->m_edgeCount, getType<PUInt8>(), 0);
    }
};

// The default instance places the default occluder.
template <>
struct PClassHooks<POccluderGeometryInstance>
{
    // Null memory only asks whether construction is possible, and the answer still depends on the
    // default occluder.
    static bool construct(void* memory)
    {
        PBase* occluder = getClassDescriptor<POccluderGeometryObject>()->getDefaultObject();
        if (!occluder)
            return false;
        // The instance refers to the shared default occluder, and its world matrix stays null.
        if (memory)
            new (memory) POccluderGeometryInstance{{}, PReflection::fromHandle<POccluderGeometryObject>(occluder)};
        return true;
    }
};

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::POccluderGeometry::POccluderGeometryInstance, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_occluder, 0)
    VUDAD_MEMBER(m_localToWorldMatrix, 0)
    VUDAD_METHOD("getLocalToWorldMatrix", &Class::getLocalToWorldMatrix)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::POccluderGeometry::POccluderGeometryObject, Vudad::PBase, Header)
    VUDAD_MEMBER(m_planeCount, 0)
    VUDAD_MEMBER(m_vertexCount, 0)
    VUDAD_MEMBER(m_edgeCount, 0)
    VUDAD_MEMBER(m_minBounds, 0)
    VUDAD_MEMBER(m_maxBounds, 0)
VUDAD_CLASS_END()
