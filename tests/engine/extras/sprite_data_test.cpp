/*
 * Checks the data classes behind sprites and bitmap fonts: their reflected layout, defaults,
 * growth, copying and the way through a cluster and back. The layout test pins sizes and offsets,
 * on which the raw byte comparisons further down rely. Fonts have no default constructor, so the
 * tests build them through their class descriptor in memory of their own and have to end them the
 * same way. The last test joins the pieces: it fills each kind of object, writes them, loads them
 * into a cluster and compares values and links.
 */
#include "engine/extras/bitmap_font.h"
#include "engine/extras/mesh.h"
#include "engine/extras/sprite.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/core/reflection_handles.h"
#include "engine/rendering/texture_format.h"
#include "extras_test_support.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace Vudad;
using namespace Vudad::PSprite;
using namespace Vudad::PText;
using extras_test::firstLoaded;
using extras_test::memberTable;
using extras_test::methodNames;
using Table = std::vector<std::string>;

namespace {

class SpriteData : public extras_test::StartedEngine
{
};

PSubTextureInfo subTexture(const char* name, float u, float v, float du, float dv)
{
    PSubTextureInfo info;
    // A failed name copy is recorded but does not stop the helper, since the fatal ASSERT macros
    // work only in functions returning void.
    EXPECT_EQ(info.m_name.assign(name), Result::Ok);
    info.m_uOrigin = u;
    info.m_vOrigin = v;
    info.m_textureSizeX = du;
    info.m_textureSizeY = dv;
    return info;
}

// The memory has to have the size and alignment of a PBitmapFont. Returns null if construction
// fails; otherwise the caller ends the font with destructInPlace, as nothing else will.
PBitmapFont* constructFont(void* memory)
{
    return getClassDescriptor<PBitmapFont>()->constructInPlace(memory) ? static_cast<PBitmapFont*>(memory) : nullptr;
}

} // namespace

