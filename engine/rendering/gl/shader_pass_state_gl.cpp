/*
 * Turns the render state stored for a pass into GL calls, one group of state at a time.
 * PShaderPassStateGL::apply takes a bit mask of groups and sends only those, so the same method
 * sets a pass's own state and puts back the state held in g_currentRenderState. PRenderContextGL
 * remembers in m_changedState which groups the last pass has overridden: applyPassState restores
 * those that the next pass leaves alone, and resetRenderState restores whatever is still
 * overridden. The end of the file registers the state classes and their members for reflection.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/gl/gl_capabilities.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/gl/stencil_routine.h"
#include "engine/rendering/render_thread.h"

#include <GL/glext.h>

namespace Vudad::PRendering {

// The baseline that overridden groups return to; applyPassState and resetRenderState read it but
// do not write it.
PShaderPassStateGL g_currentRenderState;
PDepthBoundsState g_currentDepthBounds;

// Bit n of the mask belongs to texture unit n: a mask of 5 turns coordinate replacement on for
// units 0 and 2 and off for the other six. glTexEnvi acts on the active unit, so each unit is
// selected first.
void applyPointSpriteCoordReplace(uint32_t mask)
{
    // No unit can be selected without this entry, so the mask then has no effect.
    if (!g_glExtensions.m_glActiveTexture)
        return;
    for (GLenum unit = 0; unit < 8; ++unit) {
        g_glExtensions.m_glActiveTexture(GL_TEXTURE0 + unit);
        gl().glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, static_cast<GLint>((mask >> unit) & 1));
    }
    // Unit 0 is made active again; otherwise later texture calls would act on unit 7.
    g_glExtensions.m_glActiveTexture(GL_TEXTURE0);
}

// For blending, alpha test, depth test, culling and polygon offset the switch is sent either way,
// but the parameters only when the feature is on: GL does not use them while it is off, and the
// apply that turns it on sends them.
void PShaderPassStateGL::apply(uint32_t groups) const
{
    VUDAD_ASSERT_GL_THREAD();
    const PGLExtensionTable& t = g_glExtensions;
    if (groups & RenderStateBlend) {
        enableGL(GL_BLEND, m_flags & RenderFlagBlend);
        if (m_flags & RenderFlagBlend) {
            // glBlendFunc sets one pair of factors for colour and alpha alike, so the separate
            // entry is needed only when the two pairs differ.
            if (m_blendSourceColor == m_blendSourceAlpha && m_blendDestinationColor == m_blendDestinationAlpha)
                gl().glBlendFunc(m_blendSourceColor, m_blendDestinationColor);
            else
                t.m_glBlendFuncSeparate(m_blendSourceColor, m_blendDestinationColor, m_blendSourceAlpha,
                                        m_blendDestinationAlpha);
        }
    }
    if (groups & RenderStateBlendColor)
        t.m_glBlendColor(m_blendColor.getX(), m_blendColor.getY(), m_blendColor.getZ(), m_blendColor.getW());
    // The equations are stored as distances from GL_FUNC_ADD: 0 is addition, and 4 gives 0x8006 +
    // 4 = 0x800A, GL_FUNC_SUBTRACT.
    if (groups & RenderStateBlendEquation)
        t.m_glBlendEquationSeparate(GL_FUNC_ADD + m_blendEquationColor, GL_FUNC_ADD + m_blendEquationAlpha);
    if (groups & RenderStateAlphaTest) {
        enableGL(GL_ALPHA_TEST, m_flags & RenderFlagAlphaTest);
        if (m_flags & RenderFlagAlphaTest)
            gl().glAlphaFunc(GL_NEVER + m_alphaFunc, m_alphaFuncRefValue);
    }
    if (groups & RenderStateAlphaToCoverage)
        enableGL(GL_SAMPLE_ALPHA_TO_COVERAGE, m_flags & RenderFlagAlphaToCoverage);
    if (groups & RenderStateDepthTest) {
        enableGL(GL_DEPTH_TEST, m_flags & RenderFlagDepthTest);
        if (m_flags & RenderFlagDepthTest)
            gl().glDepthFunc(GL_NEVER + m_depthTestFunc);
    }
    if (groups & RenderStateDepthWrite)
        gl().glDepthMask((m_flags & RenderFlagDepthWrite) ? GL_TRUE : GL_FALSE);
    if (groups & RenderStateCull) {
        enableGL(GL_CULL_FACE, m_flags & RenderFlagCullFace);
        // Stored as a distance from GL_FRONT, so 0 culls front faces and 1 culls back faces.
        if (m_flags & RenderFlagCullFace)
            gl().glCullFace(GL_FRONT + m_cullFaceMode);
    }
    if (groups & RenderStateStencil)
        applyStencilState(*this);
    if (groups & RenderStatePolygonOffset) {
        enableGL(GL_POLYGON_OFFSET_FILL, m_flags & RenderFlagPolygonOffset);
        if (m_flags & RenderFlagPolygonOffset)
            gl().glPolygonOffset(m_polygonOffsetFactor, m_polygonOffsetUnits);
    }
    if (groups & RenderStateColorWrite)
        gl().glColorMask(m_flags & RenderFlagColorWriteRed ? 1 : 0, m_flags & RenderFlagColorWriteGreen ? 1 : 0,
                         m_flags & RenderFlagColorWriteBlue ? 1 : 0, m_flags & RenderFlagColorWriteAlpha ? 1 : 0);
    if (groups & RenderStateNormalize)
        enableGL(GL_NORMALIZE, m_flags & RenderFlagNormalize);
    if (groups & RenderStateLineWidth)
        gl().glLineWidth(clampToRange(m_lineWidth, g_glLineWidthRange));
    if (groups & RenderStatePointSize) {
        // Tested before clamping: only a size the pass asks for is a fixed size.
        if (m_pointSize > 0.0f) {
            gl().glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
            gl().glPointSize(clampToRange(m_pointSize, g_glPointSizeRange));
        } else {
            // A size of 0 or less leaves the size to the vertex program; the fixed size of 1 still
            // holds for what is drawn without one.
            gl().glPointSize(1.0f);
            gl().glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
        }
    }
    if (groups & RenderStatePointSprite)
        applyPointSpriteCoordReplace(m_pointTexCoordMask);
    // A stored 0 draws points, 1 lines and 2 filled polygons.
    if (groups & RenderStatePolygonMode)
        gl().glPolygonMode(GL_FRONT_AND_BACK, GL_POINT + m_polygonModeMode);
}

// If the last pass overrode blend and cull and this one overrides cull and depth test, only blend
// is restored before cull and depth test are set.
void PRenderContextGL::applyPassState(const PShaderPassStateGL& pass)
{
    g_currentRenderState.apply(m_changedState & ~pass.m_importantState);
    pass.apply(pass.m_importantState);
    // Replaced, not merged: the groups restored above hold the baseline again and need no later
    // restore.
    m_changedState = pass.m_importantState;
}

void PRenderContextGL::resetRenderState()
{
    if (!m_changedState)
        return;
    g_currentRenderState.apply(m_changedState);
    m_changedState = 0;
}

} // namespace Vudad::PRendering

// One stencil side is registered as a class of its own because the pass state below holds two of
// them as members, m_stencilStateFront and m_stencilStateBack.
VUDAD_CLASS_BEGIN(Vudad::PRendering::PStencilSideStateGL, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_stencilFunc, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_stencilFuncRef, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_stencilFuncMask, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_stencilOpFail, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_stencilOpZFail, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_stencilOpZPass, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_stencilMask, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPassStateGL, Vudad::PRendering::PShaderPassStateBase, Concrete)
    VUDAD_MEMBER(m_alphaFunc, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_alphaFuncRefValue, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_blendSourceColor, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_blendDestinationColor, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_blendSourceAlpha, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_blendDestinationAlpha, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_blendColor, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_blendEquationColor, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_blendEquationAlpha, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_depthTestFunc, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_cullFaceMode, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_faceMode, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_stencilMode, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_stencilStateFront, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_stencilStateBack, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_polygonOffsetFactor, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_polygonOffsetUnits, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_lineWidth, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_pointSize, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_pointTexCoordMask, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_polygonModeMode, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_flags, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()
