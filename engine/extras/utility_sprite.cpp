/*
 * Registers the sprite classes and builds, on demand, the quad that sprites share. The mesh gets
 * one segment whose corner and index data are copied into mapped GL buffers. The finished mesh is
 * kept in the module and returned on later calls until it is released, which terminate() also
 * does.
 */
#include "engine/extras/utility_sprite.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/extras/sprite.h"
#include "engine/rendering/render_data_type.h"

namespace Vudad::PSprite {

namespace {

constexpr int32_t kTriangleStrip = 3;
constexpr uint8_t kFloat2 = 1;
// As a strip, corners 0, 1, 2 form the left-hand triangle and 1, 2, 3 the other, sharing the
// diagonal between corners 1 and 2.
constexpr float kCorners[8] = {-0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f, -0.5f};
constexpr uint16_t kIndices[4] = {0, 1, 2, 3};

// Writes the bytes into the block's next record, which becomes its current one.
template <typename Block> PResult fill(Block& block, const void* bytes, uint32_t size)
{
    PGeometry::PBufferMapping mapping;
    if (PResult result = block.mapNextBuffer(&mapping))
        return result;
    // Nothing here compares size with the mapped record, so the block must be laid out for at
    // least that many bytes beforehand.
    std::memcpy(mapping.m_data, bytes, size);
    return block.unmapNextBuffer();
}

PResult buildQuadSegment(PGeometry::PMeshSegment& segment)
{
    segment.m_primitiveType = kTriangleStrip;
    if (PResult result = segment.m_vertexData.resize(1))
        return result;
    PGeometry::PDataBlockGL& vertices = segment.m_vertexData.m_els[0];
    // Four vertices of 8 bytes make 32, exactly the size of kCorners; the one stream asked for is
    // described next.
    if (PResult result = vertices.setLayout(sizeof(float) * 2, 4, 1))
        return result;
    PGeometry::PVertexStream& corner = vertices.m_streams.m_els[0];
    corner.m_offset = 0;
    corner.m_renderDataType = PGeometry::findBuiltInRenderDataType("Vertex");
    corner.m_type = kFloat2;
    corner.m_streamSet = 0;
    if (PResult result = fill(vertices, kCorners, sizeof(kCorners)))
        return result;

    PGeometry::PIndexDataBlockGL& indices = segment.m_indexData;
    // These describe kIndices by hand: four entries, values 0 to 3, 8 bytes in all. Change them
    // together with the array.
    indices.m_elementCount = 4;
    indices.m_minimumIndex = 0;
    indices.m_maximumIndex = 3;
    indices.m_dataSize = sizeof(kIndices);
    return fill(indices, kIndices, sizeof(kIndices));
}

} // namespace

PResult PUtilitySprite::initialize()
{
    runClassRegistrations({
        getClassDescriptor<PSpriteCollection>(),
        getClassDescriptor<PSpriteAttributes>(),
        getClassDescriptor<PSubTextureInfo>(),
        getClassDescriptor<PTextureAtlasInfo>(),
        getClassDescriptor<PSpriteAnimationInfo>(),
        getClassDescriptor<PSpriteAnimationInfoInstance>(),
    });
    return Result::Ok;
}

PResult PUtilitySprite::terminate()
{
    releaseQuadMesh();
    return Result::Ok;
}

// A segment in the mesh is the sign that it is already built. Every failure must therefore empty
// the mesh before returning, or the next call would hand out a half-built quad.
PGeometry::PMesh* PUtilitySprite::buildSpriteQuad()
{
    if (m_quadMesh.m_meshSegments.getCount() != 0)
        return &m_quadMesh;
    // Each later step runs only if the ones before it succeeded, so the message reports the first
    // failure.
    PResult result = m_quadMesh.m_meshSegments.resize(1);
    if (result == Result::Ok)
        result = buildQuadSegment(m_quadMesh.m_meshSegments.m_els[0]);
    if (result == Result::Ok)
        return &m_quadMesh;
    printMessage(MessageError, "The sprite quad mesh could not be built: %s\n", describeResult(result));
    releaseQuadMesh();
    return nullptr;
}

} // namespace Vudad::PSprite
