/*
 * Registers the data block, mesh and dynamic mesh classes at start-up and lists the built-in
 * render data types, which are taken off the list again at shutdown.
 */
#include "engine/extras/utility_geometry.h"

#include "engine/core/type_registry.h"
#include "engine/extras/dynamic_mesh.h"
#include "engine/extras/mesh.h"
#include "engine/rendering/render_data_type.h"

namespace Vudad::PGeometry {

PResult PUtilityGeometry::initialize()
{
    runClassRegistrations({
        getClassDescriptor<PDataBlockBase>(),
        getClassDescriptor<PIndexDataBlockBase>(),
        getClassDescriptor<PDynamicDataBlock>(),
        getClassDescriptor<PMaterialSet>(),
        getClassDescriptor<PShape>(),
        getClassDescriptor<PSkeletonJointBounds>(),
        getClassDescriptor<PMesh>(),
        getClassDescriptor<PSkinBoneRemap>(),
        getClassDescriptor<PMeshSegmentBase>(),
        getClassDescriptor<PMeshSegment>(),
        getClassDescriptor<PVertexStream>(),
    });
    registerClassDescriptor(getType<PRenderDataType>());
    runClassRegistrations(
        {getClassDescriptor<PDynamicMesh::PDynamicSegmentDesc>(), getClassDescriptor<PDynamicMesh>()});
    // Vertex streams get their data type by name from this list, as the sprite quad does with
    // "Vertex".
    listBuiltInRenderDataTypes();
    return Result::Ok;
}

// Only the render data types are undone here; the class registrations are left as they are.
PResult PUtilityGeometry::terminate()
{
    unlistBuiltInRenderDataTypes();
    return Result::Ok;
}

} // namespace Vudad::PGeometry
