/*
 * Checks what the cluster loader accepts, converts and refuses. A test fills a PClusterWriter with
 * the fixture's graph or with lists of its own, turns it into bytes with writeFile, may damage
 * those bytes, and loads them into a PCluster. It then compares the result code, the objects
 * reached through firstOf and the captured log lines. Where byte order matters, the same checks
 * run on a little-endian and a big-endian file. The serialization module and the GPU buffer hooks
 * are shared by the whole process, so a test that changes them puts them back.
 */
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/asset_reference.h"
#include "engine/core/cluster.h"
#include "engine/core/cluster_dependency_list.h"
#include "engine/core/dynamic_class.h"
#include "engine/core/instance_list.h"
#include "engine/serialization/cluster_buffers.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream.h"
#include "engine/serialization/stream_memory.h"
#include "tests/support/log_capture.h"
#include "tests/tools/cluster_test_support.h"

namespace ClusterTest {
namespace {

using namespace Vudad;
using Bytes = std::vector<unsigned char>;

// The test framework builds a new fixture for each test, so a test may alter the graph freely. The
// log capture is in place before SetUp runs, so messages from starting the engine are held as
// well.
class ClusterLoader : public ::testing::Test
{
protected:
    void SetUp() override { startEngine(); }

    // Writes the graph as it stands at the call, through a new writer each time. Changes to
    // m_graph must therefore come first, and bytes damaged by one caller do not reach the next
    // file.
    Bytes graphFile(const Tools::PClusterWriteOptions& options = {})
    {
        Tools::PClusterWriter writer;
        m_graph.addTo(writer);
        return writeFile(writer, options);
    }

