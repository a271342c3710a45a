/*
 * Checks, on a GL device, which object deletes the buffers behind copied mesh segments, what the
 * sprite quad holds, and how a sprite collection uploads its records. GL traffic is judged from
 * the call list that calls() returns, buffer contents by reading them back from GL. The sprite
 * collection tests start out mapped: SetUp sizes the arrays and the data block and calls map(),
 * the test edits sprites by id, and unmap() uploads them and refreshes the bounds of the mesh
 * instance.
 */
#include "engine/core/render_context_lock.h"
#include "engine/extras/mesh.h"
#include "engine/extras/sprite.h"
#include "engine/extras/utility_sprite.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/mesh_instance.h"
#include "tests/engine/rendering/gl/gl_test_support.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace Vudad;
using namespace Vudad::PGeometry;
using namespace Vudad::PSprite;
using vtest::glCall;
using Calls = std::vector<std::string>;

namespace {

const void* const kNull = nullptr;
// An arbitrary non-null pointer for expected calls in which the engine passes an array whose
// address a test cannot know.
const void* const kSome = &kNull;

// Counts calls that delete a single buffer; one glDeleteBuffers call for several names would not
// match the expected text.
long deletes(const Calls& calls)
{
    return std::count(calls.begin(), calls.end(), glCall("glDeleteBuffers", 1, kSome));
}

bool isBuffer(uint32_t name)
{
    // GL is called directly here, so the render context lock is held until the function returns.
    PRenderContextLock lock;
    // GL also answers false for a name that was generated but never bound, so the tests that
    // depend on ownership count the deletes as well.
    return vtest::glFunction<PFNGLISBUFFERPROC>("glIsBuffer")(name);
}

class GeometryGL : public vtest::GLDeviceTest
{
protected:
    // The bytes of a block's current buffer.
    template <typename Block> std::vector<uint8_t> currentContents(Block& block, uint32_t size)
    {
        // Starts out as zeros. If size runs past the buffer, GL raises an error and writes
        // nothing, so the zeros are what the caller compares.
        std::vector<uint8_t> bytes(size);
        PRenderContextLock lock;
        // Index buffers are read through GL_ARRAY_BUFFER too: a GL buffer is not tied to one
        // target, and this one leaves the vertex array's element binding alone. The previous array
        // binding is not restored.
        vtest::glFunction<PFNGLBINDBUFFERPROC>("glBindBuffer")(GL_ARRAY_BUFFER,
                                                              block.buffer(block.m_currentBufferIndex).m_glName);
        vtest::glFunction<PFNGLGETBUFFERSUBDATAPROC>("glGetBufferSubData")(GL_ARRAY_BUFFER, 0, size, bytes.data());
        return bytes;
    }
};

std::unique_ptr<PMeshSegment> segmentWithBuffers()
{
    // Ends up with three buffers: two vertex blocks of 4 elements at a stride of 16, and one index
    // block of 8 bytes.
    auto segment = std::make_unique<PMeshSegment>();
    EXPECT_EQ(segment->m_vertexData.resize(2), Result::Ok);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(segment->m_vertexData.m_els[i].setLayout(16, 4, 1), Result::Ok);
        EXPECT_EQ(segment->m_vertexData.m_els[i].create(), Result::Ok);
    }
    segment->m_indexData.m_dataSize = 8;
    EXPECT_EQ(segment->m_indexData.create(), Result::Ok);
    return segment;
}

// Takes buffer 0 of each block, in a fixed order, so that the lists of two segments can be
// compared directly.
std::vector<uint32_t> bufferNames(PMeshSegment& segment)
{
    return {segment.m_vertexData.m_els[0].buffer(0).m_glName, segment.m_vertexData.m_els[1].buffer(0).m_glName,
            segment.m_indexData.buffer(0).m_glName};
}

} // namespace

