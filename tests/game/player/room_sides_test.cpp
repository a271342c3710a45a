// Leaps at the room's sides: a room 640 x 480 with its ground's top at y 400 and a middle floor
// (rows 200 to 215) that runs on past both sides, as the game's floors run past the left side to the
// room's edge; under the middle floor, at the right side, a block (x 624 to 639, rows 244 to 307)
// whose lower left corner a rising leap meets on the diagonal. Each case lets the whole game step
// him from a pose in the air, as the corner sweep's leaps left him a step or two before the side:
//   over a floor  rising along the middle floor a few rows over it onto a side: the clinging pose is
//                 taller than the airborne one, and the floor runs on in the column beyond the side,
//                 which the wall's own side check took for the top of the wall he clings to and lined
//                 him up under that floor
//   a fraction    rising at the right side from x with a fraction: the box is whole pixels, and the
//                 side's test moved it by the fraction, which let the motion take it a column past
//                 the side, where every test met the side and he hung from the air
//   the corner    rising right into the block's corner: the corner's contact hangs him under the
//                 block flush with the side and leaves him his speed, which carried him past it
// On every frame his box stays inside the room's sides and top, in no solid two frames running,
// and between his storey's floor and ceiling; the leaps at a side end clinging to it.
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
constexpr double kGroundTop = 400, kMiddleTop = 200, kMiddleUnderside = 216;
constexpr double kBlockLeft = 624, kBlockTop = 244, kBlockBottom = 307;
// The room's left side as the game stands it: his clinging box reaches 10 columns left of min_x.
constexpr double kLeftSide = 10, kRightSide = kWidth - 1;

kit::Room sidesRoom()
{
    kit::Room room = vtest::viewedRoom(rm::PlayerEdges, kWidth, kHeight);
    const auto piece = [&room](int32_t object, int32_t x, int32_t y) {
        vtest::placePiece(room, 230000, object, x, y);
    };
    for (int32_t x = 0; x < kWidth; x += 64)
        piece(obj::NormalFloor, x, int32_t(kGroundTop));
    // The last piece runs 32 columns on past the right side.
    for (int32_t x = 0; x <= kWidth - 32; x += 64)
        piece(obj::NormalFloor, x, int32_t(kMiddleTop));
    piece(obj::Wall, int32_t(kBlockLeft), int32_t(kBlockTop));
    piece(obj::Player, 100, int32_t(kGroundTop) - 1);
    return room;
}

struct Storey
{
    double top;    // the highest row his box may reach
    double bottom; // the lowest
};
constexpr Storey kUpper{0, kMiddleTop - 1};
constexpr Storey kGround{kMiddleUnderside, kGroundTop - 1};

struct Case
{
    std::string what;
    int32_t sprite;
    double x, y;
    double hspeed, vspeed;
    Storey storey;
    int clingsTo; // -1: the left side, 1: the right side, 0: wherever he ends
};

// The airborne boxes: x - 8 to x + 7, the fast pose's rows y - 20 to y + 19, the rising slope's
// y - 47 to y.
std::vector<Case> cases()
{
    std::vector<Case> made;
    for (double over : {1, 2, 3, 4, 5}) {
        const double y = kMiddleTop - 19 - over - 0.23;
        made.push_back({"over a floor, left, box bottom " + std::to_string(over) + " rows over it", spr::PlayerAirFast,
                        45.32, y, -13.678, -1.067, kUpper, -1});
        made.push_back({"over a floor, right, box bottom " + std::to_string(over) + " rows over it",
                        spr::PlayerAirFast, kWidth - 45.32, y, 13.678, -1.067, kUpper, 1});
    }
    for (double x : {620.69, 621.3, 619.5, 622.1, 618.85})
        made.push_back(
            {"a fraction, x " + std::to_string(x), spr::PlayerRiseSlope, x, 190.43, 7.692, -12.572, kUpper, 1});
    for (double x : {612, 613, 614, 615})
        for (double y : {358, 359, 360})
            made.push_back({"the corner, from " + std::to_string(x) + "," + std::to_string(y), spr::PlayerRiseSlope, x,
                            y, 2.996, -4.515, kGround, 0});
    return made;
}

constexpr int kCaseFrames = 90;

bool inSolid(Self me)
{
    return gml::place_meeting(me.handle(), me.real(builtin::x), me.real(builtin::y), game::object(obj::SolidParent));
}

TEST_F(PlayerRun, ALeapAtTheRoomsSideStopsAtItOnHisSideOfEveryFloor)
{
    const std::vector<Case> all = cases();
    int firstPast = -1, firstStaying = -1, firstOffStorey = -1, lastInSolid = -100;
    ASSERT_TRUE(runCasesIn(sidesRoom(), int(all.size()), kCaseFrames, [&](int index, int at) {
        const Case& c = all[size_t(index)];
        SCOPED_TRACE(c.what);
        const Self me = player();
        ASSERT_TRUE(me);
        if (at == 0) {
            firstPast = firstStaying = firstOffStorey = -1;
            lastInSolid = -100;
            putInPose(me, u"None", c.sprite, c.x, c.y, c.hspeed, c.vspeed);
            me[var::subpixel_x] = 0;
            me[var::subpixel_y] = 0;
            ASSERT_FALSE(inSolid(me)) << "placed";
            return;
        }
        // The first frame that breaks a rule of every frame, said once at the case's end.
        if ((me.real(builtin::bbox_left) < kLeftSide || me.real(builtin::bbox_right) > kRightSide ||
             me.real(builtin::bbox_top) < 0) &&
            firstPast < 0)
            firstPast = at;
        if (inSolid(me)) {
            if (lastInSolid == at - 1 && firstStaying < 0)
                firstStaying = at;
            lastInSolid = at;
        }
        if ((me.real(builtin::bbox_top) < c.storey.top || me.real(builtin::bbox_bottom) > c.storey.bottom) &&
            firstOffStorey < 0)
            firstOffStorey = at;
        if (at != kCaseFrames - 1)
            return;
        const std::u16string state = game::global(glb::player_state).text();
        const std::string where = "box " + std::to_string(me.real(builtin::bbox_left)) + "," +
                                  std::to_string(me.real(builtin::bbox_top)) + " to " +
                                  std::to_string(me.real(builtin::bbox_right)) + "," +
                                  std::to_string(me.real(builtin::bbox_bottom)) + ", state " +
                                  std::string(state.begin(), state.end());
        EXPECT_EQ(firstPast, -1) << "the first frame his box stood past the room's side or top; " << where;
        EXPECT_EQ(firstStaying, -1) << "the first frame he stayed in a solid; " << where;
        EXPECT_EQ(firstOffStorey, -1) << "the first frame he left his storey; " << where;
        if (c.clingsTo < 0) {
            EXPECT_EQ(state, u"Left") << where;
            EXPECT_EQ(me.real(builtin::bbox_left), kLeftSide) << where;
        } else if (c.clingsTo > 0) {
            EXPECT_EQ(state, u"Right") << where;
            EXPECT_EQ(me.real(builtin::bbox_right), kRightSide) << where;
        }
    }));
}

} // namespace
