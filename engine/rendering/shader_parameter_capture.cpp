/*
 * Describes to the reflection system the records a shader pass uses to capture its parameters.
 * Three families hang off PBase beside the vertex stream record: resource captures, which share a
 * parameter type, copy index and sampler and each add one pointer; locations, which start from an
 * offset and may add a size or type; and pass tables, which pair group starts and counts with an
 * array of locations. Shared members are listed once, on the base descriptor, so a derived class
 * lists just what it adds. The resource base needs a construct hook of its own because its
 * constructor demands a parameter type.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/shader_parameter_capture.h"
#include "engine/rendering/texture_base.h"
#include "engine/rendering/utility_rendering.h"

#include <new>

namespace Vudad {

// Made by its descriptor, the base record names no parameter type.
template <>
struct PClassHooks<Vudad::PRendering::PShaderParameterCaptureBufferTextureBase>
{
    // Builds the record in storage the caller supplies, which must be large enough and suitably
    // aligned for it; nothing is allocated here, so the caller keeps ownership of the memory. The
    // specialization has to be declared before anything instantiates PClassHooks for this class,
    // so keep it above the descriptors.
    static bool construct(void* memory)
    {
        // CaptureUnknown is 255, outside the 66 to 74 span of the real capture types, so a record
        // made here matches none of the derived kinds until m_parameterType is written. The copy
        // index starts at 0 and the sampler at null.
        new (memory) PRendering::PShaderParameterCaptureBufferTextureBase(PRendering::CaptureUnknown);
        // Placement new into given storage has no failure to report here.
        return true;
    }
};

} // namespace Vudad

// The member list is empty, so the data block, stream element and buffer index are not described
// here. They are also unset after construction and must be written before they are read. Among the
// descriptors below, both structured buffer records use the structuredBuffer back end type because
// both point to a PStructuredBuffer, and the two pass tables each list m_parameterLocations
// because their element types differ.
VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferStream, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferTextureBase,
                  Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_parameterType, Vudad::MemberFlags::Attribute10)
    VUDAD_BACK_END_POINTER_MEMBER(m_samplerState, Vudad::MemberFlags::Attribute10, samplerState)
    VUDAD_MEMBER(m_textureBufferIndex, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureConstantBuffer,
                  Vudad::PRendering::PShaderParameterCaptureBufferTextureBase, Concrete)
    VUDAD_BACK_END_POINTER_MEMBER(m_constantBuffer, Vudad::MemberFlags::Attribute10, constantBuffer)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferTexture2D,
                  Vudad::PRendering::PShaderParameterCaptureBufferTextureBase, Concrete)
    VUDAD_BACK_END_POINTER_MEMBER(m_texture, Vudad::MemberFlags::Attribute10, texture2D)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferTexture3D,
                  Vudad::PRendering::PShaderParameterCaptureBufferTextureBase, Concrete)
    VUDAD_BACK_END_POINTER_MEMBER(m_texture, Vudad::MemberFlags::Attribute10, texture3D)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferTextureCubeMap,
                  Vudad::PRendering::PShaderParameterCaptureBufferTextureBase, Concrete)
    VUDAD_BACK_END_POINTER_MEMBER(m_texture, Vudad::MemberFlags::Attribute10, textureCubeMap)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferSampler,
                  Vudad::PRendering::PShaderParameterCaptureBufferTextureBase, Concrete)
    VUDAD_MEMBER(m_unusedPointer, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferStructuredBuffer,
                  Vudad::PRendering::PShaderParameterCaptureBufferTextureBase, Concrete)
    VUDAD_BACK_END_POINTER_MEMBER(m_structuredBuffer, Vudad::MemberFlags::Attribute10, structuredBuffer)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferRWStructuredBuffer,
                  Vudad::PRendering::PShaderParameterCaptureBufferTextureBase, Concrete)
    VUDAD_BACK_END_POINTER_MEMBER(m_rwStructuredBuffer, Vudad::MemberFlags::Attribute10, structuredBuffer)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferLocation, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_offset, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferLocationSize,
                  Vudad::PRendering::PShaderParameterCaptureBufferLocation, Concrete)
    VUDAD_MEMBER(m_size, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferLocationType,
                  Vudad::PRendering::PShaderParameterCaptureBufferLocation, Concrete)
    VUDAD_MEMBER(m_type, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterCaptureBufferLocationTypeConstantBuffer,
                  Vudad::PRendering::PShaderParameterCaptureBufferLocation, Concrete)
    VUDAD_MEMBER(m_constantBufferLocation, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_size, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_type, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPassParameterLocationTypesBase, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_parameterStart, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_parameterCount, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPassParameterLocationTypes,
                  Vudad::PRendering::PShaderPassParameterLocationTypesBase, Concrete)
    VUDAD_MEMBER(m_parameterLocations, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPassParameterLocationTypesConstantBuffer,
                  Vudad::PRendering::PShaderPassParameterLocationTypesBase, Concrete)
    VUDAD_MEMBER(m_parameterLocations, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()
