#pragma once

#include <memory>
#include <string>

#include "app/cluster_manager.h"
#include "app/drawing/atlas_manager.h"
#include "app/drawing/sprite_manager.h"
#include "assets/archive_manager.h"
#include "assets/gmk_data_manager.h"
#include "engine/rendering/vram_allocator.h"
#include "tests/support/temp_dir.h"

namespace vtest {

// Sprites over three atlases in an archive of their own:
// - atlas 0 "main": sprite 0 "spr" (16 x 8, origin (8, 4), two frames: red, green) and
//   background 0 "bg" (4 x 2);
// - atlas 1 "doors", made by hand: only the sub-texture "/Sprites/Door_0" (sprite 1 "Door"),
//   an animation "Sprites/Empty" without frames and one "Sprites/Far" whose first id is past
//   the rectangles (sprites 4 and 5), and "Sprites/Late" whose second id is (sprite 6);
// - atlas 2 "gone", whose cluster the archive lacks (sprite 3 "lost").
// Sprite 7 "tri" has three frames on atlas 0. Sprites 8 and 9 draw the door's frame too, 32 x 16
// and 0 x 4. Sprite 2 "bare" has no atlas; background 1 "nobg" is on atlas 0 but not in it.
// Background 2 "wide" (256 x 4) is the left half of atlas 3 "wide" (512 x 4).
// Rooms 1, 2 and 68 are empty 64 x 64 rooms.
struct SpriteWorld
{
    static constexpr int32_t kWideBackground = 2, kWideAtlas = 3;
    static constexpr int32_t kSpr = 0, kDoor = 1, kBare = 2, kLost = 3, kEmpty = 4, kFar = 5, kLate = 6, kTri = 7,
                             kBigDoor = 8, kFlatDoor = 9;

    SpriteWorld(); // with texture data read and dropped while it lives
    ~SpriteWorld();
    // The sprite manager over the world, drawing through renderer when given.
    std::unique_ptr<shell::SpriteManager> makeSprites(Vudad::PRendering::PRenderer* renderer = nullptr);

    TempDir m_folder;
    ArchiveManager m_archive;
    GMKDataManager m_tables{&m_archive};
    shell::ClusterManager m_clusters{&m_archive};
    shell::AtlasManager m_atlases{&m_clusters, &m_archive, &m_tables};
    Vudad::PRendering::VRAMAllocator m_vram{1u << 20};
    bool m_quitRequested = false;
};

} // namespace vtest
