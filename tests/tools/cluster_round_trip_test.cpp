/*
 * Writes a small object graph to a cluster file in memory, loads it again, and checks that values
 * match and pointers lead to the loaded objects. The parameterised test does this under eleven
 * option sets and leaves the comparison to expectLoadedGraph, which the padding test uses too. The
 * remaining tests look at the bytes themselves: the marker in each byte order, and whether padding
 * or addresses affect the file. In each test startEngine runs before a Graph is built.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "tests/support/log_capture.h"
#include "tests/tools/cluster_test_support.h"

namespace ClusterTest {
namespace {

using namespace Vudad;

// A null c_str becomes an empty string, because building a std::string from null is undefined. A
// null and an empty string therefore compare equal here, which matters for node 2, whose label is
// empty.
std::string text(const PString& string)
{
    return string.c_str() ? string.c_str() : "";
}

// The loaded graph has the original's values, and its pointers point at the loaded objects.
void expectLoadedGraph(const Graph& original, const PCluster& cluster)
{
    uint32_t nodeCount = 0, leafCount = 0;
    Node* nodes = firstOf<Node>(cluster, &nodeCount);
    Leaf* leaves = firstOf<Leaf>(cluster, &leafCount);
    // A failed ASSERT leaves only this function, not the calling test. It has to come before the
    // loops, which index both arrays without further checks.
    ASSERT_TRUE(nodes && leaves);
    ASSERT_EQ(nodeCount, 3u);
    ASSERT_EQ(leafCount, 2u);
    // Translates a pointer by index: &original.m_leaves[1] becomes leaves + 1, and null stays
    // null. The subtraction is valid only for pointers into original.m_leaves.
    auto loadedLeaf = [&](const Leaf* live) -> const Leaf* { return live ? leaves + (live - original.m_leaves) : nullptr; };
    for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(leaves[l].m_value, original.m_leaves[l].m_value);
        EXPECT_EQ(text(leaves[l].m_name), text(original.m_leaves[l].m_name));
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        const Node& live = original.m_nodes[i];
        const Node& node = nodes[i];
        EXPECT_EQ(node.m_id, live.m_id);
        EXPECT_EQ(node.m_weight, live.m_weight);
        // Graph links the nodes in a ring, so m_next needs no null case; for node 2 the expected
        // value is nodes + 0.
        EXPECT_EQ(node.m_next, nodes + (live.m_next - original.m_nodes));
        EXPECT_EQ(node.m_leaf, loadedLeaf(live.m_leaf));
        ASSERT_EQ(node.m_samples.getCount(), 3u);
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(node.m_samples.m_els[s], live.m_samples.m_els[s]);
        // Points inside an array rather than at a listed object: node i must refer to element i of
        // its own loaded samples.
        EXPECT_EQ(node.m_sample, node.m_samples.m_els + i);
        ASSERT_EQ(node.m_children.getCount(), live.m_children.getCount());
        for (uint32_t c = 0; c < live.m_children.getCount(); ++c)
            EXPECT_EQ(node.m_children.m_els[c], loadedLeaf(live.m_children.m_els[c]));
        // A class descriptor belongs to the running program and not to the cluster, so the loaded
        // pointer must be the very same one, with no translation by index.
        EXPECT_EQ(node.m_kind, live.m_kind);
        EXPECT_EQ(text(node.m_label), text(live.m_label));
        ASSERT_EQ(node.m_tags.getCount(), live.m_tags.getCount());
        for (uint32_t t = 0; t < live.m_tags.getCount(); ++t)
            EXPECT_EQ(node.m_tags.getStorage()[t], live.m_tags.getStorage()[t]);
        EXPECT_EQ(node.m_pair[0], live.m_pair[0]);
        EXPECT_EQ(node.m_pair[1], live.m_pair[1]);
        EXPECT_EQ(node.m_inner.m_scale, live.m_inner.m_scale);
        EXPECT_EQ(node.m_inner.m_favourite, loadedLeaf(live.m_inner.m_favourite));
        ASSERT_EQ(node.m_inner.m_codes.getCount(), live.m_inner.m_codes.getCount());
        for (uint32_t c = 0; c < live.m_inner.m_codes.getCount(); ++c)
            EXPECT_EQ(node.m_inner.m_codes.m_els[c], live.m_inner.m_codes.m_els[c]);
        // Graph sets only the second pinned pointer, so this covers a null and a set pointer side
        // by side in one fixed array.
        EXPECT_EQ(node.m_pinned[0], nullptr);
        EXPECT_EQ(node.m_pinned[1], loadedLeaf(live.m_pinned[1]));
        // Only node 1 has gauges; the count check also guards the element accesses below for the
        // nodes whose array is empty.
        ASSERT_EQ(node.m_gauges.getCount(), live.m_gauges.getCount());
        for (uint32_t g = 0; g < live.m_gauges.getCount(); ++g) {
            EXPECT_EQ(node.m_gauges.m_els[g].m_level, live.m_gauges.m_els[g].m_level);
            EXPECT_EQ(node.m_gauges.m_els[g].m_scale, live.m_gauges.m_els[g].m_scale);
            EXPECT_EQ(node.m_gauges.m_els[g].m_flags, live.m_gauges.m_els[g].m_flags);
        }
    }
}

struct WriteCase
{
    // Becomes the last part of the test name, so it must be unique in the suite and hold only
    // characters googletest accepts there.
    const char* name;
    Tools::PClusterWriteOptions options;
};

class ClusterRoundTrip : public ::testing::TestWithParam<WriteCase>
{
protected:
    void SetUp() override { startEngine(); }
};

TEST_P(ClusterRoundTrip, LoadsBackEqualInOneRead)
{
    Graph graph;
    Tools::PClusterWriter writer;
    graph.addTo(writer);
    std::vector<unsigned char> file = writeFile(writer, GetParam().options);
    // The capture begins after writing, so the check below concerns only what the load logs.
    vtest::LogCapture log;
    PCluster cluster;
    ASSERT_EQ(load(file, cluster), Result::Ok);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;
    // Layouts equal: every list lies in the one load block.
    for (PInstanceList* list : cluster.getInstanceLists())
        EXPECT_TRUE(cluster.isInLoadBlock(list->m_storage));
    expectLoadedGraph(graph, cluster);
}

// The braces fill the write options by position. The first field selects big-endian output, and
// the MemberOffsets cases must spell out -1 in the second to reach the third.
INSTANTIATE_TEST_SUITE_P(
    Writer, ClusterRoundTrip,
    ::testing::Values(WriteCase{"LittleEndian", {}}, WriteCase{"BigEndian", {true}},
                      WriteCase{"MemberOffsets", {false, -1, true}},
                      WriteCase{"BigEndianMemberOffsets", {true, -1, true}}, WriteCase{"Kind0", {false, 0}},
                      WriteCase{"Kind1", {false, 1}}, WriteCase{"Kind2", {false, 2}}, WriteCase{"Kind3", {false, 3}},
                      WriteCase{"Kind4", {false, 4}}, WriteCase{"Kind5", {false, 5}}, WriteCase{"Kind6", {false, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClusterFile, BigEndianTwinStartsWithTheSwappedMarker)
{
    startEngine();
    Graph graph;
    Tools::PClusterWriter writer;
    graph.addTo(writer);
    std::vector<unsigned char> little = writeFile(writer);
    std::vector<unsigned char> big = writeFile(writer, {true});
    // Byte order may rearrange bytes but must not change the length of the file.
    ASSERT_EQ(little.size(), big.size());
    // Compares five bytes, the marker word and the first byte of the next word. The big-endian
    // check covers both words in full, so its T comes last, at byte 7.
    EXPECT_EQ(0, std::memcmp(little.data(), "ADUVT\0\0\0", 5));
    EXPECT_EQ(0, std::memcmp(big.data(), "VUDA\0\0\0T", 8));
    EXPECT_EQ(0, std::memcmp(little.data() + 12, "LGCP", 4));
}

// Where the writing program left its own bytes: the padding of objects and array elements.
void fillPadding(PClassDescriptor& descriptor, void* object, unsigned char garbage)
{
    // An entry of 0xFF marks a byte to overwrite; bytes with other entries keep their value, so
    // members survive the fill.
    const unsigned char* validation = descriptor.getValidationBuffer();
    auto* bytes = static_cast<unsigned char*>(object);
    for (int32_t i = 0; i < int32_t(descriptor.getSize()); ++i)
        if (validation[i] == 0xFF)
            bytes[i] = garbage;
}

// The same objects write the same bytes whatever their padding held and wherever they lie, and
// no address of the writing program goes into the file: a null pointer whose class default
// points into the writing program loads null.
TEST(ClusterFile, TheSameObjectsWriteTheSameBytesAndNoAddressOfTheWriter)
{
    startEngine();
    Graph graphs[2];
    Anchor anchors[2][2];
    // The two fills differ, so a padding byte copied into the output would make the two files
    // unequal.
    const unsigned char garbage[2] = {0x11, 0xEE};
    for (int copy = 0; copy < 2; ++copy) {
        for (Node& node : graphs[copy].m_nodes) {
            fillPadding(*getClassDescriptor<Node>(), &node, garbage[copy]);
            // The gauges lie in the array's own storage, which the fill of the node does not
            // reach, so each element is filled separately.
            for (uint32_t g = 0; g < node.m_gauges.getCount(); ++g)
                fillPadding(*getClassDescriptor<Gauge>(), &node.m_gauges.m_els[g], garbage[copy]);
        }
        for (Anchor& anchor : anchors[copy]) {
            anchor.m_leaf = nullptr;
            fillPadding(*getClassDescriptor<Anchor>(), &anchor, garbage[copy]);
        }
        // Each copy points at its own leaf, so the addresses differ between the copies while the
        // written files must still match.
        anchors[copy][1].m_leaf = &graphs[copy].m_leaves[1];
    }
    for (const Tools::PClusterWriteOptions& options : {Tools::PClusterWriteOptions{}, Tools::PClusterWriteOptions{true}}) {
        std::vector<unsigned char> files[2];
        for (int copy = 0; copy < 2; ++copy) {
            Tools::PClusterWriter writer;
            graphs[copy].addTo(writer);
            writer.addList(*getClassDescriptor<Anchor>(), anchors[copy], 2);
            files[copy] = writeFile(writer, options);
        }
        EXPECT_EQ(files[0], files[1]) << (options.m_bigEndian ? "big-endian" : "little-endian");
        // Anchor's default address is nowhere in the file, in either byte order.
        for (bool swapped : {false, true}) {
            uintptr_t address = reinterpret_cast<uintptr_t>(&fallbackLeaf());
            unsigned char bytes[sizeof address];
            // Lays the address out lowest byte first, or highest first when swapped. With
            // eight-byte pointers, b = 0 lands in bytes[0] or bytes[7].
            for (size_t b = 0; b < sizeof address; ++b)
                bytes[swapped ? sizeof address - 1 - b : b] = static_cast<unsigned char>(address >> (8 * b));
            EXPECT_EQ(std::search(files[0].begin(), files[0].end(), bytes, bytes + sizeof address), files[0].end());
        }
        PCluster cluster;
        ASSERT_EQ(load(files[0], cluster), Result::Ok);
        // Starts at zero because firstOf may find no list; the count check then stops the test
        // before loaded is dereferenced.
        uint32_t count = 0;
        const Anchor* loaded = firstOf<Anchor>(cluster, &count);
        ASSERT_EQ(count, 2u);
        EXPECT_EQ(loaded[0].m_leaf, nullptr);
        EXPECT_EQ(loaded[1].m_leaf, firstOf<Leaf>(cluster) + 1);
        expectLoadedGraph(graphs[0], cluster);
    }
}

} // namespace
} // namespace ClusterTest