    Graph m_graph;
    vtest::LogCapture m_log;
};

TEST_F(ClusterLoader, RefusesWhileTheModuleIsStoppedAndAClosedStream)
{
    // Written while the module still runs, so the refusal below comes from the load and not from
    // the writing.
    Bytes file = graphFile();
    PCluster cluster;
    stopSerialization();
    EXPECT_EQ(load(file, cluster), Result::NotInitialized);
    // Without this restart the second load could be refused for the same reason as the first, and
    // the stream would not be tested.
    startSerialization();
    // A memory reader over no bytes does not count as open, hence AccessDenied rather than the
    // UnknownError of a short read.
    PSerialization::PStreamReaderMemory closed(nullptr, 0);
    EXPECT_EQ(PSerialization::loadClusterFromStream(closed, cluster), Result::AccessDenied);
}

TEST_F(ClusterLoader, ASecondLoadIntoTheSameClusterFindsItsBlockTaken)
{
    Bytes file = graphFile();
    PCluster cluster;
    // The first load has to succeed, or the second would find no block taken and the check after
    // it would mean nothing.
    ASSERT_EQ(load(file, cluster), Result::Ok);
    EXPECT_EQ(load(file, cluster), Result::SetOnce);
}

TEST_F(ClusterLoader, RefusesAnotherPlatformAndAMissingMarker)
{
    Tools::PClusterWriter writer;
    m_graph.addTo(writer);
    Tools::PClusterWriteOptions otherPlatform;
    // This number is the one change against a file that loads: marker and contents are sound, so
    // the refusal rests on the platform alone.
    otherPlatform.m_platformID = 0x50433358;
    PCluster first;
    EXPECT_EQ(load(writeFile(writer, otherPlatform), first), Result::CorruptData);

    // The second value is 0x41445557, one more than 0x41445556, so a marker wrong in a single byte
    // is tried as well as one that is wrong throughout.
    for (uint32_t marker : {0x12345678u, 0x41445556u + 1}) {
        Bytes file = graphFile();
        std::memcpy(file.data(), &marker, 4);
        PCluster cluster;
        EXPECT_EQ(load(file, cluster), Result::CorruptData);
    }
    EXPECT_TRUE(m_log.contains(3, "Cluster file is corrupt: no cluster marker in either byte order\n"));
}

TEST_F(ClusterLoader, ShorterAndLongerStoredHeadersAreConverted)
{
    using namespace PSerialization::PBinary;
    struct Case
    {
        const PClassDescriptor* header;
        uint32_t size;
    };
    for (const Case& c : {Case{getClassDescriptor<PClusterHeaderBase>(), 72}, Case{getClassDescriptor<LongHeader>(), 100}}) {
        Tools::PClusterWriter writer;
        m_graph.addTo(writer);
        // The file must describe the header under test by the name PClusterHeader. The program's
        // own header class is renamed on the next line, so that the name does not stand for two
        // different layouts.
        writer.storeClassAs(*c.header, "PClusterHeader");
        writer.storeClassAs(*getClassDescriptor<PClusterHeader>(), "PClusterHeaderAsWritten");
        Tools::PClusterWriteOptions options;
        options.m_headerClass = c.header;
        for (bool bigEndian : {false, true}) {
            options.m_bigEndian = bigEndian;
            Bytes file = writeFile(writer, options);
            // The header's size is a 32-bit word at offset 4. Both 72 and 100 fit in its lowest
            // byte, which is byte 4 in a little-endian file and byte 7 in a big-endian one.
            ASSERT_EQ(file[bigEndian ? 7 : 4], c.size);
            PCluster cluster;
            ASSERT_EQ(load(file, cluster), Result::Ok) << c.size;
            // The third node points back to the first. That holds only when the sections behind
            // the resized header were found at the right offsets and the pointer fix-ups were
            // applied.
            EXPECT_EQ(firstOf<Node>(cluster)[2].m_next, firstOf<Node>(cluster));
        }
    }
}

TEST_F(ClusterLoader, UnpackingKindSevenIsReportedAndRefused)
{
    Bytes file = graphFile();
    size_t table = sectionOffset(file, 8); // the packed pointer fix-ups
    // Replaces just the low three bits, which hold the unpacking kind, and keeps the rest of the
    // byte: 0x0A, for example, becomes 0x0F.
    file[table] = uint8_t((file[table] & ~7) | 7);
    PCluster cluster;
    EXPECT_EQ(load(file, cluster), Result::CorruptData);
    EXPECT_TRUE(m_log.contains(3, "Unexpected unpacking value '7'\n"));
}

// A stream that does not know its size, so a short file is found only by its reads.
class SizelessReader final : public PSerialization::PStreamReader
{
public:
    explicit SizelessReader(const Bytes& bytes) : m_memory(bytes.data(), uint32_t(bytes.size())) {}
    bool close() override { return m_memory.close(); }
    bool isOpen() const override { return m_memory.isOpen(); }
    // The reader is bound to the bytes given at construction, so there is nothing to open by name.
    bool open(const char*) override { return false; }
    bool rewind() override { return m_memory.rewind(); }
    uint32_t readBytes(void* buffer, uint32_t count) override { return m_memory.read(buffer, count); }
    uint32_t skipBytes(uint32_t count) override
    {
        // The distance really moved is taken from the position before and after, so a skip that
        // stops early is reported as shorter than count.
        uint32_t before = m_memory.getPosition();
        m_memory.skip(count);
        return m_memory.getPosition() - before;
    }

private:
    PSerialization::PStreamReaderMemory m_memory;
};

// Tries each length from 0 up to one byte less than the whole file, in both byte orders and
// through two kinds of stream. The extra list of an old class makes the cuts fall into the
// conversion path too, not only into data that is loaded as one block.
TEST_F(ClusterLoader, TruncatedFilesNeverLoad)
{
    Tools::PClusterWriter writer;
    m_graph.addTo(writer);
    GaugeV1 old;
    writer.addList(*getClassDescriptor<GaugeV1>(), &old, 1); // converted list by list
    writer.storeClassAs(*getClassDescriptor<GaugeV1>(), "Gauge");
    for (bool bigEndian : {false, true}) {
        Bytes file = writeFile(writer, {bigEndian});
        for (size_t size = 0; size < file.size(); ++size) {
            Bytes cut(file.begin(), file.begin() + size);
            PCluster cluster;
            // A short read, whether found by a read or by the sizes the header declares.
            PResult expected = size == 0 ? Result::AccessDenied // no bytes: no open stream
                                         : Result::UnknownError;
            // ASSERT stops at the first bad length, which the message names; otherwise one mistake
            // could be reported once for each byte of the file.
            ASSERT_EQ(load(cut, cluster), expected) << size;
            PCluster sizeless;
            SizelessReader stream(cut);
            // Only failure is required here. With no size to compare against, the cut shows at
            // whichever read runs dry, so the result code is left open.
            ASSERT_NE(PSerialization::loadClusterFromStream(stream, sizeless), Result::Ok) << size;
        }
    }
}

TEST_F(ClusterLoader, AFileShorterThanItsHeaderSaysIsAShortRead)
{
    Bytes file = graphFile();
    // Both sizes are computed before the loop starts, and they go down: the first pass drops the
    // last byte, the second leaves 12 bytes, which end inside the header. Since one buffer is cut
    // twice, a growing order would pad it with zeros instead.
    for (size_t size : {file.size() - 1, size_t(12)}) {
        file.resize(size);
        PCluster cluster;
        EXPECT_EQ(load(file, cluster), Result::UnknownError) << size;
    }
}

TEST_F(ClusterLoader, AStringWhoseTextDoesNotEndInItsElementsStaysEmpty)
{
    Bytes file = graphFile();
    const std::string text(file.begin() + long(sectionOffset(file, 2)), file.begin() + long(sectionOffset(file, 3)));
    // The length 7 is given so that the terminating zero is part of the search; without it the
    // text would end at the zero and a longer name beginning with "second" could match.
    size_t second = text.find(std::string("second\0", 7));
    ASSERT_NE(second, std::string::npos);
    // Offset 6 is the zero after the six letters of "second". Overwriting it lets the text run on
    // past the elements its string was given.
    file[sectionOffset(file, 2) + second + 6] = '!';
    PCluster cluster;
    ASSERT_EQ(load(file, cluster), Result::Ok);
    EXPECT_STREQ(firstOf<Leaf>(cluster)[0].m_name.c_str(), "first leaf");
    // The refused string holds a null pointer, not an empty text, while its neighbour is intact
    // and the load as a whole still succeeds.
    EXPECT_EQ(firstOf<Leaf>(cluster)[1].m_name.c_str(), nullptr);
    EXPECT_TRUE(m_log.contains(1, "Error occurred when setting 'PString::m_buffer' to refer to an external buffer\n"));
}

TEST_F(ClusterLoader, MemberSpansOfForgedSizeAndCountAreNoOverflow)
{
    Tools::PClusterWriteOptions byOffset;
    byOffset.m_memberOffsets = true; // fix-ups search members by their stored spans
    Bytes file = graphFile(byOffset);
    size_t member = storedMemberRecord(file, "Node", "m_id");
    // Size times count gives the member's span. In 32 bits 0xFFFFFFFF times 0xFFFFFFFF wraps to 1,
    // a harmless looking single byte; in 64 bits it is 0xFFFFFFFE00000001, which covers the whole
    // object.
    putWord(file, member + 12, 0xFFFFFFFF); // element size
    putWord(file, member + 20, 0xFFFFFFFF); // element count
    PCluster cluster;
    // The stored member covers every offset of its object, so the fix-ups of the other members
    // find only it: the node's arrays keep their counts and get no storage, and the cluster is
    // refused rather than handed on with them.
    EXPECT_EQ(load(file, cluster), Result::CorruptData);
    EXPECT_TRUE(m_log.contains(
        Vudad::MessageError, "Cluster file is corrupt: 'Node::m_children' of instance list 0 holds 2 elements and no storage\n"));
}

TEST_F(ClusterLoader, AResolverThatFindsNothingLeavesNullAndDumpsTheData)
{
    Bytes file = graphFile();
    size_t data = sectionOffset(file, 3);
    std::string blob(file.begin() + data, file.begin() + sectionOffset(file, 4));
    // The search includes the terminating zero, so it stops at the complete name "Leaf" and not at
    // a longer one that begins with it.
    size_t leaf = blob.find(std::string("Leaf\0", 5));
    ASSERT_NE(leaf, std::string::npos);
    // The search result counts from the start of the section, so the section's offset is added
    // back. The name becomes "Lxaf", which no class has, at an unchanged length, so nothing after
    // it moves.
    file[data + leaf + 1] = 'x';
    PCluster cluster;
    ASSERT_EQ(load(file, cluster), Result::Ok);
    EXPECT_EQ(firstOf<Node>(cluster)[0].m_kind, nullptr);
    // The second node's class name was not touched, so its pointer must still resolve: one failed
    // lookup does not spoil the others.
    EXPECT_EQ(firstOf<Node>(cluster)[1].m_kind, getClassDescriptor<Gauge>());
    EXPECT_TRUE(m_log.contains(1, "Resolving fixup for 'PClassDescriptor' returned NULL pointer\n"));
    // The dump shows the bytes of "Lxaf" with its zero, first in hexadecimal and then as
    // characters, where the zero appears as a question mark.
    EXPECT_TRUE(m_log.contains(1, "\t4c 78 61 66 00 \n\t L  x  a  f  ? \n"));
}

TEST_F(ClusterLoader, AResizedClassIsConvertedListByList)
{
    GaugeV1 old[2];
    // A negative value that needs more than one byte checks the sign when 16 bits widen to 32:
    // without sign extension -300 would come back as 65236.
    old[0].m_level = -300;
    // 2.5 has an exact float form, so the narrowed value can be compared for equality below.
    old[0].m_scale = 2.5;
    old[0].m_leaf = &m_graph.m_leaves[1];
    old[1].m_level = 7;
    old[1].m_scale = -1.0e300; // narrows to -inf
    Tools::PClusterWriter writer;
    m_graph.addTo(writer);
    writer.addList(*getClassDescriptor<GaugeV1>(), old, 2);
    writer.storeClassAs(*getClassDescriptor<GaugeV1>(), "Gauge");
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // A capture for each pass: messages of the little-endian load cannot satisfy the checks of
        // the big-endian one. While it lives it takes the place of m_log, which is put back when
        // the pass ends.
        vtest::LogCapture log;
        PCluster cluster;
        ASSERT_EQ(load(writeFile(writer, {bigEndian}), cluster), Result::Ok);
        char resized[128];
        // Both sizes come from sizeof, so the expected text follows the structures when their
        // layout changes.
        std::snprintf(resized, sizeof(resized),
                      "Class 'Gauge' has resized from %d bytes (in file) to %d bytes (in runtime)\n",
                      int(sizeof(GaugeV1)), int(sizeof(Gauge)));
        EXPECT_TRUE(log.contains(1, resized));
        EXPECT_TRUE(log.contains(1, "Data member 'Gauge::m_level' has changed type from 'PInt16' (in file) to "
                                    "'PInt32' (in runtime)\n"));
        EXPECT_TRUE(log.contains(1, "Data member Gauge::m_extra exists in file but does not exist in runtime\n"));
        EXPECT_TRUE(log.contains(1, "Data member Gauge::m_flags exists in runtime but does not exist in file\n"));
        uint32_t count = 0;
        Gauge* gauges = firstOf<Gauge>(cluster, &count);
        ASSERT_EQ(count, 2u);
        // Objects of another size cannot stay where the file's bytes were read, so the converted
        // list has storage outside the load block.
        EXPECT_FALSE(cluster.isInLoadBlock(gauges));
        EXPECT_EQ(gauges[0].m_level, -300);
        EXPECT_EQ(gauges[0].m_scale, 2.5f);
        EXPECT_EQ(gauges[0].m_flags, 0x55); // the runtime default
        EXPECT_EQ(gauges[1].m_level, 7);
        // The largest float is about 3.4e38, so -1.0e300 has no finite form; the sign must survive
        // the narrowing.
        EXPECT_TRUE(std::isinf(gauges[1].m_scale) && gauges[1].m_scale < 0);
        // The unchanged lists still load whole, pointers included.
        Node* nodes = firstOf<Node>(cluster);
        EXPECT_EQ(nodes[0].m_next, nodes + 1);
        EXPECT_EQ(std::string(firstOf<Leaf>(cluster)[0].m_name.c_str()), "first leaf");
    }
}

TEST_F(ClusterLoader, AFileLackingOnlyARuntimeMemberSharesOneBlock)
{
    GaugeLacking gauges[2];
    gauges[0].m_level = 12;
    gauges[0].m_scale = 4.0f;
    gauges[1].m_level = -3;
    for (GaugeLacking& gauge : gauges)
        gauge.m_unreflected = 0x1234; // where the runtime class has m_flags
    Tools::PClusterWriter writer;
    m_graph.addTo(writer);
    writer.addList(*getClassDescriptor<GaugeLacking>(), gauges, 2);
    writer.storeClassAs(*getClassDescriptor<GaugeLacking>(), "Gauge");
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        PCluster cluster;
        ASSERT_EQ(load(writeFile(writer, {bigEndian}), cluster), Result::Ok);
        Gauge* loaded = firstOf<Gauge>(cluster);
        ASSERT_TRUE(loaded);
        // In contrast to a resized class, these objects stay in the load block. Values that the
        // file lacks must then be filled in over whatever bytes were stored at that place.
        EXPECT_TRUE(cluster.isInLoadBlock(loaded));
        EXPECT_EQ(loaded[0].m_level, 12);
        EXPECT_EQ(loaded[0].m_scale, 4.0f);
        EXPECT_EQ(loaded[1].m_level, -3);
        EXPECT_EQ(loaded[0].m_flags, 0x55); // the class default, not the file's bytes
        EXPECT_EQ(loaded[1].m_flags, 0x55);
        // A pointer in another list still has to land on the right element after the gauges were
        // handled.
        EXPECT_EQ(firstOf<Node>(cluster)[1].m_next, firstOf<Node>(cluster) + 2);
    }
}