// Native sizes: names and pointers take 8 bytes, arrays 16.
TEST_F(SpriteData, ClassesRegisterTheirMembersAndMethodsInOrder)
{
    // The registered members run from m_posX at 4 to m_phi at 48, four bytes each, which ends at
    // 52. Bytes 0 to 3 belong to no registered member.
    static_assert(sizeof(PSpriteAttributes) == 52 && alignof(PSpriteAttributes) == 4);
    static_assert(sizeof(PBitmapFontCharInfo) == 48 && alignof(PBitmapFontCharInfo) == 4);
    static_assert(sizeof(PSubTextureInfo) == 32 && sizeof(PTextureAtlasInfo) == 32);
    static_assert(sizeof(PSpriteAnimationInfo) == 40 && sizeof(PBitmapFont) == 56);
    static_assert(sizeof(PSpriteAnimationInfoInstance) == 56 && alignof(PSpriteAnimationInfoInstance) == 8);
    // Each row starts with a member's name and byte offset. Here the 8-byte name at 8 puts
    // m_uOrigin at 16, and four floats from there end at the asserted size of 32.
    EXPECT_EQ(memberTable<PSubTextureInfo>(), (Table{"m_name:8:0", "m_uOrigin:16:0", "m_vOrigin:20:0",
                                                     "m_textureSizeX:24:0", "m_textureSizeY:28:0"}));
    EXPECT_EQ(memberTable<PTextureAtlasInfo>(), (Table{"m_texture:8:2", "m_subTextures:16:0"}));
    EXPECT_EQ(memberTable<PSpriteAnimationInfo>(),
              (Table{"m_name:8:0", "m_textureAtlasInfo:16:2", "m_subTextureIDs:24:0"}));
    EXPECT_EQ(methodNames<PSpriteAnimationInfo>(), (Table{"addSubTextureID", "setName", "getSubTextureCount"}));
    EXPECT_EQ(memberTable<PSpriteAttributes>(),
              (Table{"m_posX:4:0", "m_posY:8:0", "m_sinPhi:12:0", "m_cosPhi:16:0", "m_uOrigin:20:0", "m_vOrigin:24:0",
                     "m_textureSizeX:28:0", "m_textureSizeY:32:0", "m_spriteSizeX:36:0", "m_spriteSizeY:40:0",
                     "m_depth:44:0", "m_phi:48:0"}));
    // Rows follow the order of registration, not of offsets: m_mesh at 24 comes near the end.
    // m_reverseIndexMap and m_spriteStorage are not registered, so they do not appear.
    EXPECT_EQ(memberTable<PSpriteCollection>(),
              (Table{"m_quadMaterialSet:40:8", "m_maxSpriteCount:56:8", "m_currentSpriteCount:60:8",
                     "m_instanceSegment:64:8", "m_textureAtlas:176:a", "m_sprites:224:a", "m_material:232:a",
                     "m_indexMap:248:8", "m_nextAvailableSpriteID:240:8", "m_mesh:24:a", "m_sort:8:8"}));
    EXPECT_EQ(methodNames<PSpriteCollection>(),
              (Table{"setPosition", "setRotation", "setSpriteSize", "setDepth", "setSpriteTextureSize",
                     "setSpriteTextureOrigin", "setSpriteTextureSizeNormalized", "setSpriteTextureOriginNormalized",
                     "setSpriteAttributes", "getMaxSpriteCount", "getCurrentSpriteCount", "setBufferCount", "unmap",
                     "map", "removeAllSprites", "removeSprite", "isInCollection", "addSprite"}));
    // The playback state, such as m_frame, m_spriteID and the two times, is not registered and has
    // no row.
    EXPECT_EQ(memberTable<PSpriteAnimationInfoInstance>(),
              (Table{"m_localToWorldMatrix:0:2", "m_spriteCollection:8:2", "m_spriteAnimInfo:16:2", "m_flipX:48:0",
                     "m_flipY:49:0"}));
    EXPECT_EQ(memberTable<PBitmapFontCharInfo>(),
              (Table{"m_characterCode:0:10", "m_kernPairs:4:10", "m_kernOffset:8:10", "m_uv:12:10", "m_width:20:10",
                     "m_height:24:10", "m_offset:28:10", "m_advance:36:10", "m_rotated:44:10"}));
    EXPECT_EQ(memberTable<PBitmapFont>(),
              (Table{"m_fontSize:4:10", "m_isSDF:0:10", "m_lineSpacing:8:10", "m_baselineOffset:12:10",
                     "m_characterInfo:16:10", "m_kerningInfo:32:10", "m_bitmapFontTexture:48:12"}));
    // This flag is why the font tests go through constructInPlace.
    EXPECT_TRUE(getClassDescriptor<PBitmapFont>()->getFlags() & ClassFlags::NoDefaultConstructor);
    for (const char* container : {"PArray<PSubTextureInfo>", "PArray<PUInt32>", "PArray<PBitmapFontCharInfo>",
                                  "PArray<PInt32>"})
        EXPECT_NE(PNamespace::GetGlobalNamespace().getClassDescriptor(container), nullptr) << container;
}

TEST_F(SpriteData, NewDescriptionsTakeTheirDefaults)
{
    const PSubTextureInfo whole{};
    // A name never assigned gives a null pointer, not an empty string, so it must not be passed on
    // as text unchecked.
    EXPECT_EQ(whole.m_name.c_str(), nullptr);
    EXPECT_EQ(whole.m_uOrigin, 0.0f);
    EXPECT_EQ(whole.m_vOrigin, 0.0f);
    // Origin 0 and size 1 in normalized coordinates cover the whole texture.
    EXPECT_EQ(whole.m_textureSizeX, 1.0f);
    EXPECT_EQ(whole.m_textureSizeY, 1.0f);
    const PSpriteAttributes record{};
    // The cosine of angle 0. A zero here would not be a valid rotation.
    EXPECT_EQ(record.m_cosPhi, 1.0f);
    EXPECT_EQ(record.m_spriteSizeX, 100.0f);
    EXPECT_EQ(record.m_depth, -10.0f);
    const PBitmapFontCharInfo character;
    // Covers all 48 bytes, including those behind m_rotated at 44, so raw comparisons of whole
    // records are meaningful.
    EXPECT_EQ(std::memcmp(&character, std::string(48, '\0').data(), 48), 0);
    const PSpriteAnimationInfoInstance instance;
    EXPECT_EQ(instance.m_frame, -1);
    EXPECT_EQ(instance.m_spriteID, 0u);
    EXPECT_EQ(instance.m_frameTime, 0.033f);
    EXPECT_EQ(instance.m_elapsedTime, 0.0);
    EXPECT_FALSE(instance.m_flipX || instance.m_flipY);
}

