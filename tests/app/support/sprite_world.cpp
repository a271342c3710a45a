/*
 * Sets up an archive of atlases, sprites, backgrounds and rooms from which a sprite manager can be
 * made without a graphics device. The constructor writes each table, packs them all into one file
 * and loads them back, while replaced buffer hooks throw the texture pixels away. Besides ordinary
 * sprites the data holds deliberate oddities, such as missing atlases and frame numbers out of
 * range. makeSprites() then joins the loaded parts into a manager.
 */
#include "tests/app/support/sprite_world.h"

#include <gtest/gtest.h>

#include "engine/framework/engine.h"
#include "engine/serialization/cluster_buffers.h"
#include "tests/support/file_contents.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/asset_tables.h"
#include "tools/data_kit/atlas_table.h"
#include "tools/data_kit/image_clusters.h"

namespace vtest {

namespace kit = Vellmark::DataKit;

namespace {

// Gives an opaque image of one colour. The width is widened to size_t before multiplying, so the
// byte count is not computed in 32 bits.
kit::RgbaImage filled(uint32_t width, uint32_t height, uint8_t red, uint8_t green, uint8_t blue)
{
    kit::RgbaImage image{width, height, kit::Bytes(size_t(width) * height * 4)};
    for (uint32_t i = 0; i < width * height; ++i) {
        image.m_pixels[i * 4 + 0] = red;
        image.m_pixels[i * 4 + 1] = green;
        image.m_pixels[i * 4 + 2] = blue;
        image.m_pixels[i * 4 + 3] = 255;
    }
    return image;
}

// Lets the quit callback, which captures nothing, find the world to mark.
SpriteWorld* g_world = nullptr;

// Stands in for the device's loading of the atlas textures' pixels: reads and drops them.
struct DroppedTextureData
{
    static Vudad::PResult beginLoad(Vudad::PRendering::PClusterBuffersGL&, Vudad::PCluster&,
                                    const Vudad::PSerialization::PBinary::PClusterHeader&)
    {
        return 0;
    }
    static Vudad::PResult finishLoad(Vudad::PRendering::PClusterBuffersGL& buffers,
                                     Vudad::PSerialization::PStreamReader& stream, Vudad::PCluster&)
    {
        // The pixels must be read although nobody wants them: the stream has to move past exactly
        // m_textureSize bytes for whatever is read next to start in the right place.
        kit::Bytes pixels(buffers.m_textureSize);
        return stream.readExact(pixels.data(), buffers.m_textureSize);
    }
    static void unmap(Vudad::PRendering::PClusterBuffersGL&) {}
};

const Vudad::PRendering::PClusterBufferHooks kDroppedTextureData = {
    &DroppedTextureData::beginLoad, &DroppedTextureData::finishLoad, &DroppedTextureData::unmap};

} // namespace

SpriteWorld::SpriteWorld()
{
    // The engine classes are started once per process; a later world finds them running.
    if (!Vudad::isEngineRunning()) {
        EXPECT_EQ(kit::startEngineClasses(), 0u);
    }
    Vudad::PRendering::setClusterBufferHooks(&kDroppedTextureData);
    std::vector<kit::ArchiveEntry> entries;
    // Takes the bytes by value, so passing file stores a copy and the same buffer can be written
    // again for the next entry.
    const auto add = [&](const std::string& name, kit::Bytes bytes) {
        entries.push_back({.m_name = name, .m_bytes = std::move(bytes)});
    };

    kit::PackedAtlas main;
    // Frames are named by sprite and frame number. The tri frames differ only in red, 1 to 3, so
    // each can be told from the others.
    EXPECT_EQ(kit::packAtlas({{"spr_0", filled(16, 8, 255, 0, 0)},
                              {"spr_1", filled(16, 8, 0, 255, 0)},
                              {"bg", filled(4, 2, 0, 0, 255)},
                              {"tri_0", filled(2, 2, 1, 0, 0)},
                              {"tri_1", filled(2, 2, 2, 0, 0)},
                              {"tri_2", filled(2, 2, 3, 0, 0)}},
                             main),
              0u);
    kit::Bytes file;
    EXPECT_EQ(kit::writeAtlasCluster(main, file), 0u);
    add(kit::atlasArchiveEntry("main"), file);

    kit::PackedAtlas doors;
    // Put together by hand instead of packed, to allow irregular names and animations. There are
    // two sub-textures, 0 and 1, so frame 7 of Far and frame 9 of Late point at nothing, Late's
    // frame 1 is valid and Empty has no frames.
    doors.m_texture = filled(8, 8, 255, 255, 255);
    doors.m_subTextures = {{"/Sprites/Door_0", 0, 0, 4, 4}, {"Sprites/Late_0", 4, 0, 4, 4}};
    doors.m_animations = {{"Sprites/Empty", {}}, {"Sprites/Far", {7}}, {"/Sprites/Late", {1, 9}}};
    EXPECT_EQ(kit::writeAtlasCluster(doors, file), 0u);
    add(kit::atlasArchiveEntry("doors"), file);

    kit::PackedAtlas wide;
    wide.m_texture = filled(512, 4, 0, 0, 0);
    wide.m_subTextures = {{"wide", 0, 0, 256, 4}};
    EXPECT_EQ(kit::writeAtlasCluster(wide, file), 0u);
    add(kit::atlasArchiveEntry("wide"), file);

    // The second list gives each of the ten sprites its atlas and the third does so for the three
    // backgrounds. Sprite 0 (spr) takes 0, main; sprite 2 (bare) has -1, none; sprite 3 (lost)
    // takes 2, gone, for which no archive entry is added. Background 2 takes 3, wide.
    kit::AtlasTable atlases{{"main", "doors", "gone", "wide"}, {0, 1, -1, 2, 1, 1, 1, 0, 1, 1}, {0, 0, 3}};
    EXPECT_EQ(kit::writeAtlasTable(atlases, file), 0u);
    add(kit::tableEntryName(kit::kAtlasesFile), file);

    std::vector<kit::Sprite> sprites;
    // Door stands at 1, 8 and 9, so three sprites share one name and one atlas.
    const char* names[] = {"spr", "Door", "bare", "lost", "Empty", "Far", "Late", "tri", "Door", "Door"};
    for (int32_t i = 0; i < 10; ++i)
        sprites.push_back({.m_index = i, .m_width = 4, .m_height = 4, .m_name = names[i]});
    sprites[kBigDoor].m_width = 32;
    sprites[kBigDoor].m_height = 16;
    sprites[kFlatDoor].m_width = 0;
    // Sprite 0 matches its packed 16 x 8 frames, spr_0 and spr_1, with the origin at the centre:
    // 8, 4.
    sprites[0].m_width = 16;
    sprites[0].m_height = 8;
    sprites[0].m_xOrigin = 8;
    sprites[0].m_yOrigin = 4;
    sprites[0].m_frames = 2;
    sprites[kTri].m_frames = 3;
    EXPECT_EQ(kit::writeSprites(sprites, file), 0u);
    add(kit::tableEntryName(kit::kSpritesFile), file);
    EXPECT_EQ(kit::writeBackgrounds({{0, "bg", 4, 2}, {1, "nobg", 4, 2}, {2, "wide", 256, 4}}, file), 0u);
    add(kit::tableEntryName(kit::kBackgroundsFile), file);

    kit::RoomTable rooms;
    for (int32_t room : {1, 2, 68})
        rooms.m_rooms.push_back({.m_index = room, .m_width = 64, .m_height = 64});
    rooms.m_order = {1, 2, 68};
    EXPECT_EQ(kit::writeRooms(rooms, file), 0u);
    add(kit::tableEntryName(kit::kRoomsFile), file);
    kit::Bytes archive;
    EXPECT_EQ(kit::writeArchive(entries, archive), 0u);
    const std::string path = m_folder.file(kit::kArchiveFile);
    // The string is built from a range, so zero bytes in the archive are kept.
    writeFileContents(path, std::string(archive.begin(), archive.end()));
    EXPECT_EQ(m_archive.Open(path.c_str()), 0u);
    EXPECT_EQ(m_tables.LoadSprites(kit::kSpritesFile), 0u);
    EXPECT_EQ(m_tables.LoadBackgrounds(kit::kBackgroundsFile), 0u);
    EXPECT_EQ(m_tables.LoadRooms(kit::kRoomsFile), 0u);
    EXPECT_EQ(m_atlases.Load(kit::kAtlasesFile), 0u);
}

SpriteWorld::~SpriteWorld()
{
    Vudad::PRendering::setClusterBufferHooks(nullptr);
}

std::unique_ptr<shell::SpriteManager> SpriteWorld::makeSprites(Vudad::PRendering::PRenderer* renderer)
{
    // Set on each call, so a quit request marks the world that made sprites last.
    g_world = this;
    shell::SpriteManagerContext context;
    context.m_renderer = renderer;
    // The context holds addresses of this world's members, so the manager must be destroyed before
    // the world.
    context.m_vram = &m_vram;
    context.m_atlases = &m_atlases;
    context.m_tables = &m_tables;
    context.m_clusters = &m_clusters;
    context.m_requestQuit = [] { g_world->m_quitRequested = true; };
    return std::make_unique<shell::SpriteManager>(context);
}

} // namespace vtest
