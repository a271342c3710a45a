/*
 * Compiles a Cg program, looks its parameters up by name and feeds them per draw: uniform values,
 * textures with their samplers, and vertex streams. createProgram has to succeed before
 * resolveParameters, which splits one record array into stream, uniform and texture runs that the
 * later calls index. Uniforms and textures read a group's data block at captured offsets and share
 * forEachLiveParameter, which checks the range, skips parameters the program lacks and then
 * updates the program. Vertex streams go through forEachStream instead. Cg errors are drained as
 * the calls proceed, so one left over from elsewhere can fail the next step.
 */
#include "engine/rendering/gl/cg_binding_gl.h"

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/render_context_lock.h"
#include "engine/platform/assertion.h"
#include "engine/rendering/gl/cg/cg_gl.h"
#include "engine/rendering/gl/cg_compile_options.h"
#include "engine/rendering/gl/cg_errors.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/shader_parameter_capture.h"
#include "engine/rendering/render_thread.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Vudad::PRendering {

bool isTextureParameterType(uint32_t typeId)
{
    // The last clause is an inclusive range: 217 to 220 are textures, 221 is not.
    // resolveParameters sizes and fills the texture run with this test, so a type added here also
    // moves its records out of the uniform run.
    return typeId == ParameterTexture2D || typeId == ParameterTexture2DAlternate || typeId == ParameterTexture3D ||
           typeId == ParameterTextureCubeMap ||
           (typeId >= ParameterTexture2DRenderTarget && typeId <= ParameterTexture2DLast);
}

PResult createCgProgram(const PShaderSource& source, CGcontext context, CGprogram* program, int type, CGeffect effect)
{
    *program = nullptr;
    // A null m_code and a null string both end as NullPointer. *program is cleared before any
    // return, so an early exit leaves no stale handle with the caller.
    const char* text = source.m_code ? source.m_code->c_str() : nullptr;
    if (!text)
        return Result::NullPointer;
    int profile = static_cast<int>(source.m_profile);
    if (profile == CG_PROFILE_UNKNOWN) {
        // Without a profile the program type has to decide: 1 gives ARBVP1, 2 gives ARBFP1, and
        // another value offers nothing to fall back on.
        if (type != CgProgramVertex && type != CgProgramFragment)
            return Result::InsufficientInformation;
        profile = type == CgProgramVertex ? CG_PROFILE_ARBVP1 : CG_PROFILE_ARBFP1;
    }
    // n includes the closing null and is at least 5, so the fixed arguments fit and the end() - 1
    // below stays in range.
    const int n = countCompileArguments(profile);
    std::vector<const char*> profileArguments(static_cast<size_t>(n));
    fillCompileArguments(profile, profileArguments.data(), n);
    // The profile's list less its null, the source's own options, then the null.
    const uint32_t m = source.m_compileOptions.getCount();
    // Cg stops reading at the first null, so the list's own null must go before source options are
    // appended. With n = 5 and two source options, 4 entries are kept, 2 added and a null closes
    // the list, 7 in all. With no source options the null stays and a second one follows it.
    std::vector<const char*> arguments(profileArguments.begin(), profileArguments.end() - (m > 0 ? 1 : 0));
    // These pointers borrow the source's strings, which must stay unchanged until the Cg call
    // returns.
    for (uint32_t i = 0; i < m; ++i)
        arguments.push_back(source.m_compileOptions.m_els[i].c_str());
    arguments.push_back(nullptr);

    const CGprofile cgProfile = static_cast<CGprofile>(profile);
    // With an effect the program comes from the effect, so context and text go unused, although
    // the null check on the text has already applied.
    const char* entry = source.m_entry.c_str();
    *program = effect ? cgCreateProgramFromEffect(effect, cgProfile, entry, arguments.data())
                      : cgCreateProgram(context, CG_SOURCE, text, cgProfile, entry, arguments.data());
    return Result::Ok;
}

PCgBindingGL::~PCgBindingGL()
{
    // The lock is taken only when there is a program to destroy, so a binding that never compiled
    // does not wait for the render context.
    if (m_cgProgram) {
        PRenderContextLock lock;
        cgDestroyProgram(m_cgProgram);
    }
    m_cgProgram = nullptr;
}

