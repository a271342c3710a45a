/*
 * Keeps two separate sets of target state: the selected bindings, which checkRenderTargets
 * compares without touching GL, and m_targetSlots, which applyRenderTargets attaches to
 * m_targetFramebuffer. A successful apply marks the filled slots as applied, and the next
 * setTargetSlot on such a slot finishes the old target before it takes the new one. The copy
 * methods use two further framebuffers, one for reading and one for drawing, and refuse to run
 * while a scene is open. A multisampled target is drawn into a renderbuffer of its own and reaches
 * its texture through resolveMultisampleTarget.
 */
#include <algorithm>
#include <iterator>

#include "engine/core/log.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/gl/render_target_gl.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/render_thread.h"
#include "engine/rendering/texture_base.h"
#include "engine/rendering/texture_format.h"

// The render targets the render thread selects for the next scene, the checks that they can be
// drawn into together, their attachment to the target framebuffer, and the copies and resolves
// between targets, textures and the back buffer.
namespace Vudad::PRendering {

namespace {

// A target's targeted mip level: the size of its texture shifted by the binding's level.
struct PTargetSize
{
    uint32_t width = 0;
    uint32_t height = 0;
    // Carried along for the messages; the comparisons use the width and height.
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
    // Shifting a 32-bit value by 32 or more is undefined, so such levels give size 0. A width of
    // 256 at level 2 becomes 64.
    const uint32_t level = binding.m_mipLevel;
    *size = {level < 32 ? width >> level : 0, level < 32 ? height >> level : 0, level};
    return true;
}

} // namespace

// Stores the binding and sets the slot's bit, so slot 2 sets the value 4 in the mask. A null
// binding clears the bit but leaves the old binding in the array, which is why readers have to
// test m_selectedColorMask first.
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

// A null binding leaves the old one in place here too, and m_selectedDepthFlag alone tells whether
// it counts.
void PRenderInterface::selectDepthStencilTarget(const PRenderTargetBinding* binding)
{
    if (binding)
        m_selectedDepthStencilTarget = *binding;
    m_selectedDepthFlag = binding ? 1 : 0;
}

// Works in two stages. The multisample types are compared first, and a mismatch lists the selected
// targets and ends the check at once. The sizes follow, where the check goes on after a
// difference. Nothing but messages is produced, and the selection stays as it was.
PResult PRenderInterface::checkRenderTargets() const
{
    const PRenderTargetBase* depth = m_selectedDepthFlag ? targetOf(m_selectedDepthStencilTarget) : nullptr;
    // Null stands both for a slot that is not selected and for a selected binding without a
    // target; the loops skip the two alike.
    const auto selected = [&](uint32_t slot) -> const PRenderTargetBase* {
        return (m_selectedColorMask >> slot) & 1 ? targetOf(m_selectedColorTargets[slot]) : nullptr;
    };

    // The depth target sets the type to match when there is one, otherwise the first colour target
    // found does.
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
    // Holds the first selected colour target that has a size. The later ones must equal it on both
    // axes at their own mip level, so a width of 1024 at level 1 matches a width of 512 at level
    // 0.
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
    // Depth may be larger than colour but not smaller. With colour at 512 by 256, a depth target
    // of 1024 by 256 passes and one of 256 by 256 is refused for its width. Without a sized colour
    // target there is nothing to compare.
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

namespace {

constexpr uint32_t kColorSlotCount = 4;

// A 2D target's texture, or null for another kind or a target without one.
PTexture2DGL* flatTextureOf(const PRenderTargetBase& target)
{
    return target.getKind() == TextureKind::Texture2D ? static_cast<PTexture2DGL*>(target.getTexture()) : nullptr;
}

PTextureCubeMapGL* cubeTextureOf(const PRenderTargetBase& target)
{
    return target.getKind() == TextureKind::CubeMap ? static_cast<PTextureCubeMapGL*>(target.getTexture()) : nullptr;
}

// A null result covers a null binding as well as a binding without a target; as the source of a
// copy, both mean the back buffer.
PRenderTarget* targetOfBinding(const PRenderTargetBinding* binding)
{
    return binding ? static_cast<PRenderTarget*>(binding->m_renderTarget) : nullptr;
}

bool isDepthFormat(const PTextureCommonBase& texture)
{
    return glFormatOf(texture).m_flags & TextureFormatFlags::Depth;
}

// Depth formats resolve and blit through the depth attachment, the others through colour 0.
uint32_t copyAttachment(bool depth)
{
    return depth ? GL_DEPTH_ATTACHMENT_EXT : GL_COLOR_ATTACHMENT0_EXT;
}

// For a packed depth and stencil format just the depth bit is set, so a blit does not carry the
// stencil values over.
uint32_t copyMask(bool depth)
{
    return depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
}

// The multisample type 5 stands for 4 samples (the most llvmpipe offers); the others are counts.
GLsizei sampleCount(uint8_t msaaType)
{
    return msaaType == 5 ? 4 : msaaType;
}

void unbindCopyFramebuffers()
{
    g_glExtensions.m_glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0);
    g_glExtensions.m_glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, 0);
}

} // namespace

