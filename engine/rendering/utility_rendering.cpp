#include "engine/rendering/utility_rendering.h"

#include "engine/core/render_context_lock.h"
#include "engine/core/type_registry.h"
#include "engine/rendering/context_switch.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/gpu_buffer.h"
#include "engine/rendering/light.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/parameter_buffer.h"
#include "engine/rendering/render_target.h"
#include "engine/rendering/sampler_state.h"
#include "engine/rendering/shader.h"
#include "engine/rendering/shader_parameter_capture.h"
#include "engine/rendering/texture.h"
#include "engine/rendering/texture_format.h"

namespace Vudad::PRendering {

PResult PUtilityRendering::initialize()
{
    if (PResult result = initializeRenderMutex())
        return result;
    runClassRegistrations({
        getClassDescriptor<PParameterBufferBase>(),
        getClassDescriptor<PParameterBuffer>(),
        getClassDescriptor<PConstantBufferBase>(),
        getClassDescriptor<PConstantBuffer>(),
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
        getClassDescriptor<PShaderPassInfo>(),
        getClassDescriptor<PContextVariantFoldingTable>(),
    });
    registerClassDescriptor(getType<PContextSwitch>());
    runClassRegistrations({
        getClassDescriptor<PShaderPassBase>(),
        getClassDescriptor<PShaderPassStateBase>(),
        getClassDescriptor<PShaderPass>(),
        getClassDescriptor<PShader>(),
    });
    registerClassDescriptor(getType<PTextureFormatBase>());
    runClassRegistrations({
        getClassDescriptor<PTextureCommonBase>(),
        getClassDescriptor<PTexture2DBase>(),
        getClassDescriptor<PTexture2D>(),
        getClassDescriptor<PTexture3DBase>(),
        getClassDescriptor<PTexture3D>(),
        getClassDescriptor<PTextureCubeMapBase>(),
        getClassDescriptor<PTextureCubeMap>(),
        getClassDescriptor<PSamplerStateBase>(),
        getClassDescriptor<PSamplerState>(),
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
        getClassDescriptor<PShaderVertexProgram>(),
        getClassDescriptor<PShaderFragmentProgram>(),
        getClassDescriptor<PShaderGeometryProgram>(),
        getClassDescriptor<PShaderComputeProgram>(),
        getClassDescriptor<PShaderStreamDefinition>(),
        getClassDescriptor<PDynamicMeshInstance>(),
        getClassDescriptor<PModifierNetworkDynamicMeshInstance>(),
        getClassDescriptor<PMeshInstanceBounds>(),
        getClassDescriptor<PRenderTargetBase>(),
        getClassDescriptor<PRenderTarget>(),
        getClassDescriptor<PShadowCaster::PShadowSplit>(),
        getClassDescriptor<PShadowCaster>(),
        getClassDescriptor<PLight>(),
        getClassDescriptor<PStructuredBufferBase>(),
        getClassDescriptor<PStructuredBuffer>(),
        getClassDescriptor<PMeshInstanceSegmentContext>(),
    });
    return registerTextureFormats();
}

PResult PUtilityRendering::terminate()
{
    PContextSwitch::releaseDynamicEntries();
    unregisterTextureFormats();
    terminateRenderMutex();
    return Result::Ok;
}

} // namespace Vudad::PRendering