TEST_F(ClusterLoader, AClassTheProgramLacksIsBuiltInTheCluster)
{
    Ghost ghosts[2];
    ghosts[0].m_count = 3;
    ghosts[0].m_ratio = 0.125;
    ghosts[0].m_leaf = &m_graph.m_leaves[1];
    ghosts[1].m_count = 4;
    Tools::PClusterWriter writer;
    m_graph.addTo(writer);
    writer.addList(*getClassDescriptor<Ghost>(), ghosts, 2);
    // The file names the class "Phantom", which the program does not have, so the loader has to
    // build a descriptor from the file's own description.
    writer.storeClassAs(*getClassDescriptor<Ghost>(), "Phantom");
    writer.markCreatable(*getClassDescriptor<Ghost>());
    for (bool bigEndian : {false, true}) {
        PCluster cluster;
        ASSERT_EQ(load(writeFile(writer, {bigEndian}), cluster), Result::Ok);
        PClassDescriptor* phantom = cluster.getClassDescriptor("Phantom");
        ASSERT_TRUE(phantom && phantom->isDynamic());
        // The built class belongs to the cluster it came with, not to the program's own classes.
        EXPECT_EQ(phantom->getNamespace(), &cluster);
        uint32_t count = 0;
        auto* first = static_cast<unsigned char*>(firstObjectOf(cluster, phantom, &count));
        ASSERT_EQ(count, 2u);
        PBase* handle = phantom->handleOf(first);
        // Finds a member of the given object by name. The descriptor yields its address in the
        // first object, and each further object lies getSize() bytes on, so object 1 is one step
        // away. An unknown name gives null, which the ASSERT below catches before anything is
        // read.
        auto member = [&](const char* name, uint32_t object) -> unsigned char* {
            PClassDataMember* data = phantom->findDataMember(name);
            if (!data)
                return nullptr;
            return static_cast<unsigned char*>(data->getAddress(handle)) + object * phantom->getSize();
        };
        ASSERT_TRUE(member("m_count", 0) && member("m_ratio", 0) && member("m_leaf", 0));
        uint32_t value;
        double ratio;
        void* leaf;
        // The type is known only at run time, so values are copied out by their byte size instead
        // of being read through a C++ structure.
        std::memcpy(&value, member("m_count", 1), 4);
        std::memcpy(&ratio, member("m_ratio", 0), 8);
        std::memcpy(&leaf, member("m_leaf", 0), 8);
        EXPECT_EQ(value, 4u);
        EXPECT_EQ(ratio, 0.125);
        // The ghost pointed at the second leaf of the source graph; the loaded pointer must name
        // the second leaf of this cluster instead.
        EXPECT_EQ(leaf, firstOf<Leaf>(cluster) + 1);
        // The stored default object became the class's default.
        PClassDataMember* defaultRatio = phantom->findDataMember("m_ratio");
        std::memcpy(&ratio, static_cast<unsigned char*>(defaultRatio->getAddress(phantom->getDefaultObject())), 8);
        // The first ghost was given 0.125, so reading 0.75 shows that the default object was not
        // simply taken from the first stored instance.
        EXPECT_EQ(ratio, 0.75);
    }
}