TEST_F(SpriteData, AnimationsGrowByOneFramePerCall)
{
    PSpriteAnimationInfo animation;
    EXPECT_EQ(animation.getSubTextureCount(), 0u);
    // The same id three times gives three entries: repeats are kept, so a frame can be shown more
    // than once.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(animation.addSubTextureID(7), Result::Ok);
    ASSERT_EQ(animation.getSubTextureCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(animation.m_subTextureIDs.m_els[i], 7u);

    // Loaded frames stay where they are; the grown list is the animation's own.
    uint32_t loaded[2] = {4, 5};
    PSpriteAnimationInfo fromCluster;
    // The animation now uses a local array of exactly two ids that it does not own, so there is no
    // room for a third. Adding 6 has to carry 4 and 5 over into new storage.
    fromCluster.m_subTextureIDs.setExternalStorage(loaded, 2);
    ASSERT_EQ(fromCluster.addSubTextureID(6), Result::Ok);
    EXPECT_EQ(fromCluster.m_subTextureIDs.m_count, 3u);
    EXPECT_EQ(fromCluster.m_subTextureIDs.m_els[0], 4u);
    EXPECT_EQ(fromCluster.m_subTextureIDs.m_els[2], 6u);

    animation.setName("Sprites/spr");
    EXPECT_STREQ(animation.m_name.c_str(), "Sprites/spr");
    // Null clears the name back to its unassigned state.
    animation.setName(nullptr);
    EXPECT_EQ(animation.m_name.c_str(), nullptr);
}

TEST_F(SpriteData, ACopiedAtlasHasItsOwnNamesAndSharesTheTexture)
{
    PRendering::PTexture2D texture;
    // Held by pointer so that it can be ended while the copy is still in use.
    auto source = std::make_unique<PTextureAtlasInfo>();
    source->m_texture = &texture;
    ASSERT_EQ(source->m_subTextures.resize(2), Result::Ok);
    // Element 0 is left as resize made it, and the last check finds its default size of 1 in the
    // copy.
    source->m_subTextures.m_els[1] = subTexture("Sprites/spr_0", 0.5f, 0.25f, 0.5f, 0.75f);

    const PTextureAtlasInfo copy = *source;
    EXPECT_EQ(copy.m_texture, &texture);
    ASSERT_EQ(copy.m_subTextures.getCount(), 2u);
    EXPECT_NE(copy.m_subTextures.m_els, source->m_subTextures.m_els);
    // Different addresses show that the text itself was copied, not just the pointer to it.
    EXPECT_NE(copy.m_subTextures.m_els[1].m_name.c_str(), source->m_subTextures.m_els[1].m_name.c_str());
    source.reset();
    // Read after the source is gone, so a shared name would be dangling here.
    EXPECT_STREQ(copy.m_subTextures.m_els[1].m_name.c_str(), "Sprites/spr_0");
    EXPECT_EQ(copy.m_subTextures.m_els[1].m_vOrigin, 0.25f);
    EXPECT_EQ(copy.m_subTextures.m_els[0].m_textureSizeX, 1.0f);
}

TEST_F(SpriteData, FontsAreBuiltOverTheTexturesDefaultObject)
{
    // Raw bytes, since a PBitmapFont cannot simply be declared.
    alignas(PBitmapFont) unsigned char first[sizeof(PBitmapFont)];
    alignas(PBitmapFont) unsigned char second[sizeof(PBitmapFont)];
    PBitmapFont* a = constructFont(first);
    PBitmapFont* b = constructFont(second);
    ASSERT_TRUE(a && b);
    PClassDescriptor* textures = getClassDescriptor<PRendering::PTexture2D>();
    // A new font refers to the one default texture object that the texture's descriptor keeps, so
    // both fonts hold the same address and neither owns it.
    EXPECT_EQ(a->m_bitmapFontTexture, textures->objectOf(textures->getDefaultObject()));
    EXPECT_EQ(a->m_bitmapFontTexture, b->m_bitmapFontTexture);
    EXPECT_FALSE(a->m_isSDF);
    EXPECT_EQ(a->m_fontSize, 0u);
    EXPECT_EQ(a->m_characterInfo.getCount() + a->m_kerningInfo.getCount(), 0u);
    ASSERT_EQ(a->m_characterInfo.resize(2), Result::Ok);
    // Elements added by resize are constructed, not left as raw memory.
    EXPECT_EQ(a->m_characterInfo.m_els[1].m_advance[1], 0.0f);
    // The buffers are plain bytes, so leaving the scope would not run the destructor, and the
    // array allocated by the resize above would leak.
    getClassDescriptor<PBitmapFont>()->destructInPlace(PReflection::toHandle(a));
    getClassDescriptor<PBitmapFont>()->destructInPlace(PReflection::toHandle(b));
}

// Written with the cluster writer and loaded back: every member as it was written.
TEST_F(SpriteData, DescriptionsFontsAndMeshesComeBackFromAClusterMemberForMember)
{
    PRendering::PTexture2D texture;
    ASSERT_EQ(texture.setDimensionsAndFormat(64, 32, PRendering::findTextureFormat("RGBA8"), 1), Result::Ok);
    PTextureAtlasInfo atlas;
    atlas.m_texture = &texture;
    ASSERT_EQ(atlas.m_subTextures.resize(3), Result::Ok);
    atlas.m_subTextures.m_els[0] = subTexture("Sprites/spr_0", 0.0f, 0.0f, 0.25f, 0.5f);
    atlas.m_subTextures.m_els[1] = subTexture("Sprites/spr_1", 0.25f, 0.0f, 0.25f, 0.5f);
    atlas.m_subTextures.m_els[2] = subTexture("sky", 0.0f, 0.5f, 1.0f, 0.5f);
    // Both animations point at one atlas and share sub-texture 1, so the test also covers links
    // with several sources.
    PSpriteAnimationInfo animations[2];
    animations[0].setName("Sprites/spr");
    animations[0].m_textureAtlasInfo = &atlas;
    animations[0].addSubTextureID(0);
    animations[0].addSubTextureID(1);
    animations[1].setName("Sprites/still");
    animations[1].m_textureAtlasInfo = &atlas;
    animations[1].addSubTextureID(1);

    alignas(PBitmapFont) unsigned char fontMemory[sizeof(PBitmapFont)];
    PBitmapFont& font = *constructFont(fontMemory);
    // Replaces the shared default texture with one that is written along, so the loaded link has a
    // known target.
    font.m_bitmapFontTexture = &texture;
    font.m_fontSize = 18;
    font.m_isSDF = true;
    font.m_lineSpacing = 21.5f;
    font.m_baselineOffset = 3.0f;
    ASSERT_EQ(font.m_characterInfo.resize(2), Result::Ok);
    // Entry 0 keeps its zeros and entry 1 gets distinct values, so swapped or shifted entries
    // would show up.
    font.m_characterInfo.m_els[1].m_characterCode = 'A';
    font.m_characterInfo.m_els[1].m_kernPairs = 1;
    font.m_characterInfo.m_els[1].m_uv[1] = 0.5f;
    font.m_characterInfo.m_els[1].m_advance[0] = 9.0f;
    font.m_characterInfo.m_els[1].m_rotated = true;
    ASSERT_EQ(font.m_kerningInfo.resize(2), Result::Ok);
    font.m_kerningInfo.m_els[0] = 'V';
    // A negative value shows that the sign survives the round trip.
    font.m_kerningInfo.m_els[1] = -2;

    PGeometry::PMesh mesh;
    ASSERT_EQ(mesh.m_matrixNames.resize(2), Result::Ok);
    ASSERT_EQ(mesh.m_matrixNames.m_els[0].assign("root"), Result::Ok);
    ASSERT_EQ(mesh.m_matrixNames.m_els[1].assign("arm"), Result::Ok);
    ASSERT_EQ(mesh.m_matrixParents.resize(2), Result::Ok);
    // The first matrix has no parent. Entry 1 is not set here, and the checks below compare entry
    // 0 only.
    mesh.m_matrixParents.m_els[0] = -1;
    ASSERT_EQ(mesh.m_skeletonBounds.resize(1), Result::Ok);
    mesh.m_skeletonBounds.m_els[0].m_min[2] = -4.0f;
    mesh.m_skeletonBounds.m_els[0].m_size[0] = 8.0f;
    mesh.m_skeletonBounds.m_els[0].m_hierarchyMatrixIndex = 1;

    Tools::PClusterWriter writer;
    // The objects that others point at get lists of their own: the texture for the atlas and the
    // font, the atlas for the animations.
    writer.addList(*getClassDescriptor<PRendering::PTexture2D>(), &texture, 1);
    writer.addList(*getClassDescriptor<PTextureAtlasInfo>(), &atlas, 1);
    writer.addList(*getClassDescriptor<PSpriteAnimationInfo>(), animations, 2);
    writer.addList(*getClassDescriptor<PBitmapFont>(), &font, 1);
    writer.addList(*getClassDescriptor<PGeometry::PMesh>(), &mesh, 1);
    PCluster cluster;
    extras_test::loadInto(writer, cluster);

    auto* loadedTexture = firstLoaded<PRendering::PTexture2D>(cluster);
    auto* loadedAtlas = firstLoaded<PTextureAtlasInfo>(cluster);
    // Stops before the pointers are used if either object failed to load.
    ASSERT_TRUE(loadedTexture && loadedAtlas);
    EXPECT_EQ(loadedTexture->m_width, 64u);
    // The link has to lead to the loaded texture and not to the local one it was written from.
    EXPECT_EQ(loadedAtlas->m_texture, loadedTexture);
    ASSERT_EQ(loadedAtlas->m_subTextures.getCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        const PSubTextureInfo& written = atlas.m_subTextures.m_els[i];
        const PSubTextureInfo& read = loadedAtlas->m_subTextures.m_els[i];
        EXPECT_STREQ(read.m_name.c_str(), written.m_name.c_str());
        // The four floats from m_uOrigin on take 16 bytes. The name is compared as text above,
        // because its pointer differs between the two objects.
        EXPECT_EQ(std::memcmp(&read.m_uOrigin, &written.m_uOrigin, 16), 0) << i;
    }
    for (uint32_t i = 0; i < 2; ++i) {
        // The index picks the object within the loaded list, so the order of the two animations is
        // checked as well.
        const PSpriteAnimationInfo* read = firstLoaded<PSpriteAnimationInfo>(cluster, i);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->m_name.c_str(), animations[i].m_name.c_str());
        EXPECT_EQ(read->m_textureAtlasInfo, loadedAtlas);
        ASSERT_EQ(read->getSubTextureCount(), animations[i].getSubTextureCount());
        // The counts were found equal just before, so reading four bytes for each id stays inside
        // both arrays.
        EXPECT_EQ(std::memcmp(read->m_subTextureIDs.m_els, animations[i].m_subTextureIDs.m_els,
                              4 * read->getSubTextureCount()), 0);
    }
    auto* loadedFont = firstLoaded<PBitmapFont>(cluster);
    ASSERT_NE(loadedFont, nullptr);
    EXPECT_EQ(loadedFont->m_bitmapFontTexture, loadedTexture);
    EXPECT_EQ(loadedFont->m_fontSize, 18u);
    EXPECT_TRUE(loadedFont->m_isSDF);
    EXPECT_EQ(loadedFont->m_lineSpacing, 21.5f);
    EXPECT_EQ(loadedFont->m_baselineOffset, 3.0f);
    ASSERT_EQ(loadedFont->m_characterInfo.getCount(), 2u);
    // Two records of 48 bytes. They can be compared raw because they hold values and no pointers.
    EXPECT_EQ(std::memcmp(loadedFont->m_characterInfo.m_els, font.m_characterInfo.m_els, 96), 0);
    ASSERT_EQ(loadedFont->m_kerningInfo.getCount(), 2u);
    EXPECT_EQ(loadedFont->m_kerningInfo.m_els[1], -2);
    auto* loadedMesh = firstLoaded<PGeometry::PMesh>(cluster);
    ASSERT_NE(loadedMesh, nullptr);
    // The search by name returns the position in m_matrixNames, where "arm" is entry 1.
    EXPECT_EQ(loadedMesh->findMatrix("arm"), 1);
    ASSERT_EQ(loadedMesh->m_matrixParents.getCount(), 2u);
    EXPECT_EQ(loadedMesh->m_matrixParents.m_els[0], -1);
    ASSERT_EQ(loadedMesh->m_skeletonBounds.getCount(), 1u);
    EXPECT_EQ(std::memcmp(loadedMesh->m_skeletonBounds.m_els, mesh.m_skeletonBounds.m_els, 32), 0);
    // Ended by hand and last, because the comparisons above still read the font's arrays.
    getClassDescriptor<PBitmapFont>()->destructInPlace(PReflection::toHandle(&font));
}
