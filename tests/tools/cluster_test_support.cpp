/*
 * Supplies the cluster tests with reflected sample classes, a filled Graph, and helpers that
 * write, load and pick apart cluster files held in memory. A test starts the engine with the class
 * table, builds a Graph, adds its lists to a writer, and passes the bytes from writeFile to load.
 * The offset helpers work on the raw bytes instead: they read little-endian header words and add
 * up table sizes to find a class record, a member record or a section.
 */
#include "tests/tools/cluster_test_support.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/cluster.h"
#include "engine/core/cluster_dependency_list.h"
#include "engine/core/instance_list.h"
#include "engine/core/reflection.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "tools/cluster_writer/loader_environment.h"

// The specialisation has to be declared before anything instantiates the hooks for Bundle, so it
// stands ahead of the class registrations.
template <>
struct Vudad::PClassHooks<ClusterTest::Bundle>
{
    static void visitChildren(void* object, PIChildClassVisitor& visitor)
    {
        auto* bundle = static_cast<ClusterTest::Bundle*>(object);
        // Reports the leaves as one run of m_leafCount objects; a Bundle with a count of zero
        // reports no child at all.
        if (bundle->m_leafCount)
            visitor.visitChild(bundle->leaves(), bundle->m_leafCount, getClassDescriptor<ClusterTest::Leaf>(), 0);
    }
};

// Gauge, GaugeV1 and GaugeLacking share m_level and m_scale but differ in the rest: only Gauge has
// m_flags, and only GaugeV1 has m_extra and m_leaf. Bundle is the one class registered as Header
// instead of Concrete.
VUDAD_CLASS_BEGIN(ClusterTest::Leaf, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_value, 0)
    VUDAD_MEMBER(m_name, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::Inner, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_scale, 0)
    VUDAD_MEMBER(m_favourite, 0)
    VUDAD_MEMBER(m_codes, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::Node, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_id, 0)
    VUDAD_MEMBER(m_weight, 0)
    VUDAD_MEMBER(m_next, 0)
    VUDAD_MEMBER(m_leaf, 0)
    VUDAD_MEMBER(m_samples, 0)
    VUDAD_MEMBER(m_children, 0)
    VUDAD_MEMBER(m_kind, 0)
    VUDAD_MEMBER(m_label, 0)
    VUDAD_MEMBER(m_tags, 0)
    VUDAD_MEMBER(m_pair, 0)
    VUDAD_MEMBER(m_inner, 0)
    VUDAD_MEMBER(m_sample, 0)
    VUDAD_MEMBER(m_pinned, 0)
    VUDAD_MEMBER(m_gauges, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::Anchor, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_leaf, 0)
    VUDAD_MEMBER(m_mark, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::Gauge, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_level, 0)
    VUDAD_MEMBER(m_scale, 0)
    VUDAD_MEMBER(m_flags, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::GaugeV1, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_level, 0)
    VUDAD_MEMBER(m_scale, 0)
    VUDAD_MEMBER(m_extra, 0)
    VUDAD_MEMBER(m_leaf, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::GaugeLacking, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_level, 0)
    VUDAD_MEMBER(m_scale, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::Ghost, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_count, 0)
    VUDAD_MEMBER(m_ratio, 0)
    VUDAD_MEMBER(m_leaf, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::Kernel, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_a, 0)
    VUDAD_MEMBER(m_b, 0)
    VUDAD_MEMBER(m_c, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::Husk, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_tag, 0)
    VUDAD_MEMBER(m_kernel, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::Bundle, Vudad::PBase, Header)
    VUDAD_MEMBER(m_leafCount, 0)
    VUDAD_MEMBER(m_leafOffset, 0)
    VUDAD_MEMBER(m_first, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::LongHeader, Vudad::PSerialization::PBinary::PClusterHeader, Concrete)
    VUDAD_MEMBER(m_extra, 0)
VUDAD_CLASS_END()

