#pragma once

#include <cstdint>

// The code of the fourteen modifiers: state initialisers and per-element code.
namespace Vudad::PDynamicGeometry {

struct PModifierNetworkJobContext;

// The weights of the instance's inputs, one float each (4N bytes): 1.0 without a weights
// object or for an input that is not a network input, else the weight its buffer names (0.0
// past the weights). 0 without network instance, network or modifier.
uint32_t morphInitialiseState(void* destination, PModifierNetworkJobContext* context);

// Blends of 2, 3 and 4 (weight, source) pairs over count floats, summed in pair order.
void morphBlend2(const float* weights, const float* const* sources, uint32_t count, float* output);
void morphBlend3(const float* weights, const float* const* sources, uint32_t count, float* output);
void morphBlend4(const float* weights, const float* const* sources, uint32_t count, float* output);

// N targets of M floats: zero-weight targets drop out; one target at exactly 1.0 is copied
// bit for bit.
void morphCode(uint32_t targets, uint32_t floatsPerElement, const float* weights, uint32_t count,
               const void* const* inputs, void* const* outputs);
template <uint32_t N, uint32_t M>
void morphCode(const void* state, uint32_t count, const void* const* inputs, void* const* outputs, void*)
{
    morphCode(N, M, static_cast<const float*>(state), count, inputs, outputs);
}

// One 64-byte matrix per skin bone of the segment: pose x skeleton (world), or the inverse of
// the instance's local-to-world times that (local). 64 x bones.
uint32_t skinInitialiseStateWorld(void* destination, PModifierNetworkJobContext* context);
uint32_t skinInitialiseStateLocal(void* destination, PModifierNetworkJobContext* context);

// Position from four weighted bones; normal (and tangent) turned by the first bone. Exactly
// 12 bytes per output element.
void skinCode(const void* palette, uint32_t count, const void* const* inputs, void* const* outputs, void*);
void skinCodeTangent(const void* palette, uint32_t count, const void* const* inputs, void* const* outputs, void*);
void skinCodeVertex(const void* palette, uint32_t count, const void* const* inputs, void* const* outputs, void*);

} // namespace Vudad::PDynamicGeometry
