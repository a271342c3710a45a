#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/basic_types.h"
#include "engine/core/vectormath.h"
#include "engine/rendering/gl/cg_binding_gl.h"
#include "engine/platform/result.h"
#include "engine/rendering/shader_base.h"
#include "engine/rendering/shader_parameter_capture.h"

#include <cstdint>

// Shader passes, pass state, programs and parameter definitions on OpenGL and Cg.
namespace Vudad::PRendering {


// The stencil settings of one face. Comparisons are GL comparison enums minus GL_NEVER;
// operations are full GL enums.
class alignas(2) PStencilSideStateGL : public PBase
{
public:
    uint16_t m_stencilOpFail = 0x1E00; // GL_KEEP
    uint16_t m_stencilOpZFail = 0x1E00;
    uint16_t m_stencilOpZPass = 0x1E00;
    uint8_t m_stencilFunc = 7; // GL_ALWAYS
    PChar m_stencilFuncRef = 0;
    uint8_t m_stencilFuncMask = 0xFF;
    uint8_t m_stencilMask = 0xFF;
};

// The state groups of m_importantState, one bit each.
enum PRenderStateGroup : uint32_t
{
    RenderStateBlend = 0x1,
    RenderStateAlphaTest = 0x2,
    RenderStateDepthTest = 0x4,
    RenderStateDepthWrite = 0x8,
    RenderStateCull = 0x10,
    RenderStatePolygonMode = 0x20,
    RenderStatePolygonOffset = 0x40,
    RenderStateColorWrite = 0x80,
    RenderStateStencil = 0x100,
    RenderStatePointSize = 0x200,
    RenderStatePointSprite = 0x400,
    RenderStateNormalize = 0x800,
    RenderStateLineWidth = 0x1000,
    RenderStateBlendColor = 0x2000,
    RenderStateAlphaToCoverage = 0x4000,
    RenderStateBlendEquation = 0x8000
};

// The switches of m_flags.
enum PRenderStateFlags : uint32_t
{
    RenderFlagColorWriteRed = 0x1,
    RenderFlagColorWriteGreen = 0x2,
    RenderFlagColorWriteBlue = 0x4,
    RenderFlagColorWriteAlpha = 0x8,
    RenderFlagAlphaTest = 0x10,
    RenderFlagAlphaToCoverage = 0x20,
    RenderFlagBlend = 0x40,
    RenderFlagDepthTest = 0x80,
    RenderFlagDepthWrite = 0x100,
    RenderFlagCullFace = 0x200,
    RenderFlagPolygonOffset = 0x400,
    RenderFlagNormalize = 0x800
};

// Fixed-function render state: a pass's own, or the current record that state commands write.
// Codes are GL enums minus their first value (comparisons minus GL_NEVER, equations minus
// GL_FUNC_ADD, faces minus GL_FRONT, polygon modes minus GL_POINT).
class PShaderPassStateGL : public PShaderPassStateBase
{
public:
    // The GL calls of every group set in groups, in the fixed group order. Render thread only.
    void apply(uint32_t groups) const;

    Vectormath::Scalar::Aos::Vector4 m_blendColor{0.0f, 0.0f, 0.0f, 0.0f};
    uint16_t m_blendSourceColor = 1; // GL_ONE
    uint16_t m_blendDestinationColor = 0;
    uint16_t m_blendSourceAlpha = 1;
    uint16_t m_blendDestinationAlpha = 0;
    uint8_t m_blendEquationColor = 0;
    uint8_t m_blendEquationAlpha = 0;
    uint8_t m_cullFaceMode = 1; // GL_BACK
    uint8_t m_depthTestFunc = 1;
    float m_alphaFuncRefValue = 0.0f;
    uint8_t m_alphaFunc = 7;
    uint8_t m_faceMode = 1;        // GL_CCW minus GL_CW; recorded, never applied
    uint8_t m_polygonModeMode = 2; // GL_FILL
    uint8_t m_stencilMode = 0;     // 0 off, 1 the front for both faces, 2 two-sided, else off
    PStencilSideStateGL m_stencilStateFront;
    PStencilSideStateGL m_stencilStateBack;
    float m_polygonOffsetFactor = 0.0f;
    float m_polygonOffsetUnits = 0.0f;
    float m_lineWidth = 1.0f;
    float m_pointSize = 1.0f; // 0 or less: the vertex program sets the size
    uint32_t m_pointTexCoordMask = 0;
    uint32_t m_flags = 0x18F; // colour writes, depth test, depth write
};

// The state the render thread's state commands have set; what a pass's own state is undone to.
extern PShaderPassStateGL g_currentRenderState;

// GL_COORD_REPLACE of texture units 0 to 7 from the mask's bits, then unit 0 active again; nothing
// without glActiveTexture.
void applyPointSpriteCoordReplace(uint32_t mask);

// What the depth-bounds command last set; nothing reads it.
struct PDepthBoundsState
{
    uint8_t m_enable = 1;
    float m_minimum = 0.0f;
    float m_maximum = 1.0f;
};
extern PDepthBoundsState g_currentDepthBounds;

class PRenderInterface;
class PShaderPassGL;

// The render thread's binding context for one batch: which state groups the bound pass set, so
// they differ from the current record, and which programs are bound.
struct PRenderContextGL
{
    // The previous pass's groups that this one leaves alone return to the current record, then
    // this pass's own groups are applied and become the changed set.
    void applyPassState(const PShaderPassStateGL& pass);
    // The changed groups return to the current record.
    void resetRenderState();

