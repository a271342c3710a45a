#pragma once

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/platform/result.h"
#include "engine/rendering/shader_base.h"

#include <cstdint>

namespace Vudad {
class PIChildClassVisitor;
class PInstanceList;
} // namespace Vudad

// Blocks of shader parameter values.
namespace Vudad::PRendering {

class PEffectVariant;

// A block of parameter values: this header, then the values, m_parameterBufferSize bytes in all.
class alignas(16) PParameterBufferBase : public PBase
{
public:
    uint32_t m_parameterBufferSize = 0;
};

// The parameter values of one material, laid out by its effect variant's tweakable definitions,
// which the buffer refers to without owning them. One block holds the header and the values.
class PParameterBuffer : public PParameterBufferBase
{
public:
    // The block is allocated and cleared by the caller, m_parameterBufferSize bytes.
    explicit PParameterBuffer(PEffectVariant* variant);

    // The address of the definition's value: null when its offset lies inside the header's first
    // word (below 4) or the value would end past the block.
    uint8_t* valueAddress(const PShaderParameterDefinition& definition);

    // Copies the definition's value size (its 13-bit size) from value: 1 for a null value, 3
    // when the value's place is not inside the block.
    static PResult setParameter(PParameterBuffer* buffer, const PShaderParameterDefinition* definition,
                                const void* value);

    // After loading: each buffer's definitions become its variant's, borrowed, whatever count
    // word was stored; the storage pointer stays as loaded.
    static PResult fixupInstanceList(PInstanceList* list);

    // Reports each value as a typed child, a capture record or a run of basic values; a
    // definition of a data type without elements is logged and skipped.
    void visitValues(PIChildClassVisitor& visitor);

    PEffectVariant* m_effectVariant;
    PArray<PShaderParameterDefinition> m_tweakableShaderParameterDefinitions;
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PParameterBufferBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PParameterBuffer)
