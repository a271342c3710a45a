// The room's edges in play: a room 640 x 480 whose floors and ceilings run to its left and right
// edges, with a ceiling along its top at the left and a wall on the upper storey that runs up past
// its top, and a wall standing under a floor as a stairwell's stands under the storey above it.
// Each case puts the Player in a pose beside an edge, holds keys and lets the whole game step him:
// on every frame his box stays inside the room's sides and top and meets no solid, and at the end
// he is on the storey he started on (hanging, clinging or standing on its floor).
//   ground storey  its floor's top at y 400 across the room, its ceiling the middle floor (rows
//                  200 to 215) over x 0 to 255 and 384 to 575: a shaft from the top to the ground
//                  at the right edge; under the middle floor the wall at x 128 to 143 from row 202
//                  (inside the floor) down to the ground
//   upper storey   the middle floor's top at y 200; the top ceiling (rows -40 to 23) over x 0 to
//                  255 and 512 to 639, the wall at x 480 to 495 from above the room's top down to
//                  the middle floor
// The sides' cases leap into them fast: up into the right one in the shaft, from a place between
// pixels; left into the left one low, the clinging pose's box kept on its top reaching the
// ground's top row, which runs out under the side.
// The exit's cases stand a level exit at the right edge with the objectives not done (an
// unattacked boss), so that it holds him 20 pixels short of the line. The wall's cases put him
// under the middle floor at the wall as a leap that ends there leaves him (the hanging pose's box
// runs from x - 22 to x + 21 and 19 rows down from y):
//   pay-out    braking right at 0.44 toward the wall with 0.7 carried: the whole pixel the
//              fraction makes would take his box into the wall
//   flooring   the mirror, braking left at 0.2 carried: the floored place is a pixel inside it
//   let go     in the air two rows under the floor beside the wall, still in the hanging pose:
//              the falling pose, kept on its back edge, reaches 30 rows up past the underside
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

constexpr uint32_t kKeyA = 27, kKeyD = 30, kKeyS = 45, kKeyW = 49;
constexpr int32_t kWidth = 640, kHeight = 480;
constexpr double kGroundTop = 400, kMiddleTop = 200, kMiddleUnderside = 216, kTopUnderside = 24;
constexpr double kWallLeft = 480;
constexpr double kUnderWallLeft = 128, kUnderWallRight = 143;

kit::Room edgesRoom()
{
    kit::Room room = vtest::viewedRoom(rm::PlayerEdges, kWidth, kHeight);
    const auto piece = [&room](int32_t object, int32_t x, int32_t y) {
        vtest::placePiece(room, 210000, object, x, y);
    };
    for (int32_t x = 0; x < kWidth; x += 64)
        piece(obj::NormalFloor, x, int32_t(kGroundTop));
    for (int32_t x : {0, 64, 128, 192, 384, 448, 512})
        piece(obj::NormalFloor, x, int32_t(kMiddleTop));
    for (int32_t x = 0; x < kWidth; x += 16)
        if (x < 256 || x >= 512)
            piece(obj::Wall, x, -40);
    for (int32_t y = -56; y < kMiddleTop; y += 64)
        piece(obj::Wall, int32_t(kWallLeft), y);
    // 64-row pieces down to the ground's top, the last one overlapping the one above it.
    for (int32_t y : {202, 266, 330, int32_t(kGroundTop) - 64})
        piece(obj::Wall, int32_t(kUnderWallLeft), y);
    piece(obj::Player, 100, int32_t(kGroundTop) - 1);
    return room;
}

struct Storey
{
    double top;    // the highest row his box may reach
    double bottom; // the lowest
};
constexpr Storey kGround{kMiddleUnderside, kGroundTop - 1};
constexpr Storey kUpper{0, kMiddleTop - 1};

struct Case
{
    const char* what;
    const char16_t* state;
    int32_t sprite;
    double x, y;
    double hspeed, vspeed;
    std::vector<uint32_t> keys;
    bool exit;
    Storey storey;
    bool endsOnFloor;
    double rightOfBoxAtMost = kWidth - 1;
    double carried = 0; // subpixel_x
    double facing = 0;  // 0: by hspeed, right when it is 0
};

