#pragma once

#include "engine/core/named_semantic.h"

#include <cstdint>

namespace Vudad::PRendering {

// One way of rendering a scene ("Opaque", a text mode, a blend mode of the game), compared by
// identity. Static entries are listed by the start-up tables in their order; clusters naming a
// pass type the program lacks create it on demand ("dynamic"). No table of virtual
// operations: {name, next, dynamic, index}, 24 bytes natively.
class PSceneRenderPassType : public PNamedSemanticDynamic<PSceneRenderPassType>
{
public:
    static constexpr const char* kSemanticTypeName = "PSceneRenderPassType";

    // Unlisted; registerEntry lists it. Static entries are constant records.
    constexpr PSceneRenderPassType(const char* name, bool dynamic) : PNamedSemanticDynamic(name, dynamic) {}

    int32_t m_index = -1; // number in the effect variants' lookup tables; -1 until numbered
};

// The engine's own pass types: "NULL" is the pass of a fresh scene render pass record.
extern PSceneRenderPassType g_sceneRenderPassTypeOpaque;
extern PSceneRenderPassType g_sceneRenderPassTypeNull;

// Start-up table step: lists "Opaque", then "NULL".
void registerEngineSceneRenderPassTypes();

} // namespace Vudad::PRendering

// "PSceneRenderPassType": finding an unknown name creates a dynamic pass type.
VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PRendering::PSceneRenderPassType)