namespace ClusterTest {

using namespace Vudad;

// The local static is built on the first call and keeps one address for the whole run, which lets
// a test search a file for that address.
Leaf& fallbackLeaf()
{
    static Leaf leaf;
    return leaf;
}

void startEngine()
{
    // Lists each class registered above plus PClusterDependencyList. Static storage keeps the
    // table valid after this function returns.
    static constexpr PStaticClassEntry kClasses[] = {
        classEntry<Leaf>(),   classEntry<Inner>(),        classEntry<Gauge>(),
        classEntry<Node>(),   classEntry<GaugeV1>(),      classEntry<GaugeLacking>(),
        classEntry<Ghost>(),  classEntry<Bundle>(),       classEntry<PClusterDependencyList>(),
        classEntry<LongHeader>(), classEntry<Kernel>(),   classEntry<Husk>(),
        classEntry<Anchor>(),
    };
    Tools::startClusterLoading(kClasses);
}

void stopSerialization()
{
    Tools::stopSerializationModule();
}

void startSerialization()
{
    Tools::startSerializationModule();
}

// Fills the nodes unevenly on purpose of coverage: empty and filled arrays, null and set pointers,
// a ring and shared leaves. The pointers lead into this same object, so a Graph must stay where it
// was built while they are in use.
Graph::Graph()
{
    static const float samples[3][3] = {{0.5f, 1.5f, 2.5f}, {-1.0f, -2.0f, -3.0f}, {9.0f, 8.0f, 7.0f}};
    m_leaves[0].m_value = 100;
    m_leaves[0].m_name.assign("first leaf");
    m_leaves[1].m_value = 200;
    m_leaves[1].m_name.assign("second");
    for (int i = 0; i < 3; ++i) {
        Node& node = m_nodes[i];
        node.m_id = 10 + i;
        // Gives 0.25, 0.5 and 0.75, which binary floating point holds exactly, so tests can
        // compare with plain equality.
        node.m_weight = 0.25f * float(i + 1);
        node.m_next = i < 2 ? &m_nodes[i + 1] : &m_nodes[0];
        node.m_leaf = &m_leaves[i % 2];
        node.m_samples.resize(3);
        for (int s = 0; s < 3; ++s)
            node.m_samples.m_els[s] = samples[i][s];
        // Taken after the resize above, since the element must exist before its address is stored.
        // Node 0 points at 0.5, node 1 at -2 and node 2 at 7.
        node.m_sample = &node.m_samples.m_els[i];
        node.m_kind = i == 1 ? getClassDescriptor<Gauge>() : getClassDescriptor<Leaf>();
        node.m_label.assign(i == 2 ? "" : (i == 0 ? "alpha" : "beta"));
        node.m_pair[0] = int16_t(-i);
        node.m_pair[1] = int16_t(1000 * i);
        node.m_inner.m_scale = 2.0 * i;
        // Picks the leaf that m_leaf does not: nodes 0, 1 and 2 get leaves 1, 0 and 1.
        node.m_inner.m_favourite = &m_leaves[1 - i % 2];
        // Node 0 gets an empty array, node 1 holds 0xAB00, and node 2 holds 0xAB00 and 0xAB01. The
        // two bytes of each code differ, so a wrong byte order shows up.
        node.m_inner.m_codes.resize(uint32_t(i));
        for (int c = 0; c < i; ++c)
            node.m_inner.m_codes.m_els[c] = uint16_t(0xAB00 + c);
        node.m_pinned[1] = &m_leaves[0];
    }
    m_nodes[1].m_gauges.resize(2);
    // Too large for 16 bits, so a value cut to its low half would not compare equal.
    m_nodes[1].m_gauges.m_els[0].m_level = 70000;
    m_nodes[1].m_gauges.m_els[1].m_scale = -8.5f;
    m_nodes[0].m_children.resize(2);
    m_nodes[0].m_children.m_els[0] = &m_leaves[1];
    m_nodes[0].m_children.m_els[1] = &m_leaves[0];
    m_nodes[2].m_children.resize(3);
    // Only the middle of three elements is assigned, while node 0 above lists both leaves in
    // reverse order.
    m_nodes[2].m_children.m_els[1] = &m_leaves[1];
    m_nodes[1].m_tags.resize(1);
    m_nodes[1].m_tags.getStorage()[0] = 0xFEEDu;
    m_nodes[2].m_tags.resize(3);
    for (uint32_t t = 0; t < 3; ++t)
        m_nodes[2].m_tags.getStorage()[t] = 0x100u + t;
}

// Both lists are needed because the nodes point into the leaves. The counts must match the array
// sizes in Graph.
void Graph::addTo(Tools::PClusterWriter& writer)
{
    writer.addList(*getClassDescriptor<Node>(), m_nodes, 3);
    writer.addList(*getClassDescriptor<Leaf>(), m_leaves, 2);
}

// A failed write is recorded as a non-fatal test failure, and the caller still receives whatever
// bytes the vector holds.
std::vector<unsigned char> writeFile(const Tools::PClusterWriter& writer, const Tools::PClusterWriteOptions& options)
{
    std::vector<unsigned char> file;
    EXPECT_EQ(writer.write(file, options), Result::Ok);
    return file;
}

// Returns the result unchecked, so that a test can also expect a load to fail. The stream takes a
// 32-bit size, which limits the file to less than 4 GiB.
PResult load(const std::vector<unsigned char>& file, PCluster& cluster)
{
    PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
    return PSerialization::loadClusterFromStream(stream, cluster);
}

// Takes the first list whose class is exactly this descriptor. Without a match it returns null and
// leaves count untouched, so callers should set count beforehand.
void* firstObjectOf(const PCluster& cluster, const PClassDescriptor* descriptor, uint32_t* count)
{
    for (PInstanceList* list : cluster.getInstanceLists()) {
        if (list->m_class == descriptor) {
            if (count)
                *count = list->m_slotCount;
            return descriptor->objectOf(list->m_firstObject);
        }
    }
    return nullptr;
}

// Builds the value from single bytes, so neither alignment nor the host's byte order matters: 54
// 00 00 00 in hex gives 84. Widening each byte before the shift keeps a high top byte out of the
// sign bit of int. The file must hold four bytes from offset on.
uint32_t headerWord(const std::vector<unsigned char>& file, uint32_t offset)
{
    return uint32_t(file[offset]) | uint32_t(file[offset + 1]) << 8 | uint32_t(file[offset + 2]) << 16 |
           uint32_t(file[offset + 3]) << 24;
}

// The inverse of headerWord: 0x01020304 is stored as 04 03 02 01. It overwrites in place and never
// grows the file.
void putWord(std::vector<unsigned char>& file, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[offset + i] = uint8_t(value >> (8 * i));
}

namespace {

// The packed namespace's tables, as file offsets.
struct StoredTables
{
    // The tables follow one another from byte 84: a 32-byte head, 4-byte entries, 36-byte class
    // records, 24-byte member records, then the strings. With 2 entries, 3 classes and 5 members,
    // classes start at 124, members at 232 and strings at 352.
    explicit StoredTables(const std::vector<unsigned char>& file)
        : m_file(file), m_classCount(headerWord(file, 84 + 12)), m_memberCount(headerWord(file, 84 + 16)),
          m_classes(84 + 32 + 4 * size_t(headerWord(file, 84 + 8))), m_members(m_classes + 36 * size_t(m_classCount)),
          m_strings(m_members + 24 * size_t(m_memberCount))
    {
    }
    // The word at record is an offset into the strings, where a zero-terminated name begins.
    // Callers pass the position of that word: 8 bytes into a class record, or the start of a
    // member record.
    std::string name(size_t record) const
    {
        return reinterpret_cast<const char*>(m_file.data() + m_strings + headerWord(m_file, uint32_t(record)));
    }