// The colour range is checked here because setTargetSlot also accepts the depth index.
PResult PRenderInterface::setColorTargetSlot(const PRenderTargetBinding* binding, uint32_t index)
{
    return index < kColorSlotCount ? setTargetSlot(binding, index) : Result::InvalidArgument;
}

PResult PRenderInterface::setDepthStencilTargetSlot(const PRenderTargetBinding* binding)
{
    return setTargetSlot(binding, kDepthStencilSlot);
}

// Closes the slot's old target and records the new one. Nothing is attached yet: the new target
// reaches GL with the next applyRenderTargets, and m_applied stays 0 until that succeeds. A null
// binding empties the slot.
PResult PRenderInterface::setTargetSlot(const PRenderTargetBinding* binding, uint32_t index)
{
    VUDAD_ASSERT_GL_THREAD();
    if (index > kDepthStencilSlot)
        return Result::InvalidArgument;
    PTargetSlot& slot = m_targetSlots[index];
    // The target drawn into last is finished before it leaves: resolved, then its mipmaps made.
    if (slot.m_target && slot.m_applied) {
        PRenderTarget& previous = *slot.m_target;
        // The resolve has to come before the mipmaps, since it writes level 0 of the texture, from
        // which the smaller levels are made. Passing the target as both destination and source
        // resolves its renderbuffer into its own texture.
        if (previous.m_msaaType != 0 && (previous.m_renderTargetFlags & RenderTargetFlags::ResolveOnUnbind))
            resolveMultisampleTarget(previous, previous);
        if (PTexture2DGL* flat = flatTextureOf(previous))
            flat->generateMipmaps();
        else if (PTextureCubeMapGL* cube = cubeTextureOf(previous))
            cube->generateMipmaps();
    }
    slot.m_target = targetOfBinding(binding);
    slot.m_face = binding ? binding->m_face : 0;
    slot.m_level = binding ? binding->m_mipLevel : 0;
    // Cleared even when the same target is set again, so one scene's result is not finished twice.
    slot.m_applied = 0;
    return Result::Ok;
}

// With no target set, applyRenderTargets binds the default framebuffer itself and returns Ok, so
// the clear runs there and the result is true. On a failure the default framebuffer is bound
// without a clear, and false tells the caller that the targets are not in use.
bool PRenderInterface::applyRenderTargetsOrDefault(uint32_t clearFlags)
{
    if (applyRenderTargets() != Result::Ok) {
        bindDefaultFramebuffer();
        return false;
    }
    clear(clearFlags);
    return true;
}

PResult PRenderInterface::bindDefaultFramebuffer()
{
    VUDAD_ASSERT_GL_THREAD();
    g_glExtensions.m_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // Viewport and scissor are not part of a framebuffer object, so the values applyRenderTargets
    // leaves would carry over. Both are set again from the members.
    gl().glViewport(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height);
    gl().glScissor(m_scissor.x, m_scissor.y, m_scissor.width, m_scissor.height);
    return Result::Ok;
}

