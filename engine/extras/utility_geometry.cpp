#include "engine/extras/utility_geometry.h"

#include "engine/core/type_registry.h"
#include "engine/extras/dynamic_mesh.h"
#include "engine/extras/mesh.h"
#include "engine/rendering/render_data_type.h"

namespace Vudad::PGeometry {

namespace {

// Entered in this order, each at the head of the list. "VertexIndexWithRestart" stays out.
constexpr const char* kListedRenderDataTypes[] = {
    "ScreenVertex",
    "WorldVertex",
    "WorldNormal",
    "SkinnableVertex",
    "SkinnableNormal",
    "SkinnableTangent",
    "SkinnableBinormal",
    "SkinWeights",
    "SkinIndices",
    "Vertex",
    "Normal",
    "LightMapST",
    "ST",
    "Color",
    "Tangent",
    "Binormal",
    "TriangleVertexIndex",
    "TriangleEdgeIndex",
    "EdgeVertexIndex",
    "EdgeFaceIndex",
    "BoundaryTriangleVertexIndex",
    "VertexIndex",
    "InstanceTransform0",
    "InstanceTransform1",
    "InstanceTransform2",
    "NULL",
    "ZT_ColorMask",
    "ZT_InstancePivot",
    "ZT_InstanceColor0",
    "ZT_InstanceColor1",
    "ZT_InstanceColor2",
    "ZT_InstanceColor3",
};

} // namespace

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
    // A refused entry (already listed) changes nothing, so the results are not needed.
    for (const char* name : kListedRenderDataTypes)
        PRenderDataType::add(findBuiltInRenderDataType(name));
    return Result::Ok;
}

PResult PUtilityGeometry::terminate()
{
    for (const char* name : kListedRenderDataTypes)
        PRenderDataType::removeFromList(findBuiltInRenderDataType(name));
    return Result::Ok;
}

} // namespace Vudad::PGeometry
