/*
 * Declares a table of function pointers through which the back end reaches OpenGL and the window
 * system. Two macro lists name the GL functions, and expanding them with different macros yields
 * both the table's fields and the code that looks the functions up, so the two cannot drift apart.
 * Callers fetch the current table with gl() and call through its fields. Installing another table
 * redirects calls made through gl() from then on, and installing null returns to the platform's
 * table.
 */
#pragma once

#include "engine/platform/sdl/gl_window.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace Vudad::PRendering {

// The OpenGL 1.1 functions the back end calls.
#define VUDAD_GL_CORE_ENTRIES(X)                                                                             \
    X(glGetString)                                                                                           \
    X(glGetFloatv)                                                                                           \
    X(glEnable)                                                                                              \
    X(glDisable)                                                                                             \
    X(glViewport)                                                                                            \
    X(glScissor)                                                                                             \
    X(glClearColor)                                                                                          \
    X(glClear)                                                                                               \
    X(glClearDepth)                                                                                          \
    X(glDepthFunc)                                                                                           \
    X(glShadeModel)                                                                                          \
    X(glHint)                                                                                                \
    X(glPixelStorei)                                                                                         \
    X(glReadPixels)                                                                                          \
    X(glBlendFunc)                                                                                           \
    X(glDepthMask)                                                                                           \
    X(glColorMask)                                                                                           \
    X(glAlphaFunc)                                                                                           \
    X(glCullFace)                                                                                            \
    X(glFrontFace)                                                                                           \
    X(glPolygonMode)                                                                                         \
    X(glPolygonOffset)                                                                                       \
    X(glPointSize)                                                                                           \
    X(glLineWidth)                                                                                           \
    X(glTexEnvi)                                                                                             \
    X(glClearStencil)                                                                                        \
    X(glStencilOp)                                                                                           \
    X(glStencilFunc)                                                                                         \
    X(glStencilMask)                                                                                         \
    X(glDrawArrays)                                                                                          \
    X(glGetError)                                                                                            \
    X(glDrawElements)                                                                                        \
    X(glBindTexture)                                                                                         \
    X(glGenTextures)                                                                                         \
    X(glDeleteTextures)                                                                                      \
    X(glTexParameteri)                                                                                       \
    X(glTexParameterf)                                                                                       \
    X(glTexParameterfv)                                                                                      \
    X(glTexImage2D)                                                                                          \
    X(glTexSubImage2D)                                                                                       \
    X(glCopyTexSubImage2D)                                                                                   \
    X(glDrawBuffer)                                                                                          \
    X(glReadBuffer)                                                                                          \
    X(glEnableClientState)                                                                                   \
    X(glDisableClientState)                                                                                  \
    X(glNormalPointer)

// The separable-program functions (GL 4.1) the Cg layer builds its programs and pipeline with.
#define VUDAD_GL_PROGRAM_ENTRIES(X)                                                                          \
    X(glCreateShaderProgramv, PFNGLCREATESHADERPROGRAMVPROC)                                                 \
    X(glDeleteProgram, PFNGLDELETEPROGRAMPROC)                                                               \
    X(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                                                                 \
    X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)                                                       \
    X(glGetActiveUniform, PFNGLGETACTIVEUNIFORMPROC)                                                         \
    X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)                                                     \
    X(glGetActiveAttrib, PFNGLGETACTIVEATTRIBPROC)                                                           \
    X(glGetAttribLocation, PFNGLGETATTRIBLOCATIONPROC)                                                       \
    X(glProgramUniform1i, PFNGLPROGRAMUNIFORM1IPROC)                                                         \
    X(glProgramUniform1fv, PFNGLPROGRAMUNIFORM1FVPROC)                                                       \
    X(glProgramUniform2fv, PFNGLPROGRAMUNIFORM2FVPROC)                                                       \
    X(glProgramUniform3fv, PFNGLPROGRAMUNIFORM3FVPROC)                                                       \
    X(glProgramUniform4fv, PFNGLPROGRAMUNIFORM4FVPROC)                                                       \
    X(glProgramUniformMatrix2fv, PFNGLPROGRAMUNIFORMMATRIX2FVPROC)                                           \
    X(glProgramUniformMatrix3fv, PFNGLPROGRAMUNIFORMMATRIX3FVPROC)                                           \
    X(glProgramUniformMatrix4fv, PFNGLPROGRAMUNIFORMMATRIX4FVPROC)                                           \
    X(glProgramUniformMatrix3x4fv, PFNGLPROGRAMUNIFORMMATRIX3X4FVPROC)                                       \
    X(glProgramUniformMatrix4x3fv, PFNGLPROGRAMUNIFORMMATRIX4X3FVPROC)                                       \
    X(glGenProgramPipelines, PFNGLGENPROGRAMPIPELINESPROC)                                                   \
    X(glDeleteProgramPipelines, PFNGLDELETEPROGRAMPIPELINESPROC)                                             \
    X(glBindProgramPipeline, PFNGLBINDPROGRAMPIPELINEPROC)                                                   \
    X(glUseProgramStages, PFNGLUSEPROGRAMSTAGESPROC)                                                         \
    X(glUseProgram, PFNGLUSEPROGRAMPROC)                                                                     \
    X(glActiveTexture, PFNGLACTIVETEXTUREPROC)                                                               \
    X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)                                                   \
    X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)                                           \
    X(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC)                                         \
    X(glVertexAttrib4fv, PFNGLVERTEXATTRIB4FVPROC)

