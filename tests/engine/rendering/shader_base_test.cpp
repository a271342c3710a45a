/*
 * Checks the data that shaders are described by: parameter and stream definitions, capture
 * records, parameter buffers, and passes with their location tables. A definition gives a value's
 * place and type; a parameter buffer uses it to find, set and report values inside one block whose
 * header is the buffer object itself. The buffer borrows its definitions from an effect variant,
 * so the variant must be filled before the buffer is built and must outlive it. The other tests
 * cover defaults, sizes, copies, and the tables that lead from type codes to classes and element
 * types.
 */
#include "engine/core/child_visitor.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/instance_list.h"
#include "engine/core/memory.h"
#include "engine/core/type.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/gl/gl_classes.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/parameter_buffer.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/shader_base.h"
#include "engine/rendering/shader_parameter_capture.h"
#include "engine/rendering/utility_rendering.h"
#include "tests/support/log_capture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

// The class's descriptor, built (not registered) in this program.
template <typename T, typename Parent = PBase> PClassDescriptor* descriptor()
{
    // Base classes come before the class itself. With the default Parent, PBase is constructed
    // twice, and tests ask for the same class repeatedly, so constructing a descriptor again has
    // to be harmless.
    constructClassDescriptor<PBase>();
    constructClassDescriptor<Parent>();
    constructClassDescriptor<T>();
    return getClassDescriptor<T>();
}

} // namespace

// Records that hold pointers take native sizes here: 8-byte pointers, 16-byte arrays.
TEST(ShaderBase, NativeSizesOfDefinitionsCapturesAndLocations)
{
    // These sizes are checked at compile time, so a member that changes one of them stops the
    // build instead of failing a test.
    static_assert(sizeof(PShaderParameterCaptureBufferLocation) == 2);
    static_assert(sizeof(PShaderParameterCaptureBufferLocationSize) == 4);
    static_assert(sizeof(PShaderParameterCaptureBufferLocationType) == 4);
    static_assert(sizeof(PShaderParameterCaptureBufferLocationTypeConstantBuffer) == 16);
    static_assert(sizeof(PShaderParameterDefinition) == 24);
    static_assert(sizeof(PShaderStreamDefinition) == 24);
    static_assert(sizeof(PShaderParameterCaptureBufferStream) == 24);
    static_assert(sizeof(PShaderParameterCaptureBufferTextureBase) == 16);
    static_assert(sizeof(PShaderParameterCaptureBufferTexture2D) == 24);
    static_assert(sizeof(PShaderPassParameterLocationTypes) == 32);
    static_assert(sizeof(PShaderPassBase) == 56);
    // The header of a parameter buffer: size word, variant pointer, definitions array.
    static_assert(sizeof(PParameterBuffer) == 32);
    // A texture slot: type code, buffer index, sampler, texture.
    const PShaderParameterCaptureBufferTexture2D slot;
    // Offsets are taken as address differences from the start of the object: the type code and the
    // buffer index fill the first 8 bytes, then come the two pointers.
    const auto* base = reinterpret_cast<const uint8_t*>(&slot);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&slot.m_samplerState) - base, 8);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&slot.m_texture) - base, 16);
}

TEST(ShaderBase, NewDefinitionsAndShadersHoldTheirDefaults)
{
    const PShaderParameterDefinition definition;
    // Type 70 has no capture class and data type 52 has no element type, as tests below show, so a
    // new definition names a plain value of no known type.
    EXPECT_EQ(definition.m_parameterType, 70);
    EXPECT_EQ(definition.m_dataType, 52);
    EXPECT_EQ(definition.m_arrayElementCount, 0);
    EXPECT_EQ(definition.m_name.c_str(), nullptr);
    EXPECT_EQ(definition.m_bufferLoc.m_offset, 0);
    EXPECT_EQ(definition.m_bufferLoc.m_size, 0);
    EXPECT_EQ(definition.m_constantBufferLocation, 0u);
    const PShader shader;
    // 15 sets the four lowest bits.
    EXPECT_EQ(shader.m_parameterBufferFrequenciesRequired, 15u);
    EXPECT_EQ(shader.m_passes.getCount(), 0u);
    EXPECT_EQ(shader.m_parameterBufferSize, 0u);
    const PShaderParameterCaptureBufferLocationTypeConstantBuffer constant;
    EXPECT_EQ(constant.m_type, 52);
    EXPECT_EQ(constant.m_size, 0u);
    EXPECT_EQ(PShaderParameterCaptureBufferLocationType().m_type, 52);
}