// Checks and attaches in the same pass over the slots, so an error return can leave the target
// framebuffer bound and partly filled. applyRenderTargetsOrDefault answers that by binding the
// default one.
PResult PRenderInterface::applyRenderTargets()
{
    VUDAD_ASSERT_GL_THREAD();
    if (std::none_of(std::begin(m_targetSlots), std::end(m_targetSlots),
                     [](const PTargetSlot& slot) { return slot.m_target != nullptr; }))
        return bindDefaultFramebuffer();

    const PGLExtensionTable& t = g_glExtensions;
    // The drawn area starts as the viewport and shrinks to the smallest attached target on each
    // axis. A viewport of 1280 by 720 with a target of 1024 by 1024 ends as 1024 by 720.
    uint32_t minWidth = static_cast<uint32_t>(m_viewport.width);
    uint32_t minHeight = static_cast<uint32_t>(m_viewport.height);
    int msaa = -1;                // none seen yet
    uint32_t colourBits = 0;      // of the first colour target
    bool haveColourBits = false;
    GLenum drawBuffers[kColorSlotCount];
    GLsizei drawBufferCount = 0;
    t.m_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_targetFramebuffer);
    for (uint32_t j = 0; j <= kDepthStencilSlot; ++j) {
        const bool depthSlot = j == kDepthStencilSlot;
        const GLenum attachment = depthSlot ? GL_DEPTH_ATTACHMENT_EXT : GL_COLOR_ATTACHMENT0_EXT + j;
        const PTargetSlot& slot = m_targetSlots[j];
        if (!slot.m_target) {
            // The framebuffer object keeps its attachments between scenes, so an empty slot must
            // be detached explicitly. Attaching renderbuffer 0 clears the point whether it held a
            // texture or a renderbuffer.
            t.m_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachment, GL_RENDERBUFFER_EXT, 0);
            if (depthSlot)
                t.m_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
            continue;
        }
        PRenderTarget& target = *slot.m_target;
        PTexture2DGL* flat = flatTextureOf(target);
        PTextureCubeMapGL* cube = cubeTextureOf(target);
        // Volumes cannot be attached.
        if (!flat && !cube)
            return Result::InvalidArgument;
        const PTextureCommonBase& texture = flat ? static_cast<const PTextureCommonBase&>(*flat) : *cube;
        const PTextureFormatGL& format = glFormatOf(texture);
        if (format.m_glFormat == 0)
            return Result::InvalidArgument;
        const bool depthFormat = format.m_flags & TextureFormatFlags::Depth;
        // Slot 0 is not put through this test. From slot 1 on the format needs the AnyAttachment
        // flag, and a depth format is accepted in the depth slot alone.
        if (j >= 1 && (!(format.m_flags & TextureFormatFlags::AnyAttachment) || depthFormat != depthSlot))
            return Result::InvalidArgument;
        // In a viewport 1280 wide, a slot 0 of width 1024 makes a slot 1 of width 512 fail the
        // test below. The depth target is exempt from that test but still narrows the drawn area.
        const uint32_t w = flat ? flat->m_width : cube->m_size;
        const uint32_t h = flat ? flat->m_height : cube->m_size;
        // Colour targets smaller than the viewport must all have one size.
        if (!depthSlot && ((minWidth != static_cast<uint32_t>(m_viewport.width) && minWidth != w) ||
                           (minHeight != static_cast<uint32_t>(m_viewport.height) && minHeight != h)))
            return Result::InvalidArgument;
        // The first target sets the type, and each later one has to match it, depth included.
        if (msaa >= 0 && msaa != target.m_msaaType)
            return Result::InvalidArgument;
        // Colour targets must agree in bits per pixel, so a 32-bit and a 64-bit one are refused
        // together. Depth has a width of its own and is left out.
        if (!depthSlot) {
            if (haveColourBits && format.m_bitsPerPixel != colourBits)
                return Result::InvalidArgument;
            if (!haveColourBits) {
                colourBits = format.m_bitsPerPixel;
                haveColourBits = true;
            }
        }
        // A packed format serves the depth and the stencil point from one texture.
        const bool withStencil = depthSlot && format.m_glFormat == GL_DEPTH_STENCIL_EXT;
        msaa = target.m_msaaType;
        minWidth = std::min(minWidth, w);
        minHeight = std::min(minHeight, h);

        if (format.m_formatId == TextureFormatId::Unknown)
            return Result::InsufficientInformation;
        // Textures are created when first attached. Result::Ok counts as false in these
        // conditions, so the inner branches return failures.
        if (flat && !flat->isCreated()) {
            if (PResult result = flat->create())
                return result;
        } else if (cube && !cube->isCreated()) {
            if (PResult result = cube->create())
                return result;
        }
        // The six cube face constants follow each other as +X, -X, +Y, -Y, +Z, -Z, so face 3 gives
        // the negative Y face. The name is read after the creation above, before which the texture
        // may not have had one.
        const GLenum textureTarget = flat ? flat->m_glTarget : GL_TEXTURE_CUBE_MAP_POSITIVE_X + slot.m_face;
        const GLuint name = flat ? flat->currentGLName() : cube->currentGLName();
        // A multisampled target gets its renderbuffer attached in place of the texture.
        // attachMultisampleBuffer accepts 2D textures alone, so a multisampled cube map is refused
        // here.
        if (target.m_msaaType != 0) {
            if (PResult result = attachMultisampleBuffer(target, GL_FRAMEBUFFER_EXT, attachment))
                return result;
        } else {
            t.m_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachment, textureTarget, name, slot.m_level);
            if (depthSlot) {
                // Without a packed format the stencil point is cleared, or the stencil of an
                // earlier scene could stay attached beside the new depth texture.
                if (withStencil)
                    t.m_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, textureTarget, name,
                                                  slot.m_level);
                else
                    t.m_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT,
                                                     GL_RENDERBUFFER_EXT, 0);
            }
            if (gl().glGetError() == GL_INVALID_ENUM)
                return Result::InvalidArgument;
        }
        // Used slots are packed without gaps. With slots 0 and 2 filled, draw buffer 1 is the
        // attachment of slot 2, so the shader's second output lands there.
        if (!depthSlot)
            drawBuffers[drawBufferCount++] = attachment;
    }
    gl().glViewport(m_viewport.x, m_viewport.y, static_cast<GLsizei>(minWidth), static_cast<GLsizei>(minHeight));
    // The scissor is opened to the whole drawn area and m_scissor takes no part;
    // bindDefaultFramebuffer brings it back.
    gl().glScissor(m_viewport.x, m_viewport.y, static_cast<GLsizei>(minWidth), static_cast<GLsizei>(minHeight));
    // Draw and read buffers are state of the framebuffer object and persist, so both branches set
    // them. Without glDrawBuffersARB just the first used slot receives colour.
    if (drawBufferCount > 0) {
        if (t.m_glDrawBuffersARB)
            t.m_glDrawBuffersARB(drawBufferCount, drawBuffers);
        else
            gl().glDrawBuffer(drawBuffers[0]);
        gl().glReadBuffer(drawBuffers[0]);
    } else {
        // With depth alone, a draw or read buffer that names an empty colour point would make the
        // framebuffer incomplete under the EXT rules.
        gl().glDrawBuffer(GL_NONE);
        gl().glReadBuffer(GL_NONE);
    }
    if (t.m_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT)
        return Result::InvalidArgument;
    // Marked after the completeness check, because setTargetSlot takes the mark to mean that the
    // target was set up for drawing.
    for (PTargetSlot& slot : m_targetSlots)
        slot.m_applied = slot.m_target ? 1 : 0;
    return Result::Ok;
}

