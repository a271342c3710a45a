/*
 * Starts and stops the rendering module and keeps two tables, the extras and the back end's
 * classes, which have to be handed over before the start. Each setter copies its table into a
 * file-local global, and each getter returns a reference to that copy.
 * PUtilityRendering::initialize goes from the render mutex through the class registrations to the
 * texture formats, the scene-wide buffer, the GL buffer pool lock and the pass lookup, and returns
 * at the first of these steps that reports a failure. terminate releases them with the mutex last
 * and leaves the registered classes alone.
 */
#include "engine/rendering/utility_rendering.h"

#include "engine/core/render_context_lock.h"
#include "engine/core/type_registry.h"
#include "engine/platform/assertion.h"
#include "engine/rendering/context_switch.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/extras_interface.h"
#include "engine/rendering/gl_buffer_pool_lock.h"
#include "engine/rendering/gpu_buffer_base.h"
#include "engine/rendering/light.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/parameter_buffer.h"
#include "engine/rendering/render_target_base.h"
#include "engine/rendering/sampler_state_base.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "engine/rendering/scene_wide_parameter_buffer.h"
#include "engine/rendering/shader.h"
#include "engine/rendering/shader_parameter_capture.h"
#include "engine/rendering/texture_base.h"
#include "engine/rendering/texture_format.h"

