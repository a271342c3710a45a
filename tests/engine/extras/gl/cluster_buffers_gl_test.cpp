// The GPU data of loading clusters, streamed into the device's buffers and textures.
#include "engine/core/cluster.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/texture_format.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "tests/engine/extras/gl/started_engine.h"
#include "tests/engine/rendering/gl/gl_test_support.h"
#include "tests/support/log_capture.h"
#include "tools/cluster_writer/cluster_writer.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace Vudad;
using namespace Vudad::PGeometry;
using namespace Vudad::PRendering;
using Bytes = std::vector<unsigned char>;

namespace {

// Builds cluster files in memory with the cluster writer, loads them through a memory stream, then
// reads the GL objects back and compares them with the bytes that went in. A test fills a writer,
// passes it to `write` and `load`, finds the loaded objects with `loaded`, and fetches their
// contents with `bufferContents` or `texels`. The fixture's `cluster` receives the ordinary loads,
// while loads that must fail go into local clusters. Texture bytes carry no offsets in the writer
// calls, so they have to be added in the order of the texture lists.
class ClusterBuffersGL : public vtest::GLDeviceTest
{
protected:
    static void SetUpTestSuite() { vtest::startEngineOnce(); }

    // Uses EXPECT because Google Test's ASSERT macros need a function returning void. After a
    // failed write the test still goes on with whatever bytes were produced.
    Bytes write(const Tools::PClusterWriter& writer)
    {
        Bytes file;
        EXPECT_EQ(writer.write(file), Result::Ok);
        return file;
    }

    // Hands the loader's code back unchecked, so that each caller decides whether a failure ends
    // the test.
    PResult load(const Bytes& file)
    {
        PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
        return PSerialization::loadClusterFromStream(stream, cluster);
    }

    // Matches the class descriptor exactly, so a list of a derived class does not count. Only the
    // first matching list is used: `index` selects an object inside it and is not range-checked
    // here. The result is null when no list has the class.
    template <typename T> T* loaded(uint32_t index = 0)
    {
        for (PInstanceList* list : cluster.getInstanceLists())
            if (list->m_class == getClassDescriptor<T>())
                return static_cast<T*>(list->m_class->objectOf(list->getObject(index)));
        return nullptr;
    }

    Bytes bufferContents(GLenum target, uint32_t name, uint32_t size)
    {
        // Starts as zeros, so a read that GL refuses, for instance because the buffer is still
        // mapped, cannot match the test patterns, which hold no zero byte.
        Bytes bytes(size);
        PRenderContextLock lock;
        vtest::glFunction<PFNGLBINDBUFFERPROC>("glBindBuffer")(target, name);
        vtest::glFunction<PFNGLGETBUFFERSUBDATAPROC>("glGetBufferSubData")(target, 0, size, bytes.data());
        vtest::glFunction<PFNGLBINDBUFFERPROC>("glBindBuffer")(target, 0);
        return bytes;
    }

