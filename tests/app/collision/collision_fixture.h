#pragma once

#include <deque>
#include <memory>

#include <gtest/gtest.h>

#include "app/collision/collision_manager.h"
#include "gml/instance_record.h"
#include "tests/app/support/installed_asset_tables.h"

namespace vtest {

// Sprites and masks for the collision tests, with a collision manager over them (its grid a
// 1024 x 600 room) and instance records without instances, placed by hand:
//   sprite 1: 32 x 16, origin (16, 8), box 2..29 x 4..13, no mask;
//   sprite 2: 10 x 10, origin 0, box 0..9, mask with only pixel 9 of row 0;
//   sprite 3: 20 x 20, origin 0, box 0..19, mask frame 0 solid, frame 1 empty;
//   sprite 4: 10 x 10, origin 0, box 0..9, no mask;
//   sprite 5: 3000 x 3000, origin 0, box 0..2999, no mask;
//   sprite 6: 10 x 10, origin 0, box 0..9, mask all solid.
// Objects: 1 (solid), 2, 3 with parent 2.
struct CollisionWorld : testing::Test
{
    CollisionWorld();

    // A record of the object at (x, y) with the sprite, scale 1, no mask index.
    InstanceRecord& record(int32_t object, int32_t sprite, double x, double y);
    // A body for a new record, registered in the grid.
    shell::CollisionBody& body(int32_t object, int32_t sprite, double x, double y);

    InstalledAssetTables assets;
    std::deque<InstanceRecord> records; // outlive the manager, which releases their bodies
    std::unique_ptr<shell::CollisionManager> manager;
};

} // namespace vtest
