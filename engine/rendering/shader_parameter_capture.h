#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

namespace Vudad::PGeometry {
class PDataBlockBase;
class PVertexStream;
} // namespace Vudad::PGeometry

// What a shader pass captures of its parameters and where each capture lies.
namespace Vudad::PRendering {

class PTexture2D;
class PTexture3D;
class PTextureCubeMap;
class PTextureCommonBase;
class PSamplerState;
class PStructuredBuffer;
class PConstantBuffer;

// Parameter types whose value in a parameter buffer is one embedded capture record; the
// letters B to J of the parameter type alphabet.
enum PParameterCaptureType : uint32_t
{
    CaptureTexture2D = 66,
    CaptureTexture3D = 67,
    CaptureTextureCubeMap = 68,
    CaptureSampler = 71,
    CaptureStructuredBuffer = 72,
    CaptureRWStructuredBuffer = 73,
    CaptureConstantBuffer = 74,
    CaptureUnknown = 255 // a base record made by its descriptor
};

// One vertex stream as drawing prepares it for a pass: the block holding the data (the back
// end's block), the element it describes and which of the block's buffers to draw from. The
// constructor leaves all three unset; whoever prepares the stream block writes them.
class PShaderParameterCaptureBufferStream : public PBase
{
public:
    PShaderParameterCaptureBufferStream() {}

    PGeometry::PDataBlockBase* m_dataBlock;
    const PGeometry::PVertexStream* m_streamElement;
    uint32_t m_bufferIndex;
};

// A GPU resource named by a parameter buffer, with the copy of it to bind and its sampler.
// None of these records owns what it points to.
class PShaderParameterCaptureBufferTextureBase : public PBase
{
public:
    explicit PShaderParameterCaptureBufferTextureBase(uint32_t parameterType) : m_parameterType(parameterType) {}

    uint32_t m_parameterType;
    uint32_t m_textureBufferIndex = 0; // which of the resource's multi-buffered copies
    PSamplerState* m_samplerState = nullptr; // null: the unit gets no sampler object
};

class PShaderParameterCaptureBufferTexture2D : public PShaderParameterCaptureBufferTextureBase
{
public:
    PShaderParameterCaptureBufferTexture2D() : PShaderParameterCaptureBufferTextureBase(CaptureTexture2D) {}
    PTexture2D* m_texture = nullptr;
};

class PShaderParameterCaptureBufferTexture3D : public PShaderParameterCaptureBufferTextureBase
{
public:
    PShaderParameterCaptureBufferTexture3D() : PShaderParameterCaptureBufferTextureBase(CaptureTexture3D) {}
    PTexture3D* m_texture = nullptr;
};

class PShaderParameterCaptureBufferTextureCubeMap : public PShaderParameterCaptureBufferTextureBase
{
public:
    PShaderParameterCaptureBufferTextureCubeMap() : PShaderParameterCaptureBufferTextureBase(CaptureTextureCubeMap) {}
    PTextureCubeMap* m_texture = nullptr;
};

class PShaderParameterCaptureBufferSampler : public PShaderParameterCaptureBufferTextureBase
{
public:
    PShaderParameterCaptureBufferSampler() : PShaderParameterCaptureBufferTextureBase(CaptureSampler) {}
    PTextureCommonBase* m_unusedPointer = nullptr;
};

class PShaderParameterCaptureBufferStructuredBuffer : public PShaderParameterCaptureBufferTextureBase
{
public:
    PShaderParameterCaptureBufferStructuredBuffer()
        : PShaderParameterCaptureBufferTextureBase(CaptureStructuredBuffer)
    {
    }
    PStructuredBuffer* m_structuredBuffer = nullptr;
};

class PShaderParameterCaptureBufferRWStructuredBuffer : public PShaderParameterCaptureBufferTextureBase
{
public:
    PShaderParameterCaptureBufferRWStructuredBuffer()
        : PShaderParameterCaptureBufferTextureBase(CaptureRWStructuredBuffer)
    {
    }
    PStructuredBuffer* m_rwStructuredBuffer = nullptr;
};

class PShaderParameterCaptureConstantBuffer : public PShaderParameterCaptureBufferTextureBase
{
public:
    PShaderParameterCaptureConstantBuffer() : PShaderParameterCaptureBufferTextureBase(CaptureConstantBuffer) {}
    PConstantBuffer* m_constantBuffer = nullptr;
};

// Where a value lives in its group's parameter buffer.
class alignas(2) PShaderParameterCaptureBufferLocation : public PBase
{
public:
    uint16_t m_offset = 0; // bytes from the block's start
};

class PShaderParameterCaptureBufferLocationSize : public PShaderParameterCaptureBufferLocation
{
public:
    static constexpr uint16_t kSizeMask = 0x1FFF; // the bits above carry a light's slot

    uint32_t byteSize() const { return m_size & kSizeMask; }

    uint16_t m_size = 0;
};

class PShaderParameterCaptureBufferLocationType : public PShaderParameterCaptureBufferLocation
{
public:
    uint8_t m_type = 52; // engine type id of the value
};

class alignas(4) PShaderParameterCaptureBufferLocationTypeConstantBuffer
    : public PShaderParameterCaptureBufferLocation
{
public:
    uint32_t m_constantBufferLocation = 0;
    uint32_t m_size = 0;
    uint8_t m_type = 52;
};

// Parameter group g (0 to 3) of a location table is the run of m_parameterCount[g] entries
// from m_parameterStart[g]. Both start empty, so a pass bound before its data arrives selects
// nothing.
class alignas(2) PShaderPassParameterLocationTypesBase : public PBase
{
public:
    static constexpr uint32_t kGroupCount = 4;

    uint16_t m_parameterStart[kGroupCount] = {};
    uint16_t m_parameterCount[kGroupCount] = {};
};

class PShaderPassParameterLocationTypes : public PShaderPassParameterLocationTypesBase
{
public:
    // The first entry of group g; its count is m_parameterCount[g]. Null when the run does not
    // lie within the entries (damaged data), so nothing is read past them.
    const PShaderParameterCaptureBufferLocationType* groupEntries(uint32_t group) const
    {
        const bool fits = uint32_t(m_parameterStart[group]) + m_parameterCount[group] <= m_parameterLocations.getCount();
        return m_parameterLocations.m_els && fits ? m_parameterLocations.m_els + m_parameterStart[group] : nullptr;
    }

    PArray<PShaderParameterCaptureBufferLocationType, 2> m_parameterLocations;
};

class PShaderPassParameterLocationTypesConstantBuffer : public PShaderPassParameterLocationTypesBase
{
public:
    PArray<PShaderParameterCaptureBufferLocationTypeConstantBuffer, 4> m_parameterLocations;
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
