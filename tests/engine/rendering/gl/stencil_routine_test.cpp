/*
 * Fills the global GL extension table with stub entry points in different combinations and checks
 * which stencil routine is chosen from them. The stubs do nothing, because the choice depends only
 * on which pointers are non-null. Each row goes through the same global table and the same global
 * result, so the table is cleared before a row is set up and both are reset at the end.
 */
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/stencil_routine.h"

#include <gtest/gtest.h>

using namespace Vudad::PRendering;

namespace {

void stencilOpSeparate(GLenum, GLenum, GLenum, GLenum) {}
void stencilFuncSeparate(GLenum, GLenum, GLint, GLuint) {}
void stencilMaskSeparate(GLenum, GLuint) {}
void activeStencilFace(GLenum) {}
void stencilOpSeparateATI(GLenum, GLenum, GLenum, GLenum) {}

struct Offer
{
    bool separateOp, separateFunc, separateMask, twoSide, ati;
    PStencilRoutineKind expected;
};

} // namespace

TEST(StencilRoutine, TheFirstCompleteWayTheTableOffersIsChosen)
{
    // A way counts only when its whole set is present: with no separate mask function, the second
    // row falls to the two-side way although op and func are there.
    const Offer offers[] = {
        {true, true, true, true, true, StencilRoutineSeparate},
        {true, true, false, true, true, StencilRoutineTwoSide},
        {false, true, true, false, true, StencilRoutineATI},
        {true, false, true, false, false, StencilRoutineNone},
        {false, false, false, false, false, StencilRoutineNone},
    };
    for (const Offer& offer : offers) {
        g_glExtensions = {};
        g_glExtensions.m_glStencilOpSeparate = offer.separateOp ? stencilOpSeparate : nullptr;
        g_glExtensions.m_glStencilFuncSeparate = offer.separateFunc ? stencilFuncSeparate : nullptr;
        g_glExtensions.m_glStencilMaskSeparate = offer.separateMask ? stencilMaskSeparate : nullptr;
        g_glExtensions.m_glActiveStencilFaceEXT = offer.twoSide ? activeStencilFace : nullptr;
        g_glExtensions.m_glStencilOpSeparateATI = offer.ati ? stencilOpSeparateATI : nullptr;
        chooseStencilRoutine();
        // The pointer difference prints the row's index, since the rows have no names.
        EXPECT_EQ(g_stencilRoutineKind, offer.expected) << &offer - offers;
    }
    g_glExtensions = {};
    g_stencilRoutineKind = StencilRoutineNone;
}
