/*
 * Feeds hand-built parameter definitions, lights, bones and matrices to the two value writers and
 * reads the resulting bytes back as floats. Each definition pairs type codes with a byte offset
 * and size inside one raw block, and the writer fills the block at those places. Blocks start
 * filled with 0xAB, so a byte that was left alone can be told from one written as zero.
 */
#include "engine/rendering/draw_parameters.h"

#include "engine/rendering/extras_interface.h"
#include "engine/rendering/geometry_base.h"
#include "engine/rendering/light.h"
#include "engine/rendering/mesh_instance.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;
using Vectormath::Scalar::Aos::Matrix4;

namespace {

PShaderParameterDefinition definition(uint8_t parameterType, uint8_t dataType, uint16_t offset, uint16_t size)
{
    PShaderParameterDefinition result;
    result.m_parameterType = parameterType;
    result.m_dataType = dataType;
    result.m_bufferLoc.m_offset = offset;
    result.m_bufferLoc.m_size = size;
    return result;
}

// Copies with memcpy because the block is plain bytes with no float alignment promised. Nothing
// checks the range: offset plus four bytes per value must stay inside the block.
std::vector<float> floatsAt(const std::vector<uint8_t>& block, uint32_t offset, uint32_t count)
{
    std::vector<float> values(count);
    std::memcpy(values.data(), block.data() + offset, count * sizeof(float));
    return values;
}

// With every matrix the identity, the expected numbers depend on the light or bone data alone.
PDrawMatrices identityMatrices()
{
    const Matrix4 identity = Matrix4::identity();
    return {identity, identity, identity, identity, identity};
}

} // namespace

TEST(ShaderValues, ALightOfTheDefaultRangeAttenuatesOverTheFixedFarRange)
{
    PLight light;
    light.m_color = {0.5f, 0.25f, 1.0f, 1.0f};
    light.m_intensity = 2.0f;
    PMeshSegmentContext lights;
    lights.m_lights[0] = &light;
    lights.m_lightCount = 1;
    PArray<PShaderParameterDefinition> definitions;
    ASSERT_EQ(definitions.resize(4), Result::Ok);
    definitions.m_els[0] = definition(0xc3, 3, 16, 16);
    definitions.m_els[1] = definition(0xc2, 3, 32, 16);
    // Light slot 1 is empty: its colour reads as zeros.
    definitions.m_els[2] = definition(0xc0, 3, 48, uint16_t(16 | (1 << 13)));
    // Past the block: nothing is written.
    definitions.m_els[3] = definition(0xc0, 3, 72, 16);
    // The block has 80 bytes but the writer is told 64, so byte 72 can be read back to show that
    // the last definition was skipped.
    std::vector<uint8_t> block(80, 0xAB);
    writeShaderValues(block.data(), 64, definitions, identityMatrices(), PParameterContext{}, lights);
    EXPECT_EQ(floatsAt(block, 16, 4), (std::vector<float>{99999.0f, 100000.0f, 0.0f, -100000.0f}));
    // The colour is scaled by the intensity of 2, alpha included: 0.5, 0.25, 1, 1 becomes 1, 0.5,
    // 2, 2.
    EXPECT_EQ(floatsAt(block, 32, 4), (std::vector<float>{1.0f, 0.5f, 2.0f, 2.0f}));
    EXPECT_EQ(floatsAt(block, 48, 4), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(block[72], 0xAB);

    // A finite range: (inner, outer, 1 / (outer - inner), -inner / (outer - inner)).
    light.setRange(2.0f, 6.0f);
    writeShaderValues(block.data(), 64, definitions, identityMatrices(), PParameterContext{}, lights);
    // With inner 2 and outer 6 the span is 4, giving 1 / 4 = 0.25 and -2 / 4 = -0.5.
    EXPECT_EQ(floatsAt(block, 16, 4), (std::vector<float>{2.0f, 6.0f, 0.25f, -0.5f}));
}

TEST(InstanceValues, BoneTransformsFillTheirRoomAndEndWithAMarkerWordWhenShort)
{
    // Room for 8 matrices of 4x3 rows, 5 bones each from pose matrix 1 and skeleton matrix 0.
    PGeometry::PMeshSegmentBase segment;
    ASSERT_EQ(segment.m_skinBones.resize(5), Result::Ok);
    for (uint32_t j = 0; j < 5; ++j) {
        segment.m_skinBones.m_els[j].m_hierarchyMatrixIndex = uint16_t(j % 2);
        segment.m_skinBones.m_els[j].m_skeletonMatrixIndex = 0;
    }
    PMatrix4 skeleton{Matrix4::identity()};
    // Element 12 is the x translation of a column-major matrix. The block holds rows, so the 3
    // turns up as the fourth float of each bone's first row.
    skeleton.m_elements[12] = 3.0f; // a translation in x
    const PMatrix4 pose[3] = {PMatrix4(Matrix4::identity()), PMatrix4(Matrix4::identity()),
                              PMatrix4(Matrix4::identity())};
    PMeshArrays mesh{};
    mesh.skeletonMatrices = &skeleton;
    mesh.skeletonMatrixCount = 1;
    PParameterContext context;
    context.m_meshSegment = &segment;
    PArray<PShaderParameterDefinition> definitions;
    ASSERT_EQ(definitions.resize(2), Result::Ok);
    definitions.m_els[0] = definition(0x8f, 48, 16, 8 * 48);
    definitions.m_els[1] = definition(0x8e, 0, 4, 4);
    std::vector<uint8_t> block(16 + 8 * 48, 0xAB);
    writeInstanceValues(block.data(), uint32_t(block.size()), definitions, identityMatrices(), context, mesh, pose, 2);
    for (uint32_t j = 0; j < 5; ++j)
        EXPECT_EQ(floatsAt(block, 16 + j * 48, 12),
                  (std::vector<float>{1, 0, 0, 3, 0, 1, 0, 0, 0, 0, 1, 0}))
            << j;
    // Five bones of 48 bytes end at 16 + 240 = 256. The marker takes bytes 256 to 259, and byte
    // 260 must still hold the fill.
    uint32_t marker;
    std::memcpy(&marker, block.data() + 16 + 5 * 48, sizeof(marker));
    EXPECT_EQ(marker, 0xFFFFFFFFu);
    EXPECT_EQ(block[16 + 5 * 48 + 4], 0xAB);
    EXPECT_EQ(floatsAt(block, 4, 1), std::vector<float>{1.0f});
}
