#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// What a shader pass captures of its parameters and where each capture lies.
namespace Vudad::PRendering {

class alignas(4) PShaderParameterCaptureBufferStream : public PBase
{
};

class alignas(4) PShaderParameterCaptureBufferTextureBase : public PBase
{
};

class PShaderParameterCaptureConstantBuffer : public PShaderParameterCaptureBufferTextureBase
{
};

class PShaderParameterCaptureBufferTexture2D : public PShaderParameterCaptureBufferTextureBase
{
};

class PShaderParameterCaptureBufferTexture3D : public PShaderParameterCaptureBufferTextureBase
{
};

class PShaderParameterCaptureBufferTextureCubeMap : public PShaderParameterCaptureBufferTextureBase
{
};

class PShaderParameterCaptureBufferSampler : public PShaderParameterCaptureBufferTextureBase
{
};

class PShaderParameterCaptureBufferStructuredBuffer : public PShaderParameterCaptureBufferTextureBase
{
};

class PShaderParameterCaptureBufferRWStructuredBuffer : public PShaderParameterCaptureBufferTextureBase
{
};

class alignas(2) PShaderParameterCaptureBufferLocation : public PBase
{
};

class PShaderParameterCaptureBufferLocationSize : public PShaderParameterCaptureBufferLocation
{
};

class PShaderParameterCaptureBufferLocationType : public PShaderParameterCaptureBufferLocation
{
};

class alignas(4) PShaderParameterCaptureBufferLocationTypeConstantBuffer
    : public PShaderParameterCaptureBufferLocation
{
};

class alignas(2) PShaderPassParameterLocationTypesBase : public PBase
{
};

class alignas(4) PShaderPassParameterLocationTypes : public PShaderPassParameterLocationTypesBase
{
};

class alignas(4) PShaderPassParameterLocationTypesConstantBuffer
    : public PShaderPassParameterLocationTypesBase
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterCaptureBufferStream)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterCaptureBufferTextureBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterCaptureConstantBuffer)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterCaptureBufferTexture2D)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterCaptureBufferTexture3D)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterCaptureBufferTextureCubeMap)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterCaptureBufferSampler)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterCaptureBufferStructuredBuffer)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterCaptureBufferRWStructuredBuffer)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterCaptureBufferLocation)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterCaptureBufferLocationSize)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterCaptureBufferLocationType)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterCaptureBufferLocationTypeConstantBuffer)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPassParameterLocationTypesBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPassParameterLocationTypes)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPassParameterLocationTypesConstantBuffer)
