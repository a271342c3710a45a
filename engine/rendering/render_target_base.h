#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/platform/result.h"

#include <cstdint>

// The platform-independent part of a render target: the texture it draws into, of which kind,
// and how it is finished when unbound.
namespace Vudad::PRendering {

class PTextureCommonBase;

namespace RenderTargetFlags {
enum : int32_t
{
    ResolveOnUnbind = 0x1, // resolve multisampled contents into the texture when unbound
};
} // namespace RenderTargetFlags

// A target points at its texture and the texture points back at its owning target (flag 0x100
// set while one is attached); neither owns the other. The newest target built over a texture
// takes the ownership; an older one keeps pointing at the texture until either goes.
class PRenderTargetBase : public PBase
{
public:
    PRenderTargetBase(const PRenderTargetBase&) = delete;
    PRenderTargetBase& operator=(const PRenderTargetBase&) = delete;
    ~PRenderTargetBase();

    // When this target owns its texture: clears the texture's flag 0x100 and owner and forgets
    // the texture. Otherwise nothing (a target that is not the owner keeps its texture).
    void detachTexture();

    // The size the renderer takes for its viewport: a 2D texture's width and height, a cube
    // map's edge twice. Result::WrongType for a 3D target, Result::NotInitialized without a
    // texture; the outputs are then untouched.
    PResult getDimensions(uint32_t& width, uint32_t& height) const;

    PTextureCommonBase* getTexture() const { return m_texture; }
    uint8_t getKind() const { return m_kind; }

protected:
    // Attaches to the texture: flag 0x100, and the ownership unless a target of another kind
    // owns it. kind is the texture's kind (TextureKind).
    PRenderTargetBase(PTextureCommonBase& texture, uint8_t kind);

private:
    friend class PTextureCommonBase;

    // Leaves the texture's list of drawing targets and drops the texture pointer.
    void forgetTexture();

    PTextureCommonBase* m_texture;
    uint8_t m_kind;

public:
    uint8_t m_msaaType = 0; // 0 single-sampled; otherwise rendered multisampled and resolved
    int32_t m_renderTargetFlags = RenderTargetFlags::ResolveOnUnbind;

private:
    PRenderTargetBase* m_nextOverTexture = nullptr; // the texture's list of drawing targets
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PRenderTargetBase)