// Creates the renderbuffer at the first attach, with the texture's size and internal format, and
// keeps its name in the target. A nonzero name is attached as it stands, with no new look at size,
// format or sample type. applyRenderTargets attaches it for drawing and resolveMultisampleTarget
// for reading.
PResult PRenderInterface::attachMultisampleBuffer(PRenderTarget& target, uint32_t framebufferTarget,
                                                  uint32_t attachment)
{
    VUDAD_ASSERT_GL_THREAD();
    PTexture2DGL* texture = flatTextureOf(target);
    if (!texture)
        return Result::InvalidArgument;
    const PGLExtensionTable& t = g_glExtensions;
    if (target.m_multisampleBuffer == 0) {
        GLuint name = 0;
        t.m_glGenRenderbuffersEXT(1, &name);
        t.m_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, name);
        t.m_glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, sampleCount(target.m_msaaType),
                                                glFormatOf(*texture).m_glInternalFormat, texture->m_width,
                                                texture->m_height);
        // The next attach tries again; the name would be lost with every try.
        if (gl().glGetError() == GL_INVALID_ENUM) {
            t.m_glDeleteRenderbuffersEXT(1, &name);
            return Result::InvalidArgument;
        }
        target.m_multisampleBuffer = name;
    }
    t.m_glFramebufferRenderbufferEXT(framebufferTarget, attachment, GL_RENDERBUFFER_EXT, target.m_multisampleBuffer);
    return Result::Ok;
}

