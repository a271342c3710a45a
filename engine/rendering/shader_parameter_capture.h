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

// Where a value lives in its group's parameter buffer.
class alignas(2) PShaderParameterCaptureBufferLocation : public PBase
{
public:
    uint16_t m_offset = 0; // bytes from the block's start
};

class PShaderParameterCaptureBufferLocationSize : public PShaderParameterCaptureBufferLocation
{
};

class PShaderParameterCaptureBufferLocationType : public PShaderParameterCaptureBufferLocation
{
public:
    uint8_t m_type = 52; // engine type id of the value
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
