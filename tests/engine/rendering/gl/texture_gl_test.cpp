/*
 * Checks GL textures from the layout of their mapped levels through creation, mapping, upload and
 * destruction. The layout tests run without a device, while the others use a device fixture that
 * records GL calls, so a test can compare the exact calls or show that a refused operation made
 * none. Uploads go through a pixel unpack buffer: mapping hands out its memory, unmapping sends
 * the bytes to a texture object and moves the current index on. Tests that call GL directly take
 * the render context lock first and leave no texture bound.
 */
#include "engine/core/class_descriptor.h"
#include "engine/core/render_context_lock.h"
#include "engine/core/sharray.h"
#include "engine/rendering/gl/gl_capabilities.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/texture_format.h"
#include "gl_test_support.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <new>

using namespace Vudad;
using namespace Vudad::PRendering;
using vtest::glCall;
using Calls = std::vector<std::string>;

namespace {

// A typed null, so that the expected call text is built from a data pointer and not from an
// integer zero.
const void* const kNoData = nullptr;

PTextureFormatGL* format(uint32_t id)
{
    return getTextureFormatRecord(id);
}

// A 2D texture of that size and format: mip levels 0 to mipCount, or a full chain that GL makes.
void describe(PTexture2D& texture, uint32_t width, uint32_t height, uint32_t id, uint32_t mipCount, bool fullChain)
{
    // A new texture carries the full chain flag, so only the other case has to change it, and does
    // so before the size and format are set.
    if (!fullChain)
        texture.m_textureFlags &= ~TextureFlags::FullMipChain;
    // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_EQ(texture.setDimensionsAndFormat(width, height, format(id), mipCount), 0u);
}

// Keeps the recorded calls of one GL function in their order. The match is anchored at the start
// and includes the opening parenthesis, so glTexImage2D does not pick up glCompressedTexImage2D.
Calls named(const Calls& calls, const std::string& name)
{
    Calls found;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                 [&](const std::string& call) { return call.rfind(name + "(", 0) == 0; });
    return found;
}

// Needs the GL context, so callers hold the render context lock. It replaces whatever was bound to
// the target and leaves zero bound there.
GLint boundTextureParameter(GLenum target, GLuint name, GLenum parameter)
{
    glBindTexture(target, name);
    GLint value = 0;
    glGetTexParameteriv(target, parameter, &value);
    glBindTexture(target, 0);
    return value;
}

} // namespace

TEST(TextureGL, RecordsAndMapInformationHaveTheirNativeSizes)
{
    EXPECT_EQ(sizeof(PTextureBufferGL), 8u);
    EXPECT_EQ(sizeof(PSharray<PTextureBufferGL>), 16u);
    // With 8-byte pointers a level takes 16 bytes after padding, so twelve take 192 and the
    // remaining fields 16.
    EXPECT_EQ(sizeof(PTextureMapInfo), 208u); // 12 levels of a pointer and a pitch
    PTexture2D texture;
    EXPECT_EQ(texture.getBufferCount(), 1u);
    EXPECT_EQ(texture.glNameOf(0), 0u);
    EXPECT_FALSE(texture.isCreated());
}

TEST(TextureGL, MapLayoutsPlaceEveryLevelOn16Bytes)
{
    struct Case
    {
        uint32_t id, width, height, levels;
        std::vector<std::pair<uintptr_t, uint32_t>> entries; // offset, pitch
        uint32_t size;
    };
    // Sizes are rounded up to 16 for each level. The 3x3 RGBA8 level needs 3 * 12 = 36 bytes, so
    // the next starts at 48, and its 4 bytes round up to a total of 64.
    const Case cases[] = {
        {TextureFormatId::RGBA8, 3, 3, 2, {{0, 12}, {48, 4}}, 64},
        {TextureFormatId::DXT5, 256, 4, 1, {{0, 1024}}, 1024},
        {TextureFormatId::DXT1, 2, 2, 2, {{0, 8}, {16, 8}}, 32}, // whole 4x4 blocks
        {TextureFormatId::L8, 5, 1, 3, {{0, 5}, {16, 2}, {32, 1}}, 48},
    };
    for (const Case& c : cases) {
        PTextureMapInfo info;
        // Junk in each entry shows that the layout also clears the levels it does not use.
        for (PTextureMapInfo::PLevel& entry : info.m_levels)
            entry = {reinterpret_cast<uint8_t*>(uintptr_t{0xABAB}), 0xABAB};
        EXPECT_EQ(PTextureUtilsGL::computeMapLayout(c.levels, c.width, c.height, *format(c.id), info), c.size);
        for (uint32_t level = 0; level < PTextureMapInfo::kMaxLevels; ++level) {
            const auto expected = level < c.entries.size() ? c.entries[level] : std::pair<uintptr_t, uint32_t>{0, 0};
            // The layout is computed before there is a buffer, so m_data holds an offset from its
            // start and not an address that can be read.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(info.m_levels[level].m_data), expected.first) << c.id << " " << level;
            EXPECT_EQ(info.m_levels[level].m_pitch, expected.second) << c.id << " " << level;
        }
    }
}

