/*
 * Keeps a material's parameter values in one memory block, header first, and finds each value by
 * the byte offset its definition carries. The constructor takes the block size and the definitions
 * from the effect variant, and both setting and visiting values go through valueAddress. The
 * definitions are borrowed, a fact recorded in the array's count word, so loaded buffers must pass
 * through fixupInstanceList before they can be destroyed. The reflection hooks tie construction,
 * visiting and that repair to the class.
 */
#include "engine/rendering/parameter_buffer.h"

#include "engine/core/child_visitor.h"
#include "engine/core/instance_list.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/platform/assertion.h"
#include "engine/rendering/effect.h"

#include <cstring>

namespace Vudad::PRendering {

PParameterBuffer::PParameterBuffer(PEffectVariant* variant) : m_effectVariant(variant)
{
    VUDAD_ASSERT(variant);
    // This only records the size; the block must really have that many bytes, because valueAddress
    // checks against this number alone.
    m_parameterBufferSize = variant->m_tweakableParameterBufferSize;
    const PArray<PShaderParameterDefinition>& definitions = variant->m_tweakableShaderParameterDefinitions;
    // The array points at the variant's own elements, so the variant must outlive the buffer and
    // keep its definitions where they are.
    m_tweakableShaderParameterDefinitions.setExternalStorage(definitions.m_els, int(definitions.getCount()));
}

uint8_t* PParameterBuffer::valueAddress(const PShaderParameterDefinition& definition)
{
    const uint32_t offset = definition.m_bufferLoc.m_offset;
    // Offsets count from the start of this object, header included. In a block of 64 bytes, a
    // 16-byte value at offset 48 ends at 64 and is accepted; at offset 52 it would end at 68 and
    // gives null.
    if (offset < sizeof m_parameterBufferSize || offset + definition.m_bufferLoc.byteSize() > m_parameterBufferSize)
        return nullptr;
    return reinterpret_cast<uint8_t*>(this) + offset;
}

PResult PParameterBuffer::setParameter(PParameterBuffer* buffer, const PShaderParameterDefinition* definition,
                                       const void* value)
{
    VUDAD_ASSERT(buffer && definition);
    if (!value)
        return Result::NullPointer;
    uint8_t* destination = buffer->valueAddress(*definition);
    if (!destination)
        return Result::OutOfRange;
    // The bytes are copied as they are, without conversion, so value must point to at least
    // byteSize() readable bytes in the definition's own format.
    std::memcpy(destination, value, definition->m_bufferLoc.byteSize());
    return Result::Ok;
}

PResult PParameterBuffer::fixupInstanceList(PInstanceList* list)
{
    for (uint32_t i = 0; i < list->m_slotCount; ++i) {
        auto* buffer = PReflection::fromHandle<PParameterBuffer>(list->getSlotObject(i));
        // Without a variant there is no count to take over, so the buffer stays as loaded.
        if (!buffer->m_effectVariant)
            continue;
        const uint32_t count = buffer->m_effectVariant->m_tweakableShaderParameterDefinitions.getCount();
        // The count is rebuilt from the variant and the ownership bit set anew: 5 definitions give
        // 5 | kArrayNotOwned, which getCount still reads as 5.
        buffer->m_tweakableShaderParameterDefinitions.m_count = count | kArrayNotOwned;
    }
    return Result::Ok;
}

void PParameterBuffer::visitValues(PIChildClassVisitor& visitor)
{
    if (visitor.skipsHeaderChildren())
        return;
    for (uint32_t i = 0; i < m_tweakableShaderParameterDefinitions.getCount(); ++i) {
        const PShaderParameterDefinition& definition = m_tweakableShaderParameterDefinitions.m_els[i];
        uint8_t* value = valueAddress(definition);
        // Captures are recognised by parameter type, so they are sorted out first; only the
        // remaining definitions are judged by their data type.
        if (PClassDescriptor* capture = captureClassOf(definition.m_parameterType)) {
            visitor.visitChild(value, 1, capture, 0);
            continue;
        }
        PType* element = nullptr;
        uint32_t count = 0;
        if (!dataTypeElements(definition.m_dataType, &element, &count)) {
            printMessage(MessageInfo, "Unknown parameter type and element count for %s\n",
                         definition.m_name.c_str() ? definition.m_name.c_str() : "");
            continue;
        }
        // An array count of 0 means a single value and must stay out of the product, which would
        // otherwise become 0. A type of 4 elements with an array count of 3 is reported as one run
        // of 12.
        if (definition.m_arrayElementCount)
            count *= definition.m_arrayElementCount;
        visitor.visitChild(value, count, element, 0);
    }
}

} // namespace Vudad::PRendering

namespace Vudad {

template <>
struct PClassHooks<Vudad::PRendering::PParameterBuffer>
{
    // A buffer of the default variant: a header without values.
    static bool construct(void* memory)
    {
        PBase* variant = getClassDescriptor<PRendering::PEffectVariant>()->getDefaultObject();
        if (!variant)
            return false;
        if (memory)
            new (memory) PRendering::PParameterBuffer(PReflection::fromHandle<PRendering::PEffectVariant>(variant));
        return true;
    }
    static void visitChildren(void* object, PIChildClassVisitor& visitor)
    {
        static_cast<PRendering::PParameterBuffer*>(object)->visitValues(visitor);
    }
    // A stored count word may lack the not-owned bit; the buffer would then free the variant's
    // definitions.
    static constexpr bool kFixupAfterLoad = true;
    static PResult postLoadFixup(PInstanceList* list) { return PRendering::PParameterBuffer::fixupInstanceList(list); }
};

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::PRendering::PParameterBufferBase, Vudad::PBase, Abstract)
    VUDAD_MEMBER(m_parameterBufferSize, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PParameterBuffer,
                  Vudad::PRendering::PParameterBufferBase, HeaderWithoutDefaultConstructor)
    VUDAD_MEMBER(m_effectVariant, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_tweakableShaderParameterDefinitions, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()
