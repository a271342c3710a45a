/*
 * Runs vertex and index data blocks against a live GL device and checks both their own state and
 * the GL calls they make. A test sets a layout or size, runs one block operation inside calls(),
 * and compares the recorded call strings with ones built by glCall. Where the driver's own view
 * matters, the test takes the render context lock and asks GL directly. The later tests hand
 * blocks to the device, as members of a shared buffer, as the source of an indexed draw, or as
 * slices of the mapped stream buffers.
 */
#include "engine/core/render_context_lock.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"
#include "gl_test_support.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace Vudad;
using namespace Vudad::PGeometry;
using namespace Vudad::PRendering;
using vtest::glCall;
using vtest::LogCapture;
using vtest::TestDispatch;
using Calls = std::vector<std::string>;

namespace {

// Stand in for pointer arguments in expected calls. glCall's text tells null from not null but not
// one address from another, which is why kSome can match a data pointer, a name array or a buffer
// offset.
const void* const kNull = nullptr;
const void* const kSome = &kNull; // any pointer that is not null

// Blocks reach GL through the process's device.
class DataBlockGL : public vtest::GLDeviceTest
{
};

// The extension has to be gone before the device starts, because the entry table is filled from
// what the driver seems to offer at that moment.
class DataBlockGLWithoutMapRange : public DataBlockGL
{
protected:
    void SetUp() override
    {
        // Goes past GLDeviceTest::SetUp on purpose: that one installs the dispatch and starts the
        // device in one go, leaving no point in between to withhold the extension.
        vtest::GLWindowTest::SetUp();
        dispatch = std::make_unique<TestDispatch>();
        TestDispatch::withholdExtension("GL_ARB_map_buffer_range");
        // Takes in the warning that the table load logs when glMapBufferRange is dropped.
        LogCapture quiet;
        startDevice();
    }
};

// Gives the live counter rather than a copy, so a test can set it and another thread can lower it
// while the block waits.
int32_t& busy(PDataBlockGL& block, uint32_t index)
{
    return *block.busyCountOf(index);
}

} // namespace

// Native sizes: records are 8 bytes, a record sharray 16 (count word, then an 8-byte slot that
// holds one record inline or a block address), the segment's block array 16, and blocks carry
// their mapped pointer in 8 bytes.
TEST(DataBlockGLLayout, RecordsAndArraysTakeNativeSizes)
{
    static_assert(sizeof(PDataBlockBufferGL) == 8);
    static_assert(sizeof(PIndexDataBlockBufferGL) == 8);
    static_assert(sizeof(PSharray<PDataBlockBufferGL>) == 16);
    static_assert(sizeof(PArray<PDataBlockGL, 4>) == 16);
    static_assert(sizeof(PDataBlockGL) == 72);
    static_assert(sizeof(PIndexDataBlockGL) == 64);
    // A new block already holds one record whose GL name is 0, so a count of 1 does not mean that
    // the block is created.
    const PDataBlockGL block;
    EXPECT_EQ(block.getBufferCount(), 1u);
    EXPECT_FALSE(block.isCreated());
    EXPECT_EQ(block.m_buffers.getStorage()[0].m_glName, 0u);
    const PIndexDataBlockGL indices;
    // 52 is the type value that the draw cases further down see turned into GL_UNSIGNED_SHORT.
    EXPECT_EQ(indices.m_type, 52);
    EXPECT_EQ(indices.getBufferCount(), 1u);
    const PMeshSegmentGL segment;
    EXPECT_EQ(segment.m_primitiveType, 6);
    EXPECT_EQ(segment.m_matrixIndex, -1);
    EXPECT_EQ(segment.m_vertexData.getCount(), 0u);
}