class TextureGLDevice : public vtest::GLDeviceTest
{
};

TEST_F(TextureGLDevice, BlockCompressedLevelsReachGLInWholeBlocksUnlessAPowerOfTwo)
{
    // DXT1 stores a 4x4 block in 8 bytes. Size 2 is a power of two and is passed unchanged with
    // one block; size 6 is passed as 8, which makes 2 * 2 blocks or 32 bytes.
    for (auto [size, passed, bytes] : {std::tuple{2u, 2u, 8u}, std::tuple{6u, 8u, 32u}}) {
        PTexture2D texture;
        describe(texture, size, size, TextureFormatId::DXT1, 0, false);
        const Calls calls = named(this->calls([&] { ASSERT_EQ(texture.create(), 0u); }), "glCompressedTexImage2D");
        EXPECT_EQ(calls, (Calls{glCall("glCompressedTexImage2D", GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
                                       passed, passed, 0, bytes, kNoData)}))
            << size;
        texture.destroy();
    }
}

TEST_F(TextureGLDevice, MoreLevelsThanTheMapRecordHoldsAreRefused)
{
    PTexture2D texture;
    // The count names the last level, so 12 means levels 0 to 12: thirteen, one more than the map
    // record can hold.
    describe(texture, 4096, 4096, TextureFormatId::RGBA8, 12, false);
    PTextureMapInfo info;
    // Both directions refuse with the same code before any GL call, so no pixel buffer is left
    // behind to be released.
    EXPECT_EQ(calls([&] {
                  EXPECT_EQ(texture.mapBuffer(0, info), 3u);
                  EXPECT_EQ(texture.unmapBuffer(0, info), 3u);
              }),
              Calls{});
    EXPECT_EQ(info.m_pixelBuffer, 0u);
}

TEST_F(TextureGLDevice, AFullMipChainMapsLevelZeroAndLetsGLMakeTheRest)
{
    PTexture2D texture;
    describe(texture, 8, 8, TextureFormatId::RGBA8, 0, true);
    // The sizes 8, 4, 2 and 1 give levels 0 to 3.
    ASSERT_EQ(texture.m_maxMipLevel, 3u);
    PTextureMapInfo info;
    ASSERT_EQ(texture.mapNextBuffer(info), 0u);
    EXPECT_NE(info.m_levels[0].m_data, nullptr);
    // One row is 8 pixels of 4 bytes.
    EXPECT_EQ(info.m_levels[0].m_pitch, 32u);
    // Only level zero is the caller's to fill; a writer that walks the levels has to stop at a
    // null pointer.
    EXPECT_EQ(info.m_levels[1].m_data, nullptr);
    EXPECT_EQ(texture.m_mapState, 2u);
    ASSERT_EQ(texture.unmapNextBuffer(info), 0u);
    EXPECT_EQ(texture.m_mapState, 0u);
    // The calls below go straight to GL, so the test itself has to hold the context from here on.
    PRenderContextLock lock;
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_2D, texture.currentGLName(), GL_GENERATE_MIPMAP), 1);
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_2D, texture.currentGLName(), GL_TEXTURE_MIN_FILTER),
              GL_LINEAR_MIPMAP_LINEAR);
    texture.destroy();
}