PResult PCgBindingGL::createProgram(CGcontext context, PShaderSource& source, int type)
{
    VUDAD_ASSERT_GL_THREAD();
    // Earlier errors are drained first so that the checks further down speak for this compile
    // alone; a leftover error ends the call here.
    if (!drainCgErrors())
        return Result::UnknownError;
    const auto profile = static_cast<CGprofile>(source.m_profile);
    // The reset lets createCgProgram choose the ARB profile by type: an FP30 source of type 2
    // compiles as ARBFP1 where FP30 is unsupported. The source keeps the reset after the call.
    if (profile != CG_PROFILE_UNKNOWN && !cgGLIsProfileSupported(profile))
        source.m_profile = CG_PROFILE_UNKNOWN;
    // Only a failure result enters this branch. createCgProgram also returns Ok when Cg rejects
    // the source, which is why the errors and the handle are checked next.
    if (PResult result = createCgProgram(source, context, &m_cgProgram, type, nullptr))
        return result;
    // A compile failure was logged by the compiler with GLSL's message.
    if (!drainCgErrors() || !m_cgProgram)
        return Result::UnknownError;
    // Loading hands the compiled code to GL, which has to happen before the program can be bound.
    // If it fails, m_cgProgram stays set and the destructor frees it.
    cgGLLoadProgram(m_cgProgram);
    return drainCgErrors() ? Result::Ok : Result::UnknownError;
}

PResult PCgBindingGL::bindProgram()
{
    VUDAD_ASSERT_GL_THREAD();
    cgGLEnableProfile(m_cgProfile);
    // An error from enabling the profile returns before the bind, so the previously bound program
    // is left as it was.
    if (!drainCgErrors())
        return Result::UnknownError;
    cgGLBindProgram(m_cgProgram);
    return drainCgErrors() ? Result::Ok : Result::UnknownError;
}

PResult PCgBindingGL::resolveParameters(const PShaderProgramParamsAndStreamsGL& table)
{
    VUDAD_ASSERT_GL_THREAD();
    const uint32_t streams = table.m_streamDefinitions.getCount();
    const uint32_t definitions = table.m_parameterDefinitions.getCount();
    // The runs below are filled through plain pointers with no bounds check, so the array must
    // already have this size.
    VUDAD_ASSERT_MSG(m_streamsAndParameters.getCount() == streams + definitions,
                     "one record per stream and parameter definition");
    // The textures are counted in a pass of their own because the texture run can only be placed
    // once the number of uniforms is known.
    uint32_t textures = 0;
    for (uint32_t i = 0; i < definitions; ++i)
        textures += isTextureParameterType(table.m_parameterDefinitions.m_els[i].m_parameterType) ? 1 : 0;
    PCgParameterGL* records = m_streamsAndParameters.m_els;
    // With 2 streams and 5 definitions, 2 of them textures, records 0 to 1 are streams, 2 to 4
    // uniforms and 5 to 6 textures. Both pointers point into the array, so reallocating it would
    // leave them dangling until this runs again.
    m_uniformParameters = records + streams;
    m_textureParameters = records + streams + (definitions - textures);

    // A null name resolves to a null parameter, just as a name unknown to the program does.
    auto lookUp = [this](const PString& name) {
        return name.c_str() ? cgGetNamedParameter(m_cgProgram, name.c_str()) : nullptr;
    };
    // Each run has its own cursor, so the table may mix uniforms and textures while each kind
    // keeps its relative order. For uniform, texture, uniform, the second uniform gets index 1 in
    // the uniform run.
    PCgParameterGL* uniform = m_uniformParameters;
    PCgParameterGL* texture = m_textureParameters;
    for (uint32_t i = 0; i < definitions; ++i) {
        const PShaderParameterDefinitionGL& definition = table.m_parameterDefinitions.m_els[i];
        const bool isTexture = isTextureParameterType(definition.m_parameterType);
        PCgParameterGL& record = *(isTexture ? texture++ : uniform++);
        record.m_parameter = lookUp(definition.m_name);
        record.m_elementCount = definition.m_arrayElementCount;
        record.m_shaderParameterType = definition.m_parameterType;
        // A texture the program does not use has no unit; asking for one would leave a Cg error
        // that fails the program's bind.
        record.m_register = isTexture && record.m_parameter ? cgGLGetTextureEnum(record.m_parameter) : 0;
    }
    for (uint32_t i = 0; i < streams; ++i) {
        PCgParameterGL& record = records[i];
        record.m_parameter = lookUp(table.m_streamDefinitions.m_els[i]);
        // -1 marks an input the program lacks, since 0 is a valid resource index.
        record.m_register = record.m_parameter
                                ? static_cast<uint32_t>(cgGetParameterResourceIndex(record.m_parameter))
                                : static_cast<uint32_t>(-1);
        record.m_shaderParameterType = ParameterVertexInput;
    }
    return Result::Ok;
}


