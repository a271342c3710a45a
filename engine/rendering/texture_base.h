#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/platform/result.h"

#include <cstdint>

// The platform-independent parts of the textures: format, mip levels, flags, the state of a
// CPU mapping and the render targets that draw into them.
namespace Vudad::PRendering {

class PRenderTargetBase;
class PTextureFormatBase;

namespace TextureFlags {
enum : int32_t
{
    FullMipChain = 0x2, // every level down to 1x1; GL generates all but level 0
    RenderTargetAttached = 0x100,
};
} // namespace TextureFlags

// The kinds of texture a render target can draw into (its kind byte).
namespace TextureKind {
enum : uint8_t
{
    Texture2D = 0,
    Texture3D = 1,
    CubeMap = 2,
};
} // namespace TextureKind

// floor(log2(max(a, b, c))); 0 when that maximum is 0 or 1.
uint32_t computeMaxMipLevel(uint32_t a, uint32_t b, uint32_t c);

class PTextureCommonBase : public PBase
{
public:
    // Format "UNKNOWN", full mip chain, nothing mapped, no render target.
    PTextureCommonBase();
    // A copy has the same description and GL state but no render target.
    PTextureCommonBase(const PTextureCommonBase& other);
    PTextureCommonBase& operator=(const PTextureCommonBase& other);
    // Logs (level 3) when still mapped, then detaches every render target that draws into it.
    ~PTextureCommonBase();

    // The name of m_format ("RGBA8", "UNKNOWN" ...); scripts call it.
    const char* getFormatName() const;
    PRenderTargetBase* getOwningRenderTarget() const { return m_owningRenderTarget; }

    // setRenderTarget of the texture of that kind: Result::InvalidArgument (owner kept) while
    // the owner is not a target of that kind over this texture; else the target (possibly null)
    // becomes the owner.
    PResult setRenderTargetOfKind(PRenderTargetBase* target, uint8_t kind);

    PTextureFormatBase* m_format;
    uint8_t m_mapState = 0; // 2 while one GL copy is mapped for CPU writing
    uint8_t m_memoryType = 0;
    uint32_t m_currentBufferIndex = 0; // the GL copy holding the latest contents
    uint32_t m_mipmapCount = 0;
    uint32_t m_maxMipLevel = 0;
    int32_t m_textureFlags = TextureFlags::FullMipChain;

private:
    friend class PRenderTargetBase;

    void copyDescription(const PTextureCommonBase& other);

    PRenderTargetBase* m_owningRenderTarget = nullptr;
    // Every target built over the texture, newest first, the owner among them: a target that
    // lost the ownership still points at the texture, so the texture must reach it when it goes.
    PRenderTargetBase* m_firstDrawingTarget = nullptr;
};

class PTexture2DBase : public PTextureCommonBase
{
public:
    // Result::OutOfRange, texture unchanged, when the mip count is 32 or more or 2 to its power
    // exceeds both dimensions. Identical values change nothing (m_maxMipLevel is not
    // recomputed); otherwise all four are stored and m_maxMipLevel follows.
    PResult setDimensionsAndFormat(uint32_t width, uint32_t height, PTextureFormatBase* format,
                                   uint32_t mipCount);
    // m_maxMipLevel from the dimensions under the full-mip-chain flag, else m_mipmapCount.
    void updateMaxMipLevel();
    PResult setRenderTarget(PRenderTargetBase* target)
    {
        return setRenderTargetOfKind(target, TextureKind::Texture2D);
    }

    uint32_t m_width = 0;
    uint32_t m_height = 0;
};

class PTexture3DBase : public PTextureCommonBase
{
public:
    PResult setRenderTarget(PRenderTargetBase* target)
    {
        return setRenderTargetOfKind(target, TextureKind::Texture3D);
    }

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_depth = 0;
};

class PTextureCubeMapBase : public PTextureCommonBase
{
public:
    PResult setRenderTarget(PRenderTargetBase* target)
    {
        return setRenderTargetOfKind(target, TextureKind::CubeMap);
    }

    uint32_t m_size = 0; // edge length of each face
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTextureCommonBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTexture2DBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTexture3DBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PTextureCubeMapBase)
