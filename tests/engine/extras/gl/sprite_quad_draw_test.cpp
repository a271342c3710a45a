// The shell's picture path end to end on the render thread: the compiled "Shaders/Icon.cgfx", a
// texture streamed in from its cluster, the module's unit quad, read back from the frame.
#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/core/render_context_lock.h"
#include "engine/core/static_object.h"
#include "engine/extras/utility_sprite.h"
#include "engine/extras/camera.h"
#include "engine/extras/mesh.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/gl/render_target_gl.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/render_target.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/gl/cg/cg_gl.h"
#include "engine/rendering/gl/cg_errors.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/parameter_buffer.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "engine/rendering/texture_format.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "tests/engine/extras/gl/started_engine.h"
#include "tests/engine/rendering/gl/gl_test_support.h"
#include "tools/cluster_writer/cluster_writer.h"
#include "tools/effect_compiler/effect_compiler.h"
#include "tests/support/program_dir.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <new>
#include <string>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

// Binary mode keeps the bytes as stored. A file that can't be opened gives an empty string, not an
// error here, so the failure shows up later in whatever uses the text.
std::string readShaderFile(const std::string& name)
{
    std::ifstream file(vtest::fromProgram(VELLMARK_SHADER_DIR "/" + std::string(name)), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The class is matched by descriptor address, so a list of a derived class is passed over. The
// first matching list must hold at least one object, since its object 0 is taken unchecked. The
// result points into the cluster and must not be used once the cluster is gone; null means no list
// matched.
template <typename T> T* firstOf(PCluster& cluster)
{
    for (PInstanceList* list : cluster.getInstanceLists())
        if (list->m_class == getClassDescriptor<T>())
            return static_cast<T*>(list->m_class->objectOf(list->getObject(0)));
    return nullptr;
}

// The comparison is exact and case sensitive, and the first match wins. The returned pointer
// refers into the given array, so it lasts as long as the effect variant that owns it; null means
// the name is absent.
const PShaderParameterDefinition* definition(const PArray<PShaderParameterDefinition>& definitions, const char* name)
{
    for (uint32_t i = 0; i < definitions.getCount(); ++i)
        if (std::strcmp(definitions.m_els[i].m_name.c_str(), name) == 0)
            return &definitions.m_els[i];
    return nullptr;
}

// A group's data block, aligned as the data ring aligns it.
class GroupBlock
{
public:
    // The size is rounded up to whole 16-byte rows: 20 bytes become (20 + 15) / 16 = 2 rows, or 32
    // bytes, while 32 bytes stay 2 rows.
    explicit GroupBlock(uint32_t size) : m_rows((size + 15) / 16) {}
    uint8_t* data() { return m_rows.data()->bytes; }

private:
    // The alignment sits on the element type so that the vector's storage begins on a 16-byte
    // boundary. The initializer zeroes the block, so parameters a test leaves unset read as zero.
    struct alignas(16) Row
    {
        uint8_t bytes[16] = {};
    };
    std::vector<Row> m_rows;
};

// A 2x2 picture, rows top first: red, green / blue, white.
constexpr uint8_t kTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// Fixture holding what both tests draw with: the icon effect, the 2x2 texture with its sampler,
// and the sprite utility that supplies the unit quad.
class SpriteQuadDraw : public vtest::RenderThreadTest
{
protected:
    // The classes have to be registered before anything else, because loading a cluster and
    // looking up its lists both go through class descriptors. The base fixture's set-up comes
    // next, ahead of the loads that lock the render context.
    void SetUp() override
    {
        vtest::startEngineOnce();
        vtest::RenderThreadTest::SetUp();
        loadEffect();
        loadTexture();
    }
    void TearDown() override
    {
        {
            // The texture and sampler are destroyed with the render context locked, and the inner
            // scope gives the lock back before the remaining steps.
            PRenderContextLock lock;
            // gtest runs TearDown even after a fatal failure in SetUp, so the texture may still be
            // null.
            if (texture)
                texture->destroy();
            sampler.reset();
        }
        sprites.releaseQuadMesh();
        // The programs go while the device's Cg context still holds them.
        effectCluster.reset();
        // The base tear-down comes last, after the objects created on top of its device have been
        // let go.
        vtest::RenderThreadTest::TearDown();
    }

    void loadEffect() { loadEffect("icon.effect", *effectCluster, effect); }
    // The effect the build makes from the description in data/shaders, loaded into the cluster.
    void loadEffect(const char* descriptionFile, PCluster& cluster, const PEffect*& loaded)
    {
        // The path is description text, then shader source, then a compiled cluster held in
        // memory, then a loaded effect. Nothing is written to disk. An assertion that fails on the
        // way returns from this helper and leaves the later steps undone.
        Tools::PEffectDescription description;
        std::string error;
        ASSERT_TRUE(Tools::parseEffectDescription(readShaderFile(descriptionFile), description, error)) << error;
        // The description carries just the name of its source file, so the text has to be filled
        // in before compiling.
        description.m_source = readShaderFile(description.m_sourceFile);
        std::vector<unsigned char> file;
        ASSERT_EQ(Tools::compileEffect(description, file, error), Result::Ok) << error;
        // The stream reads out of the vector's memory, so the vector must stay alive and unchanged
        // until loading ends.
        PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
        ASSERT_EQ(PSerialization::loadClusterFromStream(stream, cluster), Result::Ok);
        loaded = firstOf<PEffect>(cluster);
        ASSERT_NE(loaded, nullptr);
    }

    void loadTexture()
    {
        // This local object is a template for the writer: it gives the texture's size and format,
        // and the texels are added separately. The texture the tests use is the one found in the
        // cluster after loading.
        PTexture2D picture;
        picture.m_textureFlags = 0;
        ASSERT_EQ(picture.setDimensionsAndFormat(2, 2, findTextureFormat("RGBA8"), 0), Result::Ok);
        Tools::PClusterWriter writer;
        writer.addList(*getClassDescriptor<PTexture2D>(), &picture, 1);
        // Two by two texels of four bytes make 16 bytes, the whole of the array.
        writer.addTextureData(kTexels, sizeof kTexels);
        std::vector<unsigned char> file;
        ASSERT_EQ(writer.write(file), Result::Ok);
        PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
        ASSERT_EQ(PSerialization::loadClusterFromStream(stream, textureCluster), Result::Ok);
        texture = firstOf<PTexture2D>(textureCluster);
        ASSERT_NE(texture, nullptr);
        // Nearest filtering gives flat quarters with the exact texel values; linear filtering
        // would blend neighbouring texels across the quad. Both filters are set before create() is
        // called.
        sampler->m_minFilter = 0; // nearest
        sampler->m_magFilter = 0;
        PRenderContextLock lock;
        ASSERT_EQ(sampler->create(), Result::Ok);
    }

    // The material's values: the picture at its pixel size, all of it, with the sampler.
    GroupBlock materialBlock(const PEffectVariant& variant, float width, float height)
    {
        // The parameter buffer object is constructed in place at the start of the block, and the
        // values are then set through it by definition. EXPECT is used because gtest's ASSERT
        // macros need a function returning void.
        GroupBlock block(variant.m_tweakableParameterBufferSize);
        auto* buffer = new (block.data()) PParameterBuffer(const_cast<PEffectVariant*>(&variant));
        const float size[2] = {width, height};
        const float coordinates[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        // The capture holds plain pointers, so the texture and the sampler must outlive the draw
        // that uses this block.
        PShaderParameterCaptureBufferTexture2D picture;
        picture.m_texture = texture;
        picture.m_samplerState = sampler.get();
        const auto& definitions = variant.m_tweakableShaderParameterDefinitions;
        EXPECT_EQ(PParameterBuffer::setParameter(buffer, definition(definitions, "Size"), size), Result::Ok);
        EXPECT_EQ(PParameterBuffer::setParameter(buffer, definition(definitions, "TextureCoordinates"), coordinates),
                  Result::Ok);
        EXPECT_EQ(PParameterBuffer::setParameter(buffer, definition(definitions, "TextureSampler"), &picture),
                  Result::Ok);
        // An object made with placement new needs its destructor called by hand. The memory itself
        // belongs to the block, which frees it later.
        buffer->~PParameterBuffer();
        // Returning the block elides the copy or moves the vector; either way the heap storage
        // stays where it is, so the address the buffer was built at still holds.
        return block;
    }

    // Held by pointer so that TearDown can destroy the effect at a chosen moment, before the base
    // fixture shuts down, instead of with the other members.
    std::unique_ptr<PCluster> effectCluster = std::make_unique<PCluster>();
    PCluster textureCluster;
    // Neither this nor the texture pointer owns anything: both point at objects inside the
    // clusters above.
    const PEffect* effect = nullptr;
    PTexture2D* texture = nullptr;
    std::unique_ptr<PSamplerState> sampler = std::make_unique<PSamplerState>();
    PSprite::PUtilitySprite sprites;
};

} // namespace

// The quad drawn at the frame's size from the frame's top-left corner covers the frame: each
// quarter shows one texel, the image's first row at the top.
TEST_F(SpriteQuadDraw, TheIconEffectDrawsTheTexturedUnitQuadOverTheFrame)
{
    const PEffectVariant& variant = *effect->m_effectVariants.m_els[0];
    // A variant holds passes for several scene pass types; the draw needs the shader belonging to
    // the opaque one.
    const PSceneRenderPass* opaque = variant.findSceneRenderPass(&g_sceneRenderPassTypeOpaque);
    ASSERT_NE(opaque, nullptr);
    const PShader& shader = opaque->m_shaders.m_els[0];
    PGeometry::PMesh* quad = sprites.buildSpriteQuad();
    ASSERT_NE(quad, nullptr);
    PGeometry::PMeshSegment& segment = quad->m_meshSegments.m_els[0];
    PGeometry::PDataBlockGL& vertices = segment.m_vertexData.m_els[0];

    GroupBlock material = materialBlock(variant, float(width), float(height));
    // Group 2: "modelviewproj" takes pixels to clip space, the origin to the frame's top-left.
    GroupBlock instance(variant.m_untweakableParameterBufferSize);
    // Stored by columns, with the translation in the last four numbers: x becomes 2x / width - 1
    // and y becomes 2y / height + 1. The origin lands on (-1, 1), and the point (width, -height)
    // lands on (1, -1), the bottom-right corner.
    const float scale[16] = {2.0f / float(width), 0, 0, 0, 0, 2.0f / float(height), 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    const PShaderParameterDefinition* matrix = definition(variant.m_untweakableShaderParameterDefinitions, "modelviewproj");
    ASSERT_NE(matrix, nullptr);
    // The definition gives the byte offset of the matrix within the group; the rest of the block
    // keeps its zeros.
    std::memcpy(instance.data() + matrix->m_bufferLoc.m_offset, scale, sizeof scale);
    // Group 3: the quad's one stream at the shader's stream definition.
    GroupBlock streams(shader.m_parameterBufferSize);
    // One binding is filled in below, so a shader that wanted a second stream would find zeros in
    // its place.
    ASSERT_EQ(shader.m_streamDefinitionsForPasses.getCount(), 1u);
    PShaderParameterCaptureBufferStream binding;
    binding.m_dataBlock = &vertices;
    binding.m_streamElement = &vertices.m_streams.m_els[0];
    // A data block can switch between buffers, so the binding records which one is current at this
    // moment.
    binding.m_bufferIndex = vertices.m_currentBufferIndex;
    std::memcpy(streams.data() + shader.m_streamDefinitionsForPasses.m_els[0].m_bufferLoc.m_offset, &binding,
                sizeof binding);

    // The command is assembled word by word, with no renderer in between. It carries raw addresses
    // of the three group blocks, the segment and the pass, so all of them must stay alive until
    // execute() returns.
    PRenderCommand draw = vtest::command(OpcodeDrawMesh);
    draw.word(6).p = const_cast<PShaderPass*>(&shader.m_passes.m_els[0]);
    draw.word(7).p = &segment;
    // The index buffer's number goes in the upper 16 bits: buffer 1 gives 0x10000.
    draw.word(8).u = segment.m_indexData.m_currentBufferIndex << 16;
    draw.word(10).p = material.data();
    draw.word(11).p = instance.data();
    draw.word(12).p = streams.data();
    draw.word(14).p = &segment.m_indexData;
    draw.word(15).u = 4;
    // Rows are three bytes per pixel, padded to a multiple of four: a width of 5 gives 15 bytes,
    // rounded up to 16.
    const size_t pitch = (size_t(width) * 3 + 3) & ~size_t{3};
    // The fill value matches none of the expected colours, so pixels the read-back did not write
    // make the comparison fail.
    std::vector<uint8_t> frame(pitch * size_t(height), 0xEE);
    PRenderCommand readBack = vtest::command(OpcodeReadBackBuffer);
    readBack.word(2).p = frame.data();
    // The read-back follows the end of the scene, so it sees the finished quad. It writes straight
    // into the vector, which must not be resized before then.
    execute({vtest::command(OpcodeBeginScene, {3}), draw, vtest::command(OpcodeEndScene), readBack});
    // Cg errors are checked ahead of the pixels, so a shader problem is reported with its own
    // message and not merely as wrong colours.
    EXPECT_TRUE(drainCgErrors()) << g_cgLastError;

    // Rows bottom first: the top-left quarter is the first texel.
    const struct
    {
        int x, y;
        uint8_t rgb[3];
    } quarters[] = {{width / 4, height * 3 / 4, {255, 0, 0}},
                    {width * 3 / 4, height * 3 / 4, {0, 255, 0}},
                    {width / 4, height / 4, {0, 0, 255}},
                    {width * 3 / 4, height / 4, {255, 255, 255}}};
    // The sample points lie in the middle of the quarters, well away from the borders between
    // texels. In a 64 x 64 frame the top-left point is (16, 48), at byte 48 * 192 + 16 * 3 = 9264.
    for (const auto& quarter : quarters) {
        const uint8_t* at = &frame[size_t(quarter.y) * pitch + size_t(quarter.x) * 3];
        // The match is exact, since unfiltered texels of 0 and 255 need no rounding. Wrapping the
        // bytes in vectors lets gtest print both colours on failure.
        EXPECT_EQ(std::vector<uint8_t>(at, at + 3), std::vector<uint8_t>(quarter.rgb, quarter.rgb + 3))
            << quarter.x << "," << quarter.y;
    }
}

namespace {

// The value is untyped, so the caller must pass what the parameter expects: two floats for a size,
// a texture capture for a sampler. An unknown name fails the test but returns only from this
// helper, and the caller carries on.
void setValue(PMaterial& material, const char* name, const void* value)
{
    const PShaderParameterDefinition* parameter = material.m_effectVariant->findParameterDefinition(name);
    ASSERT_NE(parameter, nullptr) << name;
    EXPECT_EQ(PParameterBuffer::setParameter(material.m_parameterBuffer, parameter, value), Result::Ok) << name;
}

// An orthographic camera at z = 1 whose view is width x height units around the origin.
struct FrameCamera
{
    FrameCamera(int width, int height)
    {
        place.m_matrix = PMatrix4x3(Vectormath::Scalar::Aos::Matrix4::identity()).setTranslation({0.0f, 0.0f, 1.0f});
        // The camera keeps the address of the sibling member, so this struct must not be copied:
        // the copy's camera would still point at the original's matrix.
        camera.m_localToWorldMatrix = &place;
        // The height is half the view: for 480 rows it is 240, and the view runs from -240 to 240.
        // Height, aspect and world matrix are set before the two updates that derive the camera's
        // matrices from them.
        camera.m_height = float(height) / 2.0f;
        camera.m_aspect = float(width) / float(height);
        camera.updateProjectionMatrix();
        camera.updateViewMatrices();
    }
    PWorldMatrix place;
    PCameraOrthographic camera;
};

} // namespace

// The sprite path into an off-screen target: the compiled "Shaders/Sprite.cgfx" with a material
// made from its first variant, the module's unit quad with the texture coordinates and colour a
// sprite vertex carries beside its corners, drawn through a mesh instance into an RGBA8 target;
// the target then goes to the back buffer through "Shaders/Icon.cgfx" and the same quad.
TEST_F(SpriteQuadDraw, TheSpriteEffectDrawsTheQuadIntoATargetThatReadsBackFromTheFrame)
{
    // Held by pointer so that it can be released at the end of the test, after the materials made
    // from it.
    std::unique_ptr<PCluster> spriteCluster = std::make_unique<PCluster>();
    const PEffect* spriteEffect = nullptr;
    loadEffect("sprite.effect", *spriteCluster, spriteEffect);
    // Both materials are created in this cluster, which lets one call delete them later.
    PCluster materials;
    PMaterial* sprite = spriteEffect->m_effectVariants.m_els[0]->createMaterial(materials);
    PMaterial* icon = effect->m_effectVariants.m_els[0]->createMaterial(materials);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(icon, nullptr);

    // The quad's own buffers, borrowed, and a second block: texture coordinates putting the
    // picture's first row on top, and a colour halving green.
    PGeometry::PMesh* quad = sprites.buildSpriteQuad();
    ASSERT_NE(quad, nullptr);
    PGeometry::PMesh spriteMesh;
    ASSERT_EQ(spriteMesh.m_meshSegments.resize(1), Result::Ok);
    PGeometry::PMeshSegment& segment = spriteMesh.m_meshSegments.m_els[0];
    segment = quad->m_meshSegments.m_els[0];
    ASSERT_EQ(segment.m_vertexData.resize(2), Result::Ok);
    // The reference points into the array just resized, so the vertex data must not be resized
    // again while it is in use.
    PGeometry::PDataBlockGL& extra = segment.m_vertexData.m_els[1];
    // A vertex is 24 bytes, two floats of texture coordinates and four of colour. There are four
    // vertices and two streams, and the colour stream starts at byte 8, after the coordinates.
    ASSERT_EQ(extra.setLayout(24, 4, 2), Result::Ok);
    const struct
    {
        uint32_t offset;
        uint8_t type;
        const char* name;
    } streams[] = {{0, 1, "ST"}, {8, 3, "Color"}};
    for (uint32_t i = 0; i < 2; ++i) {
        extra.m_streams.m_els[i].m_offset = streams[i].offset;
        extra.m_streams.m_els[i].m_type = streams[i].type;
        extra.m_streams.m_els[i].m_streamSet = 0;
        extra.m_streams.m_els[i].m_renderDataType = PGeometry::findBuiltInRenderDataType(streams[i].name);
    }
    // Corners top-left, bottom-left, top-right, bottom-right.
    const float vertices[4][6] = {{0, 0, 1, 0.5f, 1, 1}, {0, 1, 1, 0.5f, 1, 1}, {1, 0, 1, 0.5f, 1, 1}, {1, 1, 1, 0.5f, 1, 1}};
    PGeometry::PBufferMapping mapping;
    // The buffer has to be mapped before the copy and unmapped before the draw. The copy is 4 * 24
    // = 96 bytes, the full size laid out above.
    ASSERT_EQ(extra.mapNextBuffer(&mapping), Result::Ok);
    std::memcpy(mapping.m_data, vertices, sizeof vertices);
    ASSERT_EQ(extra.unmapNextBuffer(), Result::Ok);

    PTexture2D targetTexture;
    ASSERT_EQ(targetTexture.setDimensionsAndFormat(uint32_t(width), uint32_t(height), findTextureFormat("RGBA8"), 1),
              Result::Ok);
    // One level is rendered and sampled, so the full chain is switched off, and the maximum level
    // is then worked out again from the changed flags.
    targetTexture.m_textureFlags &= ~TextureFlags::FullMipChain;
    targetTexture.updateMaxMipLevel();
    // The target wraps the texture and the binding points at the target, so the three are declared
    // in that order and go away in reverse.
    PRenderTarget target(targetTexture);
    PRenderTargetBinding binding(&target, 0);

    PShaderParameterCaptureBufferTexture2D picture;
    picture.m_texture = texture;
    picture.m_samplerState = sampler.get();
    const float noInversion = 0.0f;
    setValue(*sprite, "TextureSampler", &picture);
    setValue(*sprite, "InvertCowColors", &noInversion);
    PShaderParameterCaptureBufferTexture2D targetPicture;
    targetPicture.m_texture = &targetTexture;
    targetPicture.m_samplerState = sampler.get();
    const float size[2] = {float(width), float(height)};
    // The second pair is an extent, not an end corner: v starts at 1 at the top of the quad and
    // runs by -1 to 0 at the bottom.
    const float upright[4] = {0.0f, 1.0f, 1.0f, -1.0f}; // a target's first row is its bottom
    setValue(*icon, "TextureSampler", &targetPicture);
    setValue(*icon, "Size", size);
    setValue(*icon, "TextureCoordinates", upright);

    PGeometry::PMaterialSet spriteSet, iconSet;
    ASSERT_EQ(spriteSet.m_materials.resize(1), Result::Ok);
    ASSERT_EQ(iconSet.m_materials.resize(1), Result::Ok);
    spriteSet.m_materials.getStorage()[0] = sprite;
    iconSet.m_materials.getStorage()[0] = icon;
    // The sprite scaled to the target; the picture hanging from the frame's top-left corner.
    PWorldMatrix spritePlace, iconPlace;
    // The sprite takes its size from this matrix. The icon takes its size from the "Size"
    // parameter, so its own matrix holds nothing but a translation.
    const Vectormath::Scalar::Aos::Matrix4 scale({float(width), 0, 0, 0}, {0, float(height), 0, 0}, {0, 0, 1, 0},
                                                 {0, 0, 0, 1});
    spritePlace.setMatrix4x3(PMatrix4x3(scale));
    // This is the top-left corner of the camera's view: for a 640 x 480 frame it is (-320, 240).
    iconPlace.m_matrix = PMatrix4x3(Vectormath::Scalar::Aos::Matrix4::identity())
                             .setTranslation({-float(width) / 2.0f, float(height) / 2.0f, 0.0f});
    auto spriteInstance = std::make_unique<PMeshInstance>(&spriteMesh);
    auto iconInstance = std::make_unique<PMeshInstance>(quad);
    // The instances keep the addresses of these matrices, so both must outlive the drawing.
    spriteInstance->m_localToWorldMatrix = &spritePlace;
    iconInstance->m_localToWorldMatrix = &iconPlace;
    FrameCamera camera(width, height);

    record([&](PRenderer& r) {
        // The scene pass type selects which of an effect's passes is drawn, here for both scenes.
        r.m_currentSceneRenderPassType = &g_sceneRenderPassTypeOpaque;
        r.setCamera(&camera.camera);
        // The first scene fills the off-screen target. A null target then returns to the back
        // buffer before the second scene samples the texture, so it is not read while still being
        // drawn to.
        EXPECT_EQ(r.setColorTarget(&binding, 0), Result::Ok);
        EXPECT_EQ(r.beginScene(ClearColor), Result::Ok);
        EXPECT_EQ(r.renderMeshInstance(spriteInstance.get(), &spriteSet, nullptr, 0), Result::Ok);
        EXPECT_EQ(r.endScene(), Result::Ok);
        EXPECT_EQ(r.setColorTarget(nullptr, 0), Result::Ok);
        EXPECT_EQ(r.beginScene(ClearColor), Result::Ok);
        EXPECT_EQ(r.renderMeshInstance(iconInstance.get(), &iconSet, nullptr, 0), Result::Ok);
        EXPECT_EQ(r.endScene(), Result::Ok);
    });
    const std::vector<uint8_t> frame = readBack();
    EXPECT_TRUE(drainCgErrors()) << g_cgLastError;

    // Rows bottom first: each quarter one texel of the picture, its green halved.
    const size_t pitch = (size_t(width) * 3 + 3) & ~size_t{3};
    const struct
    {
        int x, y;
        int rgb[3];
    } quarters[] = {{width / 4, height * 3 / 4, {255, 0, 0}},
                    {width * 3 / 4, height * 3 / 4, {0, 128, 0}},
                    {width / 4, height / 4, {0, 0, 255}},
                    {width * 3 / 4, height / 4, {255, 128, 255}}};
    for (const auto& quarter : quarters) {
        const uint8_t* at = &frame[size_t(quarter.y) * pitch + size_t(quarter.x) * 3];
        // Half of 255 is 127.5, which may round to 127 or 128; a tolerance of one accepts both.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at[c], quarter.rgb[c], 1) << quarter.x << "," << quarter.y << " channel " << c;
    }
    {
        // The texture and the added vertex block belong to this test and are destroyed with the
        // context locked. The segment's first block is borrowed from the sprite utility's quad,
        // which TearDown releases.
        PRenderContextLock lock;
        targetTexture.destroy();
        extra.destroy();
    }
    // Users go before what they use: the instances first, then the materials, then the cluster
    // with the sprite effect. The icon material is deleted here too, ahead of its effect, which
    // TearDown releases.
    spriteInstance.reset();
    iconInstance.reset();
    materials.deleteAllInstances();
    spriteCluster.reset();
}
