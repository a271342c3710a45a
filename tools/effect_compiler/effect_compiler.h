#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/result.h"

// Effect clusters from a GLSL source and a short description of the effect.
//
// The description, one statement a line ('#' starts a comment):
//   effect NAME                      the effect's file name as callers load it ("Shaders/Sprite.cgfx")
//   source FILE                      the GLSL text, relative to the description; both stages in one
//                                    text, each under "#ifdef VERTEX" / "#ifdef FRAGMENT"
//   material NAME KIND               a value each material holds (group 1)
//   instance SEMANTIC KIND           a value the draw computes per instance (group 2), by semantic
//                                    name ("modelviewproj", "model" ...)
//   stream RENDERDATATYPE KIND       a vertex input; the GLSL input is named after the data type
//   pass PASSTYPE BLEND [depth]      a pass of that scene render pass type; BLEND is opaque, normal,
//                                    additive or subtractive; depth tests and writes depth
//   define NAME[=VALUE]              a define of every program of the effect
//   switch CONTEXTSWITCH             a context switch of the key, in key order
//   variant NAME=VALUE ...           a variant selected by these material switches, each also a
//                                    define; without variant lines the effect has one plain variant
//   lights N / lodlevels N           the effect's light and shader level-of-detail limits
// KIND is float, float2, float3, float4, float4x4 or texture2d.
namespace Vudad::Tools {

struct PEffectValueSpec
{
    std::string m_name;
    std::string m_kind;
};

struct PEffectPassSpec
{
    std::string m_passType;
    std::string m_blend;
    bool m_depth = false;
};

struct PEffectDescription
{
    std::string m_name;
    std::string m_sourceFile;
    std::string m_source; // the GLSL text, filled by the caller from m_sourceFile
    std::vector<PEffectValueSpec> m_material;
    std::vector<PEffectValueSpec> m_instance;
    std::vector<PEffectValueSpec> m_streams;
    std::vector<PEffectPassSpec> m_passes;
    std::vector<std::string> m_defines;
    std::vector<std::string> m_contextSwitches;
    std::vector<std::vector<std::pair<std::string, std::string>>> m_variants;
    uint32_t m_maxLightCount = 0;
    uint32_t m_lodLevels = 0;
};

// Reads a description; false with "line N: what is wrong" in error. Names, kinds, blends and
// semantics are checked here, pass types and switches when compiling.
bool parseEffectDescription(const std::string& text, PEffectDescription& description, std::string& error);

// The effect cluster: one PEffect, its variants, one vertex and one fragment program per variant
// and context key, the source text. Materials are made from a variant where they are used.
// Parameters are laid out by the runtime's packing (material values after the buffer header),
// context keys sorted, one shader per key in every pass record. The engine's classes, pass
// types, switches and render data types must be registered (an engine start).
// Result::Ok; Result::NotFound for a context switch or render data type the engine lacks (error
// names it); Result::InvalidArgument when a switch takes no value (a level-of-detail switch
// without levels); the writer's codes.
PResult compileEffect(const PEffectDescription& description, std::vector<unsigned char>& file, std::string& error);

} // namespace Vudad::Tools