// A bundle with its two leaves behind it, as a header-class list holds them.
struct alignas(16) BundleBlock
{
    // Builds the bundle at the start of m_bytes and the leaves straight after it. m_leafOffset
    // holds that same distance, sizeof(Bundle), because the bundle finds its children by offset
    // and count and not through a pointer.
    BundleBlock()
    {
        m_bundle = new (m_bytes) Bundle;
        m_leaves = new (m_bytes + sizeof(Bundle)) Leaf[2];
        m_bundle->m_leafCount = 2;
        m_bundle->m_leafOffset = sizeof(Bundle);
    }
    ~BundleBlock()
    {
        // Objects made by placement new are not destroyed with the byte array that holds them, so
        // the leaves' destructors are called by hand.
        m_leaves[0].~Leaf();
        m_leaves[1].~Leaf();
    }
    // Both pointers lead into the object's own bytes; a copy would keep pointing into the
    // original.
    BundleBlock(const BundleBlock&) = delete;
    BundleBlock& operator=(const BundleBlock&) = delete;

    // Room for exactly one bundle and two leaves without a gap, zeroed before the constructors
    // run.
    alignas(16) unsigned char m_bytes[sizeof(Bundle) + 2 * sizeof(Leaf)] = {};
    Bundle* m_bundle;
    Leaf* m_leaves;
};