    // Held by reference, so the file must outlive the tables.
    const std::vector<unsigned char>& m_file;
    // Members are initialised in declaration order and the later offsets are computed from the
    // earlier values, so these two lines must keep their order.
    uint32_t m_classCount, m_memberCount;
    size_t m_classes, m_members, m_strings;
};

} // namespace

size_t storedClassRecord(const std::vector<unsigned char>& file, const char* className)
{
    StoredTables tables(file);
    for (uint32_t i = 0; i < tables.m_classCount; ++i) {
        size_t record = tables.m_classes + 36 * size_t(i);
        if (tables.name(record + 8) == className)
            return record;
    }
    // The 0 returned after this failure cannot be a real record, because the class table starts
    // beyond the 84-byte header.
    ADD_FAILURE() << "no stored class " << className;
    return 0;
}

size_t storedMemberRecord(const std::vector<unsigned char>& file, const char* className, const char* memberName)
{
    StoredTables tables(file);
    // Member records lie packed in class order, so this cursor runs on through all classes. If the
    // first class has 2 members, those of the second begin 48 bytes in.
    size_t member = tables.m_members;
    for (uint32_t i = 0; i < tables.m_classCount; ++i) {
        size_t record = tables.m_classes + 36 * size_t(i);
        uint32_t count = headerWord(file, uint32_t(record + 12));
        for (uint32_t m = 0; m < count; ++m, member += 24) {
            // Both names must match, since several classes have members of the same name, such as
            // m_leaf.
            if (tables.name(record + 8) == className && tables.name(member) == memberName)
                return member;
        }
    }
    ADD_FAILURE() << "no stored member " << className << "::" << memberName;
    return 0;
}

// Adds the sizes of the sections that come before the requested one, so the order of the table
// below must follow the file. The header words are read as little-endian.
size_t sectionOffset(const std::vector<unsigned char>& file, int section)
{
    // Sizes of the sections after the 84-byte header, in file order.
    const uint64_t sizes[] = {headerWord(file, 8),
                              36ull * headerWord(file, 16),
                              headerWord(file, 56),
                              headerWord(file, 52),
                              12ull * headerWord(file, 48),
                              4ull * headerWord(file, 60),
                              16ull * headerWord(file, 64),
                              headerWord(file, 36),
                              headerWord(file, 28),
                              headerWord(file, 20),
                              headerWord(file, 72),
                              headerWord(file, 76)};
    size_t offset = 84;
    // Section 0 gives 84 and section 1 gives 84 plus the word at offset 8. From 12 on, the result
    // stays at the end of the last section.
    for (int i = 0; i < section && i < 12; ++i)
        offset += sizes[i];
    return offset;
}

} // namespace ClusterTest
