/*
 * Builds a short text about the GPU from strings the driver reports, holding the render-context
 * lock until the text is complete.
 */
#include "engine/rendering/gl/gpu_information.h"

#include "engine/core/render_context_lock.h"
#include "engine/rendering/gl/gl_dispatch.h"

namespace Vudad::PRendering {

std::string readGPUInformation()
{
    PRenderContextLock lock;
    const PGLDispatch& dispatch = gl();
    if (!dispatch.glGetString)
        return {};
    const auto text = [&](GLenum name) { return reinterpret_cast<const char*>(dispatch.glGetString(name)); };
    const char* vendor = text(0x1F00);
    const char* renderer = text(0x1F01);
    const char* version = text(0x1F02);
    // Caught before the concatenation, since appending a null pointer to a std::string is
    // undefined.
    if (!vendor || !renderer || !version)
        return {};
    return std::string("GPU: ") + vendor + " " + renderer + "\nGL: " + version;
}

} // namespace Vudad::PRendering