TEST_F(DataBlockGL, ThreeRecordsAreMappedInTurnEachOnceNoDrawUsesIt)
{
    PDataBlockGL block;
    // The data size is the product of the first two arguments, here 16 * 4 = 64 bytes; the third
    // does not enter into it.
    ASSERT_EQ(block.setLayout(16, 4, 2), 0u);
    ASSERT_EQ(block.setBufferCount(3), 0u);
    EXPECT_EQ(block.m_dataSize, 64u);

    // A draw still reads record 2 when the second map wants it.
    busy(block, 2) = 1;
    // Plays the draw that finishes late: after 5 ms it lowers the count of record 2 from 1 to 0.
    // The atomic_ref is needed because the mapping thread reads the same plain integer meanwhile.
    std::thread drawer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::atomic_ref<int32_t>(busy(block, 2)).fetch_sub(1);
    });
    std::vector<uint32_t> order;
    for (int i = 0; i < 4; ++i) {
        PBufferMapping mapping;
        // No create() comes before this, so the first map also has to make the GL buffers.
        ASSERT_EQ(block.mapNextBuffer(&mapping), 0u);
        EXPECT_EQ(block.m_mapState, 2);
        EXPECT_EQ(mapping.m_size, 64u);
        ASSERT_NE(mapping.m_data, nullptr);
        mapping.m_data[0] = static_cast<uint8_t>(i);
        ASSERT_EQ(block.unmapNextBuffer(), 0u);
        EXPECT_EQ(block.m_mapState, 0);
        order.push_back(block.m_currentBufferIndex);
        // On the second pass this holds only if the map waited for the drawer thread; without the
        // wait the count of record 2 would still be 1.
        EXPECT_LE(busy(block, block.m_currentBufferIndex), 0);
    }
    // The thread writes to a counter reached through the block, so it has to end before destroy().
    drawer.join();
    // The index moves on before each map: from 0 to 1, then 2, then round to 0 and on to 1 again.
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 0, 1}));
    EXPECT_TRUE(block.isCreated());
    EXPECT_EQ(block.destroy(), 0u);
    EXPECT_FALSE(block.isCreated());
}

TEST_F(DataBlockGL, VertexRecordsMapUnsynchronisedOverTheirWholeSize)
{
    PDataBlockGL block;
    ASSERT_EQ(block.setLayout(8, 4, 1), 0u);
    ASSERT_EQ(block.create(), 0u);
    const uint32_t name = block.m_buffers.getStorage()[0].m_glName;
    PBufferMapping mapping;
    // An ASSERT inside the lambda leaves the lambda, not the test, so the checks after it still
    // run.
    const Calls mapped = calls([&] { ASSERT_EQ(block.mapBuffer(0, &mapping), 0u); });
    // The length is the whole record, 8 * 4 = 32 bytes from offset 0. Just the last call is
    // compared, so a bind ahead of it does not matter.
    EXPECT_EQ(mapped.back(), glCall("glMapBufferRange", GL_ARRAY_BUFFER, 0L, 32L, 0x2A));
    // The queries below go straight to GL and need the context current on this thread.
    PRenderContextLock lock;
    EXPECT_TRUE(vtest::glBufferMapped(name, GL_ARRAY_BUFFER));
    EXPECT_EQ(block.unmapBuffer(0), 0u);
    EXPECT_FALSE(vtest::glBufferMapped(name, GL_ARRAY_BUFFER));
}

TEST_F(DataBlockGLWithoutMapRange, VertexRecordsMapWriteOnlyWithoutTheRangeEntry)
{
    // Confirms that the withheld extension emptied the table entry; otherwise the fallback path
    // would not be the one under test.
    ASSERT_EQ(g_glExtensions.m_glMapBufferRange, nullptr);
    PDataBlockGL block;
    ASSERT_EQ(block.setLayout(8, 4, 1), 0u);
    ASSERT_EQ(block.create(), 0u);
    PBufferMapping mapping;
    const Calls mapped = calls([&] { ASSERT_EQ(block.mapBuffer(0, &mapping), 0u); });
    // glMapBuffer takes no offset or length, so it too covers the whole buffer.
    EXPECT_EQ(mapped.back(), glCall("glMapBuffer", GL_ARRAY_BUFFER, GL_WRITE_ONLY));
    EXPECT_EQ(block.unmapBuffer(0), 0u);
}

