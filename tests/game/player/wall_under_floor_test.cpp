// A wall standing under a floor, as a stairwell's wall stands under the storey above it: a room
// 640 x 480 with its ground's top at y 400 and a floor (rows 200 to 215) over x 64 to 575, the
// wall at x 320 to 335 from row 202 (inside the floor) down to the ground. Each case puts the
// Player under the floor at the wall, as a leap that ends there leaves him, and lets the whole game
// step him: on every frame his box stays inside the room, meets no solid and stays under the
// floor, whose top he cannot reach from there (he hangs under it, clings to the wall or falls).
//   pay-out    hanging right of x 298, braking at 0.44 toward the wall with 0.7 carried: the
//              fraction makes a whole pixel, which would take his box into the wall
//   flooring   the mirror: hanging left of x 358 at 357.6, braking at -0.44 away from nothing
//              toward the wall's right side: the floored place is a pixel inside the wall
//   let go     in the air two rows under the floor at the wall, still in the hanging pose: the
//              falling pose, kept on its back edge, reaches 30 rows up past the floor's underside
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/player/player.h"
#include "gml/globals.h"
#include "names/test_names.h"
#include "tests/game/player/player_run.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
namespace kit = Vellmark::DataKit;
using vtest::PlayerRun;

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kGroundTop = 400, kFloorTop = 200, kFloorUnderside = 216;
constexpr int32_t kWallLeft = 320, kWallRight = 335, kWallTop = kFloorTop + 2;

kit::Room wallUnderFloorRoom()
{
    kit::Room room{.m_index = rm::PlayerEdges, .m_width = kWidth, .m_height = kHeight, .m_viewsEnabled = 1,
                   .m_speed = 60};
    room.m_views[0] = {.m_visible = 1, .m_wView = kWidth, .m_hView = kHeight, .m_wPort = kWidth, .m_hPort = kHeight,
                       .m_hSpeed = -1, .m_vSpeed = -1, .m_object = -1};
    int32_t id = 220000;
    const auto piece = [&](int32_t object, int32_t x, int32_t y) {
        room.m_instances.push_back({.m_id = ++id, .m_object = object, .m_x = x, .m_y = y});
    };
    for (int32_t x = 0; x < kWidth; x += 64)
        piece(obj::NormalFloor, x, kGroundTop);
    for (int32_t x = 64; x < 576; x += 64)
        piece(obj::NormalFloor, x, kFloorTop);
    // 64-row pieces down to the ground's top, the last one overlapping the one above it.
    for (int32_t y : {kWallTop, kWallTop + 64, kWallTop + 128, kGroundTop - 64})
        piece(obj::Wall, kWallLeft, y);
    piece(obj::Player, 100, kGroundTop - 1);
    return room;
}

struct Case
{
    const char* what;
    const char16_t* state;
    int32_t sprite;
    double x, y;
    double hspeed;
    double carried; // subpixel_x
};

// The hanging pose's box runs from x - 22 to x + 21 and from y down 19 rows.
const Case kCases[] = {
    {"pay-out: braking right into the wall", u"Up", spr::PlayerCeiling, kWallLeft - 22 + 0.4, kFloorUnderside, 0.44,
     0.7},
    {"flooring: braking left into the wall", u"Up", spr::PlayerCeiling, kWallRight + 23 - 0.4, kFloorUnderside, -0.44,
     0.2},
    {"let go left of the wall", u"None", spr::PlayerCeiling, kWallLeft - 23, kFloorUnderside + 2, 0, 0},
    {"let go right of the wall", u"None", spr::PlayerCeiling, kWallRight + 24, kFloorUnderside + 2, 0, 0},
};

constexpr int kCaseFrames = 120;
constexpr int kFirstCase = 3;

bool inSolid(Self me)
{
    return gml::place_meeting(me.handle(), me.real(builtin::x), me.real(builtin::y), game::object(obj::SolidParent));
}

TEST_F(PlayerRun, APlayerAtAWallUnderAFloorNeverEndsOnTopOfTheFloor)
{
    addRooms({wallUnderFloorRoom()});
    ASSERT_TRUE(run(kFirstCase + int(std::size(kCases)) * kCaseFrames - 1, [&](int frame) {
        if (frame == 1) {
            goToRoom(rm::PlayerEdges);
            return;
        }
        if (frame < kFirstCase)
            return;
        const Case& c = kCases[(frame - kFirstCase) / kCaseFrames];
        const int at = (frame - kFirstCase) % kCaseFrames;
        SCOPED_TRACE(c.what);
        const Self me = player();
        ASSERT_TRUE(me);
        ASSERT_EQ(gml::BuiltinGlobals::room.to_int(), rm::PlayerEdges);
        if (at == 0) {
            const bool air = c.state == std::u16string(u"None");
            game::global(glb::player_state) = c.state;
            game::global(glb::player_move_state2) = u"None";
            game::global(glb::stuck_search) = 0;
            game::global(glb::player_can_move) = 1;
            game::global(glb::player_can_act) = 1;
            me[builtin::sprite_index] = game::sprite(c.sprite);
            me[builtin::image_index] = 0;
            me[builtin::x] = c.x;
            me[builtin::y] = c.y;
            me[builtin::hspeed] = c.hspeed;
            me[builtin::vspeed] = 0;
            me[builtin::gravity] = air ? game::global(glb::gravity_step).real() : 0.0;
            me[var::subpixel_x] = c.carried;
            me[var::subpixel_y] = 0;
            me[var::wanted_hspeed] = 0;
            me[var::facing] = c.hspeed < 0 || c.x > kWallRight ? -1 : 1;
            ASSERT_FALSE(inSolid(me)) << "placed";
            return;
        }
        EXPECT_GE(me.real(builtin::bbox_left), 0) << "frame " << at;
        EXPECT_LE(me.real(builtin::bbox_right), kWidth - 1) << "frame " << at;
        EXPECT_FALSE(inSolid(me)) << "frame " << at << " at " << me.real(builtin::x) << "," << me.real(builtin::y);
        EXPECT_GE(me.real(builtin::bbox_top), kFloorUnderside)
            << "frame " << at << ": on the floor at " << me.real(builtin::x) << "," << me.real(builtin::y);
        EXPECT_LE(me.real(builtin::bbox_bottom), kGroundTop - 1) << "frame " << at;
    }));
}

} // namespace
