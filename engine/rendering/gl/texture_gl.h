#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/texture_base.h"

// The OpenGL textures and the staging buffer of texture uploads.
namespace Vudad::PRendering {

class alignas(4) PTextureBufferGL : public PBase
{
};

class PTexture2DGL : public PTexture2DBase
{
};

class PTexture3DGL : public PTexture3DBase
{
};

class PTextureCubeMapGL : public PTextureCubeMapBase
{
};

// The textures of this build: each is its OpenGL texture.
class PTexture2D : public PTexture2DGL
{
};

class PTexture3D : public PTexture3DGL
{
};

class PTextureCubeMap : public PTextureCubeMapGL
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTextureBufferGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTexture2DGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTexture3DGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTextureCubeMapGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTexture2D)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTexture3D)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTextureCubeMap)