TEST_F(DataBlockGL, BufferCountsAreAtLeastOneAndACreatedBlockLosesItsBuffers)
{
    PDataBlockGL block;
    ASSERT_EQ(block.setLayout(16, 4, 2), 0u);
    // A count of 0 is accepted and raised to 1 instead of being reported as an error.
    ASSERT_EQ(block.setBufferCount(0), 0u);
    EXPECT_EQ(block.getBufferCount(), 1u);
    ASSERT_EQ(block.setBufferCount(2), 0u);
    ASSERT_EQ(block.create(), 0u);
    const uint32_t second = block.m_buffers.getStorage()[1].m_glName;
    EXPECT_NE(second, 0u);

    // Setting the count it already has is no shortcut: both buffers are deleted, one
    // glDeleteBuffers call each, and the block needs create() again.
    const Calls same = calls([&] { ASSERT_EQ(block.setBufferCount(2), 0u); });
    EXPECT_EQ(block.getBufferCount(), 2u);
    EXPECT_FALSE(block.isCreated());
    EXPECT_EQ(block.m_buffers.getStorage()[1].m_glName, 0u);
    EXPECT_EQ(std::count(same.begin(), same.end(), glCall("glDeleteBuffers", 1, kSome)), 2);
    ASSERT_EQ(block.create(), 0u);
    EXPECT_TRUE(block.isCreated());

    // A new size drops the buffers; the next create makes them at that size.
    ASSERT_EQ(block.setLayout(16, 8, 2), 0u);
    EXPECT_FALSE(block.isCreated());
    EXPECT_EQ(block.m_dataSize, 128u);
    ASSERT_EQ(block.create(), 0u);
    PRenderContextLock lock;
    // Asks GL for the size rather than the block, to show that the storage itself was made anew:
    // 16 * 8 = 128.
    EXPECT_EQ(vtest::glBufferSize(block.m_buffers.getStorage()[0].m_glName, GL_ARRAY_BUFFER), 128);
}