TEST_F(ClusterLoader, ConvertedObjectsStayInsideTheirRuntimeObjects)
{
    // The outer class is built first and places its kernel at the size the kernel class has
    // before it gets its members: the kernel's members no longer fit there.
    Husk husks[2];
    husks[0].m_tag = 7;
    // Sets a member inside the nested kernel, so there is real data to convert at the place where
    // the runtime object may have no room for it.
    husks[1].m_kernel.m_c = -4.0;
    Tools::PClusterWriter writer;
    writer.addList(*getClassDescriptor<Husk>(), husks, 2);
    writer.storeClassAs(*getClassDescriptor<Husk>(), "Shell");
    writer.storeClassAs(*getClassDescriptor<Kernel>(), "Core");
    writer.markCreatable(*getClassDescriptor<Husk>());
    writer.markCreatable(*getClassDescriptor<Kernel>());
    for (bool bigEndian : {false, true}) {
        PCluster cluster;
        ASSERT_EQ(load(writeFile(writer, {bigEndian}), cluster), Result::Ok);
        PClassDescriptor* shell = cluster.getClassDescriptor("Shell");
        ASSERT_TRUE(shell && shell->isDynamic());
        auto* first = static_cast<unsigned char*>(firstObjectOf(cluster, shell));
        ASSERT_TRUE(first);
        uint32_t tag = 0;
        std::memcpy(&tag, shell->findDataMember("m_tag")->getAddress(shell->handleOf(first)), 4);
        // The tag sits in the outer object beside the kernel and must come through the kernel's
        // conversion unharmed.
        EXPECT_EQ(tag, 7u);
    }
}

