#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/named_semantic.h"
#include "engine/platform/result.h"
#include "engine/rendering/render_data_type.h"

// The modifiers: named pieces of per-element geometry code that modifier networks run over the
// vertex streams of dynamic meshes.
namespace Vudad::PDynamicGeometry {

struct PModifierNetworkJobContext;

// One stream a modifier reads or writes. Elements are packed at the size of m_type.
struct PModifierStreamFormat
{
    // Element data types of the streams modifiers see.
    static constexpr uint32_t kFloat2 = 1;
    static constexpr uint32_t kFloat3 = 2;
    static constexpr uint32_t kFloat4 = 3;
    static constexpr uint32_t kUByte4 = 19;

    PGeometry::PRenderDataType* m_renderDataType; // null: any stream
    uint32_t m_type;
    uint32_t m_reserved;

    // Bytes of one element; 0 for a type no modifier uses.
    uint32_t getElementSize() const;
};

// Sizes (destination null) or fills a modifier's state area for one job; the same byte count
// either way.
using PInitialiseStateFunction = uint32_t (*)(void* destination, PModifierNetworkJobContext* context);
using PInitialiseStateWithHeaderFunction = uint32_t (*)(void* destination, PModifierNetworkJobContext* context,
                                                        void* header);
// Runs over count elements: one pointer per input and per output, in the entry's order, and
// the job's two-word persistent record.
using PModifierCodeFunction = void (*)(const void* state, uint32_t count, const void* const* inputs,
                                       void* const* outputs, void* persistent);

// A modifier entry: static, listed while the dynamic-geometry module runs, found by name from
// cluster data.
class PModifier : public PNamedSemantic<PModifier>
{
public:
    PModifier(const char* name, PModifierStreamFormat* inputs, uint32_t inputCount, PModifierStreamFormat* outputs,
              uint32_t outputCount, PInitialiseStateFunction initialiseState, PModifierCodeFunction code);
    ~PModifier();

    // Result::InsufficientData without a name, Result::AlreadyExists for a listed name.
    static PResult registerSemantic(PModifier* entry) { return add(entry); }
    // Unlinks a listed entry; Result::Ok whether or not it was listed.
    static PResult unregisterSemantic(PModifier* entry);

    PArray<PModifierStreamFormat, 4> m_inputs;  // static storage, never owned
    PArray<PModifierStreamFormat, 4> m_outputs;
    uint32_t m_reserved0 = 0;
    PInitialiseStateWithHeaderFunction m_initialiseStateWithHeader = nullptr;
    PInitialiseStateFunction m_initialiseState;
    PModifierCodeFunction m_code;
    uint32_t m_reserved1[5] = {};
    int32_t m_reserved2 = -1;
};

// The fourteen entries in registration order: "Morph22" ... "Morph44", "Skin", "SkinLocal",
// "SkinLocalTangent", "SkinVertex", "SkinVertexLocal".
constexpr uint32_t kModifierCount = 14;
PModifier* const* getModifierEntries();

// Lists the entries in order; the first failure ends it with its code.
PResult registerModifiers();
// Unlinks the entries in the same order.
void unregisterModifiers();

} // namespace Vudad::PDynamicGeometry

// "PModifier": stored networks name their modifiers by their text.
VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PDynamicGeometry::PModifier)