TEST(ShaderBase, StreamDefinitionsStartEmptyAlsoWhenAnArrayGrows)
{
    PArray<PShaderStreamDefinition> definitions;
    ASSERT_EQ(definitions.resize(1), Result::Ok);
    // Element 0 is marked so that the growth below can be seen to keep it while elements 1 and 2
    // start with their defaults.
    definitions.m_els[0].m_dataType = 3;
    definitions.m_els[0].m_index = 7;
    ASSERT_EQ(definitions.resize(3), Result::Ok);
    EXPECT_EQ(definitions.m_els[0].m_dataType, 3);
    for (uint32_t i = 1; i < 3; ++i) {
        const PShaderStreamDefinition& grown = definitions.m_els[i];
        EXPECT_EQ(grown.m_renderType, nullptr);
        EXPECT_EQ(grown.m_name.c_str(), nullptr);
        EXPECT_EQ(grown.m_bufferLoc.m_offset, 0);
        EXPECT_EQ(grown.m_bufferLoc.m_size, 0);
        EXPECT_EQ(grown.m_nameHash, 0);
        EXPECT_EQ(grown.m_dataType, 52);
        EXPECT_EQ(grown.m_index, 0);
    }

    // A name borrowed from loaded data becomes the copy's own text.
    static const char loaded[] = "POSITION";
    PShaderStreamDefinition source;
    // sizeof counts the terminator, so 9 bytes are lent. The name points into the array until it
    // is copied.
    ASSERT_EQ(source.m_name.setExternalBuffer(loaded, sizeof loaded), Result::Ok);
    source.m_nameHash = 0x1234;
    PShaderStreamDefinition copy;
    copy = source;
    EXPECT_STREQ(copy.m_name.c_str(), "POSITION");
    // The same text at another address shows that the copy does not depend on the loaded data.
    EXPECT_NE(copy.m_name.c_str(), loaded);
    // The hash is carried over as it stands, not worked out again from the name.
    EXPECT_EQ(copy.m_nameHash, 0x1234);
}

TEST(ShaderBase, AShaderFindsTheFirstStreamDefinitionOfARenderDataType)
{
    PGeometry::PRenderDataType position("POSITION", 0);
    PGeometry::PRenderDataType colour("COLOR", 0);
    PGeometry::PRenderDataType normal("NORMAL", 0);
    PShader shader;
    ASSERT_EQ(shader.m_streamDefinitionsForPasses.resize(3), Result::Ok);
    shader.m_streamDefinitionsForPasses.m_els[0].m_renderType = &position;
    shader.m_streamDefinitionsForPasses.m_els[1].m_renderType = &colour;
    shader.m_streamDefinitionsForPasses.m_els[2].m_renderType = &colour;
    // Elements 1 and 2 share a type, and the lower index wins.
    EXPECT_EQ(shader.findStreamDefinition(&colour), &shader.m_streamDefinitionsForPasses.m_els[1]);
    EXPECT_EQ(shader.findStreamDefinition(&normal), nullptr);
    // Each of the three definitions has a type, so a null type matches none of them.
    EXPECT_EQ(shader.findStreamDefinition(nullptr), nullptr);
}

TEST(ShaderBase, EachCaptureRecordCarriesItsTypeCodeAndPointsAtNothing)
{
    const PShaderParameterCaptureBufferTexture2D texture2D;
    // Each record class sets its own code on construction; the codes are the ones that
    // captureClassOf() takes in the next test.
    EXPECT_EQ(texture2D.m_parameterType, 66u);
    EXPECT_EQ(texture2D.m_textureBufferIndex, 0u);
    EXPECT_EQ(texture2D.m_samplerState, nullptr);
    EXPECT_EQ(texture2D.m_texture, nullptr);
    EXPECT_EQ(PShaderParameterCaptureBufferTexture3D().m_parameterType, 67u);
    EXPECT_EQ(PShaderParameterCaptureBufferTextureCubeMap().m_parameterType, 68u);
    EXPECT_EQ(PShaderParameterCaptureBufferSampler().m_parameterType, 71u);
    EXPECT_EQ(PShaderParameterCaptureBufferStructuredBuffer().m_parameterType, 72u);
    EXPECT_EQ(PShaderParameterCaptureBufferRWStructuredBuffer().m_parameterType, 73u);
    EXPECT_EQ(PShaderParameterCaptureConstantBuffer().m_parameterType, 74u);

    // The descriptor builds a base record that names no type.
    alignas(PShaderParameterCaptureBufferTextureBase) unsigned char memory[sizeof(PShaderParameterCaptureBufferTextureBase)];
    // The memory is filled with a pattern first, so the zero index and the null sampler must come
    // from the construction.
    std::memset(memory, 0xAB, sizeof memory);
    PClassDescriptor* base = descriptor<PShaderParameterCaptureBufferTextureBase>();
    ASSERT_TRUE(base->constructInPlace(memory));
    const auto* record = reinterpret_cast<const PShaderParameterCaptureBufferTextureBase*>(memory);
    // The base record holds 255, unlike the codes of the derived records above.
    EXPECT_EQ(record->m_parameterType, 255u);
    EXPECT_EQ(record->m_textureBufferIndex, 0u);
    EXPECT_EQ(record->m_samplerState, nullptr);
}

