/*
 * Checks that pictures survive the trip into the engine's own formats and back: PNG encoding,
 * single textures, and atlases holding several images with their sprite animations. Most tests
 * make small synthetic images, write them to a cluster in memory, run the engine's loader over
 * those bytes and compare the resulting objects and texels with the source. Hooks stand in for the
 * graphics device and keep the texels in one static buffer, which each load overwrites, so it has
 * to be compared before the next load. The refusal tests read the captured log as well as the
 * result code.
 */
#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/extras/sprite.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/serialization/cluster_buffers.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "tests/support/log_capture.h"
#include "tools/data_kit/image_clusters.h"

#include <cmath>
#include <map>
#include <cstring>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace Vellmark::DataKit;
using namespace Vudad;
using Vudad::PSprite::PSpriteAnimationInfo;
using Vudad::PSprite::PTextureAtlasInfo;

namespace {

class ImageClusters : public testing::Test
{
protected:
    // Runs once, ahead of the suite's first test, because the tests load engine objects and
    // compare class descriptors.
    static void SetUpTestSuite() { ASSERT_EQ(startEngineClasses(), Result::Ok); }
};

// Every texel its own: the image's seed, x and y.
RgbaImage image(uint32_t width, uint32_t height, uint8_t seed)
{
    // The size is widened before multiplying, so large sides do not wrap at 32 bits. Coordinates
    // are cut to a byte below, so texels differ from each other only up to 256 a side; x = 256
    // repeats x = 0. The tests that compare pixels stay at 8 or less.
    RgbaImage result{width, height, Bytes(size_t(width) * height * 4)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* texel = result.pixel(x, y);
            texel[0] = seed;
            texel[1] = uint8_t(x);
            texel[2] = uint8_t(y);
            texel[3] = 255;
        }
    return result;
}

// Stands in for the device: keeps the texture data a cluster hands over.
struct TextureDataBackEnd
{
    // Static because the hooks are plain functions with no context argument to carry a buffer.
    static inline Bytes s_texture;

    static PResult beginLoad(PRendering::PClusterBuffersGL&, PCluster&, const PSerialization::PBinary::PClusterHeader&)
    {
        return Result::Ok;
    }
    static PResult finishLoad(PRendering::PClusterBuffersGL& buffers, PSerialization::PStreamReader& stream, PCluster&)
    {
        // Sized first, since readExact writes straight into the buffer; its result goes back to
        // the loader, so a short stream is not hidden here.
        s_texture.resize(buffers.m_textureSize);
        return stream.readExact(s_texture.data(), buffers.m_textureSize);
    }
    static void unmap(PRendering::PClusterBuffersGL&) {}
};

// Loads the cluster; its texture data (one level) lands in TextureDataBackEnd::s_texture.
void load(const Bytes& file, PCluster& cluster)
{
    static const PRendering::PClusterBufferHooks hooks = {&TextureDataBackEnd::beginLoad,
                                                          &TextureDataBackEnd::finishLoad, &TextureDataBackEnd::unmap};
    PRendering::setClusterBufferHooks(&hooks);
    PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
    const PResult result = PSerialization::loadClusterFromStream(stream, cluster);
    // The hooks are taken out before the assertion, which returns from this function on failure
    // and would otherwise leave them installed for whatever loads next.
    PRendering::setClusterBufferHooks(nullptr);
    ASSERT_EQ(result, Result::Ok);
}

// Collects the cluster's objects whose class is exactly T; a derived class has another descriptor
// and is passed over. The cast comes before the "+ i", so the step is sizeof(T), which relies on
// the slots lying side by side at that distance. The pointers belong to the cluster and must not
// be used after it is gone.
template <typename T> std::vector<T*> loaded(PCluster& cluster)
{
    std::vector<T*> objects;
    for (PInstanceList* list : cluster.getInstanceLists())
        if (list->m_class == getClassDescriptor<T>())
            for (uint32_t i = 0; i < list->m_slotCount; ++i)
                objects.push_back(static_cast<T*>(list->m_class->objectOf(list->m_firstObject)) + i);
    return objects;
}

std::string logText(const vtest::LogCapture& log)
{
    // Lines are joined with nothing between them, so a search covers the whole log whichever line
    // holds the message.
    std::string text;
    for (const auto& line : log.lines)
        text += line.second;
    return text;
}

// Returns from the first pass of the loop, so this is the class of the first instance list, or
// null when the cluster has none.
const PClassDescriptor* firstClass(PCluster& cluster)
{
    for (PInstanceList* list : cluster.getInstanceLists())
        return list->m_class;
    return nullptr;
}

uint32_t texels(float fraction, uint32_t size)
{
    // Rounds instead of truncating: 3/7 of 7 may come out just under 3 in float, and truncation
    // would make it 2.
    return uint32_t(std::lround(fraction * float(size)));
}

} // namespace

