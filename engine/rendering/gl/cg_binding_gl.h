#pragma once

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/platform/result.h"
#include "engine/rendering/gl/cg/cg.h"

#include <cstdint>

// Cg parameters and their bindings to the vertex and fragment programs.
namespace Vudad::PRendering {

class PShaderParameterCaptureBufferLocationType;
class PShaderSource;
class PShaderProgramParamsAndStreamsGL;
struct PRenderContextGL;
struct PDrawBinding;

// Engine type ids of shader parameters that the binding acts on.
enum PShaderParameterTypeId : uint8_t
{
    ParameterFloat = 0,
    ParameterFloat2 = 1,
    ParameterFloat3 = 2,
    ParameterFloat4 = 3,
    ParameterTexture2D = 18,
    ParameterMatrix3x4 = 48,
    ParameterMatrix4 = 49,
    ParameterTexture2DAlternate = 66,
    ParameterTexture3D = 67,
    ParameterTextureCubeMap = 68,
    ParameterVertexInput = 70,
    ParameterTexture2DRenderTarget = 217, // 217 to 220: further 2D texture kinds
    ParameterTexture2DLast = 220
};

bool isTextureParameterType(uint32_t typeId);

// What compiles a program of this type: 1 vertex, 2 fragment.
enum PCgProgramType : int
{
    CgProgramVertex = 1,
    CgProgramFragment = 2
};

// One resolved parameter: a vertex input, a uniform or a texture.
class PCgParameterGL : public PBase
{
public:
    CGparameter m_parameter = nullptr; // null when the program has no such parameter
    uint32_t m_register = 0;           // vertex input: resource index; texture: GL_TEXTURE0 + unit
    uint16_t m_elementCount = 0;       // 0 for a single value
    uint8_t m_shaderParameterType = 0;
};

// A compiled program and its parameters, in three runs: vertex inputs, uniforms, textures.
class PCgBindingGL : public PBase
{
public:
    PCgBindingGL() = default;
    ~PCgBindingGL(); // destroys the program under the render-context lock
    // The binding owns its Cg program.
    PCgBindingGL(const PCgBindingGL&) = delete;
    PCgBindingGL& operator=(const PCgBindingGL&) = delete;

    // Result::Ok; Result::NullPointer empty source text; Result::InsufficientInformation no usable
    // profile; Result::UnknownError a Cg error (its code in g_cgLastError). A supported-profile
    // check that fails resets the source's profile to CG_PROFILE_UNKNOWN.
    PResult createProgram(CGcontext context, PShaderSource& source, int type);
    // Enables the profile and binds the program: Result::Ok, or Result::UnknownError on a Cg error.
    PResult bindProgram();
    // Looks every name up; the array already holds one record per stream and definition.
    PResult resolveParameters(const PShaderProgramParamsAndStreamsGL& table);
    // Copies the values of `count` uniforms, records from m_uniformParameters[first], out of the
    // group's data block into Cg, then updates the program. Nothing without data, pass, entries
    // or program; false at the first Cg error (the update skipped), and for a run past the
    // program's uniform records (nothing set). The draw binding's pass and
    // group block are passed directly.
    bool setCgParameter(const uint8_t* groupData, const void* pass,
                        const PShaderParameterCaptureBufferLocationType* entries, uint32_t first, uint32_t count);
    // Attaches `count` textures, records from m_textureParameters[first], each with its sampler,
    // from the texture slots of the group's data block: the sampler object bound to the unit, or
    // the sampler's settings applied to the bound texture where sampler objects are missing, or
    // no sampler object for a slot without one. A slot without a texture or GL object is passed
    // over. Then updates the program; false at the first Cg error (the update skipped).
    bool bindTextures(const uint8_t* groupData, const void* pass,
                      const PShaderParameterCaptureBufferLocationType* entries, uint32_t first, uint32_t count);
    // Detaches `count` textures from m_textureParameters[first] on.
    bool unbindTextures(const void* pass, uint32_t first, uint32_t count);
    // Binds stream record i to the stream entry at the draw's i-th stream location for each
    // entry with data, per-instance streams deferred to the draw. true without a group 3 block or
    // pass; false at a block that is not created or a Cg error (the streams bound so far stay).
    bool bindVertexStreams(PRenderContextGL& context, const PDrawBinding& draw);
    // Disables the stream records of the draw's stream locations; false when a Cg error was
    // pending.
    bool unbindVertexStreams(PRenderContextGL& context, const PDrawBinding& draw);
    // The number of vertex-input records, the first run of m_streamsAndParameters; of uniform
    // records, the second; of texture records, the last. 0 before the parameters are resolved.
    uint32_t streamCount() const;
    uint32_t uniformCount() const;
    uint32_t textureCount() const;

    PArray<PCgParameterGL> m_streamsAndParameters;
    PCgParameterGL* m_uniformParameters = nullptr;
    PCgParameterGL* m_textureParameters = nullptr;
    CGprogram m_cgProgram = nullptr;
    CGprofile m_cgProfile = CG_PROFILE_UNKNOWN;
};

class PCgBindingVpGL : public PCgBindingGL
{
};

class PCgBindingFpGL : public PCgBindingGL
{
};

// Compiles the source into *program (null on a Cg error, left in the queue) with the profile's
// arguments and the source's own options; effect null for a plain program. Result::Ok,
// Result::NullPointer or Result::InsufficientInformation.
PResult createCgProgram(const PShaderSource& source, CGcontext context, CGprogram* program, int type,
                        CGeffect effect);

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PCgParameterGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PCgBindingGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PCgBindingVpGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PCgBindingFpGL)
