/*
 * Chooses between an installed function table and the platform's own, which is built once on first
 * use.
 */
#include "engine/rendering/gl/gl_dispatch.h"

#include "engine/platform/sdl/gl_window.h"
#include "engine/rendering/gl/gl_entry_lookup.h"

#include <atomic>

namespace Vudad::PRendering {

namespace {

// Null means that no table is installed and gl() falls back to the platform's.
std::atomic<const PGLDispatch*> g_installed{nullptr};

PGLDispatch loadSystemDispatch()
{
    PGLDispatch table{};
    table.createContext = Platform::createGLContext;
    table.deleteContext = Platform::deleteGLContext;
    table.makeCurrent = Platform::makeGLContextCurrent;
    table.swapBuffers = Platform::swapGLBuffers;
    table.getProcAddress = findGLEntryPoint;
// The variadic tail lets one macro serve both lists, whose entries carry one or two arguments.
#define VUDAD_GL_LOAD_CORE_ENTRY(name, ...)                                                                     \
    table.name = reinterpret_cast<decltype(table.name)>(Platform::getGLProcAddress(#name));
    VUDAD_GL_CORE_ENTRIES(VUDAD_GL_LOAD_CORE_ENTRY)
    VUDAD_GL_PROGRAM_ENTRIES(VUDAD_GL_LOAD_CORE_ENTRY)
#undef VUDAD_GL_LOAD_CORE_ENTRY
    return table;
}

} // namespace

const PGLDispatch& systemGLDispatch()
{
    // Lookups happen once; an entry that came back null stays null for the rest of the run.
    static const PGLDispatch table = loadSystemDispatch();
    return table;
}

const PGLDispatch& gl()
{
    // Acquire pairs with the release store in installGLDispatch, so a thread that sees the new
    // pointer also sees the table contents written before it.
    const PGLDispatch* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : systemGLDispatch();
}

void installGLDispatch(const PGLDispatch* dispatch)
{
    g_installed.store(dispatch, std::memory_order_release);
}

} // namespace Vudad::PRendering
