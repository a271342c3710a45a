/*
 * Binds a shader pass for a draw and takes it down again, with a PRenderContextGL carrying what is
 * bound from call to call. bindPrograms() must come first: it creates programs on first use and
 * records their bindings in the context, and the parameter, texture and stream steps then work on
 * those recorded bindings. The location tables come from the draw's pass, not from the pass the
 * method is called on. unbind() undoes parameters, textures and streams before it lets
 * unbindPrograms() clear the context.
 */
#include "engine/core/reflection.h"
#include "engine/platform/assertion.h"
#include "engine/rendering/gl/cg/cg_gl.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/render_thread.h"

// Binding a pass's programs, parameter groups and vertex streams for the render thread's draws.
namespace Vudad::PRendering {

namespace {

// Creates the program on first use: compiled, its parameters looked up into records sized for
// its table, and its profile settled. A failure leaves it uncreated for the next bind.
template <typename Program> void createOnFirstUse(Program& program, CGcontext context, int type, CGGLenum stage)
{
    PCgBindingGL& binding = program.m_binding;
    // Without a Cg context nothing is attempted; m_cgProgram stays null, and bindPrograms()
    // reports that as a failure.
    if (binding.m_cgProgram || !context)
        return;
    if (binding.createProgram(context, program.m_source, type))
        return;
    const PShaderProgramParamsAndStreamsGL& table = program.m_paramsAndStreams;
    // One record for each vertex input and each parameter: 3 streams and 5 definitions need 8. An
    // array already of that size is not resized.
    const uint32_t records = table.m_streamDefinitions.getCount() + table.m_parameterDefinitions.getCount();
    if (binding.m_streamsAndParameters.getCount() != records && binding.m_streamsAndParameters.resize(records))
        return;
    if (binding.resolveParameters(table))
        return;
    const auto profile = static_cast<CGprofile>(program.m_source.m_profile);
    // A source that names no profile gets the latest one Cg offers for the stage. The choice is
    // stored because unbindPrograms() needs it to unbind and disable the profile.
    binding.m_cgProfile = profile == CG_PROFILE_UNKNOWN ? cgGLGetLatestProfile(stage) : profile;
}

template <typename Binding, typename Program>
Binding* bindProgram(Program* program, CGcontext context, int type, CGGLenum stage)
{
    if (!program)
        return nullptr;
    createOnFirstUse(*program, context, type, stage);
    program->m_binding.bindProgram(); // an uncreated program fails here; the caller checks it
    return &program->m_binding;
}

// The two programs of a bound pass with the location tables of the draw's pass that feed them.
struct PStage
{
    PCgBindingGL* binding;
    // Pointers to members rather than tables, so a stage can be applied to whichever pass the draw
    // names.
    const PShaderPassParameterLocationTypes PShaderPassGL::*uniforms;
    const PShaderPassParameterLocationTypes PShaderPassGL::*textures;
};

template <typename Step> bool forEachStage(const PRenderContextGL& context, Step step)
{
    const PStage stages[] = {
        {context.m_vertexBinding, &PShaderPassGL::m_vertexParameterLocation, &PShaderPassGL::m_vertexTexParameterLocation},
        {context.m_fragmentBinding, &PShaderPassGL::m_fragmentParameterLocation,
         &PShaderPassGL::m_fragmentTexParameterLocation},
    };
    bool succeeded = true;
    for (const PStage& stage : stages) {
        // A stage without a program is skipped and counts as success. The step stands left of the
        // &&, so a failing vertex stage does not keep the fragment stage from running, yet the
        // result stays false.
        if (stage.binding)
            succeeded = step(stage) && succeeded;
    }
    return succeeded;
}

// Deferred setting: the fragment program's values reach GL once more after its group.
void updateFragmentProgram(const PRenderContextGL& context)
{
    if (context.m_fragmentBinding && context.m_fragmentBinding->m_cgProgram)
        cgUpdateProgramParameters(context.m_fragmentBinding->m_cgProgram);
}

// A Cg error the binding met becomes the caller's failure.
PResult resultOf(bool succeeded)
{
    return succeeded ? Result::Ok : Result::UnknownError;
}

} // namespace

PResult PShaderPassGL::bindPrograms(PRenderContextGL& context) const
{
    VUDAD_ASSERT_GL_THREAD();
    VUDAD_ASSERT(context.m_renderInterface);
    const CGcontext cg = context.m_renderInterface->m_cgContext;
    context.m_vertexBinding = bindProgram<PCgBindingVpGL>(m_vertexProgram, cg, CgProgramVertex, CG_GL_VERTEX);
    context.m_fragmentBinding = bindProgram<PCgBindingFpGL>(m_fragmentProgram, cg, CgProgramFragment, CG_GL_FRAGMENT);
    context.m_currentPass = this;
    // A null binding means the pass has no such program and is no failure; a binding without
    // m_cgProgram is a creation that failed.
    const bool created = (!context.m_vertexBinding || context.m_vertexBinding->m_cgProgram) &&
                         (!context.m_fragmentBinding || context.m_fragmentBinding->m_cgProgram);
    return resultOf(created);
}

PResult PShaderPassGL::unbindPrograms(PRenderContextGL& context) const
{
    VUDAD_ASSERT_GL_THREAD();
    forEachStage(context, [](const PStage& stage) {
        // Cg unbinds by profile, not by program, so m_cgProfile must still be the one the program
        // was bound under.
        cgGLUnbindProgram(stage.binding->m_cgProfile);
        cgGLDisableProfile(stage.binding->m_cgProfile);
        return true;
    });
    // With the bindings cleared, later parameter, texture and stream calls find no stage to work
    // on and return Ok.
    context.m_vertexBinding = nullptr;
    context.m_fragmentBinding = nullptr;
    context.m_currentPass = nullptr;
    return Result::Ok;
}

PResult PShaderPassGL::applyRenderState(PRenderContextGL& context) const
{
    context.applyPassState(m_state);
    return Result::Ok;
}

PResult PShaderPassGL::bindParameters(PRenderContextGL& context, const PDrawBinding& draw, uint32_t group) const
{
    VUDAD_ASSERT(group < PDrawBinding::kGroupCount);
    const PShaderPassGL* pass = draw.m_pass;
    // A draw without a pass has no location tables to read, so nothing is bound and that counts as
    // success.
    if (!pass)
        return Result::Ok;
    const bool succeeded = forEachStage(context, [&](const PStage& stage) {
        const PShaderPassParameterLocationTypes& table = pass->*stage.uniforms;
        // The block may be null for a group that carries nothing; it is handed on unchecked,
        // together with the group's start and count.
        return stage.binding->setCgParameter(draw.m_groupData[group], pass, table.groupEntries(group),
                                             table.m_parameterStart[group], table.m_parameterCount[group]);
    });
    updateFragmentProgram(context);
    return resultOf(succeeded);
}

// Uniform values stay set; the next bind overwrites them.
PResult PShaderPassGL::unbindParameters(PRenderContextGL&, const PDrawBinding&, uint32_t) const
{
    return Result::Ok;
}

PResult PShaderPassGL::bindTextures(PRenderContextGL& context, const PDrawBinding& draw, uint32_t group) const
{
    VUDAD_ASSERT(group < PDrawBinding::kGroupCount);
    const PShaderPassGL* pass = draw.m_pass;
    if (!pass)
        return Result::Ok;
    const bool succeeded = forEachStage(context, [&](const PStage& stage) {
        const PShaderPassParameterLocationTypes& table = pass->*stage.textures;
        return stage.binding->bindTextures(draw.m_groupData[group], pass, table.groupEntries(group),
                                           table.m_parameterStart[group], table.m_parameterCount[group]);
    });
    updateFragmentProgram(context);
    return resultOf(succeeded);
}

PResult PShaderPassGL::unbindTextures(PRenderContextGL& context, const PDrawBinding& draw, uint32_t group) const
{
    VUDAD_ASSERT(group < PDrawBinding::kGroupCount);
    const PShaderPassGL* pass = draw.m_pass;
    // Unlike in bindTextures(), a missing pass does not return early: each stage skips its work,
    // and the fragment program is still updated afterwards.
    const bool succeeded = forEachStage(context, [&](const PStage& stage) {
        if (!pass)
            return true;
        const PShaderPassParameterLocationTypes& table = pass->*stage.textures;
        return stage.binding->unbindTextures(pass, table.m_parameterStart[group], table.m_parameterCount[group]);
    });
    updateFragmentProgram(context);
    return resultOf(succeeded);
}

PResult PShaderPassGL::bindVertexStreams(PRenderContextGL& context, const PDrawBinding& draw) const
{
    // Streams feed only the vertex program, so without one there is nothing to bind.
    if (!context.m_vertexBinding)
        return Result::Ok;
    return resultOf(context.m_vertexBinding->bindVertexStreams(context, draw));
}

PResult PShaderPassGL::unbindVertexStreams(PRenderContextGL& context, const PDrawBinding& draw) const
{
    if (!context.m_vertexBinding)
        return Result::Ok;
    return resultOf(context.m_vertexBinding->unbindVertexStreams(context, draw));
}

PResult PShaderPass::unbind(PRenderContextGL& context, const PDrawBinding& draw) const
{
    // The programs go last because the texture and stream steps reach them through the context's
    // bindings, which unbindPrograms() clears. If the textures of group 1 fail, groups 2 and 3,
    // the streams and the programs all stay bound.
    for (uint32_t group = 0; group < PDrawBinding::kGroupCount; ++group) {
        if (PResult result = unbindParameters(context, draw, group))
            return result;
        if (PResult result = unbindTextures(context, draw, group))
            return result;
    }
    if (PResult result = unbindVertexStreams(context, draw))
        return result;
    return unbindPrograms(context);
}

// The passes' storage operations live with the back end that defines them.
PShader::PShader() = default;
PShader::~PShader() = default;
PShader::PShader(const PShader& other) = default;
PShader& PShader::operator=(const PShader& other) = default;

} // namespace Vudad::PRendering

// Reflection lists the pass's render state and its four location tables here; PShaderPass adds no
// data, so its own entry is empty.
VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPassGL, Vudad::PRendering::PShaderPassBase, Concrete)
    VUDAD_MEMBER(m_state, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_vertexParameterLocation, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_fragmentParameterLocation, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_vertexTexParameterLocation, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_fragmentTexParameterLocation, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPass, Vudad::PRendering::PShaderPassGL, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShader, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_passes, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_parameterDefinitionsForPasses, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_streamDefinitionsForPasses, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_parameterBufferSize, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_parameterBufferFrequenciesRequired, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()
