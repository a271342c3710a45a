/*
 * Appends frames to and names sprite animations, and registers the atlas and animation description
 * classes for reflection.
 */
#include "engine/extras/sprite.h"

#include "engine/core/reflection.h"
#include "engine/extras/entity.h"
#include "engine/rendering/gl/texture_gl.h"

namespace Vudad::PSprite {

PResult PSpriteAnimationInfo::addSubTextureID(uint32_t id)
{
    // Taken before the resize because the old count is the new id's index: a list of 2 grows to 3
    // and the id goes to index 2. A nonzero result returns before anything is stored.
    const uint32_t count = m_subTextureIDs.getCount();
    if (PResult result = m_subTextureIDs.resize(count + 1))
        return result;
    m_subTextureIDs.m_els[count] = id;
    return Result::Ok;
}

void PSpriteAnimationInfo::setName(const char* text)
{
    m_name.assign(text);
}

} // namespace Vudad::PSprite

// The unused first word of the description classes stays unregistered, as do the frame, sprite id
// and timing fields of PSpriteAnimationInfoInstance.
VUDAD_CLASS_BEGIN(Vudad::PSprite::PSubTextureInfo, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_name, 0)
    VUDAD_MEMBER(m_uOrigin, 0)
    VUDAD_MEMBER(m_vOrigin, 0)
    VUDAD_MEMBER(m_textureSizeX, 0)
    VUDAD_MEMBER(m_textureSizeY, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PSprite::PTextureAtlasInfo, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_texture, 0)
    VUDAD_MEMBER(m_subTextures, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PSprite::PSpriteAnimationInfo, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_name, 0)
    VUDAD_MEMBER(m_textureAtlasInfo, 0)
    VUDAD_MEMBER(m_subTextureIDs, 0)
    VUDAD_RESULT_METHOD("addSubTextureID", &Class::addSubTextureID)
    VUDAD_METHOD("setName", &Class::setName)
    VUDAD_METHOD("getSubTextureCount", &Class::getSubTextureCount)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PSprite::PSpriteAnimationInfoInstance, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_localToWorldMatrix, 0)
    VUDAD_MEMBER(m_spriteCollection, 0)
    VUDAD_MEMBER(m_spriteAnimInfo, 0)
    VUDAD_MEMBER(m_flipX, 0)
    VUDAD_MEMBER(m_flipY, 0)
VUDAD_CLASS_END()
