#pragma once

#include "engine/platform/result.h"

#include <GL/gl.h>

// Every OpenGL entry point beyond 1.1 is fetched at run time into one process-wide table.
// Some missing entries get a fallback routine, so their callers never test them.

namespace Vudad::PRendering {

// The window-system entries of the table. Only the swap interval exists on this platform; the
// pbuffer and render-texture entries stay null. Handles are opaque.
using PFNWGLBINDTEXIMAGEARBPROC = int (*)(void* pbuffer, int buffer);
using PFNWGLRELEASETEXIMAGEARBPROC = int (*)(void* pbuffer, int buffer);
using PFNWGLSETPBUFFERATTRIBARBPROC = int (*)(void* pbuffer, const int* attributes);
using PFNWGLRELEASEPBUFFERDCARBPROC = int (*)(void* pbuffer, void* deviceContext);
using PFNWGLCREATEPBUFFERARBPROC = void* (*)(void* deviceContext, int pixelFormat, int width, int height,
                                             const int* attributes);
using PFNWGLGETPBUFFERDCARBPROC = void* (*)(void* pbuffer);
using PFNWGLDESTROYPBUFFERARBPROC = int (*)(void* pbuffer);
using PFNWGLSWAPINTERVALEXTPROC = int (*)(int interval); // non-zero on success

// The entries in load order: name, pointer type, and what makes the entry present: the GL
// version (major * 10 + minor, 0 when no version provides it) or an extension in the
// GL_EXTENSIONS string (null when none). Mesa hands out addresses for functions it lacks, so
// an address alone proves nothing. glGetRenderbufferParamaterivEXT is spelled as the table has
// always asked for it: no driver offers that name.
#define VUDAD_GL_EXTENSION_ENTRIES(X)                                                                        \
    X(glCopyTexSubImage3D, PFNGLCOPYTEXSUBIMAGE3DPROC, 12, nullptr)                                          \
    X(glDrawRangeElements, PFNGLDRAWRANGEELEMENTSPROC, 12, nullptr)                                          \
    X(glTexImage3D, PFNGLTEXIMAGE3DPROC, 12, nullptr)                                                        \
    X(glTexSubImage3D, PFNGLTEXSUBIMAGE3DPROC, 12, nullptr)                                                  \
    X(glBlendEquation, PFNGLBLENDEQUATIONPROC, 14, nullptr)                                                  \
    X(glBlendColor, PFNGLBLENDCOLORPROC, 14, nullptr)                                                        \
    X(glActiveTexture, PFNGLACTIVETEXTUREPROC, 13, nullptr)                                                  \
    X(glClientActiveTexture, decltype(&::glClientActiveTexture), 13, nullptr)                                \
    X(glGetCompressedTexImage, PFNGLGETCOMPRESSEDTEXIMAGEPROC, 13, nullptr)                                  \
    X(glCompressedTexImage2D, PFNGLCOMPRESSEDTEXIMAGE2DPROC, 13, nullptr)                                    \
    X(glCompressedTexImage3D, PFNGLCOMPRESSEDTEXIMAGE3DPROC, 13, nullptr)                                    \
    X(glCompressedTexSubImage2D, PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, 13, nullptr)                              \
    X(glCompressedTexSubImage3D, PFNGLCOMPRESSEDTEXSUBIMAGE3DPROC, 13, nullptr)                              \
    X(glMultiTexCoord4f, decltype(&::glMultiTexCoord4f), 13, nullptr)                                        \
    X(glSampleCoverage, PFNGLSAMPLECOVERAGEPROC, 13, nullptr)                                                \
    X(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC, 14, nullptr)                                          \
    X(glSecondaryColorPointer, PFNGLSECONDARYCOLORPOINTERPROC, 14, nullptr)                                  \
    X(glBindBuffer, PFNGLBINDBUFFERPROC, 15, nullptr)                                                        \
    X(glBufferData, PFNGLBUFFERDATAPROC, 15, nullptr)                                                        \
    X(glBufferSubData, PFNGLBUFFERSUBDATAPROC, 15, nullptr)                                                  \
    X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC, 15, nullptr)                                                  \
    X(glGenBuffers, PFNGLGENBUFFERSPROC, 15, nullptr)                                                        \
    X(glMapBuffer, PFNGLMAPBUFFERPROC, 15, nullptr)                                                          \
    X(glMapBufferRange, PFNGLMAPBUFFERRANGEPROC, 30, "GL_ARB_map_buffer_range")                              \
    X(glUnmapBuffer, PFNGLUNMAPBUFFERPROC, 15, nullptr)                                                      \
    X(glBlendEquationSeparate, PFNGLBLENDEQUATIONSEPARATEPROC, 20, nullptr)                                  \
    X(glStencilOpSeparate, PFNGLSTENCILOPSEPARATEPROC, 20, nullptr)                                          \
    X(glStencilFuncSeparate, PFNGLSTENCILFUNCSEPARATEPROC, 20, nullptr)                                      \
    X(glStencilMaskSeparate, PFNGLSTENCILMASKSEPARATEPROC, 20, nullptr)                                      \
    X(glActiveTextureARB, PFNGLACTIVETEXTUREARBPROC, 0, "GL_ARB_multitexture")                               \
    X(glClientActiveTextureARB, PFNGLCLIENTACTIVETEXTUREARBPROC, 0, "GL_ARB_multitexture")                   \
    X(glIsRenderbufferEXT, PFNGLISRENDERBUFFEREXTPROC, 0, "GL_EXT_framebuffer_object")                       \
    X(glBindRenderbufferEXT, PFNGLBINDRENDERBUFFEREXTPROC, 0, "GL_EXT_framebuffer_object")                   \
    X(glDeleteRenderbuffersEXT, PFNGLDELETERENDERBUFFERSEXTPROC, 0, "GL_EXT_framebuffer_object")             \
    X(glGenRenderbuffersEXT, PFNGLGENRENDERBUFFERSEXTPROC, 0, "GL_EXT_framebuffer_object")                   \
    X(glRenderbufferStorageEXT, PFNGLRENDERBUFFERSTORAGEEXTPROC, 0, "GL_EXT_framebuffer_object")             \
    X(glGetRenderbufferParamaterivEXT, PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC, 0, nullptr)                   \
    X(glIsFramebufferEXT, PFNGLISFRAMEBUFFEREXTPROC, 0, "GL_EXT_framebuffer_object")                         \
    X(glBindFramebufferEXT, PFNGLBINDFRAMEBUFFEREXTPROC, 0, "GL_EXT_framebuffer_object")                     \
    X(glDeleteFramebuffersEXT, PFNGLDELETEFRAMEBUFFERSEXTPROC, 0, "GL_EXT_framebuffer_object")               \
    X(glGenFramebuffersEXT, PFNGLGENFRAMEBUFFERSEXTPROC, 0, "GL_EXT_framebuffer_object")                     \
    X(glCheckFramebufferStatusEXT, PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC, 0, "GL_EXT_framebuffer_object")       \
    X(glFramebufferTexture1DEXT, PFNGLFRAMEBUFFERTEXTURE1DEXTPROC, 0, "GL_EXT_framebuffer_object")           \
    X(glFramebufferTexture2DEXT, PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, 0, "GL_EXT_framebuffer_object")           \
    X(glFramebufferTexture3DEXT, PFNGLFRAMEBUFFERTEXTURE3DEXTPROC, 0, "GL_EXT_framebuffer_object")           \
    X(glFramebufferRenderbufferEXT, PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC, 0, "GL_EXT_framebuffer_object")     \
    X(glGetFramebufferAttachmentParameterivEXT, PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC, 0,          \
      "GL_EXT_framebuffer_object")                                                                           \
    X(glGenerateMipmapEXT, PFNGLGENERATEMIPMAPEXTPROC, 0, "GL_EXT_framebuffer_object")                       \
    X(glBlitFramebufferEXT, PFNGLBLITFRAMEBUFFEREXTPROC, 0, "GL_EXT_framebuffer_blit")                       \
    X(glRenderbufferStorageMultisampleEXT, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC, 0,                    \
      "GL_EXT_framebuffer_multisample")                                                                      \
    X(glDrawBuffersARB, PFNGLDRAWBUFFERSARBPROC, 0, "GL_ARB_draw_buffers")                                   \
    X(glActiveStencilFaceEXT, PFNGLACTIVESTENCILFACEEXTPROC, 0, "GL_EXT_stencil_two_side")                   \
    X(glStencilOpSeparateATI, PFNGLSTENCILOPSEPARATEATIPROC, 0, "GL_ATI_separate_stencil")                   \
    X(glStencilFuncSeparateATI, PFNGLSTENCILFUNCSEPARATEATIPROC, 0, "GL_ATI_separate_stencil")               \
    X(glPrimitiveRestartIndexNV, PFNGLPRIMITIVERESTARTINDEXNVPROC, 0, "GL_NV_primitive_restart")             \
    X(glDepthBoundsEXT, PFNGLDEPTHBOUNDSEXTPROC, 0, "GL_EXT_depth_bounds_test")                              \
    X(glSamplerParameteri, PFNGLSAMPLERPARAMETERIPROC, 33, "GL_ARB_sampler_objects")                         \
    X(glSamplerParameterf, PFNGLSAMPLERPARAMETERFPROC, 33, "GL_ARB_sampler_objects")                         \
    X(glGenSamplers, PFNGLGENSAMPLERSPROC, 33, "GL_ARB_sampler_objects")                                     \
    X(glDeleteSamplers, PFNGLDELETESAMPLERSPROC, 33, "GL_ARB_sampler_objects")                               \
    X(glBindSampler, PFNGLBINDSAMPLERPROC, 33, "GL_ARB_sampler_objects")                                     \
    X(glVertexAttribDivisorARB, PFNGLVERTEXATTRIBDIVISORARBPROC, 0, "GL_ARB_instanced_arrays")               \
    X(glDrawArraysInstancedARB, PFNGLDRAWARRAYSINSTANCEDARBPROC, 0, "GL_ARB_draw_instanced")                 \
    X(glDrawElementsInstancedARB, PFNGLDRAWELEMENTSINSTANCEDARBPROC, 0, "GL_ARB_draw_instanced")             \
    X(wglBindTexImageARB, PFNWGLBINDTEXIMAGEARBPROC, 0, nullptr)                                             \
    X(wglReleaseTexImageARB, PFNWGLRELEASETEXIMAGEARBPROC, 0, nullptr)                                       \
    X(wglSetPbufferAttribARB, PFNWGLSETPBUFFERATTRIBARBPROC, 0, nullptr)                                     \
    X(wglReleasePbufferDCARB, PFNWGLRELEASEPBUFFERDCARBPROC, 0, nullptr)                                     \
    X(wglCreatePbufferARB, PFNWGLCREATEPBUFFERARBPROC, 0, nullptr)                                           \
    X(wglGetPbufferDCARB, PFNWGLGETPBUFFERDCARBPROC, 0, nullptr)                                             \
    X(wglDestroyPbufferARB, PFNWGLDESTROYPBUFFERARBPROC, 0, nullptr)                                         \
    X(wglSwapIntervalEXT, PFNWGLSWAPINTERVALEXTPROC, 0, nullptr)                                             \
    X(glStringMarkerGREMEDY, PFNGLSTRINGMARKERGREMEDYPROC, 0, "GL_GREMEDY_string_marker")

struct PGLExtensionTable
{
#define VUDAD_GL_DECLARE_EXTENSION_ENTRY(name, type, version, extension) type m_##name;
    VUDAD_GL_EXTENSION_ENTRIES(VUDAD_GL_DECLARE_EXTENSION_ENTRY)
#undef VUDAD_GL_DECLARE_EXTENSION_ENTRY
};

constexpr unsigned kGLExtensionEntryCount = 73;

// Zeroed at start; filled once on the first current context and only read afterwards.
extern PGLExtensionTable g_glExtensions;
extern bool g_glExtensionsLoaded;
extern bool g_glHasATITextureFloat;

// Fills the table from the current context: Result::Ok, or Result::NotSupported when the buffer or
// framebuffer set is incomplete. Leaves the loaded flag alone.
PResult loadGLExtensions();

// Loads the table unless it is loaded, then records the ATI float extension and sets the flag.
PResult initGLExtensions();

// Sampler objects are real, not the fallback routines.
bool glSamplerObjectsAvailable();

// Whether the GL_EXTENSIONS string holds the text anywhere; false when there is no string.
bool glExtensionStringContains(const char* text);

} // namespace Vudad::PRendering
