#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// Effects, their variants, materials and the scene render passes they are drawn in.
namespace Vudad::PRendering {

class alignas(4) PEffect : public PBase
{
};

class alignas(4) PEffectVariant : public PBase
{
};

class alignas(4) PMaterial : public PBase
{
};

class alignas(4) PMaterialSwitch : public PBase
{
};

class alignas(4) PSceneRenderPass : public PBase
{
};

class alignas(4) PShaderPassInfo : public PBase
{
};

class alignas(4) PContextVariantFoldingTable : public PBase
{
};

class alignas(4) PNodeContext : public PBase
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PEffect)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PEffectVariant)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMaterial)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMaterialSwitch)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PSceneRenderPass)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPassInfo)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PContextVariantFoldingTable)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PNodeContext)
