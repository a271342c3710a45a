#pragma once

#include <cstdint>

#include "engine/core/named_semantic.h"

namespace Vudad::PRendering {

namespace TextureFormatFlags {
enum : uint32_t
{
    BlockCompressed = 0x1, // 4x4 blocks
    Depth = 0x2,           // attached at the depth point
    FloatingPoint = 0x4,
    AnyAttachment = 0x40, // may be attached at any point of a render target
    Red = 0x200,
    Green = 0x400,
    Blue = 0x800,
    Alpha = 0x1000,
    DepthChannel = 0x2000,
    Stencil = 0x4000,
    // A row's extra bits cannot set the derived bits.
    ExtraBitsMask = 0xFFFF81F8,
};
} // namespace TextureFormatFlags

// Ids 18 to 23 and 38 to 42 have no format.
namespace TextureFormatId {
enum : uint32_t
{
    L8 = 0,
    A8 = 1,
    LA8 = 2,
    RG8 = 3,
    L16 = 4,
    A16 = 5,
    LA16 = 6,
    RG16 = 7,
    ARGB1555 = 8,
    ARGB4444 = 9,
    RGB565 = 10,
    RGBA8 = 11,
    ARGB8 = 12,
    A2RGB10 = 13,
    RGBA16 = 14,
    DXT1 = 15,
    DXT3 = 16,
    DXT5 = 17,
    RGBA16F = 24,
    RGBA32F = 25,
    R16F = 26,
    L16F = 27,
    R32F = 28,
    L32F = 29,
    RG16F = 30,
    LA16F = 31,
    RG32F = 32,
    LA32F = 33,
    DEPTH16 = 34,
    DEPTH24 = 35,
    DEPTH24S8 = 36,
    DEPTH32 = 37,
    Unknown = 43,
};
} // namespace TextureFormatId

struct PTextureFormatTraits
{
    uint32_t bitsPerPixel;
    uint32_t channelBits;
};

// What a format id alone decides: 0 and 0 for an id without a format.
constexpr PTextureFormatTraits getTextureFormatTraits(uint32_t formatId)
{
    using namespace TextureFormatFlags;
    constexpr uint32_t rgb = Red | Green | Blue;
    constexpr uint32_t rgba = rgb | Alpha;
    // clang-format off
    switch (formatId) {
    case 0: return {8, rgb};
    case 1: return {8, Alpha};
    case 2: case 8: case 9: return {16, rgba};
    case 3: return {16, Red | Green};
    case 4: case 10: case 27: return {16, rgb};
    case 5: return {16, Alpha};
    case 6: case 11: case 12: case 13: case 31: return {32, rgba};
    case 7: case 30: return {32, Red | Green};
    case 14: case 24: case 33: return {64, rgba};
    case 15: return {4, rgba};
    case 16: case 17: return {8, rgba};
    case 25: return {128, rgba};
    case 26: return {16, Red};
    case 28: return {32, Red};
    case 29: return {32, rgb};
    case 32: return {64, Red | Green};
    case 34: return {16, DepthChannel};
    case 35: case 37: return {32, DepthChannel};
    case 36: return {32, DepthChannel | Stencil};
    default: return {0, 0};
    }
    // clang-format on
}

constexpr uint32_t deriveTextureFormatFlags(uint32_t formatId, uint32_t extraBits)
{
    using namespace TextureFormatFlags;
    uint32_t flags = getTextureFormatTraits(formatId).channelBits | (extraBits & ExtraBitsMask);
    if (formatId >= 15 && formatId <= 19)
        flags |= BlockCompressed;
    if (formatId >= 34 && formatId <= 37)
        flags |= Depth;
    if (formatId >= 24 && formatId <= 33)
        flags |= FloatingPoint;
    return flags;
}

// A pixel format: the named-semantic entry textures, render targets and back-buffer surfaces
// point at. The constructor is the format's initialisation: unlinked, bits per pixel and
// flags derived from the id and the row's extra bits.
class PTextureFormatBase : public PNamedSemantic<PTextureFormatBase>
{
public:
    constexpr PTextureFormatBase(const char* name, uint32_t formatId, uint32_t extraBits)
        : PNamedSemantic(name),
          m_formatId(formatId),
          m_bitsPerPixel(getTextureFormatTraits(formatId).bitsPerPixel),
          m_flags(deriveTextureFormatFlags(formatId, extraBits))
    {
    }

    uint32_t m_formatId;
    uint32_t m_bitsPerPixel;
    uint32_t m_flags;
};

// A format with what the OpenGL back end passes to GL.
class PTextureFormatGL : public PTextureFormatBase
{
public:
    constexpr PTextureFormatGL(const char* name, uint32_t formatId, uint32_t extraBits, uint32_t glFormat,
                               uint32_t glInternalFormat, uint32_t glType, uint32_t componentCount)
        : PTextureFormatBase(name, formatId, extraBits),
          m_glFormat(glFormat),
          m_glInternalFormat(glInternalFormat),
          m_glType(glType),
          m_componentCount(componentCount)
    {
    }

    uint32_t m_glFormat;
    uint32_t m_glInternalFormat;
    uint32_t m_glType;
    uint32_t m_componentCount; // 0 for the block-compressed formats
};

constexpr uint32_t kTextureFormatCount = 33;

// The static record of a format id, whether registered or not; null for an id without one.
PTextureFormatGL* getTextureFormatRecord(uint32_t formatId);

// The registered format of exactly that name; null for a null name.
inline PTextureFormatBase* findTextureFormat(const char* name)
{
    return PTextureFormatBase::find(name);
}
// Result::InsufficientData without a name, Result::AlreadyExists when the name is registered, else
// Result::Ok with the format at the head.
inline PResult addTextureFormat(PTextureFormatBase* format)
{
    return PTextureFormatBase::add(format);
}
// Unlinks a registered format; nothing otherwise.
inline void removeTextureFormat(PTextureFormatBase* format)
{
    PTextureFormatBase::removeFromList(format);
}

// Rendering module start: adds the formats in id order, stopping at the first failure and
// returning its code (the formats added before it stay).
PResult registerTextureFormats();
// Rendering module stop.
void unregisterTextureFormats();

} // namespace Vudad::PRendering

// "PTextureFormatBase": getType<PTextureFormatBase>(), to be entered into the type registry.
VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PRendering::PTextureFormatBase)
