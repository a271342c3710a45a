#include "engine/core/reflection.h"
#include "engine/rendering/shader_parameter_capture.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferStream, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferTextureBase,
                  Vudad::PBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureConstantBuffer,
                  Vudad::PRendering::PShaderParameterCaptureBufferTextureBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferTexture2D,
                  Vudad::PRendering::PShaderParameterCaptureBufferTextureBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferTexture3D,
                  Vudad::PRendering::PShaderParameterCaptureBufferTextureBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferTextureCubeMap,
                  Vudad::PRendering::PShaderParameterCaptureBufferTextureBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferSampler,
                  Vudad::PRendering::PShaderParameterCaptureBufferTextureBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferStructuredBuffer,
                  Vudad::PRendering::PShaderParameterCaptureBufferTextureBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferRWStructuredBuffer,
                  Vudad::PRendering::PShaderParameterCaptureBufferTextureBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferLocation, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_offset, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferLocationSize,
                  Vudad::PRendering::PShaderParameterCaptureBufferLocation, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferLocationType,
                  Vudad::PRendering::PShaderParameterCaptureBufferLocation, Concrete)
    VUDAD_MEMBER(m_type, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferLocationTypeConstantBuffer,
                  Vudad::PRendering::PShaderParameterCaptureBufferLocation, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPassParameterLocationTypesBase, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPassParameterLocationTypes,
                  Vudad::PRendering::PShaderPassParameterLocationTypesBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPassParameterLocationTypesConstantBuffer,
                  Vudad::PRendering::PShaderPassParameterLocationTypesBase, Concrete)
VUDAD_CLASS_END()