namespace {

// How a uniform of an engine type reaches Cg: one value, or an array of m_elementCount.
struct PUniformSetter
{
    uint8_t typeId;
    void (*single)(CGparameter parameter, const float* value);
    // offset and count are in array elements, not floats: an array of four matrices passes 0 and
    // 4.
    void (*array)(CGparameter parameter, long offset, long count, const float* values);
};

// The matrix setters ending in c read column-major floats. Cg takes the matrix size from the
// parameter itself, so the 3x4 and 4x4 types can share them.
constexpr PUniformSetter kUniformSetters[] = {
    {ParameterFloat,
     [](CGparameter parameter, const float* value) {
         float x;
         std::memcpy(&x, value, sizeof x); // parameter data is packed, not float-aligned
         cgGLSetParameter1f(parameter, x);
     },
     cgGLSetParameterArray1f},
    {ParameterFloat2, cgGLSetParameter2fv, cgGLSetParameterArray2f},
    {ParameterFloat3, cgGLSetParameter3fv, cgGLSetParameterArray3f},
    {ParameterFloat4, cgGLSetParameter4fv, cgGLSetParameterArray4f},
    {ParameterMatrix3x4, cgGLSetMatrixParameterfc, cgGLSetMatrixParameterArrayfc},
    {ParameterMatrix4, cgGLSetMatrixParameterfc, cgGLSetMatrixParameterArrayfc},
};

// Runs apply on each of the count records from records[first] on that the program has (k counts
// from 0 over all count), stopping with false at the first Cg error; then updates the program.
template <typename Apply>
bool forEachLiveParameter(CGprogram program, const PCgParameterGL* records, uint32_t available, uint32_t first,
                          uint32_t count, Apply apply)
{
    // A pass whose group reaches past its program's records (damaged data) binds nothing.
    if (uint64_t(first) + count > available)
        return false;
    // k advances over missing parameters too, which keeps it in step with the caller's entries.
    // With first 2, count 3 and record 3 missing, apply runs for k = 0 and k = 2.
    for (uint32_t k = 0; k < count; ++k) {
        const PCgParameterGL& record = records[first + k];
        if (!record.m_parameter)
            continue;
        apply(record, k);
        // Checking after each record stops at the one that failed; values set for the records
        // before it are not rolled back.
        if (!drainCgErrors())
            return false;
    }
    // In its deferred mode Cg holds parameter values back until this call sends them to GL. It
    // also runs when count is 0 or no record was live.
    cgUpdateProgramParameters(program);
    return true;
}

// Null for a type without a Cg setter; setCgParameter logs that and goes on to the next record.
const PUniformSetter* uniformSetter(uint32_t typeId)
{
    for (const PUniformSetter& setter : kUniformSetters) {
        if (setter.typeId == typeId)
            return &setter;
    }
    return nullptr;
}

} // namespace

bool PCgBindingGL::setCgParameter(const uint8_t* groupData, const void* pass,
                                  const PShaderParameterCaptureBufferLocationType* entries, uint32_t first,
                                  uint32_t count)
{
    VUDAD_ASSERT_GL_THREAD();
    // Missing input returns true, which keeps false for Cg errors and runs out of range.
    if (!groupData || !pass || !entries || !m_cgProgram)
        return true;
    return forEachLiveParameter(m_cgProgram, m_uniformParameters, uniformCount(), first, count,
                                [&](const PCgParameterGL& record, uint32_t k) {
                                    // first shifts the records but not the entries, so the caller
                                    // must pass entries that already begin at this run.
                                    const PShaderParameterCaptureBufferLocationType& entry = entries[k];
                                    const auto* value = reinterpret_cast<const float*>(groupData + entry.m_offset);
                                    // The entry's type picks the setter, while the record's
                                    // element count picks single or array. A ParameterFloat4 entry
                                    // whose record holds 3 calls cgGLSetParameterArray4f with
                                    // count 3 and reads 12 floats.
                                    const PUniformSetter* setter = uniformSetter(entry.m_type);
                                    if (!setter)
                                        printMessage(MessageInfo,
                                                     "Unhandled PTypeID (%d) for setting Cg program parameter\n",
                                                     entry.m_type);
                                    else if (record.m_elementCount != 0)
                                        setter->array(record.m_parameter, 0, record.m_elementCount, value);
                                    else
                                        setter->single(record.m_parameter, value);
                                });
}

