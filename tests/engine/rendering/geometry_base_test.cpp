/*
 * Pins down the memory layout, the registered members and the stream ownership of the geometry
 * base types. Member offsets are read from the class descriptors, which have to be constructed
 * before members can be registered. The other tests need no descriptors: they check default values
 * and how a data block resizes its own stream list or borrows one from the caller.
 */
#include "engine/core/class_descriptor.h"
#include "engine/core/class_member.h"
#include "engine/core/namespace.h"
#include "engine/core/type.h"
#include "engine/rendering/geometry_base.h"
#include "engine/rendering/gpu_buffer_base.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Vudad;
using namespace Vudad::PGeometry;
using namespace Vudad::PRendering;

namespace {

// "name:offset" of each registered member in registration order.
template <typename T> std::vector<std::string> registeredMembers()
{
    // A static in a template exists once per T, so this setup runs again for each new type. That
    // is why the members of PBase are registered only if they are not yet.
    static const bool built = [] {
        (constructClassDescriptor<PBase>(), constructClassDescriptor<PClassDescriptor>(),
         constructClassDescriptor<PClassMember>(), constructClassDescriptor<PNamespace>(),
         constructClassDescriptor<PVertexStream>(), constructClassDescriptor<PSkinBoneRemap>());
        if (!getClassDescriptor<PBase>()->isRegistered())
            getClassDescriptor<PBase>()->registerMembers();
        return true;
    }();
    (void)built;
    constructClassDescriptor<T>();
    PClassDescriptor* descriptor = getClassDescriptor<T>();
    // Registers without such a check, so ask for each type once per process, as the test below
    // does.
    descriptor->registerMembers();
    std::vector<std::string> members;
    for (PClassDataMember* member : descriptor->m_dataMembers)
        members.push_back(std::string(member->getName()) + ":" + std::to_string(member->m_offset));
    return members;
}

} // namespace

// Native layout: the stream array is a count word and an 8-byte pointer (16 bytes).
TEST(GeometryBase, LayoutsAndRegisteredMembersInTheirOrder)
{
    // Four bytes of count, four of padding and the 8-byte pointer make 16. The vertex stream ends
    // at byte 18 and is padded to 24 because its pointer needs 8-byte alignment.
    static_assert(sizeof(PArray<PVertexStream, 4>) == 16);
    static_assert(sizeof(PVertexStream) == 24);
    static_assert(sizeof(PDataBlockBase) == 32);
    static_assert(sizeof(PIndexDataBlockBase) == 20);
    static_assert(sizeof(PSkinBoneRemap) == 4);
    static_assert(sizeof(PMeshSegmentBase) == 32);
    // Registration order is independent of memory order: m_memoryType comes first here although it
    // lies at byte 29, behind the streams at bytes 8 to 23.
    EXPECT_EQ(registeredMembers<PDataBlockBase>(),
              (std::vector<std::string>{"m_memoryType:29", "m_stride:0", "m_elementCount:4", "m_streams:8"}));
    EXPECT_EQ(registeredMembers<PVertexStream>(),
              (std::vector<std::string>{"m_type:16", "m_offset:0", "m_renderDataType:8", "m_streamSet:17"}));
    EXPECT_EQ(registeredMembers<PIndexDataBlockBase>(),
              (std::vector<std::string>{"m_memoryType:13", "m_elementCount:8", "m_type:12", "m_minimumIndex:0",
                                        "m_maximumIndex:4"}));
    EXPECT_EQ(registeredMembers<PMeshSegmentBase>(),
              (std::vector<std::string>{"m_materialIndex:0", "m_matrixIndex:4", "m_skinBones:8", "m_primitiveType:24"}));
    EXPECT_EQ(registeredMembers<PConstantBufferBase>(), (std::vector<std::string>{"m_size:0"}));
    EXPECT_EQ(registeredMembers<PStructuredBufferBase>(),
              (std::vector<std::string>{"m_elementCount:0", "m_elementSize:4", "m_flags:8"}));
}

