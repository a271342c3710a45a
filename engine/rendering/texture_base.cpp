/*
 * Implements the texture state that does not depend on the graphics API: format, mip limits,
 * copying and the ties to render targets. Copies and assignments go through copyDescription, which
 * leaves those ties alone, and the destructor walks the list of targets so that none keeps a
 * pointer to a dead texture. For 2D textures, setDimensionsAndFormat validates first, then stores,
 * then derives the highest mip level.
 */
#include "engine/rendering/texture_base.h"

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/rendering/render_target_base.h"
#include "engine/rendering/texture_format.h"

#include <algorithm>

namespace Vudad::PRendering {

uint32_t computeMaxMipLevel(uint32_t a, uint32_t b, uint32_t c)
{
    uint32_t largest = std::max({a, b, c});
    uint32_t level = 0;
    // Each shift halves the largest dimension: 640 by 480 takes nine shifts from 640 down to 1,
    // giving level 9.
    for (; largest > 1; largest >>= 1)
        ++level;
    return level;
}

// Starts on the "UNKNOWN" record rather than null, so getFormatName has a name to return at once.
PTextureCommonBase::PTextureCommonBase() : m_format(getTextureFormatRecord(TextureFormatId::Unknown)) {}

PTextureCommonBase::PTextureCommonBase(const PTextureCommonBase& other) : PBase(other)
{
    copyDescription(other);
    // The flag arrives with the other texture's description, but this copy has no owner.
    m_textureFlags &= ~TextureFlags::RenderTargetAttached;
}

PTextureCommonBase& PTextureCommonBase::operator=(const PTextureCommonBase& other)
{
    // Saved first because copyDescription overwrites all the flags, while the attachment belongs
    // to this object and its own targets.
    const int32_t attached = m_textureFlags & TextureFlags::RenderTargetAttached;
    copyDescription(other);
    m_textureFlags = (m_textureFlags & ~TextureFlags::RenderTargetAttached) | attached;
    return *this;
}

void PTextureCommonBase::copyDescription(const PTextureCommonBase& other)
{
    m_format = other.m_format;
    m_mapState = other.m_mapState;
    m_memoryType = other.m_memoryType;
    m_currentBufferIndex = other.m_currentBufferIndex;
    m_mipmapCount = other.m_mipmapCount;
    m_maxMipLevel = other.m_maxMipLevel;
    m_textureFlags = other.m_textureFlags;
}

PTextureCommonBase::~PTextureCommonBase()
{
    if (m_mapState != 0)
        printMessage(MessageError, "A PTextureCommonBase object is being destroyed whilst still mapped");
    // The owner detaches (flag and owner cleared); targets that lost the ownership to a newer
    // one forget the texture too, or they would keep its address after it is gone.
    while (PRenderTargetBase* target = m_firstDrawingTarget) {
        // The loop ends only when the list head becomes null, so these calls must unlink the
        // target from it.
        target->detachTexture();
        target->forgetTexture();
    }
}

const char* PTextureCommonBase::getFormatName() const
{
    // The format can be null: setDimensionsAndFormat stores whatever pointer it is given.
    return m_format ? m_format->m_name : nullptr;
}

PResult PTextureCommonBase::setRenderTargetOfKind(PRenderTargetBase* target, uint8_t kind)
{
    PRenderTargetBase* owner = m_owningRenderTarget;
    // The test concerns the present owner, not the new target; without an owner any target is
    // accepted.
    if (owner && (owner->getKind() != kind || owner->getTexture() != this))
        return Result::InvalidArgument;
    m_owningRenderTarget = target;
    return Result::Ok;
}

PResult PTexture2DBase::setDimensionsAndFormat(uint32_t width, uint32_t height, PTextureFormatBase* format,
                                               uint32_t mipCount)
{
    // 2 to the 32nd cannot be formed in a word; such a count would never fit 32-bit dimensions.
    if (mipCount >= 32 || (mipCount != 0 && (1u << mipCount) > std::max(width, height)))
        return Result::OutOfRange;
    // A 256 by 128 texture gets this far with a mip count of 8, but not 9, as 512 exceeds both
    // sides. After changing only the flags, call updateMaxMipLevel directly, since equal values
    // return here.
    if (width == m_width && height == m_height && format == m_format && mipCount == m_mipmapCount)
        return Result::Ok;
    m_width = width;
    m_height = height;
    m_format = format;
    m_mipmapCount = mipCount;
    // Must follow the stores, as it reads the new dimensions and count.
    updateMaxMipLevel();
    return Result::Ok;
}

void PTexture2DBase::updateMaxMipLevel()
{
    m_maxMipLevel = (m_textureFlags & TextureFlags::FullMipChain) ? computeMaxMipLevel(m_width, m_height, 0)
                                                                  : m_mipmapCount;
}

} // namespace Vudad::PRendering

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTextureCommonBase, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_format, 0)
    VUDAD_MEMBER(m_memoryType, 0)
    VUDAD_MEMBER(m_mipmapCount, 0)
    VUDAD_MEMBER(m_maxMipLevel, 0)
    VUDAD_MEMBER(m_textureFlags, 0)
    VUDAD_METHOD("getFormatName", &Class::getFormatName)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTexture2DBase, Vudad::PRendering::PTextureCommonBase, Concrete)
    VUDAD_MEMBER(m_width, 0)
    VUDAD_MEMBER(m_height, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTexture3DBase, Vudad::PRendering::PTextureCommonBase, Concrete)
    VUDAD_MEMBER(m_width, 0)
    VUDAD_MEMBER(m_height, 0)
    VUDAD_MEMBER(m_depth, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PTextureCubeMapBase, Vudad::PRendering::PTextureCommonBase, Concrete)
    VUDAD_MEMBER(m_size, 0)
VUDAD_CLASS_END()