    // Level `level` of a texture object (or of one cube face) as RGBA bytes.
    Bytes texels(GLenum bindTarget, GLenum imageTarget, uint32_t name, uint32_t level, uint32_t count)
    {
        using BindTexture = void (*)(GLenum, GLuint);
        using GetTexImage = void (*)(GLenum, GLint, GLenum, GLenum, void*);
        // `count` is in texels, four bytes each. glGetTexImage writes the whole level whatever the
        // vector's size, so a count below the level's texel number would let it write past the
        // end.
        Bytes bytes(count * 4);
        PRenderContextLock lock;
        vtest::glFunction<BindTexture>("glBindTexture")(bindTarget, name);
        // For a cube map the two targets differ: the object is bound as a cube, but an image is
        // read from a single face. RGBA bytes make every row a multiple of four, so GL's default
        // pack alignment adds no padding.
        vtest::glFunction<GetTexImage>("glGetTexImage")(imageTarget, GLint(level), GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return bytes;
    }

    // Google Test builds a new fixture for each test, so every test begins with an unloaded
    // cluster.
    PCluster cluster;
};

// Counts upwards from `first`, wrapping after 255, so data landing at a wrong offset shows up as
// shifted values: pattern(32, 100) runs from 100 to 131.
Bytes pattern(uint32_t size, uint8_t first)
{
    Bytes bytes(size);
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(first + i);
    return bytes;
}

// `mipCount` counts the levels below the base: 4 x 4 with 2 gives the levels 4 x 4, 2 x 2 and 1 x
// 1, and 0 gives the base level alone.
PTexture2D rgbaTexture(uint32_t width, uint32_t height, uint32_t mipCount)
{
    PTexture2D texture;
    texture.m_textureFlags = mipCount ? TextureFlags::FullMipChain : 0;
    EXPECT_EQ(texture.setDimensionsAndFormat(width, height, findTextureFormat("RGBA8"), mipCount), Result::Ok);
    return texture;
}

} // namespace

TEST_F(ClusterBuffersGL, AClusterWithoutGpuDataMakesNoGlCall)
{
    PSamplerState sampler;
    Tools::PClusterWriter writer;
    writer.addList(*getClassDescriptor<PSamplerState>(), &sampler, 1);
    const Bytes file = write(writer);
    const std::vector<std::string> made = calls([&] { EXPECT_EQ(load(file), Result::Ok); });
    // The streamed message is evaluated only when the check fails, so front() is not reached on an
    // empty vector.
    EXPECT_TRUE(made.empty()) << made.front();
    EXPECT_EQ(cluster.getIndexBufferGL(), 0u);
    EXPECT_EQ(cluster.getVertexBufferGL(), 0u);
}

// Index data alone: one element buffer, which every index block, also a segment's, shares.
TEST_F(ClusterBuffersGL, IndexDataWithoutVertexDataMakesOnlyTheElementBuffer)
{
    PIndexDataBlockGL blocks[2];
    blocks[1].m_offsetInIndexBuffer = 8;
    blocks[0].m_dataSize = blocks[1].m_dataSize = 8;
    PMeshSegmentGL segment;
    // Bytes 4 to 15 overlap both blocks above, which hold 0 to 7 and 8 to 15. The segment's range
    // therefore has to be a view into the same buffer, and it ends exactly at the 16th byte.
    segment.m_indexData.m_offsetInIndexBuffer = 4;
    segment.m_indexData.m_dataSize = 12;
    const Bytes indices = pattern(16, 1);
    Tools::PClusterWriter writer;
    writer.addList(*getClassDescriptor<PIndexDataBlockGL>(), blocks, 2);
    writer.addList(*getClassDescriptor<PMeshSegmentGL>(), &segment, 1);
    writer.setIndexData(indices.data(), uint32_t(indices.size()));
    const Bytes file = write(writer);
    // ASSERT inside the lambda leaves only the lambda. If the load fails, the test itself
    // continues to the checks below.
    const std::vector<std::string> made = calls([&] { ASSERT_EQ(load(file), Result::Ok); });
    // rfind with position 0 is a prefix test, so the call is recognised whatever arguments follow
    // its name.
    EXPECT_EQ(std::count_if(made.begin(), made.end(), [](const std::string& call) { return call.rfind("glGenBuffers", 0) == 0; }), 1);
    const uint32_t shared = cluster.getIndexBufferGL();
    ASSERT_NE(shared, 0u);
    EXPECT_EQ(cluster.getVertexBufferGL(), 0u);
    EXPECT_EQ(bufferContents(GL_ELEMENT_ARRAY_BUFFER, shared, 16), indices);
    const PIndexDataBlockGL* loadedBlocks[] = {loaded<PIndexDataBlockGL>(0), loaded<PIndexDataBlockGL>(1),
                                               &loaded<PMeshSegmentGL>()->m_indexData};
    // The offsets are those written to the file; sharing one buffer must not rebase them.
    const uint32_t offsets[] = {0, 8, 4};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(loadedBlocks[i], nullptr) << i;
        PIndexDataBlockGL& block = const_cast<PIndexDataBlockGL&>(*loadedBlocks[i]);
        EXPECT_EQ(block.buffer(0).m_glName, shared) << i;
        EXPECT_EQ(block.m_offsetInIndexBuffer, offsets[i]) << i;
        EXPECT_TRUE(block.isCreated()) << i;
        EXPECT_TRUE(block.m_createdFlags & BlockInSharedBuffer) << i;
    }
    EXPECT_FALSE(vtest::glBufferMapped(shared, GL_ELEMENT_ARRAY_BUFFER));
}

