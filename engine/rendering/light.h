#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// Lights and the shadow casters that lights use.
namespace Vudad::PRendering {

class alignas(4) PLight : public PBase
{
};

class alignas(4) PShadowCaster : public PBase
{
public:
    class alignas(4) PShadowSplit : public PBase
    {
    };
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PLight)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShadowCaster)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShadowCaster::PShadowSplit)
