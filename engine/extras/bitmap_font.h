#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

namespace Vudad::PRendering {
class PTexture2D;
}

// Bitmap fonts as cluster data: font-wide values, one record per character, kerning and the
// texture. Nothing in the engine lays out or draws text from them.
namespace Vudad::PText {

// One character; a new record is all zero.
class PBitmapFontCharInfo : public PBase
{
public:
    int32_t m_characterCode = 0;
    int32_t m_kernPairs = 0;  // kerning entries of the character
    int32_t m_kernOffset = 0; // where they start in the font's m_kerningInfo
    float m_uv[2] = {};
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_offset[2] = {};
    float m_advance[2] = {};
    bool m_rotated = false; // stored rotated in the texture
};
static_assert(sizeof(PBitmapFontCharInfo) == 48);

// Built only over a texture (the descriptor builds it over the texture class's default
// object, so a font never has a null texture); it owns its two arrays, not the texture.
class PBitmapFont : public PBase
{
public:
    explicit PBitmapFont(PRendering::PTexture2D* texture) : m_bitmapFontTexture(texture) {}
    PBitmapFont(const PBitmapFont&) = delete;
    PBitmapFont& operator=(const PBitmapFont&) = delete;

    bool m_isSDF = false; // the glyphs are signed-distance-field images
    uint32_t m_fontSize = 0;
    float m_lineSpacing = 0.0f;
    float m_baselineOffset = 0.0f;
    PArray<PBitmapFontCharInfo, 4> m_characterInfo;
    PArray<int32_t, 4> m_kerningInfo;
    PRendering::PTexture2D* m_bitmapFontTexture;
};

} // namespace Vudad::PText

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PText::PBitmapFontCharInfo)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PText::PBitmapFont)
