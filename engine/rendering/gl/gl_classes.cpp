/*
 * Connects the OpenGL back end to the engine's class system in two separate steps.
 * registerGLClasses runs the registrations of the OpenGL classes and adds a Cg compiler option,
 * while glBackEndClasses returns the descriptors the rendering module works with. The second uses
 * the class names without the GL suffix, so both lists need attention when a kind of resource is
 * added.
 */
#include "engine/rendering/gl/gl_classes.h"

#include "engine/core/utility.h"
#include "engine/rendering/gl/cg_binding_gl.h"
#include "engine/rendering/gl/cg_compile_options.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/gl/gpu_buffer_gl.h"
#include "engine/rendering/gl/render_target_gl.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/light.h"

#include <type_traits>

namespace Vudad::PRendering {

namespace {

// The Cg profile under which the compile option below is added.
constexpr int kProfileArbVertexProgram = 6150;

} // namespace

PResult registerGLClasses()
{
    using namespace PGeometry;
    runClassRegistrations({
        getClassDescriptor<PStencilSideStateGL>(),
        getClassDescriptor<PShaderPassStateGL>(),
        getClassDescriptor<PShaderPassGL>(),
        getClassDescriptor<PCgParameterGL>(),
        getClassDescriptor<PCgBindingGL>(),
        getClassDescriptor<PCgBindingVpGL>(),
        getClassDescriptor<PCgBindingFpGL>(),
        getClassDescriptor<PSamplerStateGL>(),
        getClassDescriptor<PShaderParameterDefinitionGL>(),
        getClassDescriptor<PShaderProgramParamsAndStreamsGL>(),
        getClassDescriptor<PShaderVertexProgramGL>(),
        getClassDescriptor<PShaderFragmentProgramGL>(),
        getClassDescriptor<PDataBlockGL>(),
        getClassDescriptor<PDataBlockBufferGL>(),
        getClassDescriptor<PIndexDataBlockGL>(),
        getClassDescriptor<PIndexDataBlockBufferGL>(),
        getClassDescriptor<PMeshSegmentGL>(),
        getClassDescriptor<PTextureBufferGL>(),
        getClassDescriptor<PTexture2DGL>(),
        getClassDescriptor<PTexture3DGL>(),
        getClassDescriptor<PTextureCubeMapGL>(),
        getClassDescriptor<PStructuredBufferGL>(),
        getClassDescriptor<PConstantBufferGL>(),
    });
    // Static because its address is handed to the option list, which may use it after this
    // function has returned.
    static PCgCompileOption maxLocalParams("MaxLocalParams=256", 1);
    addCgCompileOption(kProfileArbVertexProgram, &maxLocalParams);
    // The render target is registered by a direct call, after the classes in the list above.
    getClassDescriptor<PRenderTargetGL>()->registerMembers();
    return Result::Ok;
}

// Shadow casters hold a sampler state in place of a size they fix, reaching it through its base,
// which a class without virtual functions keeps at its start.
static_assert(sizeof(PSamplerState) <= PShadowCaster::kSamplerStorageSize && alignof(PSamplerState) <= 8 &&
              !std::is_polymorphic_v<PSamplerState>);

// Fields are set by name, and C++ requires these names to follow their declaration order in
// PBackEndClasses. A field left out would take its default value without an error.
PBackEndClasses glBackEndClasses()
{
    return {
        .texture2D = getClassDescriptor<PTexture2D>(),
        .texture3D = getClassDescriptor<PTexture3D>(),
        .textureCubeMap = getClassDescriptor<PTextureCubeMap>(),
        .samplerState = getClassDescriptor<PSamplerState>(),
        .shaderPass = getClassDescriptor<PShaderPass>(),
        .shaderVertexProgram = getClassDescriptor<PShaderVertexProgram>(),
        .shaderFragmentProgram = getClassDescriptor<PShaderFragmentProgram>(),
        .renderTarget = getClassDescriptor<PRenderTarget>(),
        .constantBuffer = getClassDescriptor<PConstantBuffer>(),
        .structuredBuffer = getClassDescriptor<PStructuredBuffer>(),
        .shader = getClassDescriptor<PShader>(),
    };
}

} // namespace Vudad::PRendering