namespace Vudad::PRendering {

namespace {

constexpr uint32_t kSceneWideBlocks = 16;

PExtrasInterface g_extras = {};
PBackEndClasses g_backEndClasses = {};

} // namespace

// Copies the table, so the caller's struct may go away, but whatever its pointers refer to has to
// stay valid.
void setExtrasInterface(const PExtrasInterface& extras)
{
    g_extras = extras;
}

const PExtrasInterface& getExtrasInterface()
{
    // projectionW alone marks the whole table as handed over, so extras that leave it null count
    // as missing even when other members are set.
    VUDAD_ASSERT_MSG(g_extras.projectionW, "the extras are handed over before the engine starts");
    return g_extras;
}

// Unlike getExtrasInterface, an early call passes without an assertion, so a reflection table
// built too soon would take null types unnoticed.
const PBackEndClasses& backEndClasses()
{
    return g_backEndClasses;
}

void PUtilityRendering::setBackEndClasses(const PBackEndClasses& classes)
{
    g_backEndClasses = classes;
}

PResult PUtilityRendering::initialize()
{
    // texture2D is tested on behalf of the whole table; the other ten pointers go into the lists
    // below untested here, so the hand-over has to fill them all.
    VUDAD_ASSERT_MSG(g_backEndClasses.texture2D, "the back end's classes are handed over before the engine starts");
    // Success is the zero code, so the condition holds only for a failure. Steps already done stay
    // in place on that path.
    if (PResult result = initializeRenderMutex())
        return result;
    // The class list is cut wherever a type enters through registerClassDescriptor instead, which
    // keeps one overall order. Library bases go ahead of the back end's classes, as
    // PConstantBufferBase does before constantBuffer and PTexture2DBase before texture2D; keep to
    // that when adding a class.
    runClassRegistrations({
        getClassDescriptor<PParameterBufferBase>(),
        getClassDescriptor<PParameterBuffer>(),
        getClassDescriptor<PConstantBufferBase>(),
        g_backEndClasses.constantBuffer,
        getClassDescriptor<PSceneWideParameterBuffer>(),
        getClassDescriptor<PMaterial>(),
        getClassDescriptor<PMaterialSwitch>(),
        getClassDescriptor<PNodeContext>(),
        getClassDescriptor<PEffect>(),
        getClassDescriptor<PMeshSegmentContext>(),
        getClassDescriptor<PMeshInstanceSegmentStreamBinding>(),
        getClassDescriptor<PMeshInstance>(),
        getClassDescriptor<PMeshInstanceAttachPoint>(),
        getClassDescriptor<PEffectVariant>(),
        getClassDescriptor<PSceneRenderPass>(),
    });
    registerClassDescriptor(getType<PSceneRenderPassType>());
    runClassRegistrations({
        getClassDescriptor<PShaderPassInfo>(),
        getClassDescriptor<PContextVariantFoldingTable>(),
    });
    registerClassDescriptor(getType<PContextSwitch>());
    runClassRegistrations({
        getClassDescriptor<PShaderPassBase>(),
        getClassDescriptor<PShaderPassStateBase>(),
        g_backEndClasses.shaderPass,
        g_backEndClasses.shader,
    });
    // Enters only the type the formats share; the format records themselves are linked further
    // down by registerTextureFormats.
    registerClassDescriptor(getType<PTextureFormatBase>());
    runClassRegistrations({
        getClassDescriptor<PTextureCommonBase>(),
        getClassDescriptor<PTexture2DBase>(),
        g_backEndClasses.texture2D,
        getClassDescriptor<PTexture3DBase>(),
        g_backEndClasses.texture3D,
        getClassDescriptor<PTextureCubeMapBase>(),
        g_backEndClasses.textureCubeMap,
        getClassDescriptor<PSamplerStateBase>(),
        g_backEndClasses.samplerState,
        getClassDescriptor<PShaderParameterCaptureBufferLocation>(),
        getClassDescriptor<PShaderParameterCaptureBufferLocationSize>(),
        getClassDescriptor<PShaderParameterCaptureBufferLocationType>(),
        getClassDescriptor<PShaderParameterCaptureBufferLocationTypeConstantBuffer>(),
        getClassDescriptor<PShaderParameterDefinition>(),
        getClassDescriptor<PShaderPassParameterLocationTypesBase>(),
        getClassDescriptor<PShaderPassParameterLocationTypes>(),
        getClassDescriptor<PShaderPassParameterLocationTypesConstantBuffer>(),
        getClassDescriptor<PShaderParameterCaptureBufferStream>(),
        getClassDescriptor<PShaderParameterCaptureBufferTextureBase>(),
        getClassDescriptor<PShaderParameterCaptureBufferTexture2D>(),
        getClassDescriptor<PShaderParameterCaptureBufferTexture3D>(),
        getClassDescriptor<PShaderParameterCaptureBufferTextureCubeMap>(),
        getClassDescriptor<PShaderParameterCaptureBufferSampler>(),
        getClassDescriptor<PShaderParameterCaptureBufferStructuredBuffer>(),
        getClassDescriptor<PShaderParameterCaptureBufferRWStructuredBuffer>(),
        getClassDescriptor<PShaderParameterCaptureConstantBuffer>(),
        getClassDescriptor<PShaderSource>(),
        getClassDescriptor<PShaderProgramParamsAndStreams>(),
        getClassDescriptor<PShaderProgramBase>(),
        g_backEndClasses.shaderVertexProgram,
        g_backEndClasses.shaderFragmentProgram,
        getClassDescriptor<PShaderGeometryProgram>(),
        getClassDescriptor<PShaderComputeProgram>(),
        getClassDescriptor<PShaderStreamDefinition>(),
        getClassDescriptor<PDynamicMeshInstance>(),
        getClassDescriptor<PModifierNetworkDynamicMeshInstance>(),
        getClassDescriptor<PMeshInstanceBounds>(),
        getClassDescriptor<PRenderTargetBase>(),
        g_backEndClasses.renderTarget,
    });
    registerClassDescriptor(getType<PShadowCasterType>());
    runClassRegistrations({
        getClassDescriptor<PShadowCaster::PShadowSplit>(),
        getClassDescriptor<PShadowCaster>(),
        getClassDescriptor<PLight>(),
    });
    registerClassDescriptor(getType<PLightType>());
    runClassRegistrations({
        getClassDescriptor<PStructuredBufferBase>(),
        g_backEndClasses.structuredBuffer,
        getClassDescriptor<PMeshInstanceSegmentContext>(),
    });
    if (PResult result = registerTextureFormats())
        return result;
    if (PResult result = PSceneWideParameterBuffer::initialize(kSceneWideBlocks))
        return result;
    if (PResult result = initializeGLBufferPoolLock())
        return result;
    return PEffectVariant::initializeSceneRenderPassLookup();
}

PResult PUtilityRendering::terminate()
{
    // Pool lock, scene-wide buffer and formats go in the reverse of the order in which initialize
    // set them up.
    terminateGLBufferPoolLock();
    PSceneWideParameterBuffer::terminate();
    unregisterTextureFormats();
    PSceneRenderPassType::releaseDynamicEntries();
    PContextSwitch::releaseDynamicEntries();
    PEffectVariant::releaseSceneRenderPassLookup();
    // First up in initialize and last down here, so the mutex exists for as long as the parts set
    // up after it.
    terminateRenderMutex();
    return Result::Ok;
}

} // namespace Vudad::PRendering

// The world matrix type is known only through the extras, so asking for it before
// setExtrasInterface trips the assertion in getExtrasInterface.
Vudad::PType* Vudad::PReflection::PTypeOf<Vudad::PWorldMatrix>::get()
{
    return Vudad::PRendering::getExtrasInterface().worldMatrix;
}