TEST_F(ImageClusters, PngImagesComeBackAsTheyWereWritten)
{
    // Unequal sides, so a swapped width and height would show.
    const RgbaImage original = image(5, 3, 9);
    Bytes file;
    ASSERT_EQ(encodePng(original, file), Result::Ok);
    RgbaImage decoded;
    ASSERT_EQ(decodePng(file, "test", decoded), Result::Ok);
    EXPECT_EQ(decoded.m_width, 5u);
    EXPECT_EQ(decoded.m_height, 3u);
    EXPECT_EQ(decoded.m_pixels, original.m_pixels);

    vtest::LogCapture log;
    Bytes cut = file;
    // Twenty bytes end inside the header chunk: 8 of signature, 4 of length, 4 of type and the 4
    // of the width, with the height missing.
    cut.resize(20);
    EXPECT_EQ(decodePng(cut, "cut.png", decoded), Result::CorruptData);
    EXPECT_NE(logText(log).find("Refused cut.png: "), std::string::npos) << logText(log);

    // A header claiming 100000 x 3 pixels (its checksum mended) is refused before any allocation.
    Bytes huge = file;
    const uint32_t width = 100000;
    // Bytes 16 to 19 hold the width, highest byte first: 100000 becomes 00 01 86 A0.
    for (int i = 0; i < 4; ++i)
        huge[16 + i] = uint8_t(width >> (24 - 8 * i));
    // A PNG chunk's checksum covers its type and data, here 4 + 13 = 17 bytes from offset 12, and
    // is stored right after them at 29. With it mended, the size is the only thing left to refuse.
    const uint32_t crc = uint32_t(crc32(0, huge.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = uint8_t(crc >> (24 - 8 * i));
    EXPECT_EQ(decodePng(huge, "huge.png", decoded), Result::InvalidArgument);
    EXPECT_NE(logText(log).find("Refused huge.png: 100000x3 pixels, at most 16384 a side"), std::string::npos)
        << logText(log);
}

TEST_F(ImageClusters, ATextureClusterHoldsOneRgba8TextureAndItsPixels)
{
    const RgbaImage page = image(8, 4, 1);
    Bytes file;
    ASSERT_EQ(writeTextureCluster(page, file), Result::Ok);
    PCluster cluster;
    load(file, cluster);
    // Equal without any flipping: a lone texture keeps its rows in the image's order, unlike the
    // atlas below.
    EXPECT_EQ(TextureDataBackEnd::s_texture, page.m_pixels);
    EXPECT_EQ(firstClass(cluster), getClassDescriptor<PRendering::PTexture2D>());
    const std::vector<PRendering::PTexture2D*> textures = loaded<PRendering::PTexture2D>(cluster);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0]->m_width, 8u);
    EXPECT_EQ(textures[0]->m_height, 4u);
    EXPECT_STREQ(textures[0]->getFormatName(), "RGBA8");
    // The base level is not counted: the 8 x 4 x 4 = 128 bytes compared above are that one level.
    EXPECT_EQ(textures[0]->m_mipmapCount, 0u);
}

