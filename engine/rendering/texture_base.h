#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// The platform-independent parts of the textures.
namespace Vudad::PRendering {

class alignas(4) PTextureCommonBase : public PBase
{
};

class PTexture2DBase : public PTextureCommonBase
{
};

class PTexture3DBase : public PTextureCommonBase
{
};

class PTextureCubeMapBase : public PTextureCommonBase
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTextureCommonBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTexture2DBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTexture3DBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTextureCubeMapBase)