TEST_F(ClusterLoader, HeaderClassChildrenAreFixedUp)
{
    BundleBlock block;
    Bundle* bundle = block.m_bundle;
    Leaf* leaves = block.m_leaves;
    // Points at the second child rather than the first, so that a fix-up which merely lands on the
    // start of the children is noticed.
    bundle->m_first = &leaves[1];
    leaves[0].m_value = 5;
    leaves[0].m_name.assign("child zero");
    leaves[1].m_value = 6;
    leaves[1].m_name.assign("child one");
    Tools::PClusterWriter writer;
    // The count is 1 although three objects lie in the block: the leaves belong to the bundle and
    // are reached through its own words.
    writer.addList(*getClassDescriptor<Bundle>(), bundle, 1);
    for (bool bigEndian : {false, true}) {
        PCluster cluster;
        ASSERT_EQ(load(writeFile(writer, {bigEndian}), cluster), Result::Ok);
        Bundle* loaded = firstOf<Bundle>(cluster);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->m_leafCount, 2u);
        Leaf* children = loaded->leaves();
        // The pointer must refer to the loaded bundle's own child, at its new address, and not to
        // a leaf elsewhere.
        EXPECT_EQ(loaded->m_first, children + 1);
        EXPECT_EQ(children[0].m_value, 5u);
        EXPECT_EQ(std::string(children[0].m_name.c_str()), "child zero");
        EXPECT_EQ(std::string(children[1].m_name.c_str()), "child one");
    }
}

TEST_F(ClusterLoader, HeaderObjectsWhoseOwnChildWordsDisagreeWithTheFileAreRefused)
{
    BundleBlock block;
    block.m_leaves[1].m_name.assign("child one");
    Tools::PClusterWriter writer;
    writer.addList(*getClassDescriptor<Bundle>(), block.m_bundle, 1);
    // One sound file serves as the pattern. Each case forges a single word in a copy of it, so
    // that the cases do not add up.
    const Bytes file = writeFile(writer);
    struct Case
    {
        size_t word;
        uint32_t value;
    };
    // Teardown and fix-up searches follow these words: far more children, children
    // elsewhere, fewer children than the file has, none (checked again after the fix-ups,
    // which may give an object what it reports its children by).
    for (Case c : {Case{offsetof(Bundle, m_leafCount), 100000}, Case{offsetof(Bundle, m_leafOffset), 0x100000},
                   Case{offsetof(Bundle, m_leafOffset), sizeof(Bundle) + sizeof(Leaf)},
                   Case{offsetof(Bundle, m_leafCount), 1}, Case{offsetof(Bundle, m_leafCount), 0}}) {
        Bytes forged = file;
        // The bundle is the only object written, so its first byte is the start of the section,
        // and the member's offset in the structure leads straight to the word.
        putWord(forged, sectionOffset(forged, 2) + c.word, c.value);
        auto cluster = std::make_unique<PCluster>();
        EXPECT_EQ(load(forged, *cluster), Result::CorruptData) << c.word << " " << c.value;
        cluster.reset(); // teardown must not follow the forged words
    }
    EXPECT_TRUE(m_log.contains(3, "Cluster file is corrupt: the children header class 'Bundle' reports in instance "
                                  "list 0 are not those of the file\n"));
}