TEST_F(TextureGLDevice, WithoutALevelAboveZeroTheFilterIsNotMipmapped)
{
    PTexture2D texture;
    describe(texture, 8, 8, TextureFormatId::RGBA8, 2, false);
    // Set after describe, which has already given the texture its level count. The filter follows
    // this field, not the number of levels allocated.
    texture.m_maxMipLevel = 0; // more levels allocated than sampled
    ASSERT_EQ(texture.create(), 0u);
    PRenderContextLock lock;
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_2D, texture.currentGLName(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_2D, texture.currentGLName(), GL_GENERATE_MIPMAP), 0);
    texture.destroy();
}

TEST_F(TextureGLDevice, DestroyingATextureNeverCreatedCallsNothing)
{
    PTexture2D flat;
    PTexture3D volume;
    PTextureCubeMap cube;
    EXPECT_EQ(calls([&] {
                  EXPECT_EQ(flat.destroy(), 0u);
                  EXPECT_EQ(volume.destroy(), 0u);
                  EXPECT_EQ(cube.destroy(), 0u);
              }),
              Calls{});
}

TEST_F(TextureGLDevice, AFormatWithoutARowMakesNoObjectAndNoCreatedTexture)
{
    // The id lies just past Unknown, so no row exists for it although the record's other fields
    // look usable.
    PTextureFormatGL invalid("INVALID", TextureFormatId::Unknown + 1, 0, GL_RGBA, GL_RGBA8, GL_UNSIGNED_BYTE, 4);
    PTexture2D texture;
    texture.m_format = &invalid;
    // The failure comes before a GL name is generated, so there is nothing to clean up and the
    // texture still counts as not created.
    EXPECT_EQ(calls([&] { EXPECT_EQ(texture.create(), 9u); }), Calls{});
    EXPECT_FALSE(texture.isCreated());
    EXPECT_EQ(texture.destroy(), 0u);
    // The wrappers refuse the unknown format before anything is made.
    PTexture2D unknown;
    PTextureMapInfo info;
    // This texture keeps the format it was constructed with, and the wrappers answer with 7 where
    // create above answered 9. Callers can tell the two refusals apart.
    EXPECT_EQ(unknown.ensureCreated(), 7u);
    EXPECT_EQ(unknown.mapNextBuffer(info), 7u);
    EXPECT_FALSE(unknown.isCreated());
}

TEST_F(TextureGLDevice, FloatTexturesWithoutTheATIExtensionBecomeRectangles)
{
    // The flag is global and is read when a texture is created, so it has to be set before create.
    g_glHasATITextureFloat = false;
    struct Case
    {
        uint32_t id;
        GLint magFilter;
    };
    // The half float format keeps linear filtering, while the 32-bit one falls back to nearest.
    for (const Case c : {Case{TextureFormatId::RGBA16F, GL_LINEAR}, Case{TextureFormatId::RGBA32F, GL_NEAREST}}) {
        PTexture2D texture;
        describe(texture, 4, 4, c.id, 0, true);
        // A full chain was asked for, yet creation has to succeed with a target that cannot have
        // one.
        const Calls made = calls([&] { ASSERT_EQ(texture.create(), 0u); });
        EXPECT_EQ(texture.m_glTarget, static_cast<uint32_t>(GL_TEXTURE_RECTANGLE_ARB));
        EXPECT_NE(std::find(made.begin(), made.end(),
                            glCall("glTexParameteri", GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, c.magFilter)),
                  made.end())
            << c.id;
        // Rectangle textures have no mip levels, so none of these parameters may be set on them.
        for (GLenum absent : {GL_TEXTURE_BASE_LEVEL, GL_TEXTURE_MAX_LEVEL, GL_GENERATE_MIPMAP})
            EXPECT_EQ(std::find_if(made.begin(), made.end(),
                                   [&](const std::string& call) {
                                       // The enum is looked for between commas, as a middle
                                       // argument, so that digits inside a longer number do not
                                       // match.
                                       return call.find(", " + std::to_string(absent) + ",") != std::string::npos;
                                   }),
                      made.end())
                << absent;
        texture.destroy();
    }
    // With the extension present the same format stays an ordinary 2D texture.
    g_glHasATITextureFloat = true;
    PTexture2D texture;
    describe(texture, 4, 4, TextureFormatId::RGBA16F, 0, true);
    ASSERT_EQ(texture.create(), 0u);
    EXPECT_EQ(texture.m_glTarget, static_cast<uint32_t>(GL_TEXTURE_2D));
    texture.destroy();
}