TEST_F(ClusterBuffersGL, VertexBlocksShareTheClustersVertexBufferAtTheirOffsets)
{
    PDataBlockGL blocks[2];
    // Two elements of 8 bytes make 16 bytes a block, so the second block starts at 16 and the pair
    // fills the 32 bytes of vertex data exactly.
    ASSERT_EQ(blocks[0].setLayout(8, 2, 1), Result::Ok);
    ASSERT_EQ(blocks[1].setLayout(8, 2, 1), Result::Ok);
    blocks[1].m_offsetInVertexBuffer = 16;
    const Bytes vertices = pattern(32, 100);
    Tools::PClusterWriter writer;
    writer.addList(*getClassDescriptor<PDataBlockGL>(), blocks, 2);
    writer.setVertexData(vertices.data(), uint32_t(vertices.size()));
    ASSERT_EQ(load(write(writer)), Result::Ok);
    const uint32_t shared = cluster.getVertexBufferGL();
    ASSERT_NE(shared, 0u);
    EXPECT_EQ(cluster.getIndexBufferGL(), 0u);
    EXPECT_EQ(bufferContents(GL_ARRAY_BUFFER, shared, 32), vertices);
    for (uint32_t i = 0; i < 2; ++i) {
        PDataBlockGL& block = *loaded<PDataBlockGL>(i);
        EXPECT_EQ(block.buffer(0).m_glName, shared);
        EXPECT_EQ(block.m_offsetInVertexBuffer, 16 * i);
        EXPECT_TRUE(block.m_createdFlags & BlockInSharedBuffer);
    }
}

// The level sizes decide how much of the tail each level takes: a file cut by one byte fails.
TEST_F(ClusterBuffersGL, TextureLevelsTakeTheirBytesInOrder)
{
    PTexture2D dxt1;
    dxt1.m_textureFlags = 0;
    // DXT1 stores 4 x 4 texel blocks of 8 bytes, so even a 2 x 2 level takes a full 8. Sizing it
    // by its texels would shift every level read after it.
    ASSERT_EQ(dxt1.setDimensionsAndFormat(2, 2, findTextureFormat("DXT1"), 0), Result::Ok);
    PTexture2D chain = rgbaTexture(4, 4, 2); // 64 + 16 + 4 bytes
    PTextureCubeMap cube;
    cube.m_textureFlags = 0;
    cube.m_format = findTextureFormat("RGBA8");
    // One texel a face, so each of the six faces takes 4 bytes.
    cube.m_size = 1;
    const Bytes compressed(8, 0);
    // The levels hold a ramp, 0x40 and 0x80, so a swapped level or a wrong start is visible in the
    // values read back.
    const Bytes levels[] = {pattern(64, 0), Bytes(16, 0x40), Bytes(4, 0x80)};
    const Bytes faces[] = {Bytes{10, 20, 30, 255}, Bytes{40, 50, 60, 255}, Bytes(4, 1), Bytes(4, 2), Bytes(4, 3), Bytes(4, 4)};
    Tools::PClusterWriter writer;
    writer.addList(*getClassDescriptor<PTexture2D>(), &dxt1, 1);
    writer.addList(*getClassDescriptor<PTexture2D>(), &chain, 1);
    writer.addList(*getClassDescriptor<PTextureCubeMap>(), &cube, 1);
    // The uploads follow the lists: 8 bytes for the DXT1 texture, 64 + 16 + 4 for the chain, then
    // six times 4 for the cube, 116 in all.
    writer.addTextureData(compressed.data(), 8);
    for (const Bytes& level : levels)
        writer.addTextureData(level.data(), uint32_t(level.size()));
    for (const Bytes& face : faces)
        writer.addTextureData(face.data(), 4);
    const Bytes file = write(writer);
    {
        // A separate cluster keeps the failed load from leaving anything in the fixture's cluster
        // before the full file is loaded.
        PCluster cut;
        PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size() - 1));
        vtest::LogCapture log;
        EXPECT_NE(PSerialization::loadClusterFromStream(stream, cut), Result::Ok);
    }
    ASSERT_EQ(load(file), Result::Ok);

    PTexture2D* loadedChain = nullptr;
    // Two lists hold PTexture2D, and `loaded` would stop at the first, the DXT1 texture. This loop
    // has no break, so the last match wins, which is the chain.
    for (PInstanceList* list : cluster.getInstanceLists())
        if (list->m_class == getClassDescriptor<PTexture2D>())
            loadedChain = static_cast<PTexture2D*>(list->m_class->objectOf(list->getObject(0)));
    ASSERT_NE(loadedChain, nullptr);
    ASSERT_TRUE(loadedChain->isCreated());
    // The texel count falls by four a level: 16 >> 0, 16 >> 2 and 16 >> 4 give 16, 4 and 1.
    for (uint32_t level = 0; level < 3; ++level)
        EXPECT_EQ(texels(GL_TEXTURE_2D, GL_TEXTURE_2D, loadedChain->currentGLName(), level, 16 >> (2 * level)),
                  levels[level])
            << level;
    const PTextureCubeMap* loadedCube = loaded<PTextureCubeMap>();
    ASSERT_NE(loadedCube, nullptr);
    // The face targets are consecutive GL constants, so adding 1 to the positive X face gives the
    // negative X one.
    for (uint32_t face = 0; face < 2; ++face)
        EXPECT_EQ(texels(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, loadedCube->currentGLName(), 0, 1),
                  faces[face])
            << face;
}