// A copy names its source's buffers; whichever goes first, each buffer is deleted once.
TEST_F(GeometryGL, EveryBufferOfACopiedSegmentIsDeletedOnce)
{
    // Both orders of destruction are run, since a mistake in ownership may show in just one of
    // them.
    for (bool sourceFirst : {true, false}) {
        auto source = segmentWithBuffers();
        auto copy = std::make_unique<PMeshSegment>(*source);
        // Taken while both segments exist; the names are needed after the segments are gone.
        const std::vector<uint32_t> names = bufferNames(*source);
        EXPECT_EQ(bufferNames(*copy), names);
        // References to the owning pointers, so reset() below really destroys the source or the
        // copy.
        std::unique_ptr<PMeshSegment>& first = sourceFirst ? source : copy;
        std::unique_ptr<PMeshSegment>& second = sourceFirst ? copy : source;
        const Calls firstCalls = calls([&] { first.reset(); });
        const Calls secondCalls = calls([&] { second.reset(); });
        EXPECT_EQ(deletes(firstCalls) + deletes(secondCalls), 3) << sourceFirst;
        // The source is the owner: its destruction makes the 3 deletes (two vertex buffers, one
        // index buffer) in either order, which leaves none for the copy.
        EXPECT_EQ(deletes(sourceFirst ? firstCalls : secondCalls), 3) << sourceFirst;
        for (uint32_t name : names)
            EXPECT_FALSE(isBuffer(name)) << name;
    }
}

// Gives the values in their in-memory form, ready to compare with what currentContents() read.
template <typename T> std::vector<uint8_t> bytesOf(std::initializer_list<T> values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

// The quad is built once, with its data in its own buffers, and built again after a release.
TEST_F(GeometryGL, TheSpriteQuadIsOneStripOfFourCornersBuiltOnce)
{
    PUtilitySprite sprites;
    // The second round runs after releaseQuadMesh() and shows that the quad can be built again
    // with the same contents.
    for (int round = 0; round < 2; ++round) {
        PMesh* mesh = sprites.buildSpriteQuad();
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->m_meshSegments.getCount(), 1u);
        PMeshSegment& segment = mesh->m_meshSegments.m_els[0];
        EXPECT_EQ(segment.m_primitiveType, 3);
        ASSERT_EQ(segment.m_vertexData.getCount(), 1u);
        PDataBlockGL& vertices = segment.m_vertexData.m_els[0];
        EXPECT_EQ(vertices.m_stride, 8u);
        EXPECT_EQ(vertices.m_elementCount, 4u);
        ASSERT_EQ(vertices.m_streams.getCount(), 1u);
        const PVertexStream& corner = vertices.m_streams.m_els[0];
        EXPECT_EQ(corner.m_offset, 0u);
        EXPECT_EQ(corner.m_type, 1); // two floats
        ASSERT_NE(corner.m_renderDataType, nullptr);
        EXPECT_STREQ(corner.m_renderDataType->getName(), "Vertex");
        // 4 corners of 8 bytes make 32. The strip goes top left, bottom left, top right, bottom
        // right, so its two triangles fill a unit square centred on the origin.
        EXPECT_EQ(currentContents(vertices, 32),
                  bytesOf<float>({-0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f, -0.5f}));
        PIndexDataBlockGL& indices = segment.m_indexData;
        EXPECT_EQ(indices.m_elementCount, 4u);
        EXPECT_EQ(indices.m_type, PIndexDataBlockBase::kDefaultIndexType); // 16-bit
        EXPECT_EQ(indices.m_maximumIndex, 3u);
        EXPECT_EQ(currentContents(indices, 8), bytesOf<uint16_t>({0, 1, 2, 3}));

        // While the quad exists, a second request returns the same mesh and makes no GL call.
        const Calls again = calls([&] { EXPECT_EQ(sprites.buildSpriteQuad(), mesh); });
        EXPECT_TRUE(again.empty());
        // Copied out before the release, because vertices and indices refer into the segment that
        // the release removes.
        const uint32_t names[] = {vertices.buffer(0).m_glName, indices.buffer(0).m_glName};
        sprites.releaseQuadMesh();
        // The mesh object can still be read after the release; it has merely lost its segments.
        EXPECT_EQ(mesh->m_meshSegments.getCount(), 0u);
        for (uint32_t name : names)
            EXPECT_FALSE(isBuffer(name)) << name;
    }
}