// The caller must have bound a framebuffer to the given target first. The texture is attached,
// also to the stencil point when asked, and GL then judges the result. On failure the points are
// emptied and framebuffer 0 is bound, so a rejected texture does not stay behind in a copy
// framebuffer that later calls use again.
PResult PRenderInterface::attachTextureChecked(uint32_t framebufferTarget, uint32_t attachment, uint32_t textureTarget,
                                               uint32_t name, uint32_t level, bool withStencil)
{
    VUDAD_ASSERT_GL_THREAD();
    const PGLExtensionTable& t = g_glExtensions;
    t.m_glFramebufferTexture2DEXT(framebufferTarget, attachment, textureTarget, name, level);
    if (withStencil)
        t.m_glFramebufferTexture2DEXT(framebufferTarget, GL_STENCIL_ATTACHMENT_EXT, textureTarget, name, level);
    if (t.m_glCheckFramebufferStatusEXT(framebufferTarget) == GL_FRAMEBUFFER_COMPLETE_EXT)
        return Result::Ok;
    t.m_glFramebufferTexture2DEXT(framebufferTarget, attachment, textureTarget, 0, 0);
    if (withStencil)
        t.m_glFramebufferTexture2DEXT(framebufferTarget, GL_STENCIL_ATTACHMENT_EXT, textureTarget, 0, 0);
    t.m_glBindFramebufferEXT(framebufferTarget, 0);
    return Result::InvalidArgument;
}

// Blits the source's renderbuffer into level 0 of the destination's texture. The destination may
// be the source itself, as in setTargetSlot; another destination must not be multisampled.
PResult PRenderInterface::resolveMultisampleTarget(PRenderTarget& destination, PRenderTarget& source)
{
    VUDAD_ASSERT_GL_THREAD();
    if (isSceneOpen())
        return Result::InvalidArgument;
    const PGLExtensionTable& t = g_glExtensions;
    // Comes before the checks that follow, so a refusal by them leaves the default framebuffer
    // bound.
    t.m_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (source.m_msaaType == 0 || (destination.m_msaaType != 0 && &destination != &source))
        return Result::InvalidArgument;
    PTexture2DGL* from = flatTextureOf(source);
    PTexture2DGL* to = flatTextureOf(destination);
    if (!from || !to)
        return Result::InvalidArgument;
    // A multisample resolve does not scale, and here it does not convert either, so size and
    // internal format must both agree.
    if (from->m_width != to->m_width || from->m_height != to->m_height ||
        glFormatOf(*from).m_glInternalFormat != glFormatOf(*to).m_glInternalFormat)
        return Result::InvalidArgument;
    const bool depth = isDepthFormat(*from);
    if (depth != isDepthFormat(*to))
        return Result::NotSupported;
    const uint32_t attachment = copyAttachment(depth);
    t.m_glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, m_readFramebuffer);
    if (PResult result = attachMultisampleBuffer(source, GL_READ_FRAMEBUFFER_EXT, attachment))
        return result;
    t.m_glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, m_drawFramebuffer);
    if (PResult result =
            attachTextureChecked(GL_DRAW_FRAMEBUFFER_EXT, attachment, to->m_glTarget, to->currentGLName(), 0, depth))
        return result;
    // GL accepts nearest filtering alone for a depth blit.
    t.m_glBlitFramebufferEXT(0, 0, from->m_width, from->m_height, 0, 0, to->m_width, to->m_height, copyMask(depth),
                             depth ? GL_NEAREST : GL_LINEAR);
    unbindCopyFramebuffers();
    return t.m_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT ? Result::Ok
                                                                                            : Result::InvalidArgument;
}

// Copies level 0 to level 0 and, unlike the resolve, scales with the given filter when the sizes
// differ. Depth formats pair with depth formats and take filter 0.
PResult PRenderInterface::blitTexture(PTexture2DGL& destination, PTexture2DGL& source, uint32_t filter)
{
    VUDAD_ASSERT_GL_THREAD();
    if (isSceneOpen())
        return Result::InvalidArgument;
    const bool depth = isDepthFormat(source);
    if (depth != isDepthFormat(destination) || (depth && filter != 0))
        return Result::NotSupported;
    // The magnification filters are the only ones a blit takes.
    if (filter >= PSamplerStateBase::FilterCount)
        return Result::InvalidArgument;
    const uint32_t attachment = copyAttachment(depth);
    const PGLExtensionTable& t = g_glExtensions;
    t.m_glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, m_readFramebuffer);
    PResult result = attachTextureChecked(GL_READ_FRAMEBUFFER_EXT, attachment, source.m_glTarget,
                                          source.currentGLName(), 0, depth);
    t.m_glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, m_drawFramebuffer);
    const PResult drawResult = attachTextureChecked(GL_DRAW_FRAMEBUFFER_EXT, attachment, destination.m_glTarget,
                                                    destination.currentGLName(), 0, depth);
    // When both sides fail, the error of the read side is the one returned.
    if (result == Result::Ok)
        result = drawResult;
    if (result != Result::Ok)
        return result;
    t.m_glBlitFramebufferEXT(0, 0, source.m_width, source.m_height, 0, 0, destination.m_width, destination.m_height,
                             copyMask(depth), glMagFilter(filter));
    unbindCopyFramebuffers();
    return Result::Ok;
}

