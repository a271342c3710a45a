/*
 * Sends a pass's stencil mode and its two sides to GL through one of three sets of entry points,
 * since drivers differ in which they offer. chooseStencilRoutine stores the choice in
 * g_stencilRoutineKind, so it has to run after the extension table is filled and before the first
 * applyStencilState. applyStencilState then switches on that kind; with StencilRoutineNone it
 * makes no GL call. In each routine, mode 1 or 2 turns the test on and other values turn it off.
 */
#include "engine/rendering/gl/stencil_routine.h"

#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/render_thread.h"

namespace Vudad::PRendering {

PStencilRoutineKind g_stencilRoutineKind = StencilRoutineNone;

// The separate entries come first because they set the write mask per face as well; all three must
// be present, as separateSide calls each of them.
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


namespace {

// Mode 1 uses the front settings for both faces; mode 2 each face its own.
const PStencilSideStateGL& backSide(const PShaderPassStateGL& state)
{
    // Callers ask stencilOn first, so whatever is not mode 2 here is mode 1.
    return state.m_stencilMode == 2 ? state.m_stencilStateBack : state.m_stencilStateFront;
}

bool stencilOn(const PShaderPassStateGL& state)
{
    return state.m_stencilMode == 1 || state.m_stencilMode == 2;
}

GLenum compareFunction(const PStencilSideStateGL& side)
{
    // Stored as a distance from GL_NEVER: 3 gives 0x200 + 3 = 0x203, GL_LEQUAL.
    return GL_NEVER + side.m_stencilFunc;
}

GLint reference(const PStencilSideStateGL& side)
{
    // The low byte is read as signed: 0x7F stays 127, 0xFF becomes -1.
    return static_cast<signed char>(side.m_stencilFuncRef);
}

void separateSide(GLenum face, const PStencilSideStateGL& side)
{
    const PGLExtensionTable& t = g_glExtensions;
    t.m_glStencilOpSeparate(face, side.m_stencilOpFail, side.m_stencilOpZFail, side.m_stencilOpZPass);
    t.m_glStencilMaskSeparate(face, side.m_stencilMask);
    t.m_glStencilFuncSeparate(face, compareFunction(side), reference(side), side.m_stencilFuncMask);
}

void applySeparate(const PShaderPassStateGL& state)
{
    if (state.m_stencilMode == 1) {
        gl().glEnable(GL_STENCIL_TEST);
        separateSide(GL_FRONT_AND_BACK, state.m_stencilStateFront);
    } else if (state.m_stencilMode == 2) {
        gl().glEnable(GL_STENCIL_TEST);
        separateSide(GL_BACK, state.m_stencilStateBack);
        separateSide(GL_FRONT, state.m_stencilStateFront);
    } else {
        gl().glDisable(GL_STENCIL_TEST);
        // The mask is sent even with the test off, because clearing the stencil buffer obeys it
        // too.
        gl().glStencilMask(state.m_stencilStateFront.m_stencilMask);
    }
}

// The plain stencil calls act on the active face only, so the face is selected before them.
void twoSideFace(GLenum face, const PStencilSideStateGL& side)
{
    g_glExtensions.m_glActiveStencilFaceEXT(face);
    gl().glStencilOp(side.m_stencilOpFail, side.m_stencilOpZFail, side.m_stencilOpZPass);
    gl().glStencilMask(side.m_stencilMask);
    gl().glStencilFunc(compareFunction(side), reference(side), side.m_stencilFuncMask);
}

void applyTwoSide(const PShaderPassStateGL& state)
{
    if (stencilOn(state)) {
        gl().glEnable(GL_STENCIL_TEST);
        gl().glEnable(GL_STENCIL_TEST_TWO_SIDE_EXT);
        // Front comes last and so stays the active face; later plain calls, such as the
        // glStencilMask in the other branch, then act on it.
        twoSideFace(GL_BACK, backSide(state));
        twoSideFace(GL_FRONT, state.m_stencilStateFront);
    } else {
        gl().glDisable(GL_STENCIL_TEST_TWO_SIDE_EXT);
        gl().glDisable(GL_STENCIL_TEST);
        gl().glStencilMask(state.m_stencilStateFront.m_stencilMask);
    }
}

// The ATI entry points have no write mask of their own, so the mask is left as it is.
void applyATI(const PShaderPassStateGL& state)
{
    const PGLExtensionTable& t = g_glExtensions;
    if (stencilOn(state)) {
        const PStencilSideStateGL& front = state.m_stencilStateFront;
        const PStencilSideStateGL& back = backSide(state);
        gl().glEnable(GL_STENCIL_TEST);
        t.m_glStencilOpSeparateATI(GL_BACK, back.m_stencilOpFail, back.m_stencilOpZFail, back.m_stencilOpZPass);
        t.m_glStencilOpSeparateATI(GL_FRONT, front.m_stencilOpFail, front.m_stencilOpZFail, front.m_stencilOpZPass);
        // This entry takes a compare function for each face but only one reference and one mask.
        // The front side supplies both, so in mode 2 the back side's own reference and function
        // mask are not used.
        t.m_glStencilFuncSeparateATI(compareFunction(front), compareFunction(back), reference(front),
                                     front.m_stencilFuncMask);
    } else {
        gl().glDisable(GL_STENCIL_TEST);
        gl().glStencilMask(state.m_stencilStateFront.m_stencilMask);
    }
}

} // namespace

void applyStencilState(const PShaderPassStateGL& state)
{
    VUDAD_ASSERT_GL_THREAD();
    switch (g_stencilRoutineKind) {
    case StencilRoutineSeparate:
        applySeparate(state);
        break;
    case StencilRoutineTwoSide:
        applyTwoSide(state);
        break;
    case StencilRoutineATI:
        applyATI(state);
        break;
    case StencilRoutineNone:
        break;
    }
}

} // namespace Vudad::PRendering
