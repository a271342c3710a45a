/*
 * Holds the engine's stream-type records in one static table and puts a chosen part of them on the
 * shared PRenderDataType list. Lookup goes by name through the table and does not depend on
 * listing. Listing and unlisting walk the same array of names and resolve each through that
 * lookup, so both act on the same static records.
 */
#include "engine/rendering/render_data_type.h"

#include <cstring>

namespace Vudad::PGeometry {

namespace {

// The list and callers receive pointers into this array, so records must keep their place while in
// use. A second value of 1, as for "InstanceTransform0", gives one element per instance; "Vertex"
// has 0 and advances per vertex.
constinit PRenderDataType g_builtInRenderDataTypes[] = {
    {"ScreenVertex", 0},
    {"WorldVertex", 0},
    {"WorldNormal", 0},
    {"SkinnableVertex", 0},
    {"SkinnableNormal", 0},
    {"SkinnableTangent", 0},
    {"SkinnableBinormal", 0},
    {"SkinWeights", 0},
    {"SkinIndices", 0},
    {"Vertex", 0},
    {"Normal", 0},
    {"ST", 0},
    {"LightMapST", 0},
    {"Color", 0},
    {"Tangent", 0},
    {"Binormal", 0},
    {"TriangleVertexIndex", 0},
    {"TriangleEdgeIndex", 0},
    {"EdgeVertexIndex", 0},
    {"EdgeFaceIndex", 0},
    {"BoundaryTriangleVertexIndex", 0},
    {"VertexIndex", 0},
    {"VertexIndexWithRestart", 0},
    {"InstanceTransform0", 1},
    {"InstanceTransform1", 1},
    {"InstanceTransform2", 1},
    {"NULL", 0},
    {"ZT_ColorMask", 0},
    {"ZT_InstancePivot", 1},
    {"ZT_InstanceColor0", 1},
    {"ZT_InstanceColor1", 1},
    {"ZT_InstanceColor2", 1},
    {"ZT_InstanceColor3", 1},
};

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

// Compares whole names with case, so "ST" matches but "st" gives null. The name itself must not be
// null.
PRenderDataType* findBuiltInRenderDataType(const char* name)
{
    for (PRenderDataType& type : g_builtInRenderDataTypes)
        if (std::strcmp(type.m_name, name) == 0)
            return &type;
    return nullptr;
}

// Every name listed must also stand in the table, otherwise add would be handed null. Since each
// entry goes to the head, "ZT_InstanceColor3", entered last, ends up ahead of "ScreenVertex".
void listBuiltInRenderDataTypes()
{
    // A refused entry (already listed) changes nothing, so the results are not needed.
    for (const char* name : kListedRenderDataTypes)
        PRenderDataType::add(findBuiltInRenderDataType(name));
}

void unlistBuiltInRenderDataTypes()
{
    for (const char* name : kListedRenderDataTypes)
        PRenderDataType::removeFromList(findBuiltInRenderDataType(name));
}

} // namespace Vudad::PGeometry

VUDAD_DEFINE_NAMED_SEMANTIC_TYPE(Vudad::PGeometry::PRenderDataType, PNamedSemanticDescriptorForType,
                                 "PRenderDataType")