TEST_F(TextureGLDevice, AFloatCubeMapWithoutTheATIExtensionIsReportedOnce)
{
    g_glHasATITextureFloat = false;
    // The capture has to exist before the first cube is created, or the only message would be
    // missed.
    vtest::LogCapture log;
    PTextureCubeMap first, second;
    for (PTextureCubeMap* cube : {&first, &second}) {
        cube->m_format = format(TextureFormatId::RGBA16F);
        cube->m_size = 4;
        // The missing support is logged but is no error: creation succeeds for both cubes.
        ASSERT_EQ(cube->create(), 0u);
        EXPECT_TRUE(cube->isCreated());
    }
    const std::string text = "PTextureUtilsGL::SetupGLDefaultTextureParameters: This hardware does not support "
                             "floating point cubemap textures.\n";
    // Each test runs in a process of its own.
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(), [&](const auto& line) { return line.second == text; }),
              1);
    first.destroy();
    second.destroy();
}

TEST_F(TextureGLDevice, ATextureFilledThroughItsMapReadsBackItsBytes)
{
    PTexture2D texture;
    describe(texture, 2, 2, TextureFormatId::RGBA8, 0, false);
    // Two records let the upload go to a different texture object than the one that was current.
    // The resize comes before the map, so that unmapping finds a record 1 to move to.
    ASSERT_EQ(texture.m_buffers.resize(2), 0u);
    const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    PTextureMapInfo info;
    ASSERT_EQ(texture.mapNextBuffer(info), 0u);
    EXPECT_NE(info.m_pixelBuffer, 0u);
    EXPECT_EQ(device.m_boundPixelUnpackBuffer, 0u); // unbound while the CPU writes
    // Rows are copied one by one at the reported pitch, so the copy holds even where rows are
    // padded. Here a row is 2 * 4 = 8 bytes.
    for (uint32_t row = 0; row < 2; ++row)
        std::memcpy(info.m_levels[0].m_data + row * info.m_levels[0].m_pitch, pixels + row * 8, 8);
    ASSERT_EQ(texture.unmapNextBuffer(info), 0u);
    EXPECT_EQ(info.m_pixelBuffer, 0u);
    EXPECT_EQ(texture.m_currentBufferIndex, 1u); // the record after the current one
    EXPECT_EQ(device.m_boundPixelUnpackBuffer, 0u);

    PRenderContextLock lock;
    uint8_t read[16] = {};
    // The current name now belongs to record 1, which received the upload.
    glBindTexture(GL_TEXTURE_2D, texture.currentGLName());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 16), std::vector<uint8_t>(pixels, pixels + 16));
    texture.destroy();
    // Destroying clears the name in both records, not just in the current one.
    EXPECT_EQ(texture.glNameOf(0), 0u);
    EXPECT_EQ(texture.glNameOf(1), 0u);
}

TEST_F(TextureGLDevice, AnUnmapWithoutAMappedBufferUploadsNothing)
{
    PTexture2D texture;
    describe(texture, 4, 4, TextureFormatId::RGBA8, 2, false);
    ASSERT_EQ(texture.create(), 0u);
    // Zeroed, so it names no pixel buffer, as if the map had never happened or had failed.
    PTextureMapInfo info{};
    // Nothing may reach GL here: without a bound unpack buffer, the offsets in the record would be
    // read as CPU addresses.
    EXPECT_EQ(calls([&] { EXPECT_EQ(texture.unmapNextBuffer(info), 21u); }), Calls{});
    texture.destroy();
}