    PRenderInterface* m_renderInterface = nullptr;
    uint32_t m_changedState = 0;
    void* m_currentEffectVariant = nullptr; // of the material of the draw being bound
    const PShaderPassGL* m_currentPass = nullptr; // whose programs are bound
    PCgBindingVpGL* m_vertexBinding = nullptr;
    PCgBindingFpGL* m_fragmentBinding = nullptr;
};

// What a draw hands the pass it binds: the pass and the data blocks of parameter groups 0 to 3
// (null for a group that carries nothing). Group 3's block also holds the vertex-stream entries
// at the pass's stream locations.
struct PDrawBinding
{
    static constexpr uint32_t kGroupCount = 4;

    const PShaderPassGL* m_pass = nullptr;
    const uint8_t* m_groupData[kGroupCount] = {};
};

// One uniform or texture of a program, by name.
class PShaderParameterDefinitionGL : public PBase
{
public:
    uint16_t m_arrayElementCount = 0;
    uint8_t m_parameterType = 0; // engine type id
    PString m_name;
};

// The names of a program's vertex inputs and its parameter definitions, in the binding's order.
class PShaderProgramParamsAndStreamsGL : public PBase
{
public:
    PArray<PString> m_streamDefinitions;
    PArray<PShaderParameterDefinitionGL> m_parameterDefinitions;
};

// Compiled on the render thread the first time a pass with it is bound. Members go in reverse:
// the table, the source, then the binding with its Cg program.
class PShaderVertexProgramGL : public PShaderProgramBase
{
public:
    explicit PShaderVertexProgramGL(PString& code) : m_source(code) {}

    PCgBindingVpGL m_binding;
    PShaderSource m_source;
    PShaderProgramParamsAndStreamsGL m_paramsAndStreams;
};

class PShaderFragmentProgramGL : public PShaderProgramBase
{
public:
    explicit PShaderFragmentProgramGL(PString& code) : m_source(code) {}

    PCgBindingFpGL m_binding;
    PShaderSource m_source;
    PShaderProgramParamsAndStreamsGL m_paramsAndStreams;
};

// A pass on OpenGL: its render state and, per program, where each uniform and texture of a
// parameter group is found in the group's data block. Binding is done group by group, so a draw
// that changes only some groups' blocks rebinds only those. Render thread only.
class PShaderPassGL : public PShaderPassBase
{
public:
    // Creates the vertex and fragment programs on first use (a failed creation is tried again at
    // the next bind), binds them and records them in the context. 0, or Result::UnknownError when
    // a program of the pass could not be created.
    PResult bindPrograms(PRenderContextGL& context) const;
    // Unbinds the programs the context names, whichever pass bound them. 0.
    PResult unbindPrograms(PRenderContextGL& context) const;
    PResult applyRenderState(PRenderContextGL& context) const;
    // Group g's uniforms of both programs from the draw's block g, by the draw's pass's tables.
    PResult bindParameters(PRenderContextGL& context, const PDrawBinding& draw, uint32_t group) const;
    PResult unbindParameters(PRenderContextGL& context, const PDrawBinding& draw, uint32_t group) const;
    // Group g's textures and samplers of both programs, by the draw's pass's texture tables.
    PResult bindTextures(PRenderContextGL& context, const PDrawBinding& draw, uint32_t group) const;
    PResult unbindTextures(PRenderContextGL& context, const PDrawBinding& draw, uint32_t group) const;
    // The vertex program's stream inputs from the stream entries in the draw's group 3 block.
    PResult bindVertexStreams(PRenderContextGL& context, const PDrawBinding& draw) const;
    PResult unbindVertexStreams(PRenderContextGL& context, const PDrawBinding& draw) const;

    PShaderPassStateGL m_state;
    PShaderPassParameterLocationTypes m_vertexParameterLocation;
    PShaderPassParameterLocationTypes m_fragmentParameterLocation;
    PShaderPassParameterLocationTypes m_vertexTexParameterLocation;
    PShaderPassParameterLocationTypes m_fragmentTexParameterLocation;
};

// The shader pass and the vertex and fragment programs of this build.
class PShaderPass : public PShaderPassGL
{
public:
    // Takes down what the pass bound for the draw: each group's parameters and textures in turn,
    // then the streams, then the programs. The first step that fails ends it, leaving the rest
    // bound, and its code is returned.
    PResult unbind(PRenderContextGL& context, const PDrawBinding& draw) const;
};

class PShaderVertexProgram : public PShaderVertexProgramGL
{
public:
    explicit PShaderVertexProgram(PString& code) : PShaderVertexProgramGL(code) {}
};

class PShaderFragmentProgram : public PShaderFragmentProgramGL
{
public:
    explicit PShaderFragmentProgram(PString& code) : PShaderFragmentProgramGL(code) {}
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPassGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PStencilSideStateGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPassStateGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterDefinitionGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderProgramParamsAndStreamsGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderVertexProgramGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderFragmentProgramGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPass)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderVertexProgram)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderFragmentProgram)