// The matrix index starts at -1 and the primitive type at 6; the other values checked here start
// at zero.
TEST(GeometryBase, NewObjectsStartEmpty)
{
    const PDataBlockBase block;
    EXPECT_EQ(block.m_stride, 0u);
    EXPECT_EQ(block.m_elementCount, 0u);
    EXPECT_EQ(block.m_streams.getCount(), 0u);
    EXPECT_EQ(block.m_currentBufferIndex, 0u);
    EXPECT_EQ(block.m_mapState, 0);
    EXPECT_EQ(block.m_memoryType, 0);
    const PMeshSegmentBase segment;
    EXPECT_EQ(segment.m_materialIndex, 0u);
    EXPECT_EQ(segment.m_matrixIndex, -1);
    EXPECT_EQ(segment.m_skinBones.getCount(), 0u);
    EXPECT_EQ(segment.m_primitiveType, 6);
    const PConstantBufferBase constants;
    EXPECT_EQ(constants.m_size, 0u);
    EXPECT_EQ(constants.m_currentBufferIndex, 0u);
    const PStructuredBufferBase structured;
    EXPECT_EQ(structured.m_elementCount + structured.m_elementSize + structured.m_flags, 0u);
}

TEST(GeometryBase, SetupResizesTheStreamsKeepingTheFirstOnes)
{
    PDataBlockBase block;
    // Sets stride 16, four elements and two streams; streams made by setup start with offset 0 and
    // no render data type.
    ASSERT_EQ(block.setup(16, 4, 2), Result::Ok);
    EXPECT_EQ(block.m_stride, 16u);
    EXPECT_EQ(block.m_elementCount, 4u);
    ASSERT_EQ(block.m_streams.getCount(), 2u);
    EXPECT_EQ(block.m_streams.m_els[1].m_offset, 0u);
    EXPECT_EQ(block.m_streams.m_els[1].m_renderDataType, nullptr);
    block.m_streams.m_els[0].m_offset = 0;
    block.m_streams.m_els[0].m_renderDataType = findBuiltInRenderDataType("Vertex");
    block.m_streams.m_els[1].m_offset = 8;
    block.m_streams.m_els[1].m_type = 1;

    // Growing from two to three streams has to carry the first two over, so the values set above
    // must survive and the third must be a fresh one.
    ASSERT_EQ(block.setup(20, 5, 3), Result::Ok);
    ASSERT_EQ(block.m_streams.getCount(), 3u);
    EXPECT_EQ(block.m_streams.m_els[0].m_renderDataType, findBuiltInRenderDataType("Vertex"));
    EXPECT_EQ(block.m_streams.m_els[1].m_offset, 8u);
    EXPECT_EQ(block.m_streams.m_els[1].m_type, 1);
    EXPECT_EQ(block.m_streams.m_els[2].m_offset, 0u);

    // With the count still 3, setup updates the stride and element count but keeps the same stream
    // storage, so stream pointers stay valid.
    const PVertexStream* streams = block.m_streams.m_els;
    ASSERT_EQ(block.setup(36, 7, 3), Result::Ok);
    EXPECT_EQ(block.m_streams.m_els, streams);
    EXPECT_EQ(block.m_stride, 36u);
    EXPECT_EQ(block.m_elementCount, 7u);
}

TEST(GeometryBase, CallerStreamsAreNeverFreedByTheBlock)
{
    // Declared outside the inner scope so that the array outlives the block and can be inspected
    // after the block's destructor has run.
    PVertexStream streams[3];
    streams[2].m_offset = 12;
    {
        PDataBlockBase block;
        ASSERT_EQ(block.setup(16, 4, 2), Result::Ok);
        // The block swaps the two streams it allocated in setup for the caller's array, and from
        // here on it must not free what it points to.
        ASSERT_EQ(block.setStreams(streams, 3), Result::Ok);
        EXPECT_EQ(block.m_streams.getCount(), 3u);
        EXPECT_EQ(block.m_streams.m_els[2].m_offset, 12u);
        // The same count leaves the borrowed list in place.
        ASSERT_EQ(block.setup(16, 4, 3), Result::Ok);
        EXPECT_EQ(block.m_streams.m_els, streams);

        // A negative count is refused before anything changes, so the borrowed list and its count
        // stay in place.
        EXPECT_EQ(block.setStreams(nullptr, -1), Result::InvalidArgument);
        EXPECT_EQ(block.m_streams.m_els, streams);
        EXPECT_EQ(block.m_streams.getCount(), 3u);

        PVertexStream other[1];
        ASSERT_EQ(block.setStreams(other, 1), Result::Ok);
        // Goes back to the outer array before the scope ends. The local one is declared after the
        // block and destroyed before it, so the block would otherwise be left pointing to a dead
        // array.
        ASSERT_EQ(block.setStreams(streams, 3), Result::Ok);
    }
    // ASan reports a free of the caller's array; its contents are untouched.
    EXPECT_EQ(streams[2].m_offset, 12u);
}
