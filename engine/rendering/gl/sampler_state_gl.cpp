/*
 * Turns a sampler state's table indices into GL enums and sends them either to a GL sampler object
 * or to the texture bound on the active unit. Both routes check the settings first and then share
 * one template, so they issue the same parameters in the same order. create() makes the sampler
 * object once, freezes the state through its Created flag and applies the settings; the destructor
 * deletes the object. Work on the sampler object takes the render-context lock, while the
 * bound-texture route asserts the GL thread instead.
 */
#include "engine/rendering/gl/sampler_state_gl.h"

#include <iterator>

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/render_context_lock.h"
#include "engine/platform/assertion.h"
#include "engine/rendering/gl/gl_capabilities.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/render_thread.h"

namespace Vudad::PRendering {

namespace {

// The position is the engine's wrap index, so index 2 is GL_CLAMP_TO_EDGE; reordering would change
// what existing states mean.
constexpr GLenum kWrapModes[] = {GL_CLAMP, GL_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, GL_MIRRORED_REPEAT};
constexpr GLenum kMinFilters[] = {GL_NEAREST,
                                  GL_LINEAR,
                                  GL_NEAREST_MIPMAP_NEAREST,
                                  GL_LINEAR_MIPMAP_NEAREST,
                                  GL_NEAREST_MIPMAP_LINEAR,
                                  GL_LINEAR_MIPMAP_LINEAR};
// GL has no mipmap filters for magnification, so each index keeps only its within-level part:
// index 5 is GL_LINEAR_MIPMAP_LINEAR when minifying and plain GL_LINEAR here.
constexpr GLenum kMagFilters[] = {GL_NEAREST, GL_LINEAR, GL_NEAREST, GL_LINEAR, GL_NEAREST, GL_LINEAR};
static_assert(std::size(kWrapModes) == PSamplerStateBase::WrapCount);
static_assert(std::size(kMinFilters) == PSamplerStateBase::FilterCount);
static_assert(std::size(kMagFilters) == PSamplerStateBase::FilterCount);

// The seven parameter steps, in their order, through a sampler object's setters or a texture
// target's.
template <typename SetInteger, typename SetFloat>
void applySettings(const PSamplerStateBase& state, SetInteger seti, SetFloat setf)
{
    // The setting bytes index the tables unchecked here, so callers must have passed
    // hasValidSettings() first.
    seti(GL_TEXTURE_WRAP_S, kWrapModes[state.m_wrapS]);
    seti(GL_TEXTURE_WRAP_T, kWrapModes[state.m_wrapT]);
    seti(GL_TEXTURE_WRAP_R, kWrapModes[state.m_wrapR]);
    seti(GL_TEXTURE_MIN_FILTER, kMinFilters[state.m_minFilter]);
    seti(GL_TEXTURE_MAG_FILTER, kMagFilters[state.m_magFilter]);
    seti(GL_TEXTURE_COMPARE_MODE, (state.m_flags & SamplerFlags::Compare) ? GL_COMPARE_R_TO_TEXTURE : 0);
    setf(GL_TEXTURE_MIN_LOD, static_cast<float>(state.m_baseLevel));
    setf(GL_TEXTURE_MAX_LOD, static_cast<float>(state.m_maxLevel));
    setf(GL_TEXTURE_LOD_BIAS, 0.0f);
    // At least 1, at most the device's maximum; without the extension (maximum 0) nothing.
    float anisotropy = state.m_maxAnisotropy > 1.0f ? state.m_maxAnisotropy : 1.0f;
    // With a device maximum of 16, a setting of 0 gives 1, 4 stays 4 and 32 becomes 16.
    if (!(g_glMaxAnisotropy > anisotropy))
        anisotropy = g_glMaxAnisotropy;
    if (anisotropy > 0.0f)
        setf(GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    seti(GL_TEXTURE_COMPARE_FUNC, GL_LESS);
}

} // namespace

uint32_t glMinFilter(uint32_t index)
{
    VUDAD_ASSERT(index < std::size(kMinFilters));
    return kMinFilters[index];
}

uint32_t glMagFilter(uint32_t index)
{
    VUDAD_ASSERT(index < std::size(kMagFilters));
    return kMagFilters[index];
}

uint32_t glWrapMode(uint32_t index)
{
    VUDAD_ASSERT(index < std::size(kWrapModes));
    return kWrapModes[index];
}

PSamplerStateGL::~PSamplerStateGL()
{
    if (m_samplerObject == 0)
        return;
    PRenderContextLock lock;
    g_glExtensions.m_glDeleteSamplers(1, &m_samplerObject);
    m_flags &= ~uint32_t{SamplerFlags::Created};
    m_samplerObject = 0;
}

PResult PSamplerStateGL::create()
{
    if (m_samplerObject != 0)
        return Result::Ok;
    // Loaded states bypass the setters; their bytes index the tables.
    if (!hasValidSettings()) {
        printMessage(MessageError,
                     "Sampler state not created: a setting lies outside its table (min filter %u, mag filter %u, "
                     "wrap %u %u %u).\n",
                     m_minFilter, m_magFilter, m_wrapS, m_wrapT, m_wrapR);
        return Result::InvalidArgument;
    }
    // Frozen before GL is asked for a name. If none comes back, m_samplerObject is still 0, so a
    // later create() tries again.
    m_flags |= SamplerFlags::Created;
    uint32_t name = 0;
    {
        // The inner scope releases this lock before applyToSamplerObject() takes its own.
        PRenderContextLock lock;
        g_glExtensions.m_glGenSamplers(1, &name);
    }
    if (name == 0)
        return Result::ResourceUnavailable;
    m_samplerObject = name;
    return applyToSamplerObject();
}

PResult PSamplerStateGL::applyToSamplerObject() const
{
    // Having no object yet is not a failure, since create() applies the settings when it makes
    // one.
    if (m_samplerObject == 0)
        return Result::Ok;
    if (!hasValidSettings())
        return Result::InvalidArgument;
    PRenderContextLock lock;
    const uint32_t sampler = m_samplerObject;
    applySettings(
        *this, [sampler](GLenum parameter, GLint value) { g_glExtensions.m_glSamplerParameteri(sampler, parameter, value); },
        [sampler](GLenum parameter, GLfloat value) { g_glExtensions.m_glSamplerParameterf(sampler, parameter, value); });
    return Result::Ok;
}

PResult PSamplerStateGL::applyToBoundTexture(uint32_t target) const
{
    // The values are written into the bound texture object and stay there until overwritten, so
    // another state using the same texture has to apply its own.
    VUDAD_ASSERT_GL_THREAD();
    if (!hasValidSettings())
        return Result::InvalidArgument;
    applySettings(
        *this, [target](GLenum parameter, GLint value) { gl().glTexParameteri(target, parameter, value); },
        [target](GLenum parameter, GLfloat value) { gl().glTexParameterf(target, parameter, value); });
    return Result::Ok;
}

} // namespace Vudad::PRendering

VUDAD_CLASS_BEGIN(Vudad::PRendering::PSamplerStateGL, Vudad::PRendering::PSamplerStateBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PSamplerState, Vudad::PRendering::PSamplerStateGL, Concrete)
VUDAD_CLASS_END()
