/*
 * Translates engine state numbers into GL enums, sends them to GL and notes the result in
 * g_currentRenderState. That record lets later code put back what a command had set, as the clear
 * does after opening the write masks. Values are often noted even when the feature is being
 * switched off and GL is told only of the switch, so the flag bits in the record say whether they
 * are in force. The scissor and the depth bounds are kept outside the record. GL calls here act on
 * the context current on the calling thread.
 */
#include "engine/core/pstring.h"
#include "engine/rendering/gl/gl_capabilities.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/gl/stencil_routine.h"
#include "engine/rendering/gl/window_context.h"
#include "engine/rendering/render_thread.h"

#include <GL/glext.h>

// The fixed-function state operations the render thread runs for state commands, with the clear,
// the return to the back buffer, the swap and debugger text markers.
namespace Vudad::PRendering {

namespace {

// Engine indices to GL values. The engine's comparison order puts less-or-equal before equal.
constexpr GLenum kCompareFunctions[] = {GL_NEVER,   GL_LESS,     GL_LEQUAL, GL_EQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// The position in each table is the engine's number, so reordering entries changes what callers
// get. Here 6 and 7 are the source alpha pair used for ordinary transparency, and 10 to 13 read
// the colour given to setBlendColor.
constexpr GLenum kBlendFactors[] = {GL_ZERO,
                                    GL_ONE,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_DST_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_ALPHA,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_CONSTANT_COLOR,
                                    GL_ONE_MINUS_CONSTANT_COLOR,
                                    GL_CONSTANT_ALPHA,
                                    GL_ONE_MINUS_CONSTANT_ALPHA,
                                    GL_SRC_ALPHA_SATURATE};
constexpr GLenum kBlendEquations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
constexpr GLenum kPolygonModes[] = {GL_POINT, GL_LINE, GL_FILL};
constexpr GLenum kStencilOperations[] = {GL_KEEP, GL_ZERO, GL_REPLACE,   GL_INCR,
                                         GL_DECR, GL_INCR_WRAP, GL_DECR_WRAP, GL_INVERT};

// An index outside its table is a caller's error; it is taken as the table's first entry rather
// than read past the table.
template <size_t N> GLenum lookUp(const GLenum (&table)[N], uint32_t index)
{
    return index < N ? table[index] : table[0];
}

// Changes only the record; the matching GL switch is the caller's job.
void setFlag(uint32_t flag, bool on)
{
    if (on)
        g_currentRenderState.m_flags |= flag;
    else
        g_currentRenderState.m_flags &= ~flag;
}

// Fills the record without calling GL. Comparisons are stored as distances from GL_NEVER, which
// fit a byte, while operations keep the whole enum because GL_INCR_WRAP, 0x8507, needs 16 bits.
// The masks keep their low 8 bits: 0xFFFFFFFF becomes 0xFF.
void recordStencilSide(PStencilSideStateGL& side, const PRenderInterface::PStencilFace& face)
{
    side.m_stencilFunc = static_cast<uint8_t>(lookUp(kCompareFunctions, face.m_compare) - GL_NEVER);
    side.m_stencilFuncRef = static_cast<PChar>(face.m_reference);
    side.m_stencilFuncMask = static_cast<uint8_t>(face.m_compareMask);
    side.m_stencilOpFail = static_cast<uint16_t>(lookUp(kStencilOperations, face.m_fail));
    side.m_stencilOpZFail = static_cast<uint16_t>(lookUp(kStencilOperations, face.m_depthFail));
    side.m_stencilOpZPass = static_cast<uint16_t>(lookUp(kStencilOperations, face.m_pass));
    side.m_stencilMask = static_cast<uint8_t>(face.m_writeMask);
}

} // namespace

void PRenderInterface::setScissor(const PRectangle& rectangle)
{
    // The cached rectangle stands for what GL holds, so a glScissor call made elsewhere must
    // update m_scissor too, or a later request for the old rectangle is skipped.
    if (rectangle == m_scissor)
        return;
    m_scissor = rectangle;
    gl().glScissor(rectangle.x, rectangle.y, rectangle.width, rectangle.height);
}

PResult PRenderInterface::setBlendFunc(bool enable, uint32_t source, uint32_t destination)
{
    const GLenum src = lookUp(kBlendFactors, source);
    const GLenum dst = lookUp(kBlendFactors, destination);
    if (enable) {
        gl().glEnable(GL_BLEND);
        gl().glBlendFunc(src, dst);
    } else {
        gl().glDisable(GL_BLEND);
    }
    PShaderPassStateGL& record = g_currentRenderState;
    // One factor pair serves colour and alpha, so both halves of the record are written; otherwise
    // an earlier separate setting would linger in the alpha half. Factors are stored whole, since
    // values such as GL_CONSTANT_ALPHA, 0x8003, do not fit a byte.
    record.m_blendSourceColor = record.m_blendSourceAlpha = static_cast<uint16_t>(src);
    record.m_blendDestinationColor = record.m_blendDestinationAlpha = static_cast<uint16_t>(dst);
    setFlag(RenderFlagBlend, enable);
    return Result::Ok;
}

// Colour and alpha get their own factors. The extension entry is called only when blending is
// enabled; disabling needs just the core switch.
PResult PRenderInterface::setBlendFuncSeparate(bool enable, uint32_t colorSource, uint32_t colorDestination,
                                               uint32_t alphaSource, uint32_t alphaDestination)
{
    const GLenum cs = lookUp(kBlendFactors, colorSource);
    const GLenum cd = lookUp(kBlendFactors, colorDestination);
    const GLenum as = lookUp(kBlendFactors, alphaSource);
    const GLenum ad = lookUp(kBlendFactors, alphaDestination);
    if (enable) {
        gl().glEnable(GL_BLEND);
        g_glExtensions.m_glBlendFuncSeparate(cs, cd, as, ad);
    } else {
        gl().glDisable(GL_BLEND);
    }
    PShaderPassStateGL& record = g_currentRenderState;
    record.m_blendSourceColor = static_cast<uint16_t>(cs);
    record.m_blendDestinationColor = static_cast<uint16_t>(cd);
    record.m_blendSourceAlpha = static_cast<uint16_t>(as);
    record.m_blendDestinationAlpha = static_cast<uint16_t>(ad);
    setFlag(RenderFlagBlend, enable);
    return Result::Ok;
}

// GL keeps this colour independently of the blend switch, so it may be set before or after
// blending is enabled. Only the constant colour and constant alpha factors read it.
PResult PRenderInterface::setBlendColor(float red, float green, float blue, float alpha)
{
    g_glExtensions.m_glBlendColor(red, green, blue, alpha);
    g_currentRenderState.m_blendColor = {red, green, blue, alpha};
    return Result::Ok;
}

PResult PRenderInterface::setAlphaFunc(bool enable, uint32_t compare, float reference)
{
    const GLenum function = lookUp(kCompareFunctions, compare);
    if (enable) {
        gl().glEnable(GL_ALPHA_TEST);
        gl().glAlphaFunc(function, reference);
    } else {
        gl().glDisable(GL_ALPHA_TEST);
    }
    // The record holds the GL distance, not the engine's number. Engine 2 is GL_LEQUAL and is
    // stored as 3, engine 3 is GL_EQUAL and is stored as 2; whoever reads the record adds GL_NEVER
    // back.
    g_currentRenderState.m_alphaFunc = static_cast<uint8_t>(function - GL_NEVER);
    g_currentRenderState.m_alphaFuncRefValue = reference;
    setFlag(RenderFlagAlphaTest, enable);
    return Result::Ok;
}

PResult PRenderInterface::setAlphaToCoverage(bool on)
{
    enableGL(GL_SAMPLE_ALPHA_TO_COVERAGE, on);
    setFlag(RenderFlagAlphaToCoverage, on);
    return Result::Ok;
}

PResult PRenderInterface::setBlendEquation(uint32_t color, uint32_t alpha)
{
    const GLenum colorEquation = lookUp(kBlendEquations, color);
    const GLenum alphaEquation = lookUp(kBlendEquations, alpha);
    g_glExtensions.m_glBlendEquationSeparate(colorEquation, alphaEquation);
    // Distances from GL_FUNC_ADD are not the table positions either: engine 1, subtract, is stored
    // as 4, and engine 3, minimum, as 1.
    g_currentRenderState.m_blendEquationColor = static_cast<uint8_t>(colorEquation - GL_FUNC_ADD);
    g_currentRenderState.m_blendEquationAlpha = static_cast<uint8_t>(alphaEquation - GL_FUNC_ADD);
    return Result::Ok;
}

// With the depth test disabled GL writes no depth either, whatever the depth mask says. To write
// depth without comparing, enable the test with comparison 7, GL_ALWAYS.
PResult PRenderInterface::setDepthTest(bool enable, uint32_t compare)
{
    const GLenum function = lookUp(kCompareFunctions, compare);
    if (enable) {
        gl().glEnable(GL_DEPTH_TEST);
        gl().glDepthFunc(function);
    } else {
        gl().glDisable(GL_DEPTH_TEST);
    }
    g_currentRenderState.m_depthTestFunc = static_cast<uint8_t>(function - GL_NEVER);
    setFlag(RenderFlagDepthTest, enable);
    return Result::Ok;
}

PResult PRenderInterface::setDepthWrite(bool enable)
{
    gl().glDepthMask(enable ? GL_TRUE : GL_FALSE);
    setFlag(RenderFlagDepthWrite, enable);
    return Result::Ok;
}

// Mode 0 culls nothing, 1 treats counter-clockwise triangles as front, and other values treat
// clockwise ones as front. The culled side stays GL_BACK throughout; the choice is made by the
// winding alone.
PResult PRenderInterface::setCullMode(uint32_t mode)
{
    if (mode != 0) {
        gl().glEnable(GL_CULL_FACE);
        gl().glCullFace(GL_BACK);
        gl().glFrontFace(mode == 1 ? GL_CCW : GL_CW);
        // The distance from GL_CW, so 1 means GL_CCW. Mode 0 leaves the previous winding in both
        // GL and the record.
        g_currentRenderState.m_faceMode = mode == 1 ? 1 : 0;
    } else {
        gl().glDisable(GL_CULL_FACE);
    }
    g_currentRenderState.m_cullFaceMode = GL_BACK - GL_FRONT;
    setFlag(RenderFlagCullFace, mode != 0);
    return Result::Ok;
}

PResult PRenderInterface::setPolygonMode(uint32_t mode)
{
    const GLenum polygonMode = lookUp(kPolygonModes, mode);
    gl().glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    // GL_POINT, GL_LINE and GL_FILL are consecutive, so this distance equals the engine's number:
    // fill is 2.
    g_currentRenderState.m_polygonModeMode = static_cast<uint8_t>(polygonMode - GL_POINT);
    return Result::Ok;
}

// The switch concerns filled polygons only; those drawn as lines or points by setPolygonMode are
// not offset by it.
PResult PRenderInterface::setPolygonOffset(bool enable, float factor, float units)
{
    if (enable) {
        gl().glEnable(GL_POLYGON_OFFSET_FILL);
        gl().glPolygonOffset(factor, units);
    } else {
        gl().glDisable(GL_POLYGON_OFFSET_FILL);
    }
    g_currentRenderState.m_polygonOffsetFactor = factor;
    g_currentRenderState.m_polygonOffsetUnits = units;
    setFlag(RenderFlagPolygonOffset, enable);
    return Result::Ok;
}

// Each channel has its own flag, so the record can reproduce a partial mask such as colour without
// alpha.
PResult PRenderInterface::setColorWriteMask(bool red, bool green, bool blue, bool alpha)
{
    gl().glColorMask(red, green, blue, alpha);
    setFlag(RenderFlagColorWriteRed, red);
    setFlag(RenderFlagColorWriteGreen, green);
    setFlag(RenderFlagColorWriteBlue, blue);
    setFlag(RenderFlagColorWriteAlpha, alpha);
    return Result::Ok;
}

// Clamped before the test, unlike a pass's point size: only a clamped size of 0 or less leaves
// the size to the vertex program.
PResult PRenderInterface::setPointSize(float size)
{
    const float clamped = clampToRange(size, g_glPointSizeRange);
    if (clamped > 0.0f) {
        gl().glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
        gl().glPointSize(clamped);
    } else {
        // GL rejects a size of 0 or less, so the clamped value cannot be passed on. While the
        // program supplies the size GL ignores this one.
        gl().glPointSize(1.0f);
        gl().glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    }
    g_currentRenderState.m_pointSize = clamped;
    return Result::Ok;
}

PResult PRenderInterface::setLineWidth(float width)
{
    const float clamped = clampToRange(width, g_glLineWidthRange);
    gl().glLineWidth(clamped);
    // The clamped width is recorded, so the record matches what GL was given rather than what was
    // asked for.
    g_currentRenderState.m_lineWidth = clamped;
    return Result::Ok;
}

PResult PRenderInterface::setPointSpriteCoordReplace(uint32_t mask)
{
    applyPointSpriteCoordReplace(mask);
    g_currentRenderState.m_pointTexCoordMask = mask;
    return Result::Ok;
}

PResult PRenderInterface::setStencil(bool enable, const PStencilFace& front, const PStencilFace& back)
{
    PShaderPassStateGL& record = g_currentRenderState;
    // Both sides must be in the record before applyStencilState, which takes its values from
    // there. They are recorded even when the stencil is being disabled.
    record.m_stencilMode = enable ? 2 : 0;
    recordStencilSide(record.m_stencilStateFront, front);
    recordStencilSide(record.m_stencilStateBack, back);
    applyStencilState(record);
    return Result::Ok;
}

PResult PRenderInterface::setDepthBounds(bool enable, float minimum, float maximum)
{
    // Stored ahead of the support test, so the request is remembered even when NotSupported is
    // returned. GL expects both bounds in 0 to 1 and a minimum no greater than the maximum.
    g_currentDepthBounds = {static_cast<uint8_t>(enable), minimum, maximum};
    if (!g_glExtensions.m_glDepthBoundsEXT)
        return Result::NotSupported;
    if (enable) {
        gl().glEnable(GL_DEPTH_BOUNDS_TEST_EXT);
        g_glExtensions.m_glDepthBoundsEXT(minimum, maximum);
    } else {
        gl().glDisable(GL_DEPTH_BOUNDS_TEST_EXT);
    }
    return Result::Ok;
}

// Bit 1 clears colour, 2 depth and 8 stencil, so 11 clears all three and 3 leaves the stencil
// alone. The clear values are sent on each call from the device's own fields.
bool PRenderInterface::clear(uint32_t flags)
{
    VUDAD_ASSERT_GL_THREAD();
    const bool color = flags & 1;
    const bool depth = flags & 2;
    gl().glClearColor(m_clearColor.r, m_clearColor.g, m_clearColor.b, m_clearColor.a);
    gl().glClearDepth(m_clearDepth);
    // glClear obeys the write masks, so a mask left closed by an earlier pass would keep old
    // contents in the buffer. The masks are opened only for the buffers being cleared.
    if (color)
        gl().glColorMask(1, 1, 1, 1);
    if (depth)
        gl().glDepthMask(1);
    gl().glClear((color ? GL_COLOR_BUFFER_BIT : 0) | (depth ? GL_DEPTH_BUFFER_BIT : 0) |
                 ((flags & 8) ? GL_STENCIL_BUFFER_BIT : 0));
    // The opened masks were not noted in the record, which therefore still holds the earlier ones.
    // Only the groups touched above are handed to apply.
    g_currentRenderState.apply((depth ? uint32_t(RenderStateDepthWrite) : 0u) |
                               (color ? uint32_t(RenderStateColorWrite) : 0u));
    return true;
}

PResult PRenderInterface::textMarker(const char* text)
{
    VUDAD_ASSERT_GL_THREAD();
    if (!text)
        return Result::NullPointer;
    if (!g_glExtensions.m_glStringMarkerGREMEDY)
        return Result::NotSupported;
    PString copy;
    copy.assign(text);
    // A length of 0 tells GL that the string ends at its terminator.
    g_glExtensions.m_glStringMarkerGREMEDY(0, copy.c_str());
    return Result::Ok;
}

// Presents the window held in m_hwnd. The result is true whatever the swap did, so callers learn
// nothing of a failure from it.
bool PRenderInterface::swapBuffers()
{
    VUDAD_ASSERT_GL_THREAD();
    gl().swapBuffers(m_hwnd);
    return true;
}

} // namespace Vudad::PRendering
