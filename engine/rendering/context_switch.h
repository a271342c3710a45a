#pragma once

#include "engine/core/named_semantic.h"

#include <cstdint>

namespace Vudad::PRendering {

// A named, process-wide selector of shader variants. A switch whose name is not listed yet
// joins the list and adds its key words (the 32-bit words it may write into an effect key) to
// the list's total; a switch whose name is taken stays out and counts nothing. Switches that
// effects name but the engine lacks are created on demand ("dynamic").
class PContextSwitch : public PNamedSemanticDynamic<PContextSwitch>
{
public:
    static constexpr const char* kSemanticTypeName = "PContextSwitch";

    PContextSwitch(const char* name, bool dynamic) : PNamedSemanticDynamic<PContextSwitch>(name, dynamic) {}
    virtual ~PContextSwitch();

    // Lists a switch created on demand, with one key word.
    static bool registerEntry(PContextSwitch* entry) { return entry->enterList(1); }
    static uint32_t getTotalKeyWords();

    uint32_t m_keyWords = 0;
    uint8_t m_value = 1; // what a plain switch yields

protected:
    bool enterList(uint32_t keyWords);
};

class PContextSwitchLights final : public PContextSwitch
{
public:
    PContextSwitchLights() : PContextSwitch("NUM_LIGHTS", false) { enterList(3); }
};

class PContextSwitchLODBlend final : public PContextSwitch
{
public:
    PContextSwitchLODBlend() : PContextSwitch("LOD_BLEND", false) { enterList(1); }
};

class PContextSwitchInstancing final : public PContextSwitch
{
public:
    PContextSwitchInstancing() : PContextSwitch("INSTANCING_ENABLED", false) { enterList(1); }
};

class PContextSwitchShaderLODLevel final : public PContextSwitch
{
public:
    PContextSwitchShaderLODLevel() : PContextSwitch("SHADER_LOD_LEVEL", false) { enterList(1); }
};

class PContextSwitchShaderOrthoCamera final : public PContextSwitch
{
public:
    PContextSwitchShaderOrthoCamera() : PContextSwitch("ORTHO_CAMERA", false) { enterList(1); }
};

} // namespace Vudad::PRendering

// "PContextSwitch": finding an unknown name creates a dynamic switch.
VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PRendering::PContextSwitch)
