#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/named_semantic.h"
#include "engine/core/pstring.h"

namespace Vudad::PRendering {

class PEffect;
class PMeshInstance;
class PMeshSegmentContext;
struct PParameterContext;
struct PSceneContext;

// The values a switch can take: one element per value, each the words the switch writes.
using PSwitchValues = PArray<PArray<uint32_t>>;

// A named, process-wide selector of shader variants. A switch whose name is not listed yet
// joins the list and adds its key words (the 32-bit words it may write into an effect key) to
// the list's total; a switch whose name is taken stays out and counts nothing. Switches that
// effects name but the engine lacks are created on demand ("dynamic") and yield their value.
class PContextSwitch : public PNamedSemanticDynamic<PContextSwitch>
{
public:
    static constexpr const char* kSemanticTypeName = "PContextSwitch";

    PContextSwitch(const char* name, bool dynamic) : PNamedSemanticDynamic<PContextSwitch>(name, dynamic) {}
    virtual ~PContextSwitch();

    // Every value the switch can take for the effect, replacing values' contents; Result::OutOfMemory when
    // storage cannot be had (what was written stays).
    virtual PResult enumerateValues(const PEffect& effect, PSwitchValues& values);
    // Writes the switch's current value at the cursor and moves the cursor past it. The mesh
    // instance and the draw's parameter context may be null. Always 0.
    virtual PResult computeValue(const PEffect& effect, const PMeshInstance* meshInstance,
                                 const PSceneContext& sceneContext, uint32_t*& cursor,
                                 PMeshSegmentContext& segmentContext, const PParameterContext* drawState);
    // Reads the switch's value at the cursor, moves past it and writes its "-D" compiler
    // arguments; a value of 0 writes none and leaves defines as they were. 13 without storage.
    virtual PResult getDefines(const uint32_t*& cursor, PArray<PString>& defines);

    // Lists a switch created on demand, with one key word.
    static bool registerEntry(PContextSwitch* entry) { return entry->enterList(1); }
    static uint32_t getTotalKeyWords();

    uint32_t m_keyWords = 0;
    uint8_t m_value = 1; // what a plain switch yields

protected:
    bool enterList(uint32_t keyWords);
    // One word: 0 or 1.
    PResult writeFlag(uint32_t*& cursor, bool on);
};

class PContextSwitchLights final : public PContextSwitch
{
public:
    PContextSwitchLights() : PContextSwitch("NUM_LIGHTS", false) { enterList(3); }

    PResult enumerateValues(const PEffect& effect, PSwitchValues& values) override;
    PResult computeValue(const PEffect& effect, const PMeshInstance* meshInstance, const PSceneContext& sceneContext,
                         uint32_t*& cursor, PMeshSegmentContext& segmentContext,
                         const PParameterContext* drawState) override;
    PResult getDefines(const uint32_t*& cursor, PArray<PString>& defines) override;
};

class PContextSwitchLODBlend final : public PContextSwitch
{
public:
    PContextSwitchLODBlend() : PContextSwitch("LOD_BLEND", false) { enterList(1); }

    PResult computeValue(const PEffect& effect, const PMeshInstance* meshInstance, const PSceneContext& sceneContext,
                         uint32_t*& cursor, PMeshSegmentContext& segmentContext,
                         const PParameterContext* drawState) override;
};

class PContextSwitchInstancing final : public PContextSwitch
{
public:
    PContextSwitchInstancing() : PContextSwitch("INSTANCING_ENABLED", false) { enterList(1); }

    PResult computeValue(const PEffect& effect, const PMeshInstance* meshInstance, const PSceneContext& sceneContext,
                         uint32_t*& cursor, PMeshSegmentContext& segmentContext,
                         const PParameterContext* drawState) override;
};

class PContextSwitchShaderLODLevel final : public PContextSwitch
{
public:
    PContextSwitchShaderLODLevel() : PContextSwitch("SHADER_LOD_LEVEL", false) { enterList(1); }

    PResult enumerateValues(const PEffect& effect, PSwitchValues& values) override;
    PResult computeValue(const PEffect& effect, const PMeshInstance* meshInstance, const PSceneContext& sceneContext,
                         uint32_t*& cursor, PMeshSegmentContext& segmentContext,
                         const PParameterContext* drawState) override;
};

class PContextSwitchShaderOrthoCamera final : public PContextSwitch
{
public:
    PContextSwitchShaderOrthoCamera() : PContextSwitch("ORTHO_CAMERA", false) { enterList(1); }

    PResult computeValue(const PEffect& effect, const PMeshInstance* meshInstance, const PSceneContext& sceneContext,
                         uint32_t*& cursor, PMeshSegmentContext& segmentContext,
                         const PParameterContext* drawState) override;
};

} // namespace Vudad::PRendering

// "PContextSwitch": finding an unknown name creates a dynamic switch.
VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PRendering::PContextSwitch)
