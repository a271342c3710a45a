#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// Sprite collections, their texture atlases and animations.
namespace Vudad::PSprite {

class alignas(4) PSpriteAttributes : public PBase
{
};

class alignas(4) PSpriteCollection : public PBase
{
};

class alignas(4) PSubTextureInfo : public PBase
{
};

class alignas(4) PTextureAtlasInfo : public PBase
{
};

class alignas(4) PSpriteAnimationInfo : public PBase
{
};

class alignas(8) PSpriteAnimationInfoInstance : public PBase
{
};

} // namespace Vudad::PSprite

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSprite::PSpriteAttributes)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSprite::PSpriteCollection)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSprite::PSubTextureInfo)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSprite::PTextureAtlasInfo)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSprite::PSpriteAnimationInfo)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSprite::PSpriteAnimationInfoInstance)