namespace {

// A texture parameter's value in a group's data block (native size 24): its type, which of the
// texture's records to sample, its sampler and the texture.
struct PTextureSlot
{
    uint32_t m_parameterType;
    uint32_t m_bufferIndex;
    const PSamplerStateGL* m_sampler;
    // Untyped: resolveTexture casts it by the record's type, so that type must match the object's
    // real class.
    const void* m_texture;
};

struct PBoundTexture
{
    // 0 means there is nothing to bind; GL does not hand out that name for a texture object.
    uint32_t name = 0;
    uint32_t target = 0;
};

// The GL object and target the record's type names; no name for a null texture or another type.
PBoundTexture resolveTexture(uint8_t parameterType, const PTextureSlot& slot)
{
    if (!slot.m_texture)
        return {};
    switch (parameterType) {
    case ParameterTexture3D:
        return {static_cast<const PTexture3DGL*>(slot.m_texture)->glNameOf(slot.m_bufferIndex), GL_TEXTURE_3D};
    case ParameterTextureCubeMap:
        return {static_cast<const PTextureCubeMapGL*>(slot.m_texture)->glNameOf(slot.m_bufferIndex),
                GL_TEXTURE_CUBE_MAP};
    default: {
        // Other types leave here, before the cast below would treat the pointer as a PTexture2DGL.
        if (!isTextureParameterType(parameterType))
            return {};
        // The 2D types cover several kinds of texture, so the target is read from the texture
        // instead of being fixed by the type.
        const auto* texture = static_cast<const PTexture2DGL*>(slot.m_texture);
        return {texture->glNameOf(slot.m_bufferIndex), texture->m_glTarget};
    }
    }
}

void bindSampler(const PCgParameterGL& record, const PSamplerStateGL* sampler, uint32_t target)
{
    // glBindSampler wants a unit index but glActiveTexture wants the enum: a register of
    // GL_TEXTURE0 + 3 gives unit 3.
    const uint32_t unit = record.m_register - GL_TEXTURE0;
    if (!sampler) {
        g_glExtensions.m_glBindSampler(unit, 0);
    } else if (glSamplerObjectsAvailable()) {
        g_glExtensions.m_glBindSampler(unit, sampler->m_samplerObject);
    } else {
        // Texture parameters go to whatever is bound on the active unit, so the unit is selected
        // first. This relies on bindTextures having attached the texture already, and it leaves
        // this unit active.
        g_glExtensions.m_glActiveTexture(record.m_register);
        sampler->applyToBoundTexture(target);
    }
}

} // namespace

bool PCgBindingGL::bindTextures(const uint8_t* groupData, const void* pass,
                                const PShaderParameterCaptureBufferLocationType* entries, uint32_t first,
                                uint32_t count)
{
    VUDAD_ASSERT_GL_THREAD();
    if (!groupData || !pass || !entries || !m_cgProgram)
        return true;
    return forEachLiveParameter(m_cgProgram, m_textureParameters, textureCount(), first, count,
                                [&](const PCgParameterGL& record, uint32_t k) {
                                    PTextureSlot slot;
                                    // The slot is copied out because the block's packed data need
                                    // not be aligned for its pointers.
                                    std::memcpy(&slot, groupData + entries[k].m_offset, sizeof slot);
                                    const PBoundTexture texture = resolveTexture(record.m_shaderParameterType, slot);
                                    // Returning leaves only this record's step, so the loop
                                    // carries on, and the unit keeps what it had before.
                                    if (texture.name == 0)
                                        return;
                                    // The order matters: the name is set, enabling binds that
                                    // texture to its unit, and only then can sampler settings
                                    // reach it.
                                    cgGLSetTextureParameter(record.m_parameter, texture.name);
                                    cgGLEnableTextureParameter(record.m_parameter);
                                    bindSampler(record, slot.m_sampler, texture.target);
                                });
}

bool PCgBindingGL::unbindTextures(const void* pass, uint32_t first, uint32_t count)
{
    VUDAD_ASSERT_GL_THREAD();
    if (!pass || !m_cgProgram)
        return true;
    // No slots are read here, so records that bindTextures passed over for want of a texture are
    // disabled as well.
    return forEachLiveParameter(m_cgProgram, m_textureParameters, textureCount(), first, count,
                                [](const PCgParameterGL& record, uint32_t) {
                                    cgGLDisableTextureParameter(record.m_parameter);
                                });
}

uint32_t PCgBindingGL::uniformCount() const
{
    // The runs are adjacent, so the distance between their starts is the length. With 2 streams, 3
    // uniforms and 2 textures this is 5 - 2 = 3.
    return m_uniformParameters ? static_cast<uint32_t>(m_textureParameters - m_uniformParameters) : 0;
}