// Copies pixel for pixel from the origin of the framebuffer bound for reading, so the texture must
// have exactly the viewport's size. A viewport of 1280 by 720 refuses a texture of 1024 by 720.
// The texture stays bound afterwards.
PResult PRenderInterface::copyBackBufferToTexture(PTexture2DGL& texture)
{
    VUDAD_ASSERT_GL_THREAD();
    if (isSceneOpen())
        return Result::InvalidArgument;
    if (texture.m_width != static_cast<uint32_t>(m_viewport.width) ||
        texture.m_height != static_cast<uint32_t>(m_viewport.height) || isDepthFormat(texture))
        return Result::NotSupported;
    gl().glBindTexture(texture.m_glTarget, texture.currentGLName());
    gl().glCopyTexSubImage2D(texture.m_glTarget, 0, 0, 0, 0, 0, texture.m_width, texture.m_height);
    return Result::Ok;
}

// Ok means that the copy may go on. The blit function is asked for up front, so without it the
// back buffer route is turned down too, although that route uses glCopyTexSubImage2D.
PResult PRenderInterface::refuseCopy() const
{
    if (isSceneOpen())
        return Result::InvalidArgument;
    return g_glExtensions.m_glBlitFramebufferEXT ? Result::Ok : Result::NotSupported;
}

// The source picks the route: no source target means the back buffer, a multisampled one is
// resolved, and a plain one is blitted. The destination has to be a 2D target in each case.
PResult PRenderInterface::copyRenderTarget(const PRenderTargetBinding* destination, const PRenderTargetBinding* source,
                                           uint32_t filter)
{
    VUDAD_ASSERT_GL_THREAD();
    if (PResult result = refuseCopy())
        return result;
    PRenderTarget* to = targetOfBinding(destination);
    PTexture2DGL* toTexture = to ? flatTextureOf(*to) : nullptr;
    if (!toTexture)
        return Result::InvalidArgument;
    if (!toTexture->isCreated())
        toTexture->create();
    PRenderTarget* from = targetOfBinding(source);
    // The back buffer copy cannot scale, so a filter other than 0 is not supported with it.
    if (!from)
        return filter == 0 ? copyBackBufferToTexture(*toTexture) : Result::NotSupported;
    PTexture2DGL* fromTexture = flatTextureOf(*from);
    if (!fromTexture)
        return Result::InvalidArgument;
    if (!fromTexture->isCreated())
        fromTexture->create();
    // The filter is not passed on, since a resolve needs equal sizes.
    if (from->m_msaaType != 0)
        return resolveMultisampleTarget(*to, *from);
    return blitTexture(*toTexture, *fromTexture, filter);
}

// The destination is a bare texture, not a target, and there is no resolve step here. A
// multisampled source is therefore copied from its texture, which holds what the last resolve
// wrote and not what has since been drawn into the renderbuffer.
PResult PRenderInterface::copyRenderTargetToTexture(PTexture2DGL* destination, const PRenderTargetBinding* source,
                                                    uint32_t filter)
{
    VUDAD_ASSERT_GL_THREAD();
    if (PResult result = refuseCopy())
        return result;
    if (!destination)
        return Result::InvalidArgument;
    PRenderTarget* from = targetOfBinding(source);
    if (!from)
        return filter == 0 ? copyBackBufferToTexture(*destination) : Result::NotSupported;
    PTexture2DGL* fromTexture = flatTextureOf(*from);
    if (!fromTexture)
        return Result::InvalidArgument;
    if (!destination->isCreated())
        destination->create();
    if (!fromTexture->isCreated())
        fromTexture->create();
    return blitTexture(*destination, *fromTexture, filter);
}

} // namespace Vudad::PRendering