TEST_F(TextureGLDevice, ALoadedLevelComesFromTheBoundPixelBuffer)
{
    PTexture2D texture;
    describe(texture, 2, 1, TextureFormatId::RGBA8, 0, false);
    ASSERT_EQ(texture.create(), 0u);
    const uint8_t pixels[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    PRenderContextLock lock;
    // The buffer is larger than the 8 bytes uploaded; the level's size decides how much is read,
    // not the buffer's.
    const uint32_t buffer = device.createPixelUnpackBuffer(64);
    ASSERT_NE(buffer, 0u);
    void* mapped = device.orphanAndMapPixelUnpackBuffer(buffer, 64);
    ASSERT_NE(mapped, nullptr);
    std::memcpy(mapped, pixels, sizeof pixels);
    // GL must not read from a buffer that is still mapped, so the unmap comes before the upload.
    device.unmapPixelUnpackBuffer(buffer);
    // No buffer is passed: the bytes come from the one still bound, which is why it is deleted
    // only afterwards.
    texture.uploadLevelFromPixelBuffer(0, 2, 1);
    device.deletePixelUnpackBuffer(buffer);
    // Deleting the buffer also has to clear the device's record of the binding, or later uploads
    // would rely on a name that is gone.
    EXPECT_EQ(device.m_boundPixelUnpackBuffer, 0u);

    uint8_t read[8] = {};
    glBindTexture(GL_TEXTURE_2D, texture.currentGLName());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 8), std::vector<uint8_t>(pixels, pixels + 8));
    texture.destroy();
}

TEST_F(TextureGLDevice, VolumesAndCubeMapsAllocateEveryLevelOfEveryFace)
{
    PTexture3D volume;
    volume.m_format = format(TextureFormatId::RGBA8);
    volume.m_width = 4;
    volume.m_height = 2;
    volume.m_depth = 2;
    // A count of 1 gives levels 0 and 1. Each dimension is halved but stays at least 1, so 4x2x2
    // is followed by 2x1x1.
    volume.m_mipmapCount = 1;
    // Clears the full chain flag, so that the levels come from the count.
    volume.m_textureFlags = 0;
    const Calls volumeCalls = named(calls([&] { ASSERT_EQ(volume.create(), 0u); }), "glTexImage3D");
    EXPECT_EQ(volumeCalls, (Calls{glCall("glTexImage3D", GL_TEXTURE_3D, 0, GL_RGBA8, 4, 2, 2, 0, GL_RGBA,
                                         GL_UNSIGNED_BYTE, kNoData),
                                  glCall("glTexImage3D", GL_TEXTURE_3D, 1, GL_RGBA8, 2, 1, 1, 0, GL_RGBA,
                                         GL_UNSIGNED_BYTE, kNoData)}));
    EXPECT_TRUE(volume.isCreated());

    PTextureCubeMap cube;
    cube.m_format = format(TextureFormatId::RGBA8);
    cube.m_size = 2;
    const Calls faces = named(calls([&] { ASSERT_EQ(cube.create(), 0u); }), "glTexImage2D");
    // One level for each of the six faces; the last call is for negative Z, the final face in GL's
    // order.
    ASSERT_EQ(faces.size(), 6u);
    EXPECT_EQ(faces[5], glCall("glTexImage2D", GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_RGBA8, 2, 2, 0, GL_RGBA,
                               GL_UNSIGNED_BYTE, kNoData));
    EXPECT_TRUE(cube.isCreated());
    volume.destroy();
    cube.destroy();
    EXPECT_FALSE(volume.isCreated());
    EXPECT_FALSE(cube.isCreated());
}

// The descriptors are constructed from the base class down to PTexture2D, and the last one then
// runs the destructor on a texture it knows only by address.
TEST_F(TextureGLDevice, ATextureDestroyedThroughItsClassDeletesItsObjects)
{
    (constructClassDescriptor<PBase>(), constructClassDescriptor<PTextureCommonBase>(),
     constructClassDescriptor<PTexture2DBase>(), constructClassDescriptor<PTexture2DGL>(),
     constructClassDescriptor<PTexture2D>());
    // Raw storage, because destructInPlace ends the object without freeing it. An ordinary local
    // would be destroyed a second time at the end of the scope.
    alignas(PTexture2D) unsigned char storage[sizeof(PTexture2D)];
    auto* texture = new (storage) PTexture2D;
    describe(*texture, 2, 2, TextureFormatId::RGBA8, 0, false);
    ASSERT_EQ(texture->create(), 0u);
    // Taken now, since the texture cannot be asked once it has been destroyed.
    const GLuint name = texture->currentGLName();
    EXPECT_TRUE(getClassDescriptor<PTexture2D>()->destructInPlace(texture));
    PRenderContextLock lock;
    EXPECT_FALSE(glIsTexture(name));
}
