/*
 * Resolves an OpenGL entry name to an address only when the current context claims to provide that
 * entry. The name is searched in a constant table, the row found is tested against the context's
 * version and extension string, and only then is the platform asked for the address. The swap
 * interval is the exception and is answered with a local function. The context is queried again on
 * each table hit, so one must be current on the calling thread.
 */
#include "engine/rendering/gl/gl_entry_lookup.h"

#include "engine/platform/sdl/gl_window.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/gl_extension_table.h"

#include <cstdio>
#include <cstring>

namespace Vudad::PRendering {

namespace {

struct PEntryProvider
{
    const char* name;
    int version;           // major * 10 + minor; 0: no version provides it
    const char* extension; // null: no extension provides it
};

// The search takes the first row whose name matches. The rows come from the extension table's own
// macro list, so an entry added there is known here as well.
constexpr PEntryProvider kProviders[] = {
#define VUDAD_GL_ENTRY_PROVIDER(name, type, version, extension) {#name, version, extension},
    VUDAD_GL_EXTENSION_ENTRIES(VUDAD_GL_ENTRY_PROVIDER)
#undef VUDAD_GL_ENTRY_PROVIDER
    // The stream ring's, outside the table.
    {"glBufferStorage", 44, "GL_ARB_buffer_storage"},
    {"glFenceSync", 32, "GL_ARB_sync"},
    {"glClientWaitSync", 32, "GL_ARB_sync"},
    {"glDeleteSync", 32, "GL_ARB_sync"},
};

// The swap interval belongs to the window system, which always offers it.
int setSwapIntervalThroughPlatform(int interval)
{
    return Platform::setGLSwapInterval(interval) ? 1 : 0;
}

int contextVersion()
{
    const char* text = reinterpret_cast<const char*>(gl().glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    // "3.3 Mesa" gives 3 and 3, so 33. Text that does not open with two numbers, such as "OpenGL
    // ES 3.2", gives 0, which no row's version test accepts.
    if (!text || std::sscanf(text, "%d.%d", &major, &minor) != 2)
        return 0;
    return major * 10 + minor;
}

// A whole name in the space-separated list, not a prefix of a longer one.
bool contextOffersExtension(const char* extension)
{
    const char* list = reinterpret_cast<const char*>(gl().glGetString(GL_EXTENSIONS));
    if (!list)
        return false;
    const size_t length = std::strlen(extension);
    for (const char* found = std::strstr(list, extension); found; found = std::strstr(found + 1, extension)) {
        // The start of the list is tested first so that found[-1] is not read before the string.
        // "GL_ARB_draw_buffers" is refused inside "GL_ARB_draw_buffers_blend", because the
        // character after the match is '_', and the search goes on.
        const bool startsWord = found == list || found[-1] == ' ';
        const bool endsWord = found[length] == ' ' || found[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

} // namespace

void* findGLEntryPoint(const char* name)
{
    // This has to come before the table search: the entry's row there has version 0 and no
    // extension, so it would end in null.
    if (std::strcmp(name, "wglSwapIntervalEXT") == 0)
        return reinterpret_cast<void*>(&setSwapIntervalThroughPlatform);
    for (const PEntryProvider& provider : kProviders) {
        if (std::strcmp(provider.name, name) != 0)
            continue;
        const bool byVersion = provider.version != 0 && contextVersion() >= provider.version;
        const bool byExtension = provider.extension && contextOffersExtension(provider.extension);
        return byVersion || byExtension ? Platform::getGLProcAddress(name) : nullptr;
    }
    return nullptr;
}

} // namespace Vudad::PRendering