// Each rectangle, scaled back to texels, finds its own image; no two touch.
TEST_F(ImageClusters, FramesAndBackgroundsArePackedIntoRectanglesHoldingTheirPixels)
{
    // Frame 1 is listed before frame 0 to show that frames are ordered by number, not by position
    // in the list. The name without a number becomes no animation and gets no "Sprites/" prefix.
    const std::vector<AtlasImage> images = {
        {"spr_1", image(2, 2, 20)}, {"spr_0", image(3, 2, 10)}, {"Background11", image(4, 3, 30)}};
    PackedAtlas packed;
    ASSERT_EQ(packAtlas(images, packed), Result::Ok);
    ASSERT_EQ(packed.m_animations.size(), 1u);
    EXPECT_EQ(packed.m_animations[0].m_name, "Sprites/spr");
    // These are indices into the sub-texture list, where spr_0 and spr_1 take places 0 and 1.
    EXPECT_EQ(packed.m_animations[0].m_frames, (std::vector<uint32_t>{0, 1}));
    EXPECT_LE(packed.m_texture.m_width, kMaxAtlasWidth);

    Bytes file;
    ASSERT_EQ(writeAtlasCluster(packed, file), Result::Ok);
    PCluster cluster;
    load(file, cluster);
    EXPECT_EQ(firstClass(cluster), getClassDescriptor<PRendering::PTexture2D>());
    const std::vector<PTextureAtlasInfo*> atlases = loaded<PTextureAtlasInfo>(cluster);
    ASSERT_EQ(atlases.size(), 1u);
    const PRendering::PTexture2D* texture = atlases[0]->m_texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->m_width, packed.m_texture.m_width);
    EXPECT_EQ(texture->m_height, packed.m_texture.m_height);
    // The stored rows go bottom first and v counts from the bottom: an image's top row is its
    // rectangle's highest.
    const Bytes& stored = TextureDataBackEnd::s_texture;
    // Must hold before storedRow is used, which indexes the buffer without a check.
    ASSERT_EQ(stored.size(), packed.m_texture.m_pixels.size());
    const auto storedRow = [&](uint32_t x, uint32_t row) { return &stored[(size_t(row) * texture->m_width + x) * 4]; };

    struct Expected
    {
        const char* name;
        const RgbaImage& source;
    };
    const Expected expected[] = {{"Sprites/spr_0", images[1].m_image}, {"Sprites/spr_1", images[0].m_image},
                                 {"Background11", images[2].m_image}};
    ASSERT_EQ(atlases[0]->m_subTextures.getCount(), 3u);
    struct Box
    {
        uint32_t x, y, w, h;
    };
    std::vector<Box> boxes;
    for (uint32_t i = 0; i < 3; ++i) {
        const PSprite::PSubTextureInfo& sub = atlases[0]->m_subTextures.m_els[i];
        EXPECT_STREQ(sub.m_name.c_str(), expected[i].name);
        const Box box{texels(sub.m_uOrigin, texture->m_width), texels(sub.m_vOrigin, texture->m_height),
                      texels(sub.m_textureSizeX, texture->m_width), texels(sub.m_textureSizeY, texture->m_height)};
        // Fatal, as the comparison below reads box.w texels from each of box.h source rows and
        // would run past a smaller image.
        ASSERT_EQ(box.w, expected[i].source.m_width) << i;
        ASSERT_EQ(box.h, expected[i].source.m_height) << i;
        // Row y of the source counts from the top. For a box 2 high, y = 0 is looked up at box.y +
        // 1 and y = 1 at box.y.
        for (uint32_t y = 0; y < box.h; ++y)
            EXPECT_EQ(std::memcmp(storedRow(box.x, box.y + box.h - 1 - y), expected[i].source.pixel(0, y), box.w * 4),
                      0)
                << expected[i].name << " row " << y;
        // The strict comparison demands at least one free texel between images: beside a box at x
        // = 0 with width 3, the next may start at 4 but not at 3. Checking only earlier boxes
        // still covers each pair once.
        for (const Box& other : boxes)
            EXPECT_TRUE(box.x > other.x + other.w || other.x > box.x + box.w || box.y > other.y + other.h ||
                        other.y > box.y + box.h)
                << expected[i].name << " touches another image";
        boxes.push_back(box);
    }
    const std::vector<PSpriteAnimationInfo*> animations = loaded<PSpriteAnimationInfo>(cluster);
    ASSERT_EQ(animations.size(), 1u);
    EXPECT_STREQ(animations[0]->m_name.c_str(), "Sprites/spr");
    // Compares addresses: the loaded animation must refer to the very atlas object in this
    // cluster, not to a copy.
    EXPECT_EQ(animations[0]->m_textureAtlasInfo, atlases[0]);
    ASSERT_EQ(animations[0]->getSubTextureCount(), 2u);
    EXPECT_EQ(animations[0]->m_subTextureIDs.m_els[1], 1u);
    EXPECT_EQ(atlasArchiveEntry("Sprites01"), "GL/AssetScripts/Sprites01.ags.vudad");
}

