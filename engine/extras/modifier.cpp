/*
 * Builds the fixed set of morph and skin modifiers and links them into, or out of, the list where
 * they are found by name. One table object, created on first use, holds the stream formats, the
 * entries that point into them and an array of entry pointers. Registration, unregistration and
 * getModifierEntries all go through that object, so they see the same entries at the same
 * addresses. An entry takes itself off the list when it is destroyed.
 */
#include "engine/extras/modifier.h"

#include "engine/extras/modifier_code.h"
#include "engine/serialization/data_type_sizes.h"

namespace Vudad::PDynamicGeometry {

namespace {

using PGeometry::PRenderDataType;
using PGeometry::findBuiltInRenderDataType;
using Format = PModifierStreamFormat;

constexpr uint32_t kFloat2 = Format::kFloat2;
constexpr uint32_t kFloat3 = Format::kFloat3;
constexpr uint32_t kFloat4 = Format::kFloat4;
constexpr uint32_t kUByte4 = Format::kUByte4;

// A null name leaves m_renderDataType null, which accepts any stream. A given name is looked up
// while the tables are being built, that is, during the first call to tables().
Format format(const char* renderDataType, uint32_t type)
{
    return {renderDataType ? findBuiltInRenderDataType(renderDataType) : nullptr, type, 0};
}

// The stream tables, beside the entries that point into them.
struct PModifierTables
{
    // Morph targets and their output: "any" streams of 2, 3 or 4 floats.
    Format m_morph[3][4] = {
        {format(nullptr, kFloat2), format(nullptr, kFloat2), format(nullptr, kFloat2), format(nullptr, kFloat2)},
        {format(nullptr, kFloat3), format(nullptr, kFloat3), format(nullptr, kFloat3), format(nullptr, kFloat3)},
        {format(nullptr, kFloat4), format(nullptr, kFloat4), format(nullptr, kFloat4), format(nullptr, kFloat4)}};
    Format m_skinInputs[4] = {format("SkinnableVertex", kFloat3), format("SkinnableNormal", kFloat3),
                              format("SkinWeights", kFloat4), format("SkinIndices", kUByte4)};
    Format m_skinTangentInputs[5] = {format("SkinnableVertex", kFloat3), format("SkinnableNormal", kFloat3),
                                     format("SkinnableTangent", kFloat3), format("SkinWeights", kFloat4),
                                     format("SkinIndices", kUByte4)};
    Format m_skinVertexInputs[3] = {format("SkinnableVertex", kFloat3), format("SkinWeights", kFloat4),
                                    format("SkinIndices", kUByte4)};
    Format m_worldOutputs[2] = {format("WorldVertex", kFloat3), format("WorldNormal", kFloat3)};
    Format m_localOutputs[3] = {format("Vertex", kFloat3), format("Normal", kFloat3), format("Tangent", kFloat3)};

    // The entries keep pointers into the arrays above, so those arrays must stay declared before
    // them and the object must not be copied or moved. A count takes a prefix of its row: Morph32
    // reads three of the four 2-float formats and its output shares the row's first one, while
    // SkinLocal writes the first two of m_localOutputs and so leaves out the tangent.
    PModifier m_entries[kModifierCount] = {
        {"Morph22", m_morph[0], 2, m_morph[0], 1, morphInitialiseState, morphCode<2, 2>},
        {"Morph32", m_morph[0], 3, m_morph[0], 1, morphInitialiseState, morphCode<3, 2>},
        {"Morph42", m_morph[0], 4, m_morph[0], 1, morphInitialiseState, morphCode<4, 2>},
        {"Morph23", m_morph[1], 2, m_morph[1], 1, morphInitialiseState, morphCode<2, 3>},
        {"Morph33", m_morph[1], 3, m_morph[1], 1, morphInitialiseState, morphCode<3, 3>},
        {"Morph43", m_morph[1], 4, m_morph[1], 1, morphInitialiseState, morphCode<4, 3>},
        {"Morph24", m_morph[2], 2, m_morph[2], 1, morphInitialiseState, morphCode<2, 4>},
        {"Morph34", m_morph[2], 3, m_morph[2], 1, morphInitialiseState, morphCode<3, 4>},
        {"Morph44", m_morph[2], 4, m_morph[2], 1, morphInitialiseState, morphCode<4, 4>},
        {"Skin", m_skinInputs, 4, m_worldOutputs, 2, skinInitialiseStateWorld, skinCode},
        {"SkinLocal", m_skinInputs, 4, m_localOutputs, 2, skinInitialiseStateLocal, skinCode},
        {"SkinLocalTangent", m_skinTangentInputs, 5, m_localOutputs, 3, skinInitialiseStateLocal, skinCodeTangent},
        {"SkinVertex", m_skinVertexInputs, 3, m_worldOutputs, 1, skinInitialiseStateWorld, skinCodeVertex},
        {"SkinVertexLocal", m_skinVertexInputs, 3, m_localOutputs, 1, skinInitialiseStateLocal, skinCodeVertex},
    };
    PModifier* m_pointers[kModifierCount];

    PModifierTables()
    {
        for (uint32_t i = 0; i < kModifierCount; ++i)
            m_pointers[i] = &m_entries[i];
    }
};

// Built on the first call and kept until program exit, when each entry's destructor unlinks it.
PModifierTables& tables()
{
    static PModifierTables instance;
    return instance;
}

} // namespace

uint32_t PModifierStreamFormat::getElementSize() const
{
    return getRenderDataTypeSize(m_type);
}

PModifier::PModifier(const char* name, PModifierStreamFormat* inputs, uint32_t inputCount,
                     PModifierStreamFormat* outputs, uint32_t outputCount, PInitialiseStateFunction initialiseState,
                     PModifierCodeFunction code)
    : PNamedSemantic<PModifier>(name), m_initialiseState(initialiseState), m_code(code)
{
    // The arrays only borrow the format rows, which is what lets several entries share one row.
    m_inputs.setExternalStorage(inputs, int(inputCount));
    m_outputs.setExternalStorage(outputs, int(outputCount));
}

PModifier::~PModifier()
{
    // The entry must leave the list before its memory goes, or the list would keep a dangling
    // link.
    unregisterSemantic(this);
    m_inputs.reset();
    m_outputs.reset();
}

PResult PModifier::unregisterSemantic(PModifier* entry)
{
    removeFromList(entry);
    return Result::Ok;
}

PModifier* const* getModifierEntries()
{
    return tables().m_pointers;
}

// A non-zero result ends the loop, and the entries listed before it stay listed.
// unregisterModifiers can then clear them, because it accepts entries that were never listed. A
// second call without unregistering stops at Morph22 with Result::AlreadyExists.
PResult registerModifiers()
{
    for (PModifier* entry : tables().m_pointers)
        if (PResult result = PModifier::registerSemantic(entry))
            return result;
    return Result::Ok;
}

void unregisterModifiers()
{
    for (PModifier* entry : tables().m_pointers)
        PModifier::unregisterSemantic(entry);
}

} // namespace Vudad::PDynamicGeometry

VUDAD_DEFINE_NAMED_SEMANTIC_TYPE(Vudad::PDynamicGeometry::PModifier, PNamedSemanticDescriptorForType, "PModifier")
