#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/gl/texture_gl.h"

// The textures of this build: each is its OpenGL texture.
namespace Vudad::PRendering {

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

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTexture2D)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTexture3D)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTextureCubeMap)
