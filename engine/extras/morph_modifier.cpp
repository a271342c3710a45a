/*
 * Blends up to four morph targets into one output stream and prepares the weights for it.
 * morphInitialiseState finds the modifier's network through the job context and reports or writes
 * one float per target. morphCode takes one weight per target, packs the nonzero ones with their
 * sources and picks the loop for the number left, so targets without influence cost no blending.
 */
#include <cstring>

#include "engine/core/reflection.h"
#include "engine/extras/modifier_code.h"
#include "engine/extras/modifier_network_dynamic_mesh.h"
#include "engine/rendering/mesh_instance.h"

namespace Vudad::PDynamicGeometry {

namespace {

// Sizes the packed arrays in morphCode, whose callers must keep targets within it. Raising it also
// needs a further blend, as the default case there reads exactly four sources.
constexpr uint32_t kMaxTargets = 4;

// A mesh instance made by its mesh has no network instances: the draw's segment still names
// the network, whose code reads N weights whatever the state initialiser reported.
const PModifierNetwork* networkOf(const PModifierNetworkJobContext& context)
{
    if (context.m_networkInstance)
        return context.m_networkInstance->m_modifierNetwork;
    // The fallback needs both: the mesh instance leads to the mesh, and the segment context gives
    // the index into its bindings.
    if (!context.m_dynamicMeshInstance || !context.m_segmentContext)
        return nullptr;
    // The cast is unchecked, so a context that gets here must belong to a mesh of this class.
    const auto* mesh =
        static_cast<const PModifierNetworkDynamicMesh*>(context.m_dynamicMeshInstance->m_dynamicMesh);
    return mesh ? mesh->getSegmentNetwork(context.m_segmentContext->m_segmentIndex) : nullptr;
}

} // namespace

// Works in two calls: a null destination only asks for the size, and a real one is filled. Both
// return the same byte count, 12 for three targets, or 0 if the modifier cannot be found.
uint32_t morphInitialiseState(void* destination, PModifierNetworkJobContext* context)
{
    const PModifierNetworkInstance* instance = context->m_networkInstance;
    const PModifierNetwork* network = networkOf(*context);
    const uint32_t index = context->m_modifierIndex;
    if (!network || index >= network->m_modifiers.getCount() || !network->m_modifiers.m_els[index].m_modifier)
        return 0;
    const PModifierAndInputs& modifier = network->m_modifiers.m_els[index];
    const uint32_t targets = modifier.m_modifier->m_inputs.getCount();
    if (!destination)
        return 4 * targets;
    auto* weights = static_cast<float*>(destination);
    // Without a network instance there is no user data, and all targets keep the weight 1.
    const auto* user = instance ? static_cast<const PMorphModifierWeightsUserDataObject*>(
                                      instance->getModifierUserData(index))
                                : nullptr;
    for (uint32_t k = 0; k < targets; ++k) {
        weights[k] = 1.0f;
        // Only a negative source marks a network input, which has a slot to look up; other inputs
        // keep 1.
        if (!user || k >= modifier.m_inputs.getCount() || modifier.m_inputs.m_els[k].m_source >= 0)
            continue;
        // A network input's buffer names its weight slot.
        const uint32_t stream = uint32_t(modifier.m_inputs.m_els[k].m_stream);
        // A stream out of range yields ~0u, which fails the next test and gives 0. A slot of 5
        // reads weight 5 if there are 8 weights, but gives 0 if there are only 4.
        const uint32_t slot = stream < network->m_inputs.getCount() ? network->m_inputs.m_els[stream].m_info : ~0u;
        weights[k] = slot < user->m_weights.getCount() ? user->m_weights.m_els[slot] : 0.0f;
    }
    return 4 * targets;
}

// Here count is a number of floats, not of elements. Weights of 0.5 and 0.5 on values 2 and 4 give
// 3.
void morphBlend2(const float* w, const float* const* s, uint32_t count, float* o)
{
    for (uint32_t f = 0; f < count; ++f)
        o[f] = w[0] * s[0][f] + w[1] * s[1][f];
}

void morphBlend3(const float* w, const float* const* s, uint32_t count, float* o)
{
    // The brackets spell out the order of the additions; another order could change the rounding
    // of the result.
    for (uint32_t f = 0; f < count; ++f)
        o[f] = (w[0] * s[0][f] + w[1] * s[1][f]) + w[2] * s[2][f];
}

void morphBlend4(const float* w, const float* const* s, uint32_t count, float* o)
{
    for (uint32_t f = 0; f < count; ++f)
        o[f] = ((w[0] * s[0][f] + w[1] * s[1][f]) + w[2] * s[2][f]) + w[3] * s[3][f];
}

void morphCode(uint32_t targets, uint32_t floatsPerElement, const float* weights, uint32_t count,
               const void* const* inputs, void* const* outputs)
{
    // Returns before the weights or pointers are read, so an empty job may come without buffers.
    if (count == 0)
        return;
    float activeWeights[kMaxTargets];
    const float* activeSources[kMaxTargets];
    uint32_t active = 0;
    for (uint32_t k = 0; k < targets; ++k) {
        if (weights[k] != 0.0f) { // -0.0 drops out, NaN stays
            // Weights 0, 0.5, 0, 0.25 pack to 0.5 and 0.25 with inputs 1 and 3. The pointer of a
            // dropped target is not read.
            activeWeights[active] = weights[k];
            activeSources[active++] = static_cast<const float*>(inputs[k]);
        }
    }
    const uint32_t floats = count * floatsPerElement;
    auto* output = static_cast<float*>(outputs[0]);
    switch (active) {
    // With no active target the output must still be written, or it would keep its earlier
    // contents.
    case 0:
        std::memset(output, 0, sizeof(float) * floats);
        break;
    case 1:
        // A single source at full weight can be copied as it is, which requires that output and
        // source do not overlap.
        if (activeWeights[0] == 1.0f) {
            std::memcpy(output, activeSources[0], sizeof(float) * floats);
        } else {
            for (uint32_t f = 0; f < floats; ++f)
                output[f] = activeWeights[0] * activeSources[0][f];
        }
        break;
    case 2:
        morphBlend2(activeWeights, activeSources, floats, output);
        break;
    case 3:
        morphBlend3(activeWeights, activeSources, floats, output);
        break;
    default:
        morphBlend4(activeWeights, activeSources, floats, output);
        break;
    }
}

} // namespace Vudad::PDynamicGeometry

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PMorphModifierWeightsUserDataObject, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_weights, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()
