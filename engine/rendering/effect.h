#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/pstring.h"
#include "engine/core/sharray.h"
#include "engine/rendering/shader_base.h"

namespace Vudad {
class PCluster;
class PInstanceList;
} // namespace Vudad

// Effects, their variants, materials and the scene render passes they are drawn in.
namespace Vudad::PRendering {

class PContextSwitch;
class PEffectVariant;
class PLightType;
class PMaterial;
class PMeshInstance;
class PMeshSegmentContext;
class PParameterBuffer;
class PSceneRenderPassType;
class PShadowCasterType;
struct PParameterContext;
struct PSceneContext;

// The key of one context variant. A one-word key is stored in place.
class PNodeContext : public PBase
{
public:
    // -1, 0 or 1 as this key sorts before, with or after the given one: shorter keys first,
    // then word by word as unsigned numbers.
    int compare(const uint32_t* key, uint32_t length) const;

    uint32_t m_unreflected = 0; // carried with the record, never read
    PSharray<uint32_t> m_packedSwitches;
};

// A compiled shader effect: what its variants can handle, the switches that make up its key
// and the sorted keys of its context variants. Owns none of the objects it points to.
class PEffect : public PBase
{
public:
    // The index of the context variant whose key the effect's switches build for the draw,
    // or -1. Allocates nothing: the key lives on the stack.
    int32_t findContextVariant(const PMeshInstance* meshInstance, const PSceneContext& sceneContext,
                               PMeshSegmentContext& segmentContext, const PParameterContext* drawState) const;
    // Lets every switch (null entries skipped) write its words at the cursor; the first
    // non-zero result.
    PResult evaluateContextSwitches(const PMeshInstance* meshInstance, const PSceneContext& sceneContext,
                                    uint32_t*& cursor, PMeshSegmentContext& segmentContext,
                                    const PParameterContext* drawState) const;

    uint32_t m_supportedLightMask = 0;
    uint32_t m_supportedShadowCasterMask = 0;
    PString m_effectFile;
    PArray<PEffectVariant*> m_effectVariants;
    PArray<PLightType*> m_supportedLightTypes;
    PArray<PShadowCasterType*> m_supportedShadowCasterTypes;
    PArray<PContextSwitch*> m_contextSwitches;
    PArray<PNodeContext> m_contextVariantSwitches;
    PString m_effectSource;
    uint32_t m_maxLightCount = 0;
    uint32_t m_numSupportedShaderLODLevels = 0;
};

// Entry points and profiles of one shader pass's stages.
class PShaderPassInfo : public PBase
{
public:
    uint32_t m_unreflected = 0; // carried with the record, never read
    PString m_vertexEntryPoint;
    PString m_fragmentEntryPoint;
    PString m_geometryEntryPoint;
    PString m_computeEntryPoint;
    uint32_t m_vertexProfile = 0;
    uint32_t m_fragmentProfile = 0;
    uint32_t m_geometryProfile = 0;
    uint32_t m_computeProfile = 0;
};

class alignas(4) PContextVariantFoldingTable : public PBase
{
public:
    uint32_t m_contextVariantIndex = 0;
    uint32_t m_contextVariantVpIndex = 0;
    uint32_t m_contextVariantFpIndex = 0;
    uint32_t m_contextVariantGsIndex = 0;
    uint32_t m_contextVariantCsIndex = 0;
};

// The shaders of one pass type, element v for context variant v of the effect.
class PSceneRenderPass : public PBase
{
public:
    PSceneRenderPass();

    PSceneRenderPassType* m_passType;
    PArray<PShader> m_shaders;
    PArray<PShaderPassInfo> m_entryPoints;
    PArray<PContextVariantFoldingTable> m_variantsFoldingTable;
    PArray<PString> m_platforms;
    bool m_platformsAreInclude = false;
};

class PMaterialSwitch : public PBase
{
public:
    uint32_t m_unreflected = 0; // carried with the record, never read
    PString m_name;
    PString m_value;
};

// One compiled configuration of an effect: its pass records, found by pass type through a
// table numbered at engine start, and its parameter definitions.
class PEffectVariant : public PBase
{
public:
    explicit PEffectVariant(PEffect* effect) : m_effect(effect) {}

    // The record of that pass type: the lookup table when it holds one, else the first record
    // of the type; null when the variant lacks it.
    PSceneRenderPass* getSceneRenderPass(const PSceneRenderPassType* type) const;
    PSceneRenderPass* findSceneRenderPass(const PSceneRenderPassType* type) const;

    // A material of this variant in the cluster, with a cleared parameter buffer of
    // m_tweakableParameterBufferSize bytes (the bare header for 0) that borrows the tweakable
    // definitions; both go with the cluster, and the variant must outlive them. Null when either
    // cannot be allocated (nothing is left in the cluster), or, with a level-3 line, for a size
    // too small to hold the buffer's header.
    PMaterial* createMaterial(PCluster& cluster);
    // The first definition of that exact name, tweakable ones first; null for null or none.
    PShaderParameterDefinition* findParameterDefinition(const char* name);

    // Numbers the registered pass types 0, 1, 2 ... in list order and declares the lookup
    // tables' room on the class; Result::AlreadyExists once a lookup has been built, until the
    // engine's stop, which unloads every variant, ends the numbering.
    static PResult initializeSceneRenderPassLookup();
    static void releaseSceneRenderPassLookup();
    // Builds the lookup of every variant of a loaded list in the list's instance data;
    // Result::InsufficientInformation when types are numbered but the list has none.
    static PResult fixupSceneRenderPassLookup(PInstanceList* list);
    static uint32_t getSceneRenderPassTypeCount();

    PEffect* m_effect;
    PArray<PMaterialSwitch> m_switches;
    PArray<PSceneRenderPass> m_sceneRenderPasses;
    PArray<PSceneRenderPass*> m_sceneRenderPassLookup;
    uint16_t m_largestShaderPassCount = 0;
    PArray<PShaderParameterDefinition> m_tweakableShaderParameterDefinitions;
    PArray<PShaderParameterDefinition> m_untweakableShaderParameterDefinitions;
    uint16_t m_tweakableParameterBufferSize = 0; // the header included
    uint16_t m_untweakableParameterBufferSize = 0;
};

// What a segment is drawn with: a variant for the shaders and a buffer of its parameter
// values, and optionally one pass type drawn as another. Owns nothing.
class PMaterial : public PBase
{
public:
    PMaterial(PEffectVariant* effectVariant, PParameterBuffer* parameterBuffer)
        : m_effectVariant(effectVariant), m_parameterBuffer(parameterBuffer)
    {
    }

    // The pass type drawn for the current one: m_remapTo when the current is m_remapFrom
    // (both null included).
    const PSceneRenderPassType* remapPassType(const PSceneRenderPassType* current) const
    {
        return current == m_remapFrom ? m_remapTo : current;
    }

    PEffectVariant* m_effectVariant;
    PParameterBuffer* m_parameterBuffer;
    PSceneRenderPassType* m_remapFrom = nullptr;
    PSceneRenderPassType* m_remapTo = nullptr;
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PEffect)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PEffectVariant)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMaterial)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMaterialSwitch)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PSceneRenderPass)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPassInfo)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PContextVariantFoldingTable)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PNodeContext)
