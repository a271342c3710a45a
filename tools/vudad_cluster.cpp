// vudad-cluster: writes and inspects cluster files.
//   vudad-cluster info FILE                  header, classes and instance lists of a file
//   vudad-cluster check FILE                 loads the file into a cluster and reports the result
//   vudad-cluster dependencies OUT NAME...   writes a cluster holding one dependency list
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/cluster.h"
#include "engine/core/cluster_dependency_list.h"
#include "engine/core/instance_list.h"
#include "engine/core/type_registry.h"
#include "engine/platform/result.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "engine/rendering/texture_format.h"
#include "engine/serialization/cluster_buffers.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "tools/cluster_writer/cluster_writer.h"
#include "tools/cluster_writer/loader_environment.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Binary mode keeps every byte as stored. False means the file could not be opened; an empty file
// gives true and no bytes, so callers must still check the size.
bool readFile(const char* name, Bytes& bytes)
{
    std::ifstream file(name, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// Words of a file in its own byte order, which the marker decides.
class WordReader
{
public:
    explicit WordReader(const Bytes& bytes) : m_bytes(bytes)
    {
        // The marker is 0x56554441, so a file stored high byte first starts with 56 55 and one
        // stored low byte first starts with 41 44. Any other start, or fewer than four bytes, is
        // read as little-endian.
        m_bigEndian = bytes.size() >= 4 && bytes[0] == 0x56 && bytes[1] == 0x55;
    }
    // The size is compared with what remains after the offset, because offset + size could wrap
    // around. With 100 bytes, offset 96 and size 8 fail, since only 4 remain.
    bool has(size_t offset, size_t size) const { return offset <= m_bytes.size() && size <= m_bytes.size() - offset; }
    // Does no bounds check of its own: callers must have passed the range to has() first. The
    // bytes 00 00 00 24 give 36 in a big-endian file, as the last byte is shifted by 0.
    uint32_t word(size_t offset) const
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(m_bytes[offset + i]) << (8 * (m_bigEndian ? 3 - i : i));
        return value;
    }
    // Stops at a zero byte, at the limit or at the end of the data, whichever comes first, so an
    // offset out of range gives an empty string.
    std::string text(size_t offset, size_t limit) const
    {
        std::string result;
        while (offset < limit && offset < m_bytes.size() && m_bytes[offset])
            result += char(m_bytes[offset++]);
        return result;
    }
    bool isBigEndian() const { return m_bigEndian; }

private:
    // Held by reference, so the vector must outlive the reader.
    const Bytes& m_bytes;
    bool m_bigEndian;
};

int info(const char* name)
{
    Bytes bytes;
    if (!readFile(name, bytes)) {
        std::fprintf(stderr, "Cannot read %s\n", name);
        return 1;
    }
    WordReader in(bytes);
    // The 84 bytes are the 21 header words named below. Testing them first lets every later read
    // at a fixed header offset go unchecked. One marker value serves both byte orders because the
    // reader has already chosen its order.
    if (!in.has(0, 84) || in.word(0) != 0x56554441) {
        std::fprintf(stderr, "%s is no cluster file\n", name);
        return 1;
    }
    // Kept in file order, as entry i labels the word at offset 4 * i: packedNamespaceSize is at 8
    // and instanceListCount at 16, the offsets read again further down.
    static const char* const fields[] = {
        "marker", "size", "packedNamespaceSize", "platformID", "instanceListCount", "arrayFixupSize",
        "arrayFixupCount", "pointerFixupSize", "pointerFixupCount", "pointerArrayFixupSize",
        "pointerArrayFixupCount", "pointersInArraysCount", "userFixupCount", "userFixupDataSize", "totalDataSize",
        "headerClassInstanceCount", "headerClassChildCount", "physicsEngineID", "indexBufferSize",
        "vertexBufferSize", "maxTextureBufferSize"};
    std::printf("%s (%s-endian)\n", name, in.isBigEndian() ? "big" : "little");
    for (size_t i = 0; i < std::size(fields); ++i)
        std::printf("  %-26s 0x%08x %u\n", fields[i], in.word(4 * i), in.word(4 * i));
    // The header's own size is also the offset at which the packed namespace begins.
    size_t ns = in.word(4);
    if (!in.has(ns, 32))
        return 1;
    uint32_t types = in.word(ns + 8), classes = in.word(ns + 12), members = in.word(ns + 16);
    // The namespace is a 32-byte header, 4 bytes per type, 36 per class, 24 per member, then the
    // strings. With 2 types, 3 classes and 5 members the class table is at ns + 40 and the strings
    // at ns + 268.
    size_t classTable = ns + 32 + 4 * size_t(types);
    size_t strings = classTable + 36 * size_t(classes) + 24 * size_t(members);
    size_t stringsEnd = strings + in.word(ns + 20);
    std::printf("classes:\n");
    // The count comes from the file, so the loop also ends at the first record that does not lie
    // wholly inside it.
    for (uint32_t i = 0; i < classes && in.has(classTable + 36 * i, 36); ++i) {
        size_t record = classTable + 36 * size_t(i);
        // A record holds its name as an offset into the strings. Only the low 28 bits of its
        // second word are the size: 0x10000010 prints as 16 bytes.
        std::printf("  %3u %-40s %u bytes, parent %u, %u members, flags 0x%x\n", i + 1,
                    in.text(strings + in.word(record + 8), stringsEnd).c_str(), in.word(record + 4) & 0x0FFFFFFF,
                    in.word(record), in.word(record + 12), in.word(record + 28));
    }
    // Instance list records follow directly after the namespace: one at 84 with a packed size of
    // 400 puts them at 484.
    size_t lists = ns + in.word(8);
    std::printf("instance lists:\n");
    for (uint32_t i = 0; i < in.word(16) && in.has(lists + 36 * size_t(i), 36); ++i) {
        size_t list = lists + 36 * size_t(i);
        std::printf("  %3u class %u, %u objects, %u bytes (%u of objects)\n", i, in.word(list), in.word(list + 4),
                    in.word(list + 8), in.word(list + 12));
    }
    return 0;
}

// Without a device the GPU data after the objects is read past and its sizes reported, so a
// check covers the whole file.
struct SkippedGpuData
{
    static Vudad::PResult beginLoad(Vudad::PRendering::PClusterBuffersGL&, Vudad::PCluster&,
                                    const Vudad::PSerialization::PBinary::PClusterHeader&)
    {
        return Vudad::Result::Ok;
    }
    // Expects the stream to stand at the first index byte. Index and vertex data are skipped as
    // one block, and whatever follows is counted as texture data.
    static Vudad::PResult finishLoad(Vudad::PRendering::PClusterBuffersGL& buffers,
                                     Vudad::PSerialization::PStreamReader& stream, Vudad::PCluster&)
    {
        const uint32_t indexAndVertex = buffers.m_indexSize + buffers.m_vertexSize;
        if (stream.skipBytes(indexAndVertex) != indexAndVertex)
            return Vudad::Result::InsufficientData;
        // Must be taken after the skip above: a stream of 1000 bytes standing at 700 leaves 300.
        const uint32_t textures = stream.getSize() - stream.getPosition();
        // m_textureSize is the largest single level, not the total, so it serves as a lower bound:
        // with a largest level of 256, 300 remaining bytes pass and 200 fail. When it is zero the
        // remaining bytes are reported but not skipped.
        if (buffers.m_textureSize && (textures < buffers.m_textureSize || stream.skipBytes(textures) != textures))
            return Vudad::Result::InsufficientData;
        std::printf("GPU data: %u index bytes, %u vertex bytes, %u texture bytes (largest level %u)\n",
                    buffers.m_indexSize, buffers.m_vertexSize, textures, buffers.m_textureSize);
        return Vudad::Result::Ok;
    }
    // beginLoad maps nothing, so there is nothing to undo.
    static void unmap(Vudad::PRendering::PClusterBuffersGL&) {}
};

// A data tool needs the loader, not the engine: classes of the engine's upper libraries that a
// file holds are rebuilt from their stored layouts, as for any class the program lacks. From the
// engine come the types a file names by value: texture formats, render data types and pass
// types (made on demand).
void startLoading()
{
    using namespace Vudad::PRendering;
    static constexpr Vudad::PStaticClassEntry kClasses[] = {Vudad::classEntry<Vudad::PClusterDependencyList>()};
    Vudad::Tools::startClusterLoading(kClasses);
    // Each descriptor is registered ahead of the built-in values of its type.
    Vudad::registerClassDescriptor(Vudad::getType<PTextureFormatBase>());
    registerTextureFormats();
    Vudad::registerClassDescriptor(Vudad::getType<Vudad::PGeometry::PRenderDataType>());
    Vudad::PGeometry::listBuiltInRenderDataTypes();
    Vudad::registerClassDescriptor(Vudad::getType<PSceneRenderPassType>());
    // Static because only the address is handed over, and loading happens after this function has
    // returned.
    static const Vudad::PRendering::PClusterBufferHooks hooks = {&SkippedGpuData::beginLoad,
                                                                 &SkippedGpuData::finishLoad, &SkippedGpuData::unmap};
    Vudad::PRendering::setClusterBufferHooks(&hooks);
}

int check(const char* name)
{
    Bytes bytes;
    if (!readFile(name, bytes)) {
        std::fprintf(stderr, "Cannot read %s\n", name);
        return 1;
    }
    startLoading();
    Vudad::PCluster cluster;
    // The stream is given a pointer into bytes, which therefore must stay alive and unchanged
    // during the load.
    Vudad::PSerialization::PStreamReaderMemory stream(bytes.data(), uint32_t(bytes.size()));
    Vudad::PResult result = Vudad::PSerialization::loadClusterFromStream(stream, cluster);
    std::printf("%s: %u (%s)\n", name, result, Vudad::describeResult(result));
    // Printed after a failed load too, to show which lists the cluster holds at that point. Only
    // the load result decides the exit status.
    for (Vudad::PInstanceList* list : cluster.getInstanceLists())
        std::printf("  %-40s %u objects\n", list->m_class->getName(), list->m_liveCount);
    return result == Vudad::Result::Ok ? 0 : 1;
}

// With no names after OUT, count is 0 and the list is written without entries.
int dependencies(const char* output, int count, char** names)
{
    startLoading();
    Vudad::PClusterDependencyList list;
    // Sizing comes first because the loop below assigns into existing entries by index.
    if (list.m_dependencyList.resize(uint32_t(count)) != Vudad::Result::Ok)
        return 1;
    for (int i = 0; i < count; ++i)
        list.m_dependencyList.getStorage()[i].assign(names[i]);
    Vudad::Tools::PClusterWriter writer;
    // The writer gets the address of one local object, so the list must stay in place until
    // write() is done.
    writer.addList(*Vudad::getClassDescriptor<Vudad::PClusterDependencyList>(), &list, 1);
    Bytes file;
    // A nonzero result is a failure. The output is opened only after this succeeds, so a failed
    // build leaves an earlier file as it was.
    if (Vudad::PResult result = writer.write(file)) {
        std::fprintf(stderr, "Writing failed: %s\n", Vudad::describeResult(result));
        return 1;
    }
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return out ? 0 : 1;
}

// Status 2 marks a wrong command line, apart from the 1 of a command that failed.
int usage()
{
    std::fprintf(stderr, "usage: vudad-cluster info FILE | check FILE | dependencies OUT NAME...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "info") == 0)
        return info(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "check") == 0)
        return check(argv[2]);
    // Names start at the fourth argument: "dependencies out a b" has argc 5, which gives a count
    // of 2.
    if (argc >= 3 && std::strcmp(argv[1], "dependencies") == 0)
        return dependencies(argv[2], argc - 3, argv + 3);
    return usage();
}