TEST_F(ClusterLoader, StringsInASharedArrayComeBackInlineOrAsTheirOwnList)
{
    PClusterDependencyList lists[2];
    // One list holds a single string and the other three, since the two lengths are stored
    // differently; both must read back through the same getStorage().
    lists[0].m_dependencyList.resize(1);
    lists[0].m_dependencyList.getStorage()[0].assign("only.vudad");
    lists[1].m_dependencyList.resize(3);
    const char* names[] = {"base.vudad", "", "sprites.vudad"};
    for (int i = 0; i < 3; ++i)
        lists[1].m_dependencyList.getStorage()[i].assign(names[i]);
    Tools::PClusterWriter writer;
    writer.addList(*getClassDescriptor<PClusterDependencyList>(), lists, 2);
    for (bool bigEndian : {false, true}) {
        PCluster cluster;
        ASSERT_EQ(load(writeFile(writer, {bigEndian}), cluster), Result::Ok);
        PClusterDependencyList* loaded = firstOf<PClusterDependencyList>(cluster);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded[0].m_dependencyList.getCount(), 1u);
        EXPECT_STREQ(loaded[0].m_dependencyList.getStorage()[0].c_str(), "only.vudad");
        ASSERT_EQ(loaded[1].m_dependencyList.getCount(), 3u);
        EXPECT_STREQ(loaded[1].m_dependencyList.getStorage()[0].c_str(), "base.vudad");
        EXPECT_STREQ(loaded[1].m_dependencyList.getStorage()[1].c_str(), "");
        EXPECT_STREQ(loaded[1].m_dependencyList.getStorage()[2].c_str(), "sprites.vudad");
        // The three strings are objects of a list of their own.
        EXPECT_EQ(firstOf<PString>(cluster), loaded[1].m_dependencyList.getStorage());
    }
}

TEST_F(ClusterLoader, ForgedFixupsTouchOnlyWhatTheirMemberHolds)
{
    using Table = Tools::PClusterWriter::PForgedTable;
    PClassDescriptor& node = *getClassDescriptor<Node>();
    Tools::PClusterWriter writer;
    m_graph.addTo(writer);
    // A pointer into a plain member; an array on a member of another class; a second array
    // over an array the writer already gave elements.
    writer.forgeFixup(Table::Pointer, 0, {0, 0, 0, 1, 0, 0, Tools::kWriterNoUserFixup, 0, 0},
                      node.findDataMember("m_id"));
    writer.forgeFixup(Table::Array, 0, {0, 1, 0, 0, 0, 0, Tools::kWriterNoUserFixup, 1, 0},
                      getClassDescriptor<Leaf>()->findDataMember("m_name"));
    writer.forgeFixup(Table::Array, 0, {0, 2, 0, 0, 0, 0, Tools::kWriterNoUserFixup, 1, 0},
                      node.findDataMember("m_samples"));
    PCluster cluster;
    // The forged entries do not fail the load; the checks below show that the members they aimed
    // at, or lay beside, keep usable values.
    ASSERT_EQ(load(writeFile(writer), cluster), Result::Ok);
    Node* nodes = firstOf<Node>(cluster);
    EXPECT_EQ(nodes[0].m_id, 10);
    EXPECT_STREQ(nodes[1].m_label.c_str(), "beta");
    // The count is settled first because the next line reads element 0.
    ASSERT_EQ(nodes[2].m_samples.getCount(), 1u);
    EXPECT_EQ(nodes[2].m_samples.m_els[0], nodes[0].m_samples.m_els[0]);
    EXPECT_TRUE(m_log.contains(1, "Pointer fixup refers to 'Node::m_id', which holds no pointer\n"));
}

