/*
 * Checks how shader parameters are packed into one buffer after a given start offset. Each table
 * row is turned into an array of definitions, packed, and compared by offset, size and total.
 * Large values are placed first on their alignment, and smaller ones go into the gap this leaves
 * or else after the large ones.
 */
#include "engine/rendering/parameter_layout.h"
#include "engine/rendering/shader_base.h"
#include "engine/rendering/shader_parameter_capture.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

struct PValue
{
    // Either a plain value, whose size comes from dataType, or a captured resource, which takes
    // the size of its capture record.
    uint8_t parameterType;
    uint8_t dataType;
    // Zero means a single value, not an empty one.
    uint16_t arrayCount;
};

constexpr uint8_t kPlain = PShaderParameterDefinition::kPlainValue;
constexpr uint8_t kFloat = 0, kFloat2 = 1, kFloat3 = 2, kFloat4 = 3;

struct PLayoutCase
{
    const char* what;
    // Bytes already taken in front; the total counts from zero and so includes them.
    uint32_t start;
    std::vector<PValue> values;
    std::vector<uint16_t> offsets; // in definition order
    std::vector<uint16_t> sizes;
    uint32_t total;
};

} // namespace

TEST(ParameterLayout, LargeValuesGoFirstAndSmallOnesFillTheAlignmentGaps)
{
    const uint16_t texture = sizeof(PShaderParameterCaptureBufferTexture2D);
    // In the case with several small values the float4 takes 16 to 32, leaving 4 to 16 open. The
    // last float goes to 4 and the other to 8, so only 4 bytes remain; the float2 needs 8 and goes
    // to 32, for a total of 40.
    const PLayoutCase cases[] = {
        {"a float2 fills the gap before a matrix", 8, {{kPlain, DataTypeFloat4x4, 0}, {kPlain, kFloat2, 0}},
         {16, 8}, {64, 8}, 80},
        {"an array multiplies the size", 0, {{kPlain, kFloat4, 3}}, {0}, {48}, 48},
        {"equal sizes: the later definition first", 0, {{kPlain, kFloat4, 0}, {kPlain, kFloat4, 0}},
         {16, 0}, {16, 16}, 32},
        {"a float3 fits the gap exactly", 4, {{kPlain, kFloat4, 0}, {kPlain, kFloat3, 0}}, {16, 4}, {16, 12}, 32},
        {"a gap no value fits stays open", 4, {{kPlain, kFloat4, 0}, {kPlain, DataTypeFloat4x4, 0}}, {80, 16}, {16, 64}, 96},
        {"several small values close one gap", 4, {{kPlain, kFloat4, 0}, {kPlain, kFloat, 0}, {kPlain, kFloat2, 0}, {kPlain, kFloat, 0}},
         {16, 8, 32, 4}, {16, 4, 8, 4}, 40},
        {"a texture takes its capture record", 32, {{CaptureTexture2D, DataTypeNone, 0}, {kPlain, kFloat, 0}},
         {32, uint16_t(32 + texture)}, {texture, 4}, uint32_t(32 + texture + 4)},
        {"no definitions", 12, {}, {}, {}, 12},
    };
    for (const PLayoutCase& test : cases) {
        std::vector<PShaderParameterDefinition> definitions(test.values.size());
        for (size_t i = 0; i < definitions.size(); ++i) {
            definitions[i].m_parameterType = test.values[i].parameterType;
            definitions[i].m_dataType = test.values[i].dataType;
            definitions[i].m_arrayElementCount = test.values[i].arrayCount;
            definitions[i].m_bufferLoc.m_size = 0x2000; // a light slot's bit survives
        }
        uint32_t total = 0;
        ASSERT_EQ(packParameterLayout(test.start, definitions.data(), uint32_t(definitions.size()), &total), Result::Ok)
            << test.what;
        EXPECT_EQ(total, test.total) << test.what;
        for (size_t i = 0; i < definitions.size(); ++i) {
            EXPECT_EQ(definitions[i].m_bufferLoc.m_offset, test.offsets[i]) << test.what << " " << i;
            EXPECT_EQ(definitions[i].m_bufferLoc.byteSize(), test.sizes[i]) << test.what << " " << i;
            // The top three bits of m_size are flags that share the word with the byte count, so
            // packing has to write the size without clearing them.
            EXPECT_EQ(definitions[i].m_bufferLoc.m_size & 0xE000, 0x2000) << test.what << " " << i;
        }
    }
}

TEST(ParameterLayout, NullDefinitionsWithACountAreRefused)
{
    // A value that no packing here would give, so an unwanted write on failure shows.
    uint32_t total = 7;
    EXPECT_EQ(packParameterLayout(0, nullptr, 2, &total), Result::NullPointer);
    EXPECT_EQ(total, 7u);
    // Null is accepted when the count is zero, and the total is then just the start offset.
    EXPECT_EQ(packParameterLayout(8, nullptr, 0, &total), Result::Ok);
    EXPECT_EQ(total, 8u);
}