// Every OpenGL and window-system call of the engine goes through the installed table, so a test
// can put a recording or failing table in its place. The extension table is filled through
// getProcAddress, so its entries come from the installed table as well.
struct PGLDispatch
{
    // A replacement must also leave the new context current on the calling thread, because GL
    // calls carry no context argument and act on whatever is current there. A caller may therefore
    // go straight on to query or set up GL state without calling makeCurrent first.
    Platform::GLContext* (*createContext)(Platform::Window* window); // current on the caller afterwards
    // Pass a context to the table that created it: a test table may return pointers that the
    // platform's functions know nothing about, so swapping tables between creation and deletion
    // would hand over a foreign pointer.
    void (*deleteContext)(Platform::GLContext* context);
    // A GL context can be current on one thread at a time. To move it, the thread holding it first
    // releases it by passing null, and then the other thread makes it current; in the other order
    // the second call fails.
    bool (*makeCurrent)(Platform::Window* window, Platform::GLContext* context); // context null: release
    // Returning from the swap does not mean that the GPU has finished the frame. Code that has to
    // limit the number of queued frames needs a fence after this call, as
    // fenceFrameAndWaitForPrevious does.
    void (*swapBuffers)(Platform::Window* window);
    // An entry of the extension table by name; null when the current context does not offer it.
    void* (*getProcAddress)(const char* name);

#define VUDAD_GL_DECLARE_CORE_ENTRY(name) decltype(&::name) name;
    // Fields follow the order of the lists, core entries first and program entries after them, so
    // a table initialized by position depends on that order. Adding a name to a list adds the
    // field here and its lookup in the system table, but a table filled by hand must set the new
    // entry itself. An entry left null crashes when it is called, so a partial table has to cover
    // each function that the exercised code uses.
    VUDAD_GL_CORE_ENTRIES(VUDAD_GL_DECLARE_CORE_ENTRY)
#undef VUDAD_GL_DECLARE_CORE_ENTRY
#define VUDAD_GL_DECLARE_PROGRAM_ENTRY(name, type) type name;
    VUDAD_GL_PROGRAM_ENTRIES(VUDAD_GL_DECLARE_PROGRAM_ENTRY)
#undef VUDAD_GL_DECLARE_PROGRAM_ENTRY
};

// Each call reads the installed pointer afresh, so a reference kept across installGLDispatch may
// still lead to the previous table. Call gl() at the point of use instead. With nothing installed,
// the first call builds the platform's table, so the need for an existing OpenGL window applies
// here as well.
const PGLDispatch& gl(); // the installed table

// The platform's table. Its GL functions are looked up on first use, which must come after a
// window with OpenGL exists.
const PGLDispatch& systemGLDispatch();

// The table must outlive its installation; null installs the platform's table again.
void installGLDispatch(const PGLDispatch* dispatch);

// glEnable or glDisable of the capability.
inline void enableGL(GLenum capability, bool on)
{
    // Nothing is cached, so each call reaches the driver even when the capability already has the
    // wanted state. For example, enableGL(GL_BLEND, false) becomes glDisable(GL_BLEND). Like other
    // GL calls it acts on the context current on the calling thread, and an invalid capability is
    // reported only through glGetError.
    if (on)
        gl().glEnable(capability);
    else
        gl().glDisable(capability);
}

} // namespace Vudad::PRendering
