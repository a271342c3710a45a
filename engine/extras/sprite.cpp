#include "engine/core/reflection.h"
#include "engine/extras/sprite.h"

VUDAD_CLASS_BEGIN(Vudad::PSprite::PSpriteAttributes, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PSprite::PSpriteCollection, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PSprite::PSubTextureInfo, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PSprite::PTextureAtlasInfo, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PSprite::PSpriteAnimationInfo, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PSprite::PSpriteAnimationInfoInstance, Vudad::PBase, Concrete)
VUDAD_CLASS_END()
