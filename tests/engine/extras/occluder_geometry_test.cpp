/*
 * Checks how an occluder lays out its variable payload of planes, vertices and edges behind a
 * fixed part, and how that payload survives a trip through a cluster file. The three counts in the
 * object drive everything, so each test sets them before asking for sizes, visiting children or
 * writing. A recording visitor turns the reflection walk into offsets that can be compared with
 * expected numbers. Further tests cover the default occluder of a new instance and a loader that
 * must reject a forged count.
 */
#include "engine/core/child_visitor.h"
#include "engine/core/cluster.h"
#include "engine/core/maths_reflection.h"
#include "engine/extras/occluder_geometry.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "tests/engine/extras/extras_test_support.h"
#include "tests/support/log_capture.h"
#include "tools/cluster_writer/cluster_writer.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace Vudad;
using namespace Vudad::POccluderGeometry;

namespace {

struct PayloadRun
{
    uint32_t offset, count;
    PType* type;
    bool operator==(const PayloadRun&) const = default;
};

class RunRecorder final : public PIChildClassVisitor
{
public:
    explicit RunRecorder(const void* object) : m_object(static_cast<const unsigned char*>(object)) {}
    // Stores the address as an offset from the visited object, so expected runs can be written as
    // plain numbers wherever the block lies. A flag mismatch is a non-fatal failure, and the run
    // is still recorded.
    void visitChild(void* address, uint32_t count, PType* type, uint32_t flags) override
    {
        EXPECT_EQ(flags, 0u);
        runs.push_back({uint32_t(static_cast<unsigned char*>(address) - m_object), count, type});
    }
    std::vector<PayloadRun> runs;

private:
    const unsigned char* m_object;
};

// An occluder with its payload in one block, as a cluster holds it.
struct alignas(16) OccluderBlock
{
    POccluderGeometryObject object;
    // The largest layout tested ends at byte 352, so 512 payload bytes leave room to spare.
    unsigned char payload[512] = {};
};

class Occluders : public ExtrasTest::StartedScripts
{
protected:
    std::vector<PayloadRun> runsOf(POccluderGeometryObject& object)
    {
        RunRecorder recorder(&object);
        getClassDescriptor<POccluderGeometryObject>()->visitChildren(&object, recorder);
        return recorder.runs;
    }
    PType* const planes = getClassDescriptor<Vectormath::Scalar::Aos::Matrix4>();
    PType* const vertices = getClassDescriptor<Vectormath::Scalar::Aos::Point3>();
    PType* const edges = getType<PUInt8>();
};

} // namespace

TEST_F(Occluders, ThePayloadRunsFollowTheFixedPartInTheirGroupsAndSizes)
{
    struct Case
    {
        uint32_t planes, vertices, edges;
        uint32_t verticesAt, edgesAt, end;
    };
    // Planes are packed four to a 64-byte matrix: 1 and 4 planes both end at 48 + 64 = 112, while
    // a fifth opens a second matrix and ends at 176. In the last case 8 vertices of 16 bytes reach
    // 304, and 12 edges of 4 bytes reach 352.
    for (const Case& test : {Case{0, 0, 0, 48, 48, 48}, Case{1, 0, 0, 112, 112, 112}, Case{4, 0, 0, 112, 112, 112},
                             Case{5, 0, 0, 176, 176, 176}, Case{6, 8, 12, 176, 304, 352}}) {
        SCOPED_TRACE(testing::Message() << test.planes << "/" << test.vertices << "/" << test.edges);
        OccluderBlock block;
        block.object.m_planeCount = test.planes;
        block.object.m_vertexCount = test.vertices;
        block.object.m_edgeCount = test.edges;
        EXPECT_EQ(block.object.getTotalSize(), test.end);
        // An empty group is still expected as a run with count 0, placed where its data would
        // begin. Edges are counted in single bytes, four per edge.
        EXPECT_EQ(runsOf(block.object), (std::vector<PayloadRun>{{48, (test.planes + 3) / 4, planes},
                                                           {test.verticesAt, test.vertices, vertices},
                                                           {test.edgesAt, 4 * test.edges, edges}}));
    }
}

TEST_F(Occluders, AnInstancesDefaultPlacesTheDefaultOccluder)
{
    PClassDescriptor* descriptor = getClassDescriptor<POccluderGeometryInstance>();
    alignas(POccluderGeometryInstance) unsigned char storage[sizeof(POccluderGeometryInstance)];
    ASSERT_TRUE(descriptor->constructInPlace(storage));
    auto* instance = reinterpret_cast<POccluderGeometryInstance*>(storage);
    EXPECT_EQ(PReflection::toHandle(instance->m_occluder),
              getClassDescriptor<POccluderGeometryObject>()->getDefaultObject());
    EXPECT_EQ(instance->m_occluder->m_planeCount, 0u);
    setGlobal("instance", instance);
    // The script leaves its answer in a global, which is then read back from the Lua stack.
    ASSERT_EQ(lua.run("unplaced = instance:getLocalToWorldMatrix() == nil"), "");
    lua_getglobal(lua.L, "unplaced");
    EXPECT_TRUE(lua_toboolean(lua.L, -1));
}

TEST_F(Occluders, ALoadedOccluderKeepsItsPayloadAndOneWhoseCountsReachPastItIsRefused)
{
    OccluderBlock block;
    block.object.m_planeCount = 1;
    block.object.m_vertexCount = 2;
    block.object.m_edgeCount = 3;
    block.object.m_minBounds = {-7.25f, 0, 0};
    // One matrix (64 bytes) and two vertices (32) precede the edges, whose 12 bytes get the values
    // 1 to 12. The last edge byte, at edge offset + 11, must therefore read 12 after loading.
    for (int i = 0; i < 4 * 3; ++i)
        block.payload[64 + 32 + i] = uint8_t(i + 1);
    Tools::PClusterWriter writer;
    writer.addList(*getClassDescriptor<POccluderGeometryObject>(), &block, 1);
    std::vector<unsigned char> file;
    ASSERT_EQ(writer.write(file), Result::Ok);

    // Loading the untouched file first shows that the later refusal comes from the changed count
    // alone.
    PCluster cluster;
    {
        PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
        ASSERT_EQ(PSerialization::loadClusterFromStream(stream, cluster), Result::Ok);
        PInstanceList* list = cluster.getInstanceLists().getFirst();
        ASSERT_NE(list, nullptr);
        auto* loaded = PReflection::fromHandle<POccluderGeometryObject>(list->m_firstObject);
        EXPECT_EQ(loaded->m_vertexCount, 2u);
        EXPECT_EQ(reinterpret_cast<unsigned char*>(loaded)[loaded->getEdgesOffset() + 11], 12);
    }

    // The vertex count, found before the marked bounds, is forged far past the object.
    const float marker = -7.25f;
    auto at = std::search(file.begin(), file.end(), reinterpret_cast<const unsigned char*>(&marker),
                          reinterpret_cast<const unsigned char*>(&marker) + 4);
    ASSERT_NE(at, file.end());
    // With 1000 vertices the object would end at 112 + 16000 + 12 = 16124 bytes instead of 156.
    const uint32_t forged = 1000;
    std::memcpy(&*(at - 12), &forged, 4);
    vtest::LogCapture log;
    PCluster refused;
    PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
    EXPECT_EQ(PSerialization::loadClusterFromStream(stream, refused), Result::CorruptData);
    // The refusal must also be logged with the class name in quotes, on at least one line.
    bool named = false;
    for (const auto& [level, line] : log.lines)
        named = named || line.find("'POccluderGeometryObject'") != std::string::npos;
    EXPECT_TRUE(named);
}
