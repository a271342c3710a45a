#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// The platform-independent part of a render target.
namespace Vudad::PRendering {

class alignas(4) PRenderTargetBase : public PBase
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PRenderTargetBase)
