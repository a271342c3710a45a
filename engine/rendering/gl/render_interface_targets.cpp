#include <iterator>

#include "engine/core/log.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/texture_base.h"

// The render targets the render thread selects for the next scene and the checks that they can
// be drawn into together.
namespace Vudad::PRendering {

namespace {

// A target's targeted mip level: the size of its texture shifted by the binding's level.
struct PTargetSize
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t level = 0;
};

PRenderTargetBase* targetOf(const PRenderTargetBinding& binding)
{
    return binding.m_renderTarget;
}

// 2D and 3D textures report their width and height, cube maps their edge; other kinds and
// targets without a texture have no size.
bool targetSize(const PRenderTargetBinding& binding, PTargetSize* size)
{
    const PRenderTargetBase* target = targetOf(binding);
    const PTextureCommonBase* texture = target ? target->getTexture() : nullptr;
    if (!texture)
        return false;
    uint32_t width = 0, height = 0;
    switch (target->getKind()) {
    case TextureKind::Texture2D: {
        const auto* flat = static_cast<const PTexture2DBase*>(texture);
        width = flat->m_width;
        height = flat->m_height;
        break;
    }
    case TextureKind::Texture3D: {
        const auto* volume = static_cast<const PTexture3DBase*>(texture);
        width = volume->m_width;
        height = volume->m_height;
        break;
    }
    case TextureKind::CubeMap:
        width = height = static_cast<const PTextureCubeMapBase*>(texture)->m_size;
        break;
    default:
        return false;
    }
    const uint32_t level = binding.m_mipLevel;
    *size = {level < 32 ? width >> level : 0, level < 32 ? height >> level : 0, level};
    return true;
}

} // namespace

PResult PRenderInterface::selectColorTarget(const PRenderTargetBinding* binding, uint32_t slot)
{
    if (slot >= std::size(m_selectedColorTargets))
        return Result::InvalidArgument;
    if (binding) {
        m_selectedColorTargets[slot] = *binding;
        m_selectedColorMask |= 1u << slot;
    } else {
        m_selectedColorMask &= ~(1u << slot);
    }
    return Result::Ok;
}

void PRenderInterface::selectDepthStencilTarget(const PRenderTargetBinding* binding)
{
    if (binding)
        m_selectedDepthStencilTarget = *binding;
    m_selectedDepthFlag = binding ? 1 : 0;
}

PResult PRenderInterface::checkRenderTargets() const
{
    const PRenderTargetBase* depth = m_selectedDepthFlag ? targetOf(m_selectedDepthStencilTarget) : nullptr;
    const auto selected = [&](uint32_t slot) -> const PRenderTargetBase* {
        return (m_selectedColorMask >> slot) & 1 ? targetOf(m_selectedColorTargets[slot]) : nullptr;
    };

    const PRenderTargetBase* reference = depth;
    for (uint32_t slot = 0; slot < 4; ++slot) {
        const PRenderTargetBase* target = selected(slot);
        if (!target)
            continue;
        if (!reference) {
            reference = target;
            continue;
        }
        if (target->m_msaaType == reference->m_msaaType)
            continue;
        printMessage(MessageInfo, "MSAA types on selected color/depthStencil targets do not match:");
        for (uint32_t i = 0; i < 4; ++i) {
            if (const PRenderTargetBase* listed = selected(i))
                printMessage(MessageInfo, "ColorTarget[%d] MSAA Type : %d\n", i, listed->m_msaaType);
        }
        if (depth)
            printMessage(MessageInfo, "DepthTarget[%d] MSAA Type : %d\n", 4, depth->m_msaaType);
        return Result::NotInitialized;
    }

    // Every size difference is written before the scene is refused.
    PResult result = Result::Ok;
    PTargetSize first;
    uint32_t firstSlot = 0;
    bool haveFirst = false;
    for (uint32_t slot = 0; slot < 4; ++slot) {
        PTargetSize size;
        if (!((m_selectedColorMask >> slot) & 1) || !targetSize(m_selectedColorTargets[slot], &size))
            continue;
        if (!haveFirst) {
            first = size;
            firstSlot = slot;
            haveFirst = true;
            continue;
        }
        if (size.width != first.width) {
            printMessage(MessageInfo,
                         "RTT Warning : Width of targeted mip of textures %d (Width:%d Mip:%d) and %d (Width:%d "
                         "Mip:%d) differ\n",
                         firstSlot, first.width, first.level, slot, size.width, size.level);
            result = Result::NotInitialized;
        }
        if (size.height != first.height) {
            printMessage(MessageInfo,
                         "RTT Warning : Height of targeted mip of textures %d (Height:%d Mip:%d) and %d (Height:%d "
                         "Mip:%d) differ\n",
                         firstSlot, first.height, first.level, slot, size.height, size.level);
            result = Result::NotInitialized;
        }
    }

    PTargetSize depthSize;
    if (haveFirst && m_selectedDepthFlag && targetSize(m_selectedDepthStencilTarget, &depthSize)) {
        if (depthSize.width < first.width) {
            printMessage(MessageInfo,
                         "RTT Warning : Width of targeted mip of depth/stencil target (Width:%d Mip:%d) is less than "
                         "color target %d (Width:%d Mip:%d)\n",
                         depthSize.width, depthSize.level, firstSlot, first.width, first.level);
            result = Result::NotInitialized;
        }
        if (depthSize.height < first.height) {
            printMessage(MessageInfo,
                         "RTT Warning : Height of targeted mip of depth/stencil target (Height:%d Mip:%d) is less "
                         "than color target %d (Height:%d Mip:%d)\n",
                         depthSize.height, depthSize.level, firstSlot, first.height, first.level);
            result = Result::NotInitialized;
        }
    }
    return result;
}

} // namespace Vudad::PRendering
