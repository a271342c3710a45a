#pragma once

#include "engine/core/base.h"
#include "engine/core/array.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/pstring.h"
#include "engine/rendering/shader_parameter_capture.h"

#include <cstdint>

namespace Vudad::PGeometry {
class PRenderDataType;
}

// The platform-independent parts of shaders, their passes, programs and parameters.
namespace Vudad::PRendering {

class PShaderPass;
class PShaderVertexProgram;
class PShaderFragmentProgram;
class PShaderGeometryProgram;
class PShaderComputeProgram;

// One pipeline set-up: a program per stage and where each vertex stream input is found in the
// stream block that drawing prepares for the pass. The programs belong to whoever made them.
class PShaderPassBase : public PBase
{
public:
    uint32_t m_firstWord = 0; // no meaning here; carried along by copies
    PShaderVertexProgram* m_vertexProgram = nullptr;
    PShaderFragmentProgram* m_fragmentProgram = nullptr;
    PShaderGeometryProgram* m_geometryProgram = nullptr; // not bound by this back end
    PShaderComputeProgram* m_computeProgram = nullptr;   // not bound by this back end
    // Entry i: the byte position of the vertex program's i-th stream input in the stream block.
    PArray<PShaderParameterCaptureBufferLocation, 2> m_streamLocations;
};

// The render-state groups a pass sets, one bit each (the back end names the groups).
class alignas(4) PShaderPassStateBase : public PBase
{
public:
    uint32_t m_importantState = 0;
};

// The engine's data type codes of parameters and stream elements.
enum PDataTypeCode : uint8_t
{
    DataTypeFloat4x4 = 49,
    DataTypeNone = 52 // textures, samplers and buffers carry no plain value
};

// One vertex input of a program: the kind of stream it takes, its name and where it sits.
class PShaderStreamDefinition : public PBase
{
public:
    PGeometry::PRenderDataType* m_renderType = nullptr;
    PString m_name;
    PShaderParameterCaptureBufferLocationSize m_bufferLoc;
    uint16_t m_nameHash = 0;
    uint8_t m_dataType = DataTypeNone;
    uint8_t m_index = 0;
};

// Where a shader parameter's value lives in a parameter buffer and what it is: a plain value of
// m_dataType (times m_arrayElementCount when that is not 0), or, for the capture types, one
// embedded capture record.
class PShaderParameterDefinition : public PBase
{
public:
    static constexpr uint8_t kPlainValue = 70; // the parameter type of a value that is no capture

    uint16_t m_arrayElementCount = 0;
    uint8_t m_parameterType = kPlainValue;
    uint8_t m_dataType = DataTypeNone;
    PString m_name;
    PShaderParameterCaptureBufferLocationSize m_bufferLoc; // offset from the buffer object's start
    uint32_t m_constantBufferLocation = 0;
};

// The element type (a basic type) and count a value of the data type consists of: false for a
// code without elements (52 among them).
bool dataTypeElements(uint32_t dataType, PType** element, uint32_t* count);

// The capture class a parameter type embeds, or null for a plain value.
PClassDescriptor* captureClassOf(uint32_t parameterType);

// The passes of one shader with the parameter and stream definitions they read and the size of
// the parameter buffer they need. The passes are the back end's: their storage operations come
// with it.
class PShader : public PBase
{
public:
    static constexpr uint32_t kAllFrequencies = 15;

    PShader();
    ~PShader();
    PShader(const PShader& other);
    PShader& operator=(const PShader& other);

    // The first stream definition taking the render data type; null for null or none.
    PShaderStreamDefinition* findStreamDefinition(const PGeometry::PRenderDataType* type);

    uint32_t m_parameterBufferFrequenciesRequired = kAllFrequencies; // bit n: group n is read
    PArray<PShaderPass> m_passes;
    PArray<PShaderParameterDefinition> m_parameterDefinitionsForPasses;
    PArray<PShaderStreamDefinition> m_streamDefinitionsForPasses;
    uint32_t m_parameterBufferSize = 0;
};

// What a program is compiled from. The code text is the caller's and must outlive the record;
// the entry name and the compile options are owned (unless borrowed from loaded data).
class PShaderSource : public PBase
{
public:
    explicit PShaderSource(PString& code) : m_code(&code) {}

    PString* m_code;
    PString m_entry;
    PArray<PString> m_compileOptions; // after the profile's own compiler arguments
    uint32_t m_profile = 0;           // a Cg profile number; 0 or CG_PROFILE_UNKNOWN: the stage's default
};

class alignas(4) PShaderProgramBase : public PBase
{
};

class PShaderProgramParamsAndStreams : public PBase
{
public:
    PArray<PShaderStreamDefinition> m_streamDefinitions;
    PArray<PShaderParameterDefinition> m_parameterDefinitions;
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShader)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPassBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPassStateBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderSource)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderProgramBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderProgramParamsAndStreams)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderStreamDefinition)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterDefinition)
