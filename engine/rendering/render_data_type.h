#pragma once

#include "engine/core/named_semantic.h"

#include <cstdint>

namespace Vudad::PGeometry {

// What a vertex stream carries. The records are static and listed while the geometry module
// runs; shaders and meshes match streams by them.
class PRenderDataType : public PNamedSemantic<PRenderDataType>
{
public:
    constexpr PRenderDataType(const char* name, uint32_t perInstance)
        : PNamedSemantic<PRenderDataType>(name), m_perInstance(perInstance)
    {
    }

    uint32_t m_perInstance; // non-zero: one element per instance, not per vertex
};

// The engine's own records, listed or not; null for a name that is none of them.
PRenderDataType* findBuiltInRenderDataType(const char* name);

// Lists the engine's records that clusters may name (all but "VertexIndexWithRestart"), each at
// the head of the list, and takes them off again.
void listBuiltInRenderDataTypes();
void unlistBuiltInRenderDataTypes();

} // namespace Vudad::PGeometry

// "PRenderDataType": stored streams name their type by its text.
VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PGeometry::PRenderDataType)
