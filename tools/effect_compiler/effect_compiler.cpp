/*
 * Parses a line-based effect description and turns it into a cluster of engine effect objects. The
 * build looks up the named engine entries, lists the context keys the switches can take, and fills
 * the material variants. It then makes a vertex and a fragment program for each pair of variant
 * and key, and a shader for each variant, pass and key that points at those programs. Key index k
 * means the same thing in the shaders, the folding tables and the effect's switch words. The
 * programs carry source text, options, entry names and profiles; the objects stay alive in the
 * build until the cluster is written.
 */
#include "tools/effect_compiler/effect_compiler.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <sstream>

#include "engine/core/class_descriptor.h"
#include "engine/rendering/context_switch.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/gl/cg/cg.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/parameter_buffer.h"
#include "engine/rendering/parameter_layout.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "tools/cluster_writer/cluster_writer.h"

namespace Vudad::Tools {

using namespace PRendering;

namespace {

// Ties a kind word of the description to the engine's two type codes. Plain kinds are told apart
// by data type and share one parameter type, while a texture has no data type and is known by its
// parameter type.
struct PKind
{
    const char* m_name;
    uint8_t m_dataType;
    uint8_t m_parameterType;
};

constexpr PKind kKinds[] = {
    {"float", 0, PShaderParameterDefinition::kPlainValue},
    {"float2", 1, PShaderParameterDefinition::kPlainValue},
    {"float3", 2, PShaderParameterDefinition::kPlainValue},
    {"float4", 3, PShaderParameterDefinition::kPlainValue},
    {"float4x4", DataTypeFloat4x4, PShaderParameterDefinition::kPlainValue},
    {"texture2d", DataTypeNone, CaptureTexture2D},
};

// The per-instance semantics the draw fills, by parameter type.
constexpr const char* kInstanceSemantics[] = {
    "eyeDirectionOS", "eyePositionOS", "model",   "modelview",      "modelviewproj", "modeli",
    "modelviewi",     "modelviewproji", "modelit", "modelviewit",   "modelviewprojit", "modelt",
    "modelviewt",     "modelviewprojt", "boneCount", "boneTransforms",
};
// A semantic's code is this base plus its index in the table above, so the table's order is part
// of the output: modelviewproj at index 4 is 0x84 and boneTransforms at index 15 is 0x8F.
// Inserting a name in the middle would shift all codes after it.
constexpr uint8_t kFirstInstanceSemantic = 0x80;

// Matches case and all, and gives null for an unknown word. The parser turns null into an error;
// the build uses the result directly, so its specs must hold only kinds from the table.
const PKind* findKind(const std::string& name)
{
    for (const PKind& kind : kKinds)
        if (name == kind.m_name)
            return &kind;
    return nullptr;
}

// Returns int so that -1, for an unknown name, stays apart from the codes 0x80 to 0x8F.
int instanceSemantic(const std::string& name)
{
    for (size_t i = 0; i < std::size(kInstanceSemantics); ++i)
        if (name == kInstanceSemantics[i])
            return kFirstInstanceSemantic + int(i);
    return -1;
}

// applyBlend compares against these same words. A name added here without a branch there would
// pass the parser and come out as additive.
constexpr const char* kBlends[] = {"opaque", "normal", "additive", "subtractive"};

bool isBlend(const std::string& name)
{
    return std::find_if(std::begin(kBlends), std::end(kBlends), [&](const char* b) { return name == b; }) !=
           std::end(kBlends);
}

bool parseCount(const std::string& text, uint32_t& value)
{
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 10);
    // Text after the digits, as in "12x", fails on the end pointer. Empty text needs its own test,
    // because there the end pointer also rests on the terminator. 65535 is the largest count
    // taken, and on failure the value stays as it was.
    if (text.empty() || *end != '\0' || parsed > 0xFFFF)
        return false;
    value = uint32_t(parsed);
    return true;
}

// Contiguous objects of one class, as the writer takes a list.
template <typename T> class PObjectBlock
{
public:
    // Allocates raw storage and lets the callback construct each object in place, which suits
    // classes whose constructors need arguments. The callback must construct an object at each
    // address it gets, since the destructor destroys all of them. A count of 0 still allocates
    // room for one.
    template <typename Make> PObjectBlock(size_t count, Make make) : m_count(count)
    {
        m_storage = static_cast<T*>(::operator new(sizeof(T) * std::max<size_t>(count, 1), std::align_val_t(alignof(T))));
        for (size_t i = 0; i < count; ++i)
            make(m_storage + i, i);
    }
    // Destroys in reverse order, then frees with the same alignment that the allocation asked for,
    // as aligned new requires.
    ~PObjectBlock()
    {
        for (size_t i = m_count; i-- > 0;)
            m_storage[i].~T();
        ::operator delete(m_storage, std::align_val_t(alignof(T)));
    }
    // A copy would destroy the objects and free the storage twice. Other objects also keep
    // pointers to the elements, so they must stay where they are.
    PObjectBlock(const PObjectBlock&) = delete;
    PObjectBlock& operator=(const PObjectBlock&) = delete;

    T& operator[](size_t i) { return m_storage[i]; }
    T* data() { return m_storage; }
    size_t size() const { return m_count; }

private:
    T* m_storage = nullptr;
    size_t m_count = 0;
};

constexpr uint32_t kBlockHeader = 16; // the size word of a draw's group block, kept 16-aligned
// The group numbers serve both as indices into the start and count arrays of a location table and
// as bit positions in a shader's mask of required groups: 1, 2 and 3 become 2, 4 and 8.
constexpr uint32_t kGroupMaterial = 1;
constexpr uint32_t kGroupInstance = 2;
constexpr uint32_t kGroupShader = 3;

// 16 stays 16 and 17 becomes 32; 0 stays 0.
uint32_t roundUp16(uint32_t value)
{
    return (value + 15) & ~15u;
}

// Makes one definition per spec in the same order. Offsets are not set here; buildVariant packs
// them afterwards, once the data types are known.
PResult fillDefinitions(PArray<PShaderParameterDefinition>& definitions, const std::vector<PEffectValueSpec>& specs,
                        bool instance)
{
    if (PResult result = definitions.resize(uint32_t(specs.size())))
        return result;
    for (size_t i = 0; i < specs.size(); ++i) {
        PShaderParameterDefinition& definition = definitions.m_els[i];
        const PKind* kind = findKind(specs[i].m_kind);
        definition.m_dataType = kind->m_dataType;
        // For an instance value the name decides the parameter type and the kind only the data
        // type; for a material value the kind decides both.
        definition.m_parameterType = instance ? uint8_t(instanceSemantic(specs[i].m_name)) : kind->m_parameterType;
        if (PResult result = definition.m_name.assign(specs[i].m_name.c_str()))
            return result;
    }
    return Result::Ok;
}

// One context key: the words of every switch's value, in switch order.
using PKey = std::vector<uint32_t>;

// Builds all combinations of the switches' values. Two switches with 2 and 3 values give 6 keys
// before duplicates go. No switches leave the one empty key, so the effect still gets a program; a
// switch without values empties the list, which build refuses.
PResult enumerateKeys(const PEffect& effect, const std::vector<PContextSwitch*>& switches, std::vector<PKey>& keys)
{
    // The single empty key is the seed; starting from no keys, the loops would have nothing to
    // lengthen.
    keys.assign(1, PKey());
    for (PContextSwitch* contextSwitch : switches) {
        PSwitchValues values;
        if (PResult result = contextSwitch->enumerateValues(effect, values))
            return result;
        std::vector<PKey> grown;
        for (const PKey& key : keys) {
            for (uint32_t v = 0; v < values.getCount(); ++v) {
                PKey longer = key;
                // A value may take several words, so keys from the same switches can differ in
                // length.
                const PArray<uint32_t>& words = values.m_els[v];
                longer.insert(longer.end(), words.m_els, words.m_els + words.getCount());
                grown.push_back(std::move(longer));
            }
        }
        keys = std::move(grown);
    }
    // Shorter keys first, then word by word: the order the draw's bisection expects.
    std::sort(keys.begin(), keys.end(), [](const PKey& a, const PKey& b) {
        // Length decides before content: {5} comes before {1, 2}, which plain vector comparison
        // would order the other way.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    // unique removes only neighbours that are equal, so it has to follow the sort.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return Result::Ok;
}

// Everything one effect cluster holds, alive while it is written.
class PEffectBuild
{
public:
    // Keeps references to both arguments, so they must outlive the build.
    PEffectBuild(const PEffectDescription& description, std::string& error)
        : m_description(description), m_error(error)
    {
    }

    // Meant for one call per object: the lookups append to the member lists, so a second run would
    // hold each entry twice.
    PResult build(std::vector<unsigned char>& file);

private:
    PResult findEngineEntries();
    PResult buildVariant(PEffectVariant& variant, size_t index);
    PResult buildProgram(PShaderProgramParamsAndStreamsGL& table, PShaderSource& source, PCgBindingGL& binding,
                         size_t variant, const PKey& key, bool vertex);
    PResult buildShader(PShader& shader, const PEffectVariant& variant, const PEffectPassSpec& pass, size_t program);
    void locate(PShaderPassParameterLocationTypes& table, const PEffectVariant& variant, bool textures);
    std::vector<std::string> compileOptions(size_t variant, const PKey& key, bool vertex);

    const PEffectDescription& m_description;
    std::string& m_error;
    // The order of this list fixes the order of words in a key, and both compileOptions and the
    // written effect follow it.
    std::vector<PContextSwitch*> m_switches;
    std::vector<PGeometry::PRenderDataType*> m_streamTypes;
    std::vector<PSceneRenderPassType*> m_passTypes;
    std::vector<PKey> m_keys;
    size_t m_variantCount = 1;

    PString m_sourceText;
    PEffect m_effect;
    // These blocks come after the effect and its source text so that they are destroyed before
    // them; the variants are constructed with the effect's address.
    std::unique_ptr<PObjectBlock<PShaderVertexProgram>> m_vertexPrograms;
    std::unique_ptr<PObjectBlock<PShaderFragmentProgram>> m_fragmentPrograms;
    std::unique_ptr<PObjectBlock<PEffectVariant>> m_variants;
};

// Turns names into engine objects, in the order of the description, so entry i of each list
// belongs to spec i. The first name not found sets the error text and ends the search.
PResult PEffectBuild::findEngineEntries()
{
    for (const std::string& name : m_description.m_contextSwitches) {
        PContextSwitch* contextSwitch = PContextSwitch::find(name.c_str());
        if (!contextSwitch) {
            m_error = "no context switch named " + name;
            return Result::NotFound;
        }
        m_switches.push_back(contextSwitch);
    }
    for (const PEffectValueSpec& stream : m_description.m_streams) {
        PGeometry::PRenderDataType* type = PGeometry::PRenderDataType::find(stream.m_name.c_str());
        if (!type) {
            m_error = "no render data type named " + stream.m_name;
            return Result::NotFound;
        }
        m_streamTypes.push_back(type);
    }
    for (const PEffectPassSpec& pass : m_description.m_passes) {
        PSceneRenderPassType* type = PSceneRenderPassType::FindOrCreateDynamic(pass.m_passType.c_str());
        if (!type) {
            m_error = "no scene render pass type " + pass.m_passType;
            return Result::NotFound;
        }
        m_passTypes.push_back(type);
    }
    return Result::Ok;
}

// Collects the preprocessor options of one program: the stage, the effect's own defines, the
// variant's switches as -DNAME=VALUE, then what the context switches give for this key.
std::vector<std::string> PEffectBuild::compileOptions(size_t variant, const PKey& key, bool vertex)
{
    std::vector<std::string> options = {vertex ? "-DVERTEX" : "-DFRAGMENT"};
    for (const std::string& define : m_description.m_defines)
        options.push_back("-D" + define);
    // Without variant statements the build still runs for index 0, which does not exist in the
    // empty list.
    if (!m_description.m_variants.empty())
        for (const auto& [name, value] : m_description.m_variants[variant])
            options.push_back("-D" + name + "=" + value);
    // Each switch writes its defines over the array it is given.
    const uint32_t* cursor = key.data();
    for (PContextSwitch* contextSwitch : m_switches) {
        PArray<PString> defines;
        contextSwitch->getDefines(cursor, defines);
        // Entries with a null text are left out, since a std::string cannot be made from a null
        // pointer.
        for (uint32_t i = 0; i < defines.getCount(); ++i)
            if (defines.m_els[i].c_str())
                options.emplace_back(defines.m_els[i].c_str());
    }
    return options;
}

// Uniforms run group by group in the program's definitions as in the pass's tables; textures
// follow in a run of their own.
PResult PEffectBuild::buildProgram(PShaderProgramParamsAndStreamsGL& table, PShaderSource& source,
                                   PCgBindingGL& binding, size_t variant, const PKey& key, bool vertex)
{
    // Fills the record from which a program can be compiled; no compiler is called here. The
    // variant's definitions must be ready, because the parameters are taken from them further
    // down.
    const std::vector<std::string> options = compileOptions(variant, key, vertex);
    if (PResult result = source.m_compileOptions.resize(uint32_t(options.size())))
        return result;
    for (size_t i = 0; i < options.size(); ++i)
        if (PResult result = source.m_compileOptions.m_els[i].assign(options[i].c_str()))
            return result;
    if (PResult result = source.m_entry.assign("main"))
        return result;
    source.m_profile = vertex ? CG_PROFILE_ARBVP1 : CG_PROFILE_ARBFP1;

    // Only the vertex stage reads vertex streams; a fragment program gets an empty list.
    const size_t streams = vertex ? m_description.m_streams.size() : 0;
    if (PResult result = table.m_streamDefinitions.resize(uint32_t(streams)))
        return result;
    for (size_t i = 0; i < streams; ++i)
        if (PResult result = table.m_streamDefinitions.m_els[i].assign(m_description.m_streams[i].m_name.c_str()))
            return result;

    // With material color (float4) and diffuse (texture2d) and instance modelviewproj, the order
    // becomes color, modelviewproj, diffuse. locate walks the same groups with the same texture
    // test, and the two orders have to stay in step. The pointers refer to the variant's arrays,
    // which must not be resized meanwhile.
    std::vector<const PShaderParameterDefinition*> uniforms, textures;
    const PEffectVariant& owner = (*m_variants)[variant];
    for (const PArray<PShaderParameterDefinition>* group :
         {&owner.m_tweakableShaderParameterDefinitions, &owner.m_untweakableShaderParameterDefinitions})
        for (uint32_t i = 0; i < group->getCount(); ++i)
            (isTextureParameterType(group->m_els[i].m_parameterType) ? textures : uniforms).push_back(&group->m_els[i]);
    uniforms.insert(uniforms.end(), textures.begin(), textures.end());
    if (PResult result = table.m_parameterDefinitions.resize(uint32_t(uniforms.size())))
        return result;
    for (size_t i = 0; i < uniforms.size(); ++i) {
        PShaderParameterDefinitionGL& definition = table.m_parameterDefinitions.m_els[i];
        const bool texture = isTextureParameterType(uniforms[i]->m_parameterType);
        // One field holds either code here: the parameter type for a texture, the data type for a
        // uniform.
        definition.m_parameterType = texture ? uniforms[i]->m_parameterType : uniforms[i]->m_dataType;
        definition.m_arrayElementCount = uniforms[i]->m_arrayElementCount;
        if (PResult result = definition.m_name.assign(uniforms[i]->m_name.c_str()))
            return result;
    }
    // The binding's records exist before the first bind: one per stream and definition.
    return binding.m_streamsAndParameters.resize(uint32_t(streams + uniforms.size()));
}

// Lists where a pass finds its values in the parameter buffers, either the uniforms or the
// textures. Offsets come from the packed layout, so buildVariant must have run on this variant.
void PEffectBuild::locate(PShaderPassParameterLocationTypes& table, const PEffectVariant& variant, bool textures)
{
    std::vector<PShaderParameterCaptureBufferLocationType> entries;
    const std::pair<uint32_t, const PArray<PShaderParameterDefinition>*> groups[] = {
        {kGroupMaterial, &variant.m_tweakableShaderParameterDefinitions},
        {kGroupInstance, &variant.m_untweakableShaderParameterDefinitions}};
    for (const auto& [group, definitions] : groups) {
        // Each group's entries form one run, given by start and count. With one material and two
        // instance uniforms, group 1 starts at 0 with 1 entry and group 2 at 1 with 2. A group
        // without matches gets a count of 0.
        table.m_parameterStart[group] = uint16_t(entries.size());
        for (uint32_t i = 0; i < definitions->getCount(); ++i) {
            const PShaderParameterDefinition& definition = definitions->m_els[i];
            if (isTextureParameterType(definition.m_parameterType) != textures)
                continue;
            PShaderParameterCaptureBufferLocationType entry;
            entry.m_offset = definition.m_bufferLoc.m_offset;
            entry.m_type = textures ? definition.m_parameterType : definition.m_dataType;
            entries.push_back(entry);
        }
        table.m_parameterCount[group] = uint16_t(entries.size() - table.m_parameterStart[group]);
    }
    table.m_parameterLocations.resize(uint32_t(entries.size()));
    std::copy(entries.begin(), entries.end(), table.m_parameterLocations.m_els);
}

// Translates the pass's blend word and depth choice into GL state. The state starts from its
// defaults, and only fields that differ are written.
void applyBlend(PShaderPassStateGL& state, const PEffectPassSpec& pass)
{
    constexpr uint16_t kOne = 1, kSourceAlpha = 0x0302, kOneMinusSourceAlpha = 0x0303;
    // These two are kept as distances from a base value, 5 and 3 here, which lets them fit a byte
    // where the full enum values would not.
    constexpr uint8_t kReverseSubtract = 0x800B - 0x8006, kLessOrEqual = 0x0203 - 0x0200;
    // The same set is named for each pass, even where a feature stays off, while the flags below
    // say what is on. An opaque pass thus names blending without enabling it.
    state.m_importantState = RenderStateBlend | RenderStateDepthTest | RenderStateDepthWrite | RenderStateCull |
                             RenderStateBlendEquation | RenderStateAlphaTest;
    state.m_flags = RenderFlagColorWriteRed | RenderFlagColorWriteGreen | RenderFlagColorWriteBlue |
                    RenderFlagColorWriteAlpha;
    // The depth word switches testing and writing together; without it both flags stay clear.
    if (pass.m_depth) {
        state.m_flags |= RenderFlagDepthTest | RenderFlagDepthWrite;
        state.m_depthTestFunc = kLessOrEqual;
    }
    if (pass.m_blend == "opaque")
        return;
    state.m_flags |= RenderFlagBlend;
    state.m_blendSourceColor = kSourceAlpha;
    // Alpha uses factor one where colour uses source alpha. In a normal blend, source alpha 0.5
    // over destination alpha 1 gives 0.5 + 1 * 0.5 = 1, so an opaque target stays opaque.
    state.m_blendSourceAlpha = kOne;
    state.m_blendDestinationColor = pass.m_blend == "normal" ? kOneMinusSourceAlpha : kOne;
    state.m_blendDestinationAlpha = pass.m_blend == "normal" ? kOneMinusSourceAlpha : kOne;
    // Keeps the additive factors but takes the source away from the destination: colour 0.4 at
    // alpha 0.5 over 0.8 leaves 0.8 - 0.2 = 0.6.
    if (pass.m_blend == "subtractive") {
        state.m_blendEquationColor = kReverseSubtract;
        state.m_blendEquationAlpha = kReverseSubtract;
    }
}

// The shader of one pass type and context key: its pass, the stream definitions at their places
// in the group-3 block and the groups the pass reads.
PResult PEffectBuild::buildShader(PShader& shader, const PEffectVariant& variant, const PEffectPassSpec& pass,
                                  size_t program)
{
    const uint32_t streams = uint32_t(m_description.m_streams.size());
    if (PResult result = shader.m_streamDefinitionsForPasses.resize(streams))
        return result;
    // Stream records start behind the block's size word and follow each other without gaps. With
    // no streams the size below is just the 16-byte header.
    uint32_t offset = kBlockHeader;
    for (uint32_t i = 0; i < streams; ++i) {
        PShaderStreamDefinition& definition = shader.m_streamDefinitionsForPasses.m_els[i];
        // Relies on findEngineEntries having filled the types in the order of the description's
        // streams.
        definition.m_renderType = m_streamTypes[i];
        if (PResult result = definition.m_name.assign(m_description.m_streams[i].m_name.c_str()))
            return result;
        definition.m_dataType = findKind(m_description.m_streams[i].m_kind)->m_dataType;
        definition.m_index = uint8_t(i);
        definition.m_bufferLoc.m_offset = uint16_t(offset);
        definition.m_bufferLoc.m_size = sizeof(PShaderParameterCaptureBufferStream);
        offset += sizeof(PShaderParameterCaptureBufferStream);
    }
    shader.m_parameterBufferSize = roundUp16(offset);
    // A group is required only if it has something to read. Material values and streams without
    // instance values give 2 | 8 = 10.
    shader.m_parameterBufferFrequenciesRequired = (variant.m_tweakableShaderParameterDefinitions.getCount() ? 1u << kGroupMaterial : 0) |
                                                  (variant.m_untweakableShaderParameterDefinitions.getCount() ? 1u << kGroupInstance : 0) |
                                                  (streams ? 1u << kGroupShader : 0);

    if (PResult result = shader.m_passes.resize(1))
        return result;
    PShaderPass& shaderPass = shader.m_passes.m_els[0];
    // The programs belong to the blocks and are only pointed at. Passes of different types with
    // the same variant and key share them and differ in state.
    shaderPass.m_vertexProgram = &(*m_vertexPrograms)[program];
    shaderPass.m_fragmentProgram = &(*m_fragmentPrograms)[program];
    if (PResult result = shaderPass.m_streamLocations.resize(streams))
        return result;
    // Repeats the offsets given to the definitions above, so each stream is read from the place
    // where its record lies.
    for (uint32_t i = 0; i < streams; ++i)
        shaderPass.m_streamLocations.m_els[i].m_offset = shader.m_streamDefinitionsForPasses.m_els[i].m_bufferLoc.m_offset;
    applyBlend(shaderPass.m_state, pass);
    // Both stages get equal tables, as buildProgram gives both the same parameter definitions.
    for (PShaderPassParameterLocationTypes* table : {&shaderPass.m_vertexParameterLocation, &shaderPass.m_fragmentParameterLocation})
        locate(*table, variant, false);
    for (PShaderPassParameterLocationTypes* table : {&shaderPass.m_vertexTexParameterLocation, &shaderPass.m_fragmentTexParameterLocation})
        locate(*table, variant, true);
    return Result::Ok;
}

// Fills one material variant: its switches, its two lists of definitions and their buffer layouts.
// The index is only used when the description lists variants; otherwise the single variant has no
// switches.
PResult PEffectBuild::buildVariant(PEffectVariant& variant, size_t index)
{
    if (!m_description.m_variants.empty()) {
        const auto& switches = m_description.m_variants[index];
        if (PResult result = variant.m_switches.resize(uint32_t(switches.size())))
            return result;
        for (size_t i = 0; i < switches.size(); ++i) {
            if (PResult result = variant.m_switches.m_els[i].m_name.assign(switches[i].first.c_str()))
                return result;
            if (PResult result = variant.m_switches.m_els[i].m_value.assign(switches[i].second.c_str()))
                return result;
        }
    }
    // Both lists must be filled before the packing below, which works on their types.
    if (PResult result = fillDefinitions(variant.m_tweakableShaderParameterDefinitions, m_description.m_material, false))
        return result;
    if (PResult result = fillDefinitions(variant.m_untweakableShaderParameterDefinitions, m_description.m_instance, true))
        return result;
    // Material values follow the buffer object's own header, whatever its native size.
    uint32_t end = 0;
    PArray<PShaderParameterDefinition>& tweakable = variant.m_tweakableShaderParameterDefinitions;
    if (PResult result = packParameterLayout(sizeof(PParameterBuffer), tweakable.m_els, tweakable.getCount(), &end))
        return result;
    // The end offset is rounded up, so 84 gives 96. Without material values the size is 0 rather
    // than that of a bare header.
    variant.m_tweakableParameterBufferSize = uint16_t(tweakable.getCount() ? roundUp16(end) : 0);
    PArray<PShaderParameterDefinition>& untweakable = variant.m_untweakableShaderParameterDefinitions;
    // Instance values lie in a draw's group block, so they start behind its 16-byte header and not
    // behind a buffer object's.
    if (PResult result = packParameterLayout(kBlockHeader, untweakable.m_els, untweakable.getCount(), &end))
        return result;
    variant.m_untweakableParameterBufferSize = uint16_t(untweakable.getCount() ? roundUp16(end) : 0);
    return Result::Ok;
}

// Runs the whole build in an order the steps depend on: entries before keys, variants before
// programs, programs before shaders, and the cluster last. Any failing step returns its result at
// once.
PResult PEffectBuild::build(std::vector<unsigned char>& file)
{
    if (PResult result = findEngineEntries())
        return result;
    // Both values must be in place before the keys are enumerated, because the switches are handed
    // this effect when asked for their values.
    m_effect.m_maxLightCount = m_description.m_maxLightCount;
    m_effect.m_numSupportedShaderLODLevels = m_description.m_lodLevels;
    if (PResult result = enumerateKeys(m_effect, m_switches, m_keys))
        return result;
    if (m_keys.empty()) {
        m_error = "the context switches take no value for this effect";
        return Result::InvalidArgument;
    }
    // A description without variants still produces one, so the loops and the program count work
    // unchanged.
    m_variantCount = std::max<size_t>(m_description.m_variants.size(), 1);
    if (PResult result = m_sourceText.assign(m_description.m_source.c_str()))
        return result;
    if (PResult result = m_effect.m_effectFile.assign(m_description.m_name.c_str()))
        return result;
    if (PResult result = m_effect.m_effectSource.assign(m_description.m_sourceFile.c_str()))
        return result;

    // The block is allocated at its full size and does not grow, so the addresses taken from it
    // later stay valid.
    m_variants = std::make_unique<PObjectBlock<PEffectVariant>>(
        m_variantCount, [&](PEffectVariant* at, size_t) { new (at) PEffectVariant(&m_effect); });
    for (size_t v = 0; v < m_variantCount; ++v)
        if (PResult result = buildVariant((*m_variants)[v], v))
            return result;

    // Program p serves variant p / keys, key p % keys, in every pass record.
    const size_t keys = m_keys.size();
    // With 2 variants and 3 keys there are 6 programs, and program 4 serves variant 1 and key 1.
    // The shader loop goes the other way with v * keys + k: 1 * 3 + 1 = 4. Both formulas must
    // change together.
    const size_t programs = m_variantCount * keys;
    m_vertexPrograms = std::make_unique<PObjectBlock<PShaderVertexProgram>>(
        programs, [&](PShaderVertexProgram* at, size_t) { new (at) PShaderVertexProgram(m_sourceText); });
    m_fragmentPrograms = std::make_unique<PObjectBlock<PShaderFragmentProgram>>(
        programs, [&](PShaderFragmentProgram* at, size_t) { new (at) PShaderFragmentProgram(m_sourceText); });
    for (size_t p = 0; p < programs; ++p) {
        PShaderVertexProgram& vertex = (*m_vertexPrograms)[p];
        PShaderFragmentProgram& fragment = (*m_fragmentPrograms)[p];
        if (PResult result = buildProgram(vertex.m_paramsAndStreams, vertex.m_source, vertex.m_binding, p / keys,
                                          m_keys[p % keys], true))
            return result;
        if (PResult result = buildProgram(fragment.m_paramsAndStreams, fragment.m_source, fragment.m_binding,
                                          p / keys, m_keys[p % keys], false))
            return result;
    }

    for (size_t v = 0; v < m_variantCount; ++v) {
        PEffectVariant& variant = (*m_variants)[v];
        const uint32_t passes = uint32_t(m_description.m_passes.size());
        if (PResult result = variant.m_sceneRenderPasses.resize(passes))
            return result;
        // buildShader gives each shader exactly one pass, so the largest count is 1 as soon as
        // there is any pass record.
        variant.m_largestShaderPassCount = passes ? 1 : 0;
        for (uint32_t p = 0; p < passes; ++p) {
            PSceneRenderPass& record = variant.m_sceneRenderPasses.m_els[p];
            record.m_passType = m_passTypes[p];
            // All three resizes run before the first result is looked at; the loop then returns
            // the first failure.
            for (PResult result : {record.m_shaders.resize(uint32_t(keys)), record.m_entryPoints.resize(uint32_t(keys)),
                                   record.m_variantsFoldingTable.resize(uint32_t(keys))})
                if (result)
                    return result;
            for (uint32_t k = 0; k < keys; ++k) {
                // Shader k belongs to key k, and the entry points and folding tables sized above
                // use the same index.
                if (PResult result = buildShader(record.m_shaders.m_els[k], variant, m_description.m_passes[p], v * keys + k))
                    return result;
                PShaderPassInfo& entry = record.m_entryPoints.m_els[k];
                entry.m_vertexEntryPoint.assign("main");
                entry.m_fragmentEntryPoint.assign("main");
                entry.m_vertexProfile = CG_PROFILE_ARBVP1;
                entry.m_fragmentProfile = CG_PROFILE_ARBFP1;
                PContextVariantFoldingTable& folding = record.m_variantsFoldingTable.m_els[k];
                // Each key maps to itself for the shader and for both programs: no two keys are
                // folded onto one.
                folding.m_contextVariantIndex = folding.m_contextVariantVpIndex = folding.m_contextVariantFpIndex = k;
            }
        }
    }

    // The effect refers to its variants by pointer, while the objects themselves live in the block
    // and are written as a list of their own.
    if (PResult result = m_effect.m_effectVariants.resize(uint32_t(m_variantCount)))
        return result;
    for (size_t v = 0; v < m_variantCount; ++v)
        m_effect.m_effectVariants.m_els[v] = &(*m_variants)[v];
    if (PResult result = m_effect.m_contextSwitches.resize(uint32_t(m_switches.size())))
        return result;
    // Has to keep the order used for the keys, since the words stored next are only readable
    // switch by switch in that order.
    std::copy(m_switches.begin(), m_switches.end(), m_effect.m_contextSwitches.m_els);
    if (PResult result = m_effect.m_contextVariantSwitches.resize(uint32_t(keys)))
        return result;
    // Entry k holds the words of key k in sorted order, so a position found here also picks the
    // shader of a pass.
    for (size_t k = 0; k < keys; ++k) {
        PSharray<uint32_t>& words = m_effect.m_contextVariantSwitches.m_els[k].m_packedSwitches;
        if (PResult result = words.resize(uint32_t(m_keys[k].size())))
            return result;
        std::copy(m_keys[k].begin(), m_keys[k].end(), words.getStorage());
    }

    // Lists are added only when all pointers between the objects are set. Pass records and shaders
    // have no list of their own: they hang in arrays inside the variants.
    PClusterWriter writer;
    writer.addList(*getClassDescriptor<PString>(), &m_sourceText, 1);
    writer.addList(*getClassDescriptor<PShaderVertexProgram>(), m_vertexPrograms->data(), uint32_t(programs));
    writer.addList(*getClassDescriptor<PShaderFragmentProgram>(), m_fragmentPrograms->data(), uint32_t(programs));
    writer.addList(*getClassDescriptor<PEffect>(), &m_effect, 1);
    writer.addList(*getClassDescriptor<PEffectVariant>(), m_variants->data(), uint32_t(m_variantCount));
    return writer.write(file);
}

} // namespace

// Fills the description line by line and checks each statement, so the build can rely on known
// kinds, semantics and blends. Lists are appended to, so the description should start out empty;
// after a failure it holds what was read before the bad line.
bool parseEffectDescription(const std::string& text, PEffectDescription& description, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // There is no quoting: a # anywhere ends the line, and words are split at white space.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> word;
        for (std::string w; words >> w;)
            word.push_back(w);
        if (word.empty())
            continue;
        const std::string& statement = word[0];
        // Checked here once, so the branches of these four statements can read word[1] directly.
        if ((statement == "effect" || statement == "source" || statement == "switch" || statement == "define") &&
            word.size() != 2)
            return fail(statement + " takes one name");
        if (statement == "effect") {
            description.m_name = word[1];
        } else if (statement == "source") {
            // Only the file's name is kept. The shader text in m_source is not set by the parser
            // and has to be there before compileEffect.
            description.m_sourceFile = word[1];
        } else if (statement == "define") {
            // "=5" would become an option without a name; "FOG" and "FOG=1" both pass.
            if (word[1][0] == '=')
                return fail("a define is NAME or NAME=VALUE");
            description.m_defines.push_back(word[1]);
        } else if (statement == "switch") {
            description.m_contextSwitches.push_back(word[1]);
        } else if (statement == "material" || statement == "instance" || statement == "stream") {
            if (word.size() != 3)
                return fail(statement + " takes a name and a kind");
            const PKind* kind = findKind(word[2]);
            if (!kind)
                return fail("unknown kind " + word[2]);
            // Streams are vertex data, so texture2d is refused for them.
            if (statement == "stream" && kind->m_parameterType != PShaderParameterDefinition::kPlainValue)
                return fail("a stream takes a plain kind");
            if (statement == "instance" && instanceSemantic(word[1]) < 0)
                return fail("unknown instance semantic " + word[1]);
            auto& list = statement == "material" ? description.m_material
                         : statement == "instance" ? description.m_instance
                                                   : description.m_streams;
            // Names are compared within the statement's own list.
            for (const PEffectValueSpec& existing : list)
                if (existing.m_name == word[1])
                    return fail(word[1] + " given twice");
            list.push_back({word[1], word[2]});
        } else if (statement == "pass") {
            if (word.size() < 3 || word.size() > 4 || (word.size() == 4 && word[3] != "depth"))
                return fail("pass takes a pass type, a blend and optionally depth");
            if (!isBlend(word[2]))
                return fail("unknown blend " + word[2]);
            // Four words can only mean a trailing depth here, since the check above refused any
            // other fourth word.
            description.m_passes.push_back({word[1], word[2], word.size() == 4});
        } else if (statement == "variant") {
            std::vector<std::pair<std::string, std::string>> switches;
            // The word "variant" alone adds a variant without switches, which still counts as one.
            for (size_t i = 1; i < word.size(); ++i) {
                const size_t equals = word[i].find('=');
                // The name must not be empty but the value may be: "FOG=" gives the value "".
                // Later equals signs belong to the value.
                if (equals == std::string::npos || equals == 0)
                    return fail("a material switch is NAME=VALUE");
                switches.emplace_back(word[i].substr(0, equals), word[i].substr(equals + 1));
            }
            description.m_variants.push_back(std::move(switches));
        } else if (statement == "lights" || statement == "lodlevels") {
            uint32_t value = 0;
            // The word count is tested first, so parseCount only sees a word that exists. A count
            // of 0 is accepted.
            if (word.size() != 2 || !parseCount(word[1], value))
                return fail(statement + " takes a count");
            (statement == "lights" ? description.m_maxLightCount : description.m_lodLevels) = value;
        } else {
            return fail("unknown statement " + statement);
        }
    }
    // These checks can only run after the last line, so the message carries the number of the last
    // line read, or 0 for an empty text.
    if (description.m_name.empty() || description.m_sourceFile.empty())
        return fail("an effect needs its name and source");
    if (description.m_passes.empty())
        return fail("an effect needs a pass");
    return true;
}

// The build lives only for this call, and its objects are freed once the bytes are written. The
// error text is set when a name is not found or no key exists; other failures return only their
// result.
PResult compileEffect(const PEffectDescription& description, std::vector<unsigned char>& file, std::string& error)
{
    PEffectBuild build(description, error);
    return build.build(file);
}

} // namespace Vudad::Tools