// Staged in bands of rows, a level larger than a band lands row for row, the last band short.
TEST_F(ClusterBuffersGL, ALevelLargerThanAStagingBandArrivesRowForRow)
{
    constexpr uint32_t kWidth = 1024, kHeight = 300; // 4096-byte rows; bands of 256 rows
    PTexture2D large = rgbaTexture(kWidth, kHeight, 0);
    // With 300 rows, the first band takes 256 and the last only 44.
    Bytes level(kWidth * 4 * kHeight);
    // i >> 12 is the row number, since a row is 4096 bytes. Row 0 begins 0, 1, 2, 3 and row 1
    // begins 1, 0, 3, 2.
    for (size_t i = 0; i < level.size(); ++i)
        level[i] = uint8_t(i ^ (i >> 12)); // each row differs from its neighbours
    Tools::PClusterWriter writer;
    writer.addList(*getClassDescriptor<PTexture2D>(), &large, 1);
    writer.addTextureData(level.data(), uint32_t(level.size()));
    ASSERT_EQ(load(write(writer)), Result::Ok);
    const PTexture2D* loadedLarge = loaded<PTexture2D>();
    ASSERT_NE(loadedLarge, nullptr);
    // Compared as a single bool, so a mismatch does not print the contents of two vectors of over
    // a million bytes.
    EXPECT_TRUE(texels(GL_TEXTURE_2D, GL_TEXTURE_2D, loadedLarge->currentGLName(), 0, kWidth * kHeight) == level);
}

