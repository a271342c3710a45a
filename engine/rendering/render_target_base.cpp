/*
 * Ties a render target to its texture from construction to destruction. Construction sets the
 * texture's attached flag, asks for ownership and links the target into the texture's list.
 * Detaching undoes all three for the owner, while a target that is not the owner only leaves the
 * list. The size is read from the texture on each call.
 */
#include "engine/rendering/render_target_base.h"

#include "engine/core/reflection.h"
#include "engine/rendering/texture_base.h"

namespace Vudad::PRendering {

PRenderTargetBase::PRenderTargetBase(PTextureCommonBase& texture, uint8_t kind)
    : m_texture(&texture), m_kind(kind)
{
    texture.m_textureFlags |= TextureFlags::RenderTargetAttached;
    texture.setRenderTargetOfKind(this, kind); // refused only while a target of another kind owns it
    m_nextOverTexture = texture.m_firstDrawingTarget;
    texture.m_firstDrawingTarget = this;
}

PRenderTargetBase::~PRenderTargetBase()
{
    // For an owner the first call already nulls m_texture and the second does nothing; for any
    // other target only the second one unlinks it.
    detachTexture();
    forgetTexture();
}

void PRenderTargetBase::detachTexture()
{
    if (!m_texture || m_kind > TextureKind::CubeMap || m_texture->m_owningRenderTarget != this)
        return;
    m_texture->m_textureFlags &= ~TextureFlags::RenderTargetAttached;
    m_texture->setRenderTargetOfKind(nullptr, m_kind);
    // Must come last: it nulls m_texture, which the steps above still use.
    forgetTexture();
}

void PRenderTargetBase::forgetTexture()
{
    if (!m_texture)
        return;
    // Walking the links rather than the nodes lets the head be removed like any other entry: with
    // C, B, A listed, removing B points C at A.
    for (PRenderTargetBase** link = &m_texture->m_firstDrawingTarget; *link;
         link = &(*link)->m_nextOverTexture) {
        if (*link == this) {
            *link = m_nextOverTexture;
            break;
        }
    }
    m_nextOverTexture = nullptr;
    m_texture = nullptr;
}

PResult PRenderTargetBase::getDimensions(uint32_t& width, uint32_t& height) const
{
    if (m_kind > TextureKind::CubeMap)
        return Result::Ok;
    if (!m_texture)
        return Result::NotInitialized;
    switch (m_kind) {
    case TextureKind::Texture2D: {
        const auto* texture = static_cast<const PTexture2DBase*>(m_texture);
        width = texture->m_width;
        height = texture->m_height;
        return Result::Ok;
    }
    case TextureKind::CubeMap:
        width = height = static_cast<const PTextureCubeMapBase*>(m_texture)->m_size;
        return Result::Ok;
    default:
        return Result::WrongType; // volume targets are not drawn into
    }
}

} // namespace Vudad::PRendering

VUDAD_CLASS_BEGIN(Vudad::PRendering::PRenderTargetBase, Vudad::PBase, Abstract)
    VUDAD_MEMBER(m_msaaType, 0)
    VUDAD_MEMBER(m_renderTargetFlags, 0)
VUDAD_CLASS_END()
