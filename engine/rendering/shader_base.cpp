/*
 * Answers lookups about shader data and describes the platform-independent shader classes to
 * reflection. One lookup splits a data type code into element type and count, another maps a
 * parameter type to the capture record it embeds, and the third finds a shader's stream input by
 * render data type. All three report an unknown key through false or null, so callers must check
 * before using the result.
 */
#include "engine/core/basic_types.h"
#include "engine/core/reflection.h"
#include "engine/core/type_registry.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/shader.h"
#include "engine/rendering/shader_base.h"
#include "engine/rendering/utility_rendering.h"

#include <iterator>

namespace Vudad::PRendering {

namespace {

// A run of data type codes [first, last]: code first + i has `count + i` elements of the type,
// or exactly `count` when the run is one code long.
struct PDataTypeRun
{
    uint8_t first;
    uint8_t last;
    // A function rather than a type pointer, so the table can be a compile-time constant and the
    // type is fetched only when a code matches.
    PType* (*element)();
    uint32_t count;
};

// The runs don't overlap, so their order has no effect on the result. Codes 20 to 27, 37 to 39, 44
// to 47 and everything from 51 up lie in no run.
constexpr PDataTypeRun kDataTypeRuns[] = {
    {0, 3, getType<float>, 1},     {4, 7, getType<PUInt16>, 1},  {8, 11, getType<PUInt32>, 1},
    {12, 15, getType<PUInt16>, 1}, {16, 19, getType<PUInt8>, 1}, {28, 31, getType<PInt32>, 1},
    {32, 35, getType<PInt16>, 1},  {36, 36, getType<PChar>, 1},  {40, 43, getType<PUInt16>, 1},
    {48, 48, getType<float>, 12},  {49, 49, getType<float>, 16}, {50, 50, getType<PUInt32>, 1},
};

} // namespace

bool dataTypeElements(uint32_t dataType, PType** element, uint32_t* count)
{
    // Code 2 falls in the run from 0 to 3 and gives 1 + (2 - 0) = 3 floats; code 49 is a run of
    // its own and gives 16. Without a match neither output is written, so the caller's variables
    // keep what they held.
    for (const PDataTypeRun& run : kDataTypeRuns) {
        if (dataType >= run.first && dataType <= run.last) {
            *element = run.element();
            *count = run.count + (dataType - run.first);
            return true;
        }
    }
    return false;
}

PClassDescriptor* captureClassOf(uint32_t parameterType)
{
    switch (parameterType) {
    case CaptureTexture2D:
        return getClassDescriptor<PShaderParameterCaptureBufferTexture2D>();
    case CaptureTexture3D:
        return getClassDescriptor<PShaderParameterCaptureBufferTexture3D>();
    case CaptureTextureCubeMap:
        return getClassDescriptor<PShaderParameterCaptureBufferTextureCubeMap>();
    case CaptureSampler:
        return getClassDescriptor<PShaderParameterCaptureBufferSampler>();
    case CaptureStructuredBuffer:
        return getClassDescriptor<PShaderParameterCaptureBufferStructuredBuffer>();
    case CaptureRWStructuredBuffer:
        return getClassDescriptor<PShaderParameterCaptureBufferRWStructuredBuffer>();
    case CaptureConstantBuffer:
        return getClassDescriptor<PShaderParameterCaptureConstantBuffer>();
    // Reached by kPlainValue and equally by any other type not listed above, so null alone does
    // not prove that the type is kPlainValue.
    default:
        return nullptr;
    }
}

PShaderStreamDefinition* PShader::findStreamDefinition(const PGeometry::PRenderDataType* type)
{
    if (!type)
        return nullptr;
    for (uint32_t i = 0; i < m_streamDefinitionsForPasses.getCount(); ++i) {
        // Types are compared by address, not by content. The result points into the shader's own
        // array, so it must not be kept once that array is changed or destroyed.
        if (m_streamDefinitionsForPasses.m_els[i].m_renderType == type)
            return &m_streamDefinitionsForPasses.m_els[i];
    }
    return nullptr;
}

} // namespace Vudad::PRendering

// The vertex and fragment program classes are only forward declared here, so their entries name a
// back-end class instead. The geometry and compute classes are complete through shader.h and use
// the ordinary member entry. m_firstWord has no entry.
VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPassBase, Vudad::PBase, Concrete)
    VUDAD_BACK_END_POINTER_MEMBER(m_vertexProgram, Vudad::MemberFlags::Attribute10, shaderVertexProgram)
    VUDAD_BACK_END_POINTER_MEMBER(m_fragmentProgram, Vudad::MemberFlags::Attribute10, shaderFragmentProgram)
    VUDAD_MEMBER(m_geometryProgram, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_computeProgram, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_streamLocations, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPassStateBase, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_importantState, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderProgramBase, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderProgramParamsAndStreams, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_streamDefinitions, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_parameterDefinitions, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderStreamDefinition, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_name, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_dataType, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_renderType, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_bufferLoc, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_nameHash, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_index, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterDefinition, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_name, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_parameterType, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_dataType, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_arrayElementCount, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_bufferLoc, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_constantBufferLocation, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()
