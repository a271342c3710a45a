#include "engine/rendering/gl/stencil_routine.h"

#include "engine/rendering/gl/gl_extension_table.h"

namespace Vudad::PRendering {

PStencilRoutineKind g_stencilRoutineKind = StencilRoutineNone;

void chooseStencilRoutine()
{
    const PGLExtensionTable& t = g_glExtensions;
    if (t.m_glStencilOpSeparate && t.m_glStencilFuncSeparate && t.m_glStencilMaskSeparate)
        g_stencilRoutineKind = StencilRoutineSeparate;
    else if (t.m_glActiveStencilFaceEXT)
        g_stencilRoutineKind = StencilRoutineTwoSide;
    else if (t.m_glStencilOpSeparateATI)
        g_stencilRoutineKind = StencilRoutineATI;
    else
        g_stencilRoutineKind = StencilRoutineNone;
}

} // namespace Vudad::PRendering