class SpriteCollectionGL : public GeometryGL
{
protected:
    void SetUp() override
    {
        GeometryGL::SetUp();
        // The capacity, both index maps, the storage and the block's layout below agree on 4
        // sprites.
        collection.m_maxSpriteCount = 4;
        ASSERT_EQ(collection.m_indexMap.resize(4), Result::Ok);
        ASSERT_EQ(collection.m_reverseIndexMap.resize(4), Result::Ok);
        ASSERT_EQ(collection.m_spriteStorage.resize(4), Result::Ok);
        ASSERT_EQ(collection.m_instanceSegment.m_vertexData.resize(1), Result::Ok);
        ASSERT_EQ(block().setLayout(sizeof(PSpriteAttributes), 4, 0), Result::Ok);
        ASSERT_EQ(collection.removeAllSprites(), Result::Ok);
        collection.m_meshInstance = &instance;
        instance.m_bounds = &bounds;
        // A marker that no test's sprites produce, so a test can tell whether unmap() wrote the
        // bounds.
        bounds.m_size[0] = 123.0f;
        ASSERT_EQ(collection.map(), Result::Ok);
    }
    // The collection's buffers and sampler object go while the device is up.
    void TearDown() override
    {
        // From here on collection refers to a destroyed object, so neither it nor block() may be
        // used again.
        owned.reset();
        GeometryGL::TearDown();
    }
    PDataBlockGL& block() { return collection.m_instanceSegment.m_vertexData.m_els[0]; }
    // Sprites with these depths; each one's x is its id.
    void addSprites(std::initializer_list<float> depths)
    {
        // With x equal to the id, an uploaded record still tells which sprite it came from after
        // sorting.
        for (float depth : depths) {
            const int32_t id = collection.addSprite();
            ASSERT_GE(id, 0);
            ASSERT_EQ(collection.setDepth(uint32_t(id), depth), Result::Ok);
            ASSERT_EQ(collection.setPosition(uint32_t(id), float(id), 0.0f), Result::Ok);
        }
    }
    std::vector<PSpriteAttributes> uploaded(uint32_t count)
    {
        const std::vector<uint8_t> bytes = currentContents(block(), count * sizeof(PSpriteAttributes));
        std::vector<PSpriteAttributes> records(count);
        std::memcpy(records.data(), bytes.data(), bytes.size());
        return records;
    }

    // Must be declared before collection: members are initialised in declaration order, and the
    // reference is bound to what this one points to.
    std::unique_ptr<PSpriteCollection> owned = std::make_unique<PSpriteCollection>();
    PSpriteCollection& collection = *owned;
    PRendering::PMeshInstance instance{nullptr};
    PRendering::PMeshInstanceBounds bounds;
};

TEST_F(SpriteCollectionGL, TheUploadIsSortedByDepthWhileIdsKeepTheirRecords)
{
    collection.m_sort = true;
    // Ids 0, 1 and 2 get depths 5, -10 and 0, so the upload order by rising depth is 1, 2, 0 and
    // the first record has x = 1.
    addSprites({5.0f, -10.0f, 0.0f});
    ASSERT_EQ(collection.unmap(), Result::Ok);
    EXPECT_EQ(collection.m_sprites, nullptr);
    EXPECT_EQ(block().m_elementCount, 3u);
    const std::vector<PSpriteAttributes> records = uploaded(3);
    EXPECT_EQ(records[0].m_depth, -10.0f);
    EXPECT_EQ(records[1].m_depth, 0.0f);
    EXPECT_EQ(records[2].m_depth, 5.0f);
    EXPECT_EQ(records[0].m_posX, 1.0f);
    // The sort shows up in the uploaded buffer alone: storage and index map stay in id order, so
    // an id held by a caller still reaches its own record.
    for (uint32_t id = 0; id < 3; ++id) {
        EXPECT_EQ(collection.m_indexMap.m_els[id], id);
        EXPECT_EQ(collection.m_spriteStorage.m_els[id].m_posX, float(id));
    }
}

TEST_F(SpriteCollectionGL, TheBoundsCoverTheUnrotatedSprites)
{
    for (float angle : {0.0f, 0.7f}) {
        // SetUp has already mapped the collection, so the first round also maps one that is
        // mapped; the second maps it again after unmap().
        ASSERT_EQ(collection.map(), Result::Ok);
        ASSERT_EQ(collection.removeAllSprites(), Result::Ok);
        const uint32_t id = uint32_t(collection.addSprite());
        ASSERT_EQ(collection.setPosition(id, 10, 20), Result::Ok);
        ASSERT_EQ(collection.setSpriteSize(id, 4, 6), Result::Ok);
        ASSERT_EQ(collection.setRotation(id, angle), Result::Ok);
        ASSERT_EQ(collection.unmap(), Result::Ok);
        // The position is the sprite's centre: 10 - 4/2 = 8 and 20 - 6/2 = 17. No depth is set
        // here, and z comes out as -10 with no extent. The angle of 0.7 changes none of this.
        EXPECT_EQ(std::vector<float>(bounds.m_min, bounds.m_min + 3), (std::vector<float>{8, 17, -10})) << angle;
        EXPECT_EQ(std::vector<float>(bounds.m_size, bounds.m_size + 3), (std::vector<float>{4, 6, 0})) << angle;
    }
}