// Each forged cluster is refused with its code and one line, and nothing stays mapped.
TEST_F(ClusterBuffersGL, ForgedGpuDataIsRefusedWithOneLine)
{
    PTexture2D big = rgbaTexture(4, 4, 0);
    const Bytes halfLevel(32, 0);
    PDataBlockGL past;
    ASSERT_EQ(past.setLayout(8, 4, 1), Result::Ok);
    // Four elements of 8 bytes starting at 16 end at 48, beyond the 32 bytes supplied.
    past.m_offsetInVertexBuffer = 16;
    PDataBlockGL recordless;
    ASSERT_EQ(recordless.setLayout(8, 2, 1), Result::Ok);
    // The layout stays valid and only the buffer record is removed, so this case reaches its own
    // refusal and not the range check.
    ASSERT_EQ(recordless.m_buffers.resize(0), Result::Ok);
    const Bytes vertices(32, 7);
    PIndexDataBlockGL indices;
    indices.m_dataSize = 8;
    const Bytes indexBytes(8, 1);

    struct PForged
    {
        const char* what;
        Bytes file;
        // The expected codes differ by cause: contents that contradict each other give
        // CorruptData, a stream that ends too early gives UnknownError.
        PResult code;
        const char* line;
    };
    std::vector<PForged> forged;
    {
        Tools::PClusterWriter writer; // a 64-byte level, staging buffer sized by two 32-byte uploads
        writer.addList(*getClassDescriptor<PTexture2D>(), &big, 1);
        // The two uploads add up to the 64 bytes the level needs, so the total is right and only
        // the largest single upload is too small.
        writer.addTextureData(halfLevel.data(), 32);
        writer.addTextureData(halfLevel.data(), 32);
        forged.push_back({"oversized level", write(writer), Result::CorruptData,
                          "Cluster file is corrupt: level 0 of PTexture2D 0 takes 64 bytes, more than the largest level's 32\n"});
    }
    {
        Tools::PClusterWriter writer;
        writer.addList(*getClassDescriptor<PDataBlockGL>(), &past, 1);
        writer.setVertexData(vertices.data(), 32);
        forged.push_back({"block past the buffer", write(writer), Result::CorruptData,
                          "Cluster file is corrupt: a vertex block of 32 bytes at 16 reaches past the 32-byte vertex data\n"});
    }
    {
        Tools::PClusterWriter writer;
        writer.addList(*getClassDescriptor<PDataBlockGL>(), &recordless, 1);
        writer.setVertexData(vertices.data(), 32);
        forged.push_back({"no record", write(writer), Result::CorruptData,
                          "Cluster file is corrupt: a vertex block has no buffer record\n"});
    }
    {
        Tools::PClusterWriter writer;
        writer.addList(*getClassDescriptor<PIndexDataBlockGL>(), &indices, 1);
        writer.setIndexData(indexBytes.data(), 8);
        Bytes file = write(writer);
        // Leaves 5 of the 8 index bytes while the header still declares 8.
        file.resize(file.size() - 3);
        forged.push_back({"truncated tail", file, Result::UnknownError,
                          "Cluster file is shorter than its header declares\n"});
    }
    {
        PTexture2D small = rgbaTexture(2, 2, 0);
        const Bytes level(16, 9);
        Tools::PClusterWriter writer; // texture bytes are not among the sizes the header checks
        writer.addList(*getClassDescriptor<PTexture2D>(), &small, 1);
        writer.addTextureData(level.data(), 16);
        Bytes file = write(writer);
        // Leaves 13 of the level's 16 bytes. The shortage is noticed only when the level is read,
        // so the message names the level and not the header.
        file.resize(file.size() - 3);
        forged.push_back({"truncated level", file, Result::UnknownError,
                          "Cluster file ends inside level 0 of PTexture2D 0\n"});
    }
    for (const PForged& test : forged) {
        // A new cluster and a new log for each case, so neither buffers nor messages of an earlier
        // one enter the counts below.
        PCluster target;
        vtest::LogCapture log;
        PSerialization::PStreamReaderMemory stream(test.file.data(), uint32_t(test.file.size()));
        EXPECT_EQ(PSerialization::loadClusterFromStream(stream, target), test.code) << test.what;
        // Counts messages of error severity or above; lesser ones are allowed. Together with the
        // text check below, this proves the expected line is the sole error.
        const auto errors = std::count_if(log.lines.begin(), log.lines.end(),
                                          [](const auto& line) { return line.first >= MessageError; });
        EXPECT_EQ(errors, 1) << test.what;
        EXPECT_TRUE(log.contains(MessageError, test.line)) << test.what;
        // A name of 0 means the load was refused before that buffer was made. Mapping belongs to
        // the buffer object and not to a target, so the index buffer can be queried through
        // GL_ARRAY_BUFFER too.
        for (uint32_t name : {target.getIndexBufferGL(), target.getVertexBufferGL()}) {
            if (name) {
                EXPECT_FALSE(vtest::glBufferMapped(name, GL_ARRAY_BUFFER)) << test.what;
            }
        }
    }
}