uint32_t PCgBindingGL::textureCount() const
{
    // The last run ends where the array ends, so this follows the array's current count.
    return m_textureParameters ? static_cast<uint32_t>(m_streamsAndParameters.m_els + m_streamsAndParameters.getCount() -
                                                       m_textureParameters)
                               : 0;
}

uint32_t PCgBindingGL::streamCount() const
{
    return m_uniformParameters ? static_cast<uint32_t>(m_uniformParameters - m_streamsAndParameters.m_els) : 0;
}

namespace {

// The stream entries of a draw: entry i at the pass's i-th stream location in group 3's block.
template <typename Visit> bool forEachStream(const PCgBindingGL& binding, const PDrawBinding& draw, Visit visit)
{
    // The caller must have checked m_pass. The block may be null, in which case visit receives a
    // null entry.
    const uint8_t* block = draw.m_groupData[3];
    const PArray<PShaderParameterCaptureBufferLocation, 2>& locations = draw.m_pass->m_streamLocations;
    // A program that was never created has no records to bind.
    const uint32_t count = std::min(locations.getCount(), binding.streamCount());
    for (uint32_t i = 0; i < count; ++i) {
        // Streams are the first run, so the location index serves directly as the record index.
        const PCgParameterGL& record = binding.m_streamsAndParameters.m_els[i];
        if (!record.m_parameter)
            continue;
        const auto* entry = block ? reinterpret_cast<const PShaderParameterCaptureBufferStream*>(
                                        block + locations.m_els[i].m_offset)
                                  : nullptr;
        // A false from visit ends the walk at once and becomes the result; skipped records do not
        // affect it.
        if (!visit(record, entry))
            return false;
    }
    return true;
}

} // namespace

bool PCgBindingGL::bindVertexStreams(PRenderContextGL& context, const PDrawBinding& draw)
{
    VUDAD_ASSERT_GL_THREAD();
    // Requiring the group 3 block here is what allows the visitor to dereference entry without a
    // check.
    if (!draw.m_groupData[3] || !draw.m_pass)
        return true;
    return forEachStream(*this, draw, [&](const PCgParameterGL& record, const PShaderParameterCaptureBufferStream* entry) {
        // An entry lacking its data block or stream element is skipped and does not count as a
        // failure.
        if (!entry->m_dataBlock || !entry->m_streamElement)
            return true;
        if (!static_cast<const PGeometry::PDataBlockGL*>(entry->m_dataBlock)->isCreated())
            return false;
        context.m_renderInterface->bindVertexStreamDeferred(record.m_parameter, *entry);
        return drainCgErrors();
    });
}

bool PCgBindingGL::unbindVertexStreams(PRenderContextGL& context, const PDrawBinding& draw)
{
    VUDAD_ASSERT_GL_THREAD();
    // Only the records are needed for disabling, so this works without a group 3 block, and it
    // covers streams whose entries were empty at bind time.
    if (draw.m_pass)
        forEachStream(*this, draw, [&](const PCgParameterGL& record, const PShaderParameterCaptureBufferStream*) {
            context.m_renderInterface->disableVertexStream(record.m_parameter);
            return true;
        });
    // Errors are checked once at the end, so a failing stream does not keep the others from being
    // disabled.
    return drainCgErrors();
}

} // namespace Vudad::PRendering

// A binding owns its Cg program: a by-value read from a script copies nothing.
#define VUDAD_CG_BINDING_HOOKS(T)                                                                                  \
    template <>                                                                                                    \
    struct Vudad::PClassHooks<T>                                                                                   \
    {                                                                                                              \
        static void getValue(lua_State*, T&) {}                                                                    \
    };
// An explicit specialization for the base class does not apply to derived classes, so each binding
// type needs its own.
VUDAD_CG_BINDING_HOOKS(Vudad::PRendering::PCgBindingGL)
VUDAD_CG_BINDING_HOOKS(Vudad::PRendering::PCgBindingVpGL)
VUDAD_CG_BINDING_HOOKS(Vudad::PRendering::PCgBindingFpGL)
#undef VUDAD_CG_BINDING_HOOKS

VUDAD_CLASS_BEGIN(Vudad::PRendering::PCgParameterGL, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_register, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_elementCount, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_shaderParameterType, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PCgBindingGL, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_streamsAndParameters, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PCgBindingVpGL, Vudad::PRendering::PCgBindingGL, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PCgBindingFpGL, Vudad::PRendering::PCgBindingGL, Concrete)
VUDAD_CLASS_END()