TEST_F(DataBlockGL, AnUpdateOrphansThenFillsAndTakesTheCommandsSize)
{
    PDataBlockGL block;
    ASSERT_EQ(block.setLayout(16, 4, 2), 0u);
    ASSERT_EQ(block.create(), 0u);
    const uint8_t data[24] = {};
    const Calls updated = calls([&] { ASSERT_EQ(block.updateBuffer(0, data, sizeof data), 0u); });
    // The first call, with no data, gives the buffer fresh storage, so a draw still reading the
    // old bytes is not disturbed; the second fills it. Both use the 24 bytes passed in, not the 64
    // of the layout, and m_dataSize follows. The list holds no bind, since the buffer is still
    // bound from create().
    EXPECT_EQ(updated, (Calls{glCall("glBufferData", GL_ARRAY_BUFFER, 24L, kNull, GL_STREAM_DRAW),
                              glCall("glBufferData", GL_ARRAY_BUFFER, 24L, kSome, GL_STREAM_DRAW)}));
    EXPECT_EQ(block.m_dataSize, 24u);

    PIndexDataBlockGL indices;
    ASSERT_EQ(indices.create(), 0u);
    const Calls indexUpdate = calls([&] { ASSERT_EQ(indices.updateBuffer(0, data, 6), 0u); });
    EXPECT_EQ(indexUpdate.front(), glCall("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, indices.buffer(0).m_glName));
    EXPECT_EQ(indices.m_dataSize, 6u);
}

TEST_F(DataBlockGL, UnmappingAnIndexBlockLeavesItOnTheArrayBinding)
{
    PIndexDataBlockGL indices;
    // The size is set directly here, and the map then creates the buffer with these 8 bytes.
    indices.m_dataSize = 8;
    PBufferMapping mapping;
    ASSERT_EQ(indices.mapNextBuffer(&mapping), 0u);
    const uint32_t name = indices.buffer(0).m_glName;
    EXPECT_EQ(device.m_boundElementArrayBuffer, name);
    EXPECT_EQ(mapping.m_size, 8u);
    ASSERT_EQ(indices.unmapNextBuffer(), 0u);
    // GL lets one buffer be bound to either target, so unmapping through the array binding ends
    // the mapping made through the element binding. Code that draws afterwards cannot count on the
    // unmap for its element binding.
    EXPECT_EQ(device.m_boundArrayBuffer, name);
    PRenderContextLock lock;
    EXPECT_FALSE(vtest::glBufferMapped(name, GL_ELEMENT_ARRAY_BUFFER));
}

// Map, update, resize and destroy would reach every block of the cluster: refused, no GL call.
TEST_F(DataBlockGL, ABlockInItsClustersSharedBufferIsOnlyDrawn)
{
    // The lambda limits the lock to the creation of the buffer.
    const uint32_t shared = [&] {
        PRenderContextLock lock;
        return device.createElementBuffer(64);
    }();
    PIndexDataBlockGL indices;
    indices.shareBuffer(shared, 16);
    indices.m_elementCount = 4;
    PDataBlockGL vertices;
    vertices.shareBuffer(shared, 32);
    EXPECT_TRUE(indices.isCreated());
    EXPECT_EQ(vertices.m_offsetInVertexBuffer, 32u);

    LogCapture log;
    const uint8_t data[4] = {};
    PBufferMapping mapping;
    const Calls refused = calls([&] {
        EXPECT_EQ(indices.mapNextBuffer(&mapping), 22u);
        EXPECT_EQ(indices.updateBuffer(0, data, 4), 22u);
        EXPECT_EQ(indices.destroy(), 22u);
        EXPECT_EQ(vertices.mapBuffer(0, &mapping), 22u);
        EXPECT_EQ(vertices.setBufferCount(2), 22u);
        EXPECT_EQ(vertices.setLayout(16, 4, 1), 22u);
    });
    // An empty list shows that the refusal comes before any GL work; each of the six attempts logs
    // one line and returns 22.
    EXPECT_TRUE(refused.empty());
    ASSERT_EQ(log.lines.size(), 6u);
    EXPECT_EQ(log.lines[0], std::make_pair(1, std::string("Cannot map a data block that lives in its cluster's "
                                                          "shared buffer.\n")));
    EXPECT_TRUE(indices.isCreated());
    EXPECT_EQ(indices.buffer(0).m_glName, shared);

    const Calls drawn = calls([&] { EXPECT_TRUE(device.drawIndexed(2, 3, indices, 0)); });
    // Entry 0 is the bind. The offset is not null because the block starts 16 bytes into the
    // shared buffer.
    EXPECT_EQ(drawn[1], glCall("glDrawElements", GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, kSome));
    PRenderContextLock lock;
    // The blocks refuse to destroy a shared buffer, so the test deletes what it created.
    g_glExtensions.m_glDeleteBuffers(1, &shared);
}

TEST_F(DataBlockGL, IndexedDrawsPassTheRangeOnlyWhenItIsOne)
{
    PIndexDataBlockGL indices;
    // Without a GL buffer the draw reports false and does not even bind.
    EXPECT_EQ(calls([&] { EXPECT_FALSE(device.drawIndexed(3, 4, indices, 0)); }), Calls{});
    {
        // Four indices of the widest type, all 0.
        const uint8_t zeros[16] = {};
        PRenderContextLock lock;
        ASSERT_EQ(indices.createBuffers(), 0u);
        ASSERT_EQ(indices.updateBuffer(0, zeros, sizeof zeros), 0u);
    }
    // Only the calls are of interest here; nothing is drawn.
    dispatch->table.glDrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* offset) {
        TestDispatch::calls.push_back(glCall("glDrawElements", mode, count, type, offset));
    };
    // This entry was copied into the extension table when the device started, so it is replaced
    // there and not in the dispatch table.
    g_glExtensions.m_glDrawRangeElements = [](GLenum mode, GLuint minimum, GLuint maximum, GLsizei count,
                                              GLenum type, const void* offset) {
        TestDispatch::calls.push_back(glCall("glDrawRangeElements", mode, minimum, maximum, count, type, offset));
    };
    const uint32_t name = indices.buffer(0).m_glName;
    // Equal bounds mean no range, whatever their value: 2 and 2 draw plainly just as 0 and 0 do,
    // while 1 and 2 pass a range.
    struct Case
    {
        uint32_t minimum, maximum;
        uint8_t type;
        std::string draw;
    } cases[] = {
        {0, 0, 52, glCall("glDrawElements", GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, kNull)},
        {0, 3, 52, glCall("glDrawRangeElements", GL_TRIANGLE_STRIP, 0, 3, 4, GL_UNSIGNED_SHORT, kNull)},
        {2, 2, 8, glCall("glDrawElements", GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_INT, kNull)},
        {1, 2, 16, glCall("glDrawRangeElements", GL_TRIANGLE_STRIP, 1, 2, 4, GL_UNSIGNED_BYTE, kNull)},
    };
    for (const Case& c : cases) {
        indices.m_minimumIndex = c.minimum;
        indices.m_maximumIndex = c.maximum;
        indices.m_type = c.type;
        const Calls drawn = calls([&] { device.drawIndexed(3, 4, indices, 0); });
        // The bind is repeated for each draw although the buffer stays the same, and an error
        // check closes it.
        EXPECT_EQ(drawn, (Calls{glCall("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, name), c.draw, "glGetError()"}));
    }
}

TEST_F(DataBlockGL, DynamicBlocksTakeSixteenByteStepsOfTheMappedPairOrNothing)
{
    PRenderContextLock lock;
    ASSERT_EQ(device.mapStreamBuffers(0), 0u);
    PDataBlockGL blocks[3];
    // Sizes round up to 16: 10 bytes take 16 and 20 take 32, so the second block starts at 16 and
    // the next free offset is 48.
    blocks[0].m_dataSize = 10;
    blocks[1].m_dataSize = 20;
    ASSERT_EQ(device.allocateStreamBlocks(blocks, 2, nullptr), 0u);
    EXPECT_EQ(blocks[0].m_offsetInVertexBuffer, 0u);
    EXPECT_EQ(blocks[1].m_offsetInVertexBuffer, 16u);
    EXPECT_EQ(blocks[1].m_mappedData, device.m_mappedStreamVertexData + 16);
    EXPECT_EQ(blocks[1].buffer(0).m_glName, device.m_streamVertexBuffers[0]);
    EXPECT_TRUE(blocks[1].isCreated());
    // The block has a mapped pointer, yet its own map state stays 0: the mapping belongs to the
    // device's stream buffer.
    EXPECT_EQ(blocks[1].m_mapState, 0);
    EXPECT_EQ(device.m_dynamicVertexOffset, 48u);

    PIndexDataBlockGL indices;
    indices.m_dataSize = 6;
    // One byte more than what is left after offset 48. The six index bytes would fit, but the
    // request fails as a whole and neither offset moves.
    blocks[2].m_dataSize = device.m_dynamicVertexBufferSize - 48 + 1;
    EXPECT_EQ(device.allocateStreamBlocks(blocks + 2, 1, &indices), 13u);
    EXPECT_EQ(device.m_dynamicVertexOffset, 48u);
    EXPECT_EQ(device.m_dynamicIndexOffset, 0u);
    EXPECT_EQ(indices.m_mappedData, nullptr);

    // An index block can be asked for alone, with no vertex blocks; its 6 bytes move the index
    // offset to 16.
    ASSERT_EQ(device.allocateStreamBlocks(nullptr, 0, &indices), 0u);
    EXPECT_EQ(indices.m_mappedData, device.m_mappedStreamIndexData);
    EXPECT_EQ(device.m_dynamicIndexOffset, 16u);
    device.unmapStreamBuffers(0);
}