TEST_F(SpriteCollectionGL, AnEmptyUploadKeepsTheBounds)
{
    // With no sprites there is nothing to enclose: the element count drops to 0 and mapping ends,
    // but the marker in the bounds stays.
    ASSERT_EQ(collection.unmap(), Result::Ok);
    EXPECT_EQ(block().m_elementCount, 0u);
    EXPECT_EQ(bounds.m_size[0], 123.0f);
    EXPECT_EQ(collection.m_sprites, nullptr);
}

// A block under C records would take a write past its end: refused before anything is mapped.
TEST_F(SpriteCollectionGL, ABlockTooSmallForTheSpritesIsRefusedAndEditingGoesOn)
{
    // The block now holds 2 records while the collection still accepts 4 sprites, so the third has
    // no room.
    ASSERT_EQ(block().setLayout(sizeof(PSpriteAttributes), 2, 0), Result::Ok);
    addSprites({1.0f, 2.0f, 3.0f});
    // Another marker: a refused unmap() must leave the element count alone, along with the bounds
    // and the mapping.
    block().m_elementCount = 9;
    const Calls refused = calls([&] { EXPECT_EQ(collection.unmap(), Result::InvalidArgument); });
    EXPECT_TRUE(refused.empty());
    EXPECT_NE(collection.m_sprites, nullptr);
    EXPECT_EQ(block().m_elementCount, 9u);
    EXPECT_EQ(bounds.m_size[0], 123.0f);
    EXPECT_EQ(collection.setDepth(0, 4.0f), Result::Ok);
}

TEST_F(SpriteCollectionGL, SettingTheBufferCountAlwaysMakesTheBuffersAgain)
{
    ASSERT_EQ(collection.setBufferCount(3), Result::Ok);
    EXPECT_EQ(block().getBufferCount(), 3u);
    EXPECT_TRUE(block().isCreated());
    // Index 2 would lie past the end of a block with one buffer, so shrinking has to set it back
    // to 0.
    block().m_currentBufferIndex = 2;
    // A count of 0 is taken as 1.
    ASSERT_EQ(collection.setBufferCount(0), Result::Ok);
    EXPECT_EQ(block().getBufferCount(), 1u);
    EXPECT_EQ(block().m_currentBufferIndex, 0u);
    // The count is already 1, yet the buffer is deleted and generated afresh.
    const Calls again = calls([&] { ASSERT_EQ(collection.setBufferCount(1), Result::Ok); });
    EXPECT_EQ(deletes(again), 1);
    EXPECT_EQ(std::count(again.begin(), again.end(), glCall("glGenBuffers", 1, kSome)), 1);
    EXPECT_TRUE(block().isCreated());

    // A collection without a vertex data block has nothing to resize and refuses.
    PSpriteCollection withoutBlock;
    EXPECT_EQ(withoutBlock.setBufferCount(2), Result::InvalidArgument);
}

TEST_F(SpriteCollectionGL, ACopyLeavesTheSamplerObjectToItsSource)
{
    ASSERT_EQ(collection.m_samplerState.create(), Result::Ok);
    ASSERT_NE(collection.m_samplerState.m_samplerObject, 0u);
    auto copy = std::make_unique<PSpriteCollection>(collection);
    // The copy starts with no sampler object and unfrozen, so its destruction has none to delete.
    EXPECT_EQ(copy->m_samplerState.m_samplerObject, 0u);
    EXPECT_FALSE(copy->m_samplerState.isFrozen());
    const Calls dropped = calls([&] { copy.reset(); });
    // rfind with position 0 tests for a prefix, so a sampler delete is caught whatever its
    // arguments.
    EXPECT_EQ(std::count_if(dropped.begin(), dropped.end(),
                            [](const std::string& call) { return call.rfind("glDeleteSamplers", 0) == 0; }),
              0);
}