TEST_F(ClusterLoader, PointersToImportsAreChainedOnTheImport)
{
    PAssetReferenceImport imports[2];
    // The cast puts an import's address in a leaf slot, so the writer records a pointer into the
    // import list. Two nodes name the same import and nobody names imports[0], whose chain must
    // stay empty.
    m_graph.m_nodes[0].m_pinned[0] = reinterpret_cast<Leaf*>(&imports[1]);
    m_graph.m_nodes[2].m_pinned[0] = reinterpret_cast<Leaf*>(&imports[1]);
    Tools::PClusterWriter writer;
    m_graph.addTo(writer);
    writer.addList(*getClassDescriptor<PAssetReferenceImport>(), imports, 2);
    PCluster cluster;
    ASSERT_EQ(load(writeFile(writer), cluster), Result::Ok);
    auto* loaded = firstOf<PAssetReferenceImport>(cluster);
    Node* nodes = firstOf<Node>(cluster);
    ASSERT_TRUE(loaded && nodes);
    EXPECT_EQ(loaded[0].m_pendingPointers, nullptr);
    // The slot resolved last heads the chain and holds the earlier one.
    EXPECT_EQ(loaded[1].m_pendingPointers, &nodes[2].m_pinned[0]);
    EXPECT_EQ(reinterpret_cast<void*>(nodes[2].m_pinned[0]), &nodes[0].m_pinned[0]);
    EXPECT_EQ(nodes[0].m_pinned[0], nullptr);
    EXPECT_EQ(loaded[1].m_targetAssetType, getClassDescriptor<PBase>());
}

// Records what the back end would do with the GPU data.
struct RecordingBackEnd
{
    // The hooks are plain function pointers with no object behind them, so the record is kept in
    // static members, which outlast a single test.
    static inline Bytes s_index, s_vertex, s_texture;
    static inline int s_unmapped = 0;

    static PResult beginLoad(PRendering::PClusterBuffersGL& buffers, PCluster&,
                             const PSerialization::PBinary::PClusterHeader&)
    {
        // Two bytes are enough: they only supply distinct addresses that are not null, and nothing
        // in this back end writes through them.
        static unsigned char mapped[2];
        buffers.m_indexData = mapped;
        buffers.m_vertexData = mapped + 1;
        return Result::Ok;
    }
    static PResult finishLoad(PRendering::PClusterBuffersGL& buffers, PSerialization::PStreamReader& stream, PCluster&)
    {
        // The stream can only be read forwards, so this order has to be that of the file: index,
        // vertex, then texture data.
        for (auto [target, size] : {std::pair{&s_index, buffers.m_indexSize}, std::pair{&s_vertex, buffers.m_vertexSize},
                                    std::pair{&s_texture, buffers.m_textureSize}}) {
            target->resize(size);
            // A result other than Ok counts as true here, so the first failed read ends the loop
            // and is passed on.
            if (PResult result = stream.readExact(target->data(), size))
                return result;
        }
        return Result::Ok;
    }
    static void unmap(PRendering::PClusterBuffersGL& buffers)
    {
        ++s_unmapped;
        buffers.m_indexData = buffers.m_vertexData = nullptr;
    }
};

TEST_F(ClusterLoader, GpuDataGoesToTheBackEnd)
{
    const unsigned char index[] = {1, 2, 3, 4}, vertex[] = {9, 8, 7, 6, 5, 4}, texture[] = {0xAA, 0xBB};
    Tools::PClusterWriter writer;
    m_graph.addTo(writer);
    writer.setIndexData(index, sizeof(index));
    writer.setVertexData(vertex, sizeof(vertex));
    writer.addTextureData(texture, sizeof(texture));
    Bytes file = writeFile(writer);
    // Has to run before the hooks are set: with GPU data in the file and no back end to take it,
    // the load is refused.
    PCluster withoutDevice;
    EXPECT_EQ(load(file, withoutDevice), Result::NotInitialized);

    RecordingBackEnd::s_unmapped = 0;
    // Static, because only its address is handed over and the table must still exist whenever the
    // hooks are called.
    static const PRendering::PClusterBufferHooks hooks = {&RecordingBackEnd::beginLoad, &RecordingBackEnd::finishLoad,
                                                          &RecordingBackEnd::unmap};
    PRendering::setClusterBufferHooks(&hooks);
    PCluster cluster;
    PResult result = load(file, cluster);
    // The hooks are removed before the result is checked. A failing ASSERT leaves the test at once
    // and would otherwise keep this back end installed for the tests that follow.
    PRendering::setClusterBufferHooks(nullptr);
    ASSERT_EQ(result, Result::Ok);
    EXPECT_EQ(RecordingBackEnd::s_index, Bytes(index, index + 4));
    EXPECT_EQ(RecordingBackEnd::s_vertex, Bytes(vertex, vertex + 6));
    EXPECT_EQ(RecordingBackEnd::s_texture, Bytes(texture, texture + 2));
    // The buffers must be released exactly once for a load; the counter was set to 0 above because
    // it is shared by the whole program.
    EXPECT_EQ(RecordingBackEnd::s_unmapped, 1);
}

} // namespace
} // namespace ClusterTest
