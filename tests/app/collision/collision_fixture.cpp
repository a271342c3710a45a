/*
 * Builds the small world the collision tests share. Sprite, object and mask tables are written
 * with the data kit and installed as an archive, from which the collision manager reads them.
 * Tests then add bare records through record(), or bodies already entered in the grid through
 * body().
 */
#include "tests/app/collision/collision_fixture.h"

#include "tools/data_kit/asset_tables.h"
#include "tools/data_kit/collision_tables.h"

namespace vtest {

namespace kit = Vellmark::DataKit;

namespace {

InstalledAssetTables::Tables worldTables()
{
    InstalledAssetTables::Tables tables;
    // Box bounds are inclusive, hence side - 1: a side of 10 gives the box 0..9.
    const auto square = [](int32_t index, int32_t side) {
        return kit::Sprite{.m_index = index, .m_width = side, .m_height = side, .m_boxRight = side - 1,
                           .m_boxBottom = side - 1, .m_name = "Sprite" + std::to_string(index)};
    };
    EXPECT_EQ(kit::writeSprites({{.m_index = 1, .m_width = 32, .m_height = 16, .m_xOrigin = 16, .m_yOrigin = 8,
                                  .m_boxLeft = 2, .m_boxRight = 29, .m_boxTop = 4, .m_boxBottom = 13, .m_name = "One"},
                                 square(2, 10), square(3, 20), square(4, 10), square(5, 3000), square(6, 10)},
                                tables.sprites),
              0u);
    EXPECT_EQ(kit::writeObjects({{.m_index = 1, .m_solid = 1}, {.m_index = 2}, {.m_index = 3, .m_parent = 2}},
                                tables.objects),
              0u);
    // Masks hold one byte per pixel, row by row: in a mask 10 wide, index 9 is column 9 of row 0,
    // and index 10 would start row 1.
    std::vector<uint8_t> pixelNine(100, 0);
    pixelNine[9] = 1;
    kit::Bytes masks;
    EXPECT_EQ(kit::writeCollisionMasks({{.m_sprite = 2, .m_width = 10, .m_height = 10, .m_frames = {pixelNine}},
                                        {.m_sprite = 3,
                                         .m_width = 20,
                                         .m_height = 20,
                                         .m_frames = {std::vector<uint8_t>(400, 1), std::vector<uint8_t>(400, 0)}},
                                        {.m_sprite = 6, .m_width = 10, .m_height = 10,
                                         .m_frames = {std::vector<uint8_t>(100, 1)}}},
                                       masks),
              0u);
    tables.others.push_back({.m_name = kit::tableEntryName(kit::kCollisionMasksFile), .m_bytes = masks});
    return tables;
}

} // namespace

// The manager takes the archive's address, so assets must be declared before it in the class.
CollisionWorld::CollisionWorld()
    : assets(worldTables()), manager(std::make_unique<shell::CollisionManager>(&assets.archive()))
{
    EXPECT_EQ(manager->LoadCollisionMasks(kit::kCollisionMasksFile), 0u);
    // Cells are 64 wide and high, so this room gets 16 columns and 9 rows (600 / 64 = 9.375).
    manager->SetupGrid(1024, 600);
}

InstanceRecord& CollisionWorld::record(int32_t object, int32_t sprite, double x, double y)
{
    // A deque keeps references to earlier records valid when it grows at the end, which tests
    // holding several bodies rely on.
    InstanceRecord& r = records.emplace_back();
    r.objectIndex = object;
    r.spriteIndex = sprite;
    r.maskIndex = -1;
    r.x = x;
    r.y = y;
    r.imageXscale = 1.0;
    r.imageYscale = 1.0;
    return r;
}

shell::CollisionBody& CollisionWorld::body(int32_t object, int32_t sprite, double x, double y)
{
    shell::CollisionBody* made = manager->CreateBody(record(object, sprite, x, y));
    EXPECT_NE(made, nullptr);
    // A new body is only marked dirty; this call enters it in its grid cells, along with others
    // marked earlier.
    manager->UpdateDirtyBodies();
    return *made;
}

} // namespace vtest
