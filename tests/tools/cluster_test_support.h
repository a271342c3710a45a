#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/pstring.h"
#include "engine/core/sharray.h"
#include "engine/platform/result.h"
#include "engine/serialization/cluster_header.h"
#include "tools/cluster_writer/cluster_writer.h"

namespace Vudad {
class PCluster;
}

// Classes a cluster file is made of in the writer and loader tests, and the engine state
// a load needs: the core classes, these classes and the Serialization module, started once
// per test program.
namespace ClusterTest {

struct Leaf : Vudad::PBase
{
    uint32_t m_value = 0;
    Vudad::PString m_name;
};

struct Inner : Vudad::PBase
{
    double m_scale = 0.5;
    Leaf* m_favourite = nullptr;
    Vudad::PArray<uint16_t> m_codes;
};

struct Node : Vudad::PBase
{
    int32_t m_id = 0;
    float m_weight = 1.0f;
    Node* m_next = nullptr;
    Leaf* m_leaf = nullptr;
    Vudad::PArray<float> m_samples;
    Vudad::PArray<Leaf*> m_children;
    Vudad::PClassDescriptor* m_kind = nullptr;
    Vudad::PString m_label;
    Vudad::PSharray<uint32_t> m_tags;
    int16_t m_pair[2] = {7, 8};
    Inner m_inner;
    float* m_sample = nullptr; // into m_samples
    Leaf* m_pinned[2] = {};
    Vudad::PArray<struct Gauge> m_gauges;
};

// A leaf of the writing program that Anchor's default points at.
Leaf& fallbackLeaf();

// A pointer whose class default is an address of the writing program; a null one must still
// load null.
struct Anchor : Vudad::PBase
{
    Leaf* m_leaf = &fallbackLeaf();
    int32_t m_mark = 0;
};

// A class as the loading program has it, and an older layout written under its name.
struct Gauge : Vudad::PBase
{
    int32_t m_level = -1;
    float m_scale = 1.0f;
    uint16_t m_flags = 0x55;
};

struct GaugeV1 : Vudad::PBase
{
    int16_t m_level = 0;
    double m_scale = 0.0;
    uint8_t m_extra[3] = {};
    Leaf* m_leaf = nullptr;
};

// Gauge without m_flags, same size: stored as "Gauge", the file lacks a runtime member.
struct GaugeLacking : Vudad::PBase
{
    int32_t m_level = 0;
    float m_scale = 0.0f;
    uint16_t m_unreflected = 0;
};

// Written under a name the loading program does not have.
struct Ghost : Vudad::PBase
{
    uint32_t m_count = 9;
    double m_ratio = 0.75;
    Leaf* m_leaf = nullptr;
};

// Written under other names, both creatable: the program builds them in the cluster, the
// outer one before the kernel it holds by value.
struct Kernel : Vudad::PBase
{
    double m_a = 0.5;
    double m_b = 1.5;
    double m_c = 2.5;
};

struct Husk : Vudad::PBase
{
    uint32_t m_tag = 1;
    Kernel m_kernel;
};

// A header class: its leaves follow it in the same block.
struct Bundle : Vudad::PBase
{
    uint32_t m_leafCount = 0;
    uint32_t m_leafOffset = 0;
    Leaf* m_first = nullptr;

    Leaf* leaves() { return reinterpret_cast<Leaf*>(reinterpret_cast<unsigned char*>(this) + m_leafOffset); }
};

// A longer cluster header (100 bytes), written under the name "PClusterHeader".
struct LongHeader : Vudad::PSerialization::PBinary::PClusterHeader
{
    uint32_t m_extra[4] = {};
};

// Starts what a load needs, once per process.
void startEngine();
void stopSerialization();  // the module's stop, for the refusal while it is stopped
void startSerialization();

// A small graph: three nodes, two leaves, one import, with every fix-up kind in use.
class Graph
{
public:
    Graph();
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    void addTo(Vudad::Tools::PClusterWriter& writer);

    Node m_nodes[3];
    Leaf m_leaves[2];
};

// Writes a file or fails the test.
std::vector<unsigned char> writeFile(const Vudad::Tools::PClusterWriter& writer,
                                     const Vudad::Tools::PClusterWriteOptions& options = {});
// Loads bytes into the cluster.
Vudad::PResult load(const std::vector<unsigned char>& file, Vudad::PCluster& cluster);
// The first object of the list of exactly this class, or null.
void* firstObjectOf(const Vudad::PCluster& cluster, const Vudad::PClassDescriptor* descriptor,
                    uint32_t* count = nullptr);
template <typename T>
T* firstOf(const Vudad::PCluster& cluster, uint32_t* count = nullptr)
{
    return static_cast<T*>(firstObjectOf(cluster, Vudad::getClassDescriptor<T>(), count));
}

// Reads a little-endian word of the file's header.
uint32_t headerWord(const std::vector<unsigned char>& file, uint32_t offset);
// Overwrites a little-endian word of the file.
void putWord(std::vector<unsigned char>& file, size_t offset, uint32_t value);
// Where, in a little-endian file with an 84-byte header, the packed namespace holds the
// record of a stored class, or of one member of it.
size_t storedClassRecord(const std::vector<unsigned char>& file, const char* className);
size_t storedMemberRecord(const std::vector<unsigned char>& file, const char* className, const char* memberName);
// Where a section after the header starts: 0 the namespace, 1 the list headers, 2 object
// data, 3 user fix-up data, 4 user fix-up records, 5 child counts, 6 child records, 7 the
// pointer-array table, 8 the pointer table, 9 the array table, 10 index data, 11 vertex
// data, 12 texture data.
size_t sectionOffset(const std::vector<unsigned char>& file, int section);

} // namespace ClusterTest

VUDAD_DECLARE_CLASS_DESCRIPTOR(ClusterTest::Leaf)
VUDAD_DECLARE_CLASS_DESCRIPTOR(ClusterTest::Inner)
VUDAD_DECLARE_CLASS_DESCRIPTOR(ClusterTest::Node)
VUDAD_DECLARE_CLASS_DESCRIPTOR(ClusterTest::Gauge)
VUDAD_DECLARE_CLASS_DESCRIPTOR(ClusterTest::GaugeV1)
VUDAD_DECLARE_CLASS_DESCRIPTOR(ClusterTest::GaugeLacking)
VUDAD_DECLARE_CLASS_DESCRIPTOR(ClusterTest::Ghost)
VUDAD_DECLARE_CLASS_DESCRIPTOR(ClusterTest::Kernel)
VUDAD_DECLARE_CLASS_DESCRIPTOR(ClusterTest::Husk)
VUDAD_DECLARE_CLASS_DESCRIPTOR(ClusterTest::Bundle)
VUDAD_DECLARE_CLASS_DESCRIPTOR(ClusterTest::LongHeader)