const Case kCases[] = {
    {"hanging under a ceiling that runs to the left edge, A held", u"Up", spr::PlayerCeiling, 60, kMiddleUnderside,
     0, 0, {kKeyA}, false, kGround, false},
    {"hanging under a ceiling that runs to the right edge, D held", u"Up", spr::PlayerCeiling, 580, kTopUnderside,
     0, 0, {kKeyD}, false, kUpper, false},
    {"hanging under the room's top ceiling, A held", u"Up", spr::PlayerCeiling, 120, kTopUnderside, 0, 0, {kKeyA},
     false, kUpper, false},
    {"clinging to a wall that runs past the room's top, W held", u"Right", spr::PlayerWall, kWallLeft - 10, 129, 0,
     0, {kKeyW}, false, kUpper, false, kWallLeft - 1},
    {"a straight-up leap at the right end of a floor that runs to the edge", u"None", spr::PlayerRise, 628,
     kGroundTop - 1, 0.5, -8, {}, false, kGround, true},
    {"down at the right end of a floor that runs to the edge", u"Down", spr::PlayerStand, 633, kGroundTop - 1, 0, 0,
     {kKeyS}, false, kGround, true},
    {"falling by the exit's line from under the ceiling", u"None", spr::PlayerFall, 628, kMiddleUnderside + 47, 2,
     0, {}, true, kGround, true},
    {"a straight-up leap held at the exit's line", u"None", spr::PlayerRise, 620, kGroundTop - 1, 0.3, -8, {}, true,
     kGround, true},
    {"falling by the exit's line from the top ceiling", u"None", spr::PlayerFall, 628, kTopUnderside + 47, 2, 0,
     {}, true, {0, kGroundTop - 1}, true},
    {"pay-out: braking right into the wall under a floor", u"Up", spr::PlayerCeiling, kUnderWallLeft - 22 + 0.4,
     kMiddleUnderside, 0.44, 0, {}, false, kGround, false, kWidth - 1, 0.7},
    {"flooring: braking left into the wall under a floor", u"Up", spr::PlayerCeiling, kUnderWallRight + 23 - 0.4,
     kMiddleUnderside, -0.44, 0, {}, false, kGround, false, kWidth - 1, 0.2},
    {"let go left of the wall under a floor", u"None", spr::PlayerCeiling, kUnderWallLeft - 23, kMiddleUnderside + 2,
     0, 0, {}, false, kGround, false},
    {"let go right of the wall under a floor", u"None", spr::PlayerCeiling, kUnderWallRight + 24,
     kMiddleUnderside + 2, 0, 0, {}, false, kGround, false, kWidth - 1, 0, -1},
    {"a fast leap up-right into the right side in the shaft", u"None", spr::PlayerRiseSlope, 625, 300, 9.0141,
     -10.4155, {}, false, {0, kGroundTop - 1}, false},
    {"a fast leap left into the left side, the clinging box down to the ground's top", u"None", spr::PlayerAirFast,
     18, kGroundTop - 23, -13.6991, -0.907051, {}, false, kGround, false},
};

constexpr int kCaseFrames = 150;

bool inSolid(Self me)
{
    return gml::place_meeting(me.handle(), me.real(builtin::x), me.real(builtin::y), game::object(obj::SolidParent));
}

TEST_F(PlayerRun, TheRoomsEdgesStopThePlayerAsAWallAndTheExitHoldsHimOnlyWhereHeIsFree)
{
    std::vector<Self> made;
    ASSERT_TRUE(runCasesIn(edgesRoom(), int(std::size(kCases)), kCaseFrames, [&](int index, int at) {
        const Case& c = kCases[index];
        SCOPED_TRACE(c.what);
        const Self me = player();
        ASSERT_TRUE(me);
        if (at == 0) {
            for (Self piece : made)
                gml::instance_destroy(piece.instance(), piece.instance());
            made.clear();
            game::with(obj::LevelExitMarker, [](Self marker) { gml::instance_destroy(marker.instance(), nullptr); });
            putInPose(me, c.state, c.sprite, c.x, c.y, c.hspeed, c.vspeed);
            me[var::subpixel_x] = c.carried;
            me[var::subpixel_y] = 0;
            if (c.facing != 0)
                me[var::facing] = c.facing;
            ASSERT_FALSE(inSolid(me)) << "placed";
            if (c.exit) {
                made.push_back(make(obj::LevelExit, kWidth - 10, kGroundTop));
                const Self boss = make(obj::BossCharacter, 10, 100);
                boss[var::boss_attacked] = 0;
                made.push_back(boss);
            }
            for (uint32_t key : c.keys)
                press(key, true);
            return;
        }
        // A key let go is up two frames later: the case's keys are up before the next case starts.
        if (at == kCaseFrames - 2)
            for (uint32_t key : c.keys)
                press(key, false);
        // Every frame: inside the room's sides and top, in no solid.
        EXPECT_GE(me.real(builtin::bbox_left), 0) << "frame " << at;
        EXPECT_LE(me.real(builtin::bbox_right), kWidth - 1) << "frame " << at;
        EXPECT_GE(me.real(builtin::bbox_top), 0) << "frame " << at;
        EXPECT_FALSE(inSolid(me)) << "frame " << at << " at " << me.real(builtin::x) << "," << me.real(builtin::y);
        if (at != kCaseFrames - 1)
            return;
        EXPECT_GE(me.real(builtin::bbox_top), c.storey.top);
        EXPECT_LE(me.real(builtin::bbox_bottom), c.storey.bottom);
        EXPECT_LE(me.real(builtin::bbox_right), c.rightOfBoxAtMost);
        if (c.endsOnFloor) {
            EXPECT_EQ(me.real(builtin::bbox_bottom), c.storey.bottom);
            EXPECT_TRUE(gml::place_meeting(me.handle(), me.real(builtin::x), me.real(builtin::y) + 1,
                                           game::object(obj::SolidParent)));
        }
        if (c.exit) {
            EXPECT_LE(me.real(builtin::x), kWidth - 20);
            EXPECT_EQ(me.real(var::draw_dy), 0) << "drawn down the subway stairs, in the floor";
        }
    }));
}

} // namespace