// What the room map draws: each sprite's first frame cut back out of the atlas, backgrounds left
// out; bytes the loader refuses are refused.
TEST_F(ImageClusters, AnAtlasGivesBackEachSpritesFirstFrame)
{
    // The door's frames differ in size, so the width of 3 expected below can only come from frame
    // 0, although frame 1 is listed first.
    const std::vector<AtlasImage> images = {{"spr_door_1", image(2, 2, 20)},
                                            {"spr_door_0", image(3, 2, 10)},
                                            {"spr_guard_0", image(4, 5, 40)},
                                            {"bg_sky", image(4, 3, 30)}};
    PackedAtlas packed;
    ASSERT_EQ(packAtlas(images, packed), Result::Ok);
    Bytes file;
    ASSERT_EQ(writeAtlasCluster(packed, file), Result::Ok);
    std::map<std::string, RgbaImage> frames;
    ASSERT_EQ(readAtlasFirstFrames(file, frames), Result::Ok);
    ASSERT_EQ(frames.size(), 2u);
    // Keys are bare sprite names, without the "Sprites/" prefix or the frame number. The pixels
    // are in the source's row order again, top first.
    EXPECT_EQ(frames["spr_door"].m_width, 3u);
    EXPECT_EQ(frames["spr_door"].m_pixels, images[1].m_image.m_pixels);
    EXPECT_EQ(frames["spr_guard"].m_pixels, images[2].m_image.m_pixels);

    Bytes cut(file.begin(), file.begin() + long(file.size() / 2));
    std::map<std::string, RgbaImage> none;
    vtest::LogCapture log;
    EXPECT_EQ(readAtlasFirstFrames(cut, none), Result::CorruptData);
    EXPECT_TRUE(none.empty());
}

TEST_F(ImageClusters, ManyImagesStayWithinTheWidestAtlas)
{
    // Only two images of 700 fit side by side in 2048, as three need 2100, so the packer has to
    // start new rows. The "edge" image is exactly as wide as the limit, which must still be
    // accepted and fixes the atlas width.
    std::vector<AtlasImage> images;
    for (int i = 0; i < 40; ++i)
        images.push_back({"wide_" + std::to_string(i), image(700, 3, uint8_t(i))});
    images.push_back({"edge", image(kMaxAtlasWidth, 1, 99)});
    PackedAtlas packed;
    ASSERT_EQ(packAtlas(images, packed), Result::Ok);
    EXPECT_EQ(packed.m_texture.m_width, kMaxAtlasWidth);
    for (const PackedAtlas::SubTexture& sub : packed.m_subTextures)
        EXPECT_LE(sub.m_x + sub.m_width, kMaxAtlasWidth) << sub.m_name;
}

TEST_F(ImageClusters, AtlasesThatCouldNotBeDrawnAreRefused)
{
    struct Case
    {
        const char* what;
        std::vector<AtlasImage> images;
        const char* message;
    };
    // "spr_1" and "spr_01" clash because both numbers read as frame 1. The "wide" case is one
    // texel over the limit, and its message ties kMaxAtlasWidth to 2048.
    const Case cases[] = {
        {"gap", {{"spr_0", image(2, 2, 1)}, {"spr_2", image(2, 2, 2)}}, "no frame 1"},
        {"wide", {{"sky", image(kMaxAtlasWidth + 1, 1, 1)}}, "2049 pixels wide"},
        {"twice", {{"spr_1", image(2, 2, 1)}, {"spr_0", image(2, 2, 1)}, {"spr_01", image(2, 2, 2)}}, "twice"},
        {"twice background", {{"sky", image(2, 2, 1)}, {"sky", image(2, 2, 1)}}, "twice"},
        {"empty", {{"sky", RgbaImage{}}}, "empty"},
        {"nothing", {}, "no images"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so an earlier message cannot satisfy a later search.
        vtest::LogCapture log;
        PackedAtlas packed;
        EXPECT_EQ(packAtlas(c.images, packed), Result::InvalidArgument) << c.what;
        EXPECT_NE(logText(log).find("Refused "), std::string::npos) << c.what;
        EXPECT_NE(logText(log).find(c.message), std::string::npos) << c.what << ": " << logText(log);
        EXPECT_TRUE(packed.m_subTextures.empty()) << c.what;
    }
}
