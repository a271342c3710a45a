#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/platform/result.h"
#include "engine/rendering/sampler_state_base.h"

// A sampler state backed by an OpenGL sampler object, or, where sampler objects are missing,
// applied to the bound texture at every bind.
namespace Vudad::PRendering {

class PSamplerStateGL : public PSamplerStateBase
{
public:
    PSamplerStateGL() = default;
    PSamplerStateGL(const PSamplerStateGL&) = default; // the copy shares the sampler object
    PSamplerStateGL& operator=(const PSamplerStateGL&) = default;
    // Deletes the sampler object under the render-context lock and unfreezes the state.
    ~PSamplerStateGL();

    // Creates the sampler object once, freezing the state, and applies the settings to it: 0,
    // Result::ResourceUnavailable when GL gives no name (the state stays frozen),
    // Result::InvalidArgument with a level-3 line for a filter or wrap byte outside its table
    // (nothing made, the state still editable).
    PResult create();
    // The settings on the sampler object, or on the texture object bound to the target of the
    // active unit. Result::Ok, or Result::InvalidArgument for a byte outside its table (no GL call).
    PResult applyToSamplerObject() const;
    PResult applyToBoundTexture(uint32_t target) const;

    uint32_t m_samplerObject = 0; // 0: none
};

// The GL names of the engine's filter indices (0 to 5) and wrap indices (0 to 4).
uint32_t glMinFilter(uint32_t index);
uint32_t glMagFilter(uint32_t index);
uint32_t glWrapMode(uint32_t index);

// The sampler state of this build.
class PSamplerState : public PSamplerStateGL
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PSamplerStateGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PSamplerState)
