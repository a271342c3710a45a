/*
 * Empties Cg's queue of pending errors, keeps the last one read and tells the caller whether any
 * were waiting.
 */
#include "engine/rendering/gl/cg_errors.h"

namespace Vudad::PRendering {

CGerror g_cgLastError = CG_NO_ERROR;

bool drainCgErrors()
{
    CGerror last = CG_NO_ERROR;
    for (CGerror error = cgGetError(); error != CG_NO_ERROR; error = cgGetError())
        last = error;
    g_cgLastError = last;
    return last == CG_NO_ERROR;
}

} // namespace Vudad::PRendering