TEST(ShaderBase, ParameterTypesSelectTheirCaptureClasses)
{
    struct Case
    {
        uint32_t type;
        PClassDescriptor* capture;
    };
    // The descriptors are compared by address only, and this test constructs none of them. Types
    // 70 and 69 have no capture class and must give null.
    const Case cases[] = {
        {66, getClassDescriptor<PShaderParameterCaptureBufferTexture2D>()},
        {67, getClassDescriptor<PShaderParameterCaptureBufferTexture3D>()},
        {68, getClassDescriptor<PShaderParameterCaptureBufferTextureCubeMap>()},
        {71, getClassDescriptor<PShaderParameterCaptureBufferSampler>()},
        {72, getClassDescriptor<PShaderParameterCaptureBufferStructuredBuffer>()},
        {73, getClassDescriptor<PShaderParameterCaptureBufferRWStructuredBuffer>()},
        {74, getClassDescriptor<PShaderParameterCaptureConstantBuffer>()},
        {70, nullptr},
        {69, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(captureClassOf(c.type), c.capture) << c.type;
}

namespace {

// One tweakable parameter per case over a cleared block of `size` bytes.
class ParameterBufferTest : public ::testing::Test
{
protected:
    // Fills the variant first, because the buffer takes its size and definitions from it on
    // construction, then builds the buffer at the start of a zeroed block. The size must cover the
    // 32-byte header; values lie in the bytes behind it. Call it once per test: a second call
    // would lose the first block and resize the array that the first buffer borrows.
    PParameterBuffer* makeBuffer(uint16_t size, std::initializer_list<PShaderParameterDefinition> definitions)
    {
        variant.m_tweakableParameterBufferSize = size;
        EXPECT_EQ(variant.m_tweakableShaderParameterDefinitions.resize(uint32_t(definitions.size())), Result::Ok);
        uint32_t i = 0;
        for (const PShaderParameterDefinition& definition : definitions)
            variant.m_tweakableShaderParameterDefinitions.m_els[i++] = definition;
        block = engineAllocate(size, 16);
        // The constructor does not reach beyond the header, so the value area is cleared here.
        std::memset(block, 0, size);
        return new (block) PParameterBuffer(&variant);
    }

    // The buffer was built with placement new, so its destructor is called by hand before the
    // block is freed. The variant is a member and is still alive at this point.
    void TearDown() override
    {
        if (block) {
            static_cast<PParameterBuffer*>(block)->~PParameterBuffer();
            engineFree(block);
        }
    }

    // The defaults describe a plain value, type 70, of data type 3, which is four floats. The top
    // bits of size may carry light slot bits, as in 0xE010.
    static PShaderParameterDefinition definition(uint16_t offset, uint16_t size, uint8_t dataType = 3,
                                                 uint8_t parameterType = 70, uint16_t elements = 0)
    {
        PShaderParameterDefinition result;
        result.m_bufferLoc.m_offset = offset;
        result.m_bufferLoc.m_size = size;
        result.m_dataType = dataType;
        result.m_parameterType = parameterType;
        result.m_arrayElementCount = elements;
        return result;
    }

    PEffect effect;
    // Declared after the effect it is built over, so it is also destroyed before it.
    PEffectVariant variant{&effect};
    void* block = nullptr;
};

// What a header-children walk reports: "type x count @ offset" per child.
class ChildRecorder final : public PIChildClassVisitor
{
public:
    // Keeps the walked object's address so that children can be reported as offsets, which do not
    // change from run to run.
    explicit ChildRecorder(const void* object) : m_object(static_cast<const uint8_t*>(object)) {}
    void visitChild(void* address, uint32_t count, PType* type, uint32_t flags) override
    {
        // A child may come with a null address, which is written as "none"; subtracting from it
        // would give a meaningless offset.
        const std::string where =
            address ? std::to_string(static_cast<const uint8_t*>(address) - m_object) : std::string("none");
        children.push_back(std::string(type->getName()) + " x" + std::to_string(count) + " @" + where +
                           (flags ? " flags" : ""));
    }
    std::vector<std::string> children;

private:
    const uint8_t* m_object;
};

} // namespace

TEST_F(ParameterBufferTest, AValueHasAnAddressOnlyInsideTheBlockAndPastTheSizeWord)
{
    // The variant has no definitions here: valueAddress() goes by the definition it is handed,
    // listed or not.
    PParameterBuffer* buffer = makeBuffer(64, {});
    EXPECT_EQ(buffer->m_parameterBufferSize, 64u);
    EXPECT_EQ(buffer->m_effectVariant, &variant);
    const auto* base = reinterpret_cast<uint8_t*>(buffer);
    struct Case
    {
        uint16_t offset;
        uint16_t size;
        bool valid;
    };
    // The end is offset plus size without the top three bits: 48 + 16 = 64 just fits, 49 + 16 = 65
    // does not. In the last case 0xFFF0 + 16 = 65,536, which would wrap to 0 in 16 bits, so the
    // sum has to be formed in a wider type.
    const Case cases[] = {
        {2, 4, false},       // inside the size word
        {4, 4, true},        // the first byte after it
        {48, 16, true},      // ends exactly at the block's end
        {49, 16, false},     // one byte further
        {48, 0xE010, true},  // the light slot bits do not count: 16 bytes
        {49, 0xE010, false},
        {0xFFF0, 16, false}, // far outside
    };
    for (const Case& c : cases) {
        const PShaderParameterDefinition d = definition(c.offset, c.size);
        EXPECT_EQ(buffer->valueAddress(d), c.valid ? base + c.offset : nullptr) << c.offset << " " << c.size;
    }
}

TEST_F(ParameterBufferTest, SetParameterCopiesTheSizedValueOrRefusesNullAndOutsidePlaces)
{
    PParameterBuffer* buffer = makeBuffer(64, {});
    const float colour[5] = {0.25f, 0.5f, 0.75f, 1.0f, 9.0f};
    // 0xE010 without the light bits is 0x10, so four of the five floats are copied, to bytes 32 to
    // 47.
    const PShaderParameterDefinition inside = definition(32, 0xE010); // light bits set, 16 bytes
    ASSERT_EQ(PParameterBuffer::setParameter(buffer, &inside, colour), Result::Ok);
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer);
    EXPECT_EQ(std::memcmp(bytes + 32, colour, 16), 0);
    EXPECT_EQ(bytes[48], 0); // the fifth float stayed outside

    EXPECT_EQ(PParameterBuffer::setParameter(buffer, &inside, nullptr), Result::NullPointer);
    // 56 + 16 = 72 passes the end of the 64-byte block.
    const PShaderParameterDefinition outside = definition(56, 16);
    EXPECT_EQ(PParameterBuffer::setParameter(buffer, &outside, colour), Result::OutOfRange);
    // Offset 2 lies inside the size word; the check on the size at the end shows that the refused
    // call did not write there.
    const PShaderParameterDefinition inHeader = definition(2, 2);
    EXPECT_EQ(PParameterBuffer::setParameter(buffer, &inHeader, colour), Result::OutOfRange);
    EXPECT_EQ(buffer->m_parameterBufferSize, 64u);
}

TEST_F(ParameterBufferTest, ValuesAreReportedAsTypedChildrenAndUnknownTypesAreLoggedAndSkipped)
{
    // Data type 52 has no element type and parameter type 70 no capture class, so nothing tells
    // the walk what this value is. The name is set because the log message quotes it.
    PShaderParameterDefinition unknown = definition(40, 4, 52);
    unknown.m_name.assign("Mystery");
    PParameterBuffer* buffer = makeBuffer(
        256, {definition(32, 12, 2), definition(48, 192, 49, 70, 3), unknown, definition(240, 16, 52, 66),
              definition(2, 4, 0), definition(44, 2, 36)});
    EXPECT_EQ(buffer->m_tweakableShaderParameterDefinitions.getCount(), 6u);
    // The walk reports this class by name, so its descriptor is built beforehand.
    descriptor<PShaderParameterCaptureBufferTexture2D, PShaderParameterCaptureBufferTextureBase>();
    ChildRecorder recorder(buffer);
    vtest::LogCapture log;
    descriptor<PParameterBuffer, PParameterBufferBase>()->visitChildren(buffer, recorder);
    // Six definitions give five children. Data type 2 is three floats; type 49 is 16 floats, times
    // 3 elements makes 48; the fourth is known by its parameter type, 66, although its data type
    // is 52. The value at offset 2 is still reported, but without an address, and the unknown one
    // is left out. The order is that of the definitions.
    EXPECT_EQ(recorder.children,
              (std::vector<std::string>{"float x3 @32", "float x48 @48",
                                        "PShaderParameterCaptureBufferTexture2D x1 @240", "float x1 @none",
                                        "PChar x1 @44"}));
    EXPECT_TRUE(log.contains(MessageInfo, "Unknown parameter type and element count for Mystery\n"));

    // Teardown declines the values: nothing of the block is destroyed as a child.
    struct Declining final : PIChildClassVisitor
    {
        int visits = 0;
        void visitChild(void*, uint32_t, PType*, uint32_t) override { ++visits; }
        bool skipsHeaderChildren() const override { return true; }
    } decline;
    // visitValues() asks the visitor first, and its answer of true ends the walk before the first
    // child.
    buffer->visitValues(decline);
    EXPECT_EQ(decline.visits, 0);
}

// The buffer only borrows the variant's definitions; ASan reports a double free otherwise.
TEST_F(ParameterBufferTest, ABufferBorrowsItsVariantsDefinitionsAndNeverFreesThem)
{
    PParameterBuffer* buffer =
        makeBuffer(64, {definition(16, 4), definition(20, 4), definition(24, 4), definition(28, 4)});
    EXPECT_EQ(buffer->m_tweakableShaderParameterDefinitions.getCount(), 4u);
    // The count word carries the not-owned bit next to the number, and getCount() above returns
    // the number without it. With the bit set, the buffer's array leaves the variant's storage
    // alone when it is destroyed.
    EXPECT_EQ(buffer->m_tweakableShaderParameterDefinitions.m_count, 4u | kArrayNotOwned);
    EXPECT_EQ(buffer->m_tweakableShaderParameterDefinitions.m_els, variant.m_tweakableShaderParameterDefinitions.m_els);

    // A stored count word without the not-owned bit is corrected after loading.
    buffer->m_tweakableShaderParameterDefinitions.m_count = 2;
    // The list is laid over the existing block as if it held one loaded buffer. Both flags are
    // cleared because the fixture destroys the buffer and frees the block itself.
    PInstanceList list(nullptr, descriptor<PParameterBuffer, PParameterBufferBase>());
    ASSERT_TRUE(list.setStorage(1, sizeof(PParameterBuffer), block));
    list.m_ownsStorage = 0;
    list.m_objectsConstructed = 0;
    // The fixup is called directly below, so the flag that announces it is checked separately.
    EXPECT_TRUE(getClassDescriptor<PParameterBuffer>()->getFlags() & ClassFlags::FixupAfterLoad);
    ASSERT_EQ(getClassDescriptor<PParameterBuffer>()->postLoadFixup(&list), Result::Ok);
    // The wrong count of 2 is replaced by the variant's 4, and the bit is back.
    EXPECT_EQ(buffer->m_tweakableShaderParameterDefinitions.m_count, 4u | kArrayNotOwned);
}

TEST(ShaderPassBase, ANewPassBindsNothingAndSelectsNoEntries)
{
    const PShaderPass pass;
    EXPECT_EQ(pass.m_vertexProgram, nullptr);
    EXPECT_EQ(pass.m_fragmentProgram, nullptr);
    EXPECT_EQ(pass.m_geometryProgram, nullptr);
    EXPECT_EQ(pass.m_computeProgram, nullptr);
    EXPECT_EQ(pass.m_streamLocations.getCount(), 0u);
    EXPECT_EQ(pass.m_state.m_importantState, 0u);
    EXPECT_EQ(PShaderPassStateBase().m_importantState, 0u);
    for (const PShaderPassParameterLocationTypes* table :
         {&pass.m_vertexParameterLocation, &pass.m_fragmentParameterLocation, &pass.m_vertexTexParameterLocation,
          &pass.m_fragmentTexParameterLocation}) {
        // Each table divides its locations into four groups, each given by a start and a count.
        for (uint32_t group = 0; group < 4; ++group) {
            EXPECT_EQ(table->m_parameterCount[group], 0);
            EXPECT_EQ(table->m_parameterStart[group], 0);
        }
        EXPECT_EQ(table->m_parameterLocations.getCount(), 0u);
    }
}

TEST(ShaderPassBase, ACopyOwnsFreshLocationStorageAndLeavesTheProgramsAlone)
{
    // The storage lies outside the pass and is lent to it, so neither the pass nor its copy may
    // free it.
    static PShaderParameterCaptureBufferLocation loaded[3];
    loaded[0].m_offset = 0;
    loaded[1].m_offset = 24;
    loaded[2].m_offset = 48;
    PString code;
    PShaderVertexProgram program(code);
    PShaderPass source;
    source.m_firstWord = 0xC0FFEE;
    source.m_vertexProgram = &program;
    source.m_streamLocations.setExternalStorage(loaded, 3);
    source.m_state.m_importantState = RenderStateBlend;
    // Group 2 starts at entry 1 and has two entries, 1 and 2, out of the three made below.
    source.m_fragmentTexParameterLocation.m_parameterStart[2] = 1;
    source.m_fragmentTexParameterLocation.m_parameterCount[2] = 2;
    ASSERT_EQ(source.m_fragmentTexParameterLocation.m_parameterLocations.resize(3), Result::Ok);
    source.m_fragmentTexParameterLocation.m_parameterLocations.m_els[2].m_offset = 96;
    {
        // The copy lives in an inner block so that its destruction is over before the source is
        // checked again.
        const PShaderPass copy(source);
        EXPECT_EQ(copy.m_firstWord, 0xC0FFEEu);
        // Programs are shared by pointer; only the location arrays are duplicated.
        EXPECT_EQ(copy.m_vertexProgram, &program);
        // A bare 3, without the not-owned bit, means that the copy has its own storage, although
        // the source only borrowed.
        EXPECT_EQ(copy.m_streamLocations.m_count, 3u); // owned
        EXPECT_NE(copy.m_streamLocations.m_els, loaded);
        EXPECT_EQ(copy.m_streamLocations.m_els[2].m_offset, 48);
        EXPECT_EQ(copy.m_state.m_importantState, RenderStateBlend);
        const PShaderPassParameterLocationTypes& table = copy.m_fragmentTexParameterLocation;
        EXPECT_EQ(table.m_parameterStart[2], 1);
        EXPECT_EQ(table.m_parameterCount[2], 2);
        EXPECT_NE(table.m_parameterLocations.m_els, source.m_fragmentTexParameterLocation.m_parameterLocations.m_els);
        // Indexes within a group count from its start: 1 + 1 = 2, the entry whose offset was set
        // to 96.
        EXPECT_EQ(table.groupEntries(2)[1].m_offset, 96);
    }
    // The copy is gone: the borrowed storage and the program are untouched.
    EXPECT_EQ(source.m_streamLocations.m_els, loaded);
    EXPECT_EQ(loaded[1].m_offset, 24);
    EXPECT_EQ(program.m_binding.m_cgProgram, nullptr);
}

TEST(ShaderBase, DataTypesGiveTheirElementTypeAndCount)
{
    struct Case
    {
        uint32_t dataType;
        const char* element;
        uint32_t count;
    };
    // Element names are those of the type objects, and the count is the number of elements in one
    // value, so type 42 is three PUInt16. The last three rows have no element type and must be
    // refused.
    const Case cases[] = {{0, "float", 1},    {3, "float", 4},     {5, "PUInt16", 2},  {11, "PUInt32", 4},
                          {15, "PUInt16", 4}, {16, "PUInt8", 1},   {31, "PInt32", 4},  {34, "PInt16", 3},
                          {36, "PChar", 1},   {42, "PUInt16", 3},  {48, "float", 12}, {49, "float", 16},
                          {50, "PUInt32", 1}, {20, nullptr, 0},    {52, nullptr, 0},   {51, nullptr, 0}};
    for (const Case& c : cases) {
        PType* element = nullptr;
        uint32_t count = 0;
        EXPECT_EQ(dataTypeElements(c.dataType, &element, &count), c.element != nullptr) << c.dataType;
        // For a refused type only the return value is checked, not what the two outputs hold.
        if (c.element) {
            EXPECT_STREQ(element->getName(), c.element) << c.dataType;
            EXPECT_EQ(count, c.count) << c.dataType;
        }
    }
}
