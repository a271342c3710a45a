/*
 * Describes the bitmap font classes to the reflection system and supplies the font's construction.
 * A font needs a texture from the start, so it goes through a construct hook, while the character
 * record is registered as an ordinary concrete class.
 */
#include "engine/extras/bitmap_font.h"

#include <new>

#include "engine/core/reflection.h"
#include "engine/rendering/gl/texture_gl.h"

// An explicit specialization has to precede any use that would instantiate the template for this
// class, so keep it above the descriptor blocks.
template <>
struct Vudad::PClassHooks<Vudad::PText::PBitmapFont>
{
    // Over the texture class's default object; without one nothing is written.
    static bool construct(void* memory)
    {
        PBase* handle = getClassDescriptor<PRendering::PTexture2D>()->getDefaultObject();
        if (!handle)
            return false;
        auto* texture = PReflection::fromHandle<PRendering::PTexture2D>(handle);
        // With null memory nothing is built, yet the result is still true: it then only tells that
        // a default texture exists and construction could succeed.
        if (memory)
            new (memory) PText::PBitmapFont(texture);
        return true;
    }
};

VUDAD_CLASS_BEGIN(Vudad::PText::PBitmapFontCharInfo, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_characterCode, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_kernPairs, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_kernOffset, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_uv, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_width, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_height, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_offset, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_advance, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_rotated, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PText::PBitmapFont, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_fontSize, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_isSDF, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_lineSpacing, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_baselineOffset, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_characterInfo, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_kerningInfo, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_bitmapFontTexture, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()
