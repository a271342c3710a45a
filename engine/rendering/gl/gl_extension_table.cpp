/*
 * Fills a process-wide table of OpenGL function pointers and decides whether the context can carry
 * the renderer. One macro list generates both the row indices and the rows, so loading can fetch
 * runs of neighbouring entries named by their first and last member. Between the runs, missing
 * entries get a substitute routine, stay null for their callers to test, or end the load with
 * NotSupported. initGLExtensions wraps the load and remembers a success, so later calls return at
 * once.
 */
#include "engine/rendering/gl/gl_extension_table.h"

#include "engine/core/log.h"
#include "engine/rendering/gl/gl_dispatch.h"

#include <cstring>
#include <iterator>

namespace Vudad::PRendering {

PGLExtensionTable g_glExtensions{};
bool g_glExtensionsLoaded = false;
bool g_glHasATITextureFloat = false;

namespace {

// An entry's index is its place in the macro list and also its row in kEntries. The list order
// therefore matters: an entry moved past the ends of a range in loadGLExtensions is no longer
// fetched with that range.
enum PEntryIndex : unsigned
{
#define VUDAD_GL_ENTRY_INDEX(name, type, version, extension) Entry_##name,
    VUDAD_GL_EXTENSION_ENTRIES(VUDAD_GL_ENTRY_INDEX)
#undef VUDAD_GL_ENTRY_INDEX
};

struct PEntryRow
{
    const char* name;
    // Casts the address to the entry's own pointer type and writes it to that entry's member,
    // which lets one loop fill members of different types.
    void (*store)(PGLExtensionTable& table, void* address);
};

constexpr PEntryRow kEntries[] = {
#define VUDAD_GL_ENTRY_ROW(name, type, version, extension)                                                   \
    {#name,                                                                                                  \
     [](PGLExtensionTable& table, void* address) { table.m_##name = reinterpret_cast<type>(address); }},
    VUDAD_GL_EXTENSION_ENTRIES(VUDAD_GL_ENTRY_ROW)
#undef VUDAD_GL_ENTRY_ROW
};
// Adding or removing a list entry without changing the count stops the build here.
static_assert(std::size(kEntries) == kGLExtensionEntryCount);

void fetchEntries(PEntryIndex first, PEntryIndex last)
{
    const PGLDispatch& dispatch = gl();
    // The range includes last, so a single entry is fetched by passing it twice. A null address is
    // stored too, which means a repeated load first overwrites the substitutes and then has to
    // fill them in again.
    for (unsigned index = first; index <= last; ++index)
        kEntries[index].store(g_glExtensions, dispatch.getProcAddress(kEntries[index].name));
}

// Fallback routines, so that callers of these entries never test them.

template <typename Function> struct PIgnoredCall;

// Only pointers to functions returning void match. Asking for a do-nothing routine for an entry
// that returns a value does not compile, as there would be no result to give.
template <typename... Arguments> struct PIgnoredCall<void (*)(Arguments...)>
{
    static void call(Arguments...) {}
};

// Function is deduced from both parameters, so a routine whose signature differs from the entry's
// does not compile.
template <typename Function> void fillMissing(Function& entry, Function routine)
{
    if (!entry)
        entry = routine;
}

template <typename Function> void fillMissingWithNothing(Function& entry)
{
    fillMissing(entry, &PIgnoredCall<Function>::call);
}

// The two dropped arguments bound the index values and serve the driver as a hint, so the plain
// call draws the same elements.
void drawRangeElementsWithoutRange(GLenum mode, GLuint, GLuint, GLsizei count, GLenum type,
                                   const void* indices)
{
    gl().glDrawElements(mode, count, type, indices);
}

void blendFuncWithoutSeparateAlpha(GLenum sourceColor, GLenum destinationColor, GLenum, GLenum)
{
    gl().glBlendFunc(sourceColor, destinationColor);
}

// A single equation can stand for both only when they are equal. Differing modes leave the current
// equation as it was. m_glBlendEquation is called untested because loadGLExtensions has filled it
// before installing this routine.
void blendEquationWhenModesAgree(GLenum colorMode, GLenum alphaMode)
{
    if (colorMode == alphaMode)
        g_glExtensions.m_glBlendEquation(colorMode);
}

// The names are not distinct: a count of 3 yields 1, 1, 1. They do differ from 0, which OpenGL
// reserves for no sampler.
void genSamplersAsOne(GLsizei count, GLuint* samplers)
{
    for (GLsizei i = 0; i < count; ++i)
        samplers[i] = 1;
}

// m_glMapBufferRange is not part of the set, so its absence does not fail the load.
bool buffersComplete(const PGLExtensionTable& table)
{
    return table.m_glGenBuffers && table.m_glBindBuffer && table.m_glBufferData && table.m_glBufferSubData &&
           table.m_glDeleteBuffers && table.m_glUnmapBuffer && table.m_glMapBuffer;
}

// The blit, multisample storage and mipmap entries are not required here. The first two stay null
// when missing, so their callers must test them.
bool framebuffersComplete(const PGLExtensionTable& table)
{
    return table.m_glBindRenderbufferEXT && table.m_glDeleteRenderbuffersEXT &&
           table.m_glGenRenderbuffersEXT && table.m_glRenderbufferStorageEXT &&
           table.m_glBindFramebufferEXT && table.m_glDeleteFramebuffersEXT && table.m_glGenFramebuffersEXT &&
           table.m_glCheckFramebufferStatusEXT && table.m_glFramebufferTexture2DEXT &&
           table.m_glFramebufferRenderbufferEXT;
}

template <typename Function> int present(Function entry)
{
    return entry ? 1 : 0;
}

void reportIncompleteBuffers(const PGLExtensionTable& t)
{
    printMessage(MessageInfo,
                 "No IBO/VBO/PBO buffer support available.\nm_glGenBuffers %i\nm_glBindBuffer %i\n"
                 "m_glBufferData %i\nm_glBufferSubData %i\nm_glDeleteBuffers %i\nm_glUnmapBuffer %i\n"
                 "m_glMapBuffer %i\n",
                 present(t.m_glGenBuffers), present(t.m_glBindBuffer), present(t.m_glBufferData),
                 present(t.m_glBufferSubData), present(t.m_glDeleteBuffers), present(t.m_glUnmapBuffer),
                 present(t.m_glMapBuffer));
}

void reportIncompleteFramebuffers(const PGLExtensionTable& t)
{
    printMessage(
        MessageInfo,
        "FBOs are not supported.\nm_glBindRenderbufferEXT %i\nm_glDeleteRenderbuffersEXT %i\n"
        "m_glGenRenderbuffersEXT %i\nm_glRenderbufferStorageEXT %i\n\t\t\t\t\tm_glBindFramebufferEXT %i\n"
        "m_glDeleteFramebuffersEXT %i\nm_glGenFramebuffersEXT %i\nm_glCheckFramebufferStatusEXT %i\n"
        "m_glFramebufferTexture2DEXT %i\nm_glFramebufferRenderbufferEXT %i\n",
        present(t.m_glBindRenderbufferEXT), present(t.m_glDeleteRenderbuffersEXT),
        present(t.m_glGenRenderbuffersEXT), present(t.m_glRenderbufferStorageEXT),
        present(t.m_glBindFramebufferEXT), present(t.m_glDeleteFramebuffersEXT),
        present(t.m_glGenFramebuffersEXT), present(t.m_glCheckFramebufferStatusEXT),
        present(t.m_glFramebufferTexture2DEXT), present(t.m_glFramebufferRenderbufferEXT));
}

void fillMissingSamplerEntries(PGLExtensionTable& t)
{
    fillMissingWithNothing(t.m_glSamplerParameteri);
    fillMissingWithNothing(t.m_glSamplerParameterf);
    // The warnings have to precede the fills, since afterwards the entry is no longer null.
    if (!t.m_glGenSamplers)
        printMessage(MessageWarning, "GL_sampler_objects extension not found. Sampler states will not work "
                                     "correctly. Using fallback for glGenSamplers.\n");
    fillMissing(t.m_glGenSamplers, &genSamplersAsOne);
    fillMissingWithNothing(t.m_glDeleteSamplers);
    if (!t.m_glBindSampler)
        printMessage(MessageWarning, "GL_sampler_objects extension not found. Sampler states will not work "
                                     "correctly. Using fallback for glBindSampler.\n");
    fillMissingWithNothing(t.m_glBindSampler);
}

} // namespace

bool glExtensionStringContains(const char* text)
{
    const char* list = reinterpret_cast<const char*>(gl().glGetString(GL_EXTENSIONS));
    // A longer name counts as a match: "GL_ARB_draw_buffers" is found in a list that holds only
    // "GL_ARB_draw_buffers_blend".
    return list && std::strstr(list, text);
}

PResult loadGLExtensions()
{
    PGLExtensionTable& t = g_glExtensions;

    fetchEntries(Entry_glCopyTexSubImage3D, Entry_glBlendColor);
    fillMissingWithNothing(t.m_glBlendEquation);
    fillMissingWithNothing(t.m_glBlendColor);
    fillMissing(t.m_glDrawRangeElements, &drawRangeElementsWithoutRange);

    fetchEntries(Entry_glActiveTexture, Entry_glBlendFuncSeparate);
    fillMissing(t.m_glBlendFuncSeparate, &blendFuncWithoutSeparateAlpha);

    fetchEntries(Entry_glSecondaryColorPointer, Entry_glSecondaryColorPointer);
    fillMissingWithNothing(t.m_glSecondaryColorPointer);

    fetchEntries(Entry_glBindBuffer, Entry_glUnmapBuffer);
    // The entry is dropped unless the extension string names it, even when the context's version
    // alone provided an address.
    if (!glExtensionStringContains("GL_ARB_map_buffer_range")) {
        t.m_glMapBufferRange = nullptr;
        printMessage(MessageInfo, "glMapBufferRange not supported\n");
    }
    // Returning here leaves the later entries unfetched, so after a failure the table is only
    // partly filled.
    if (!buffersComplete(t)) {
        reportIncompleteBuffers(t);
        return Result::NotSupported;
    }

    fetchEntries(Entry_glBlendEquationSeparate, Entry_glBlendEquationSeparate);
    fillMissing(t.m_glBlendEquationSeparate, &blendEquationWhenModesAgree);
    fetchEntries(Entry_glStencilOpSeparate, Entry_glRenderbufferStorageMultisampleEXT);
    // Mipmap generation turns into a no-op rather than failing the load.
    fillMissingWithNothing(t.m_glGenerateMipmapEXT);
    if (!framebuffersComplete(t)) {
        reportIncompleteFramebuffers(t);
        return Result::NotSupported;
    }

    fetchEntries(Entry_glDrawBuffersARB, Entry_glBindSampler);
    fillMissingSamplerEntries(t);

    // Nothing is filled in after this last range: instancing, window-system and marker entries
    // stay null where they are missing.
    fetchEntries(Entry_glVertexAttribDivisorARB, Entry_glStringMarkerGREMEDY);
    return Result::Ok;
}

PResult initGLExtensions()
{
    if (g_glExtensionsLoaded)
        return Result::Ok;
    // Result::Ok converts to false, so this branch is taken only on failure. The flag then stays
    // unset, and the next call tries the whole load again.
    if (PResult result = loadGLExtensions())
        return result;
    g_glHasATITextureFloat = glExtensionStringContains("GL_ATI_texture_float");
    g_glExtensionsLoaded = true;
    return Result::Ok;
}

bool glSamplerObjectsAvailable()
{
    // A non-null pointer is not enough, because the load puts the do-nothing routine in a missing
    // entry. Before the load the entry is null and the answer is false.
    return g_glExtensions.m_glBindSampler &&
           g_glExtensions.m_glBindSampler != &PIgnoredCall<PFNGLBINDSAMPLERPROC>::call;
}

} // namespace Vudad::PRendering
