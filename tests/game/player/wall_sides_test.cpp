// A wall on either side of the Player, and the room's sides, in play: a room 640 x 480 whose floor's
// top is at y 400 across it, with a wall at x 320 to 335 from above the room's top down to the
// floor; the room's top is its ceiling. Each case puts the Player in a pose beside a wall or a side,
// holds keys (a second set from a given frame) and lets the whole game step him. A wall on his left
// and one on his right take him alike: D beside a wall on his left walks him away as A beside one
// on his right does (it put him in the clinging pose and up the wall), S on either wall, or on
// either side of the room, climbs him down it, and a leap at either side of the room clings to it
// (at the left side, which the bounds held him 10 columns short of, S did nothing and a leap fell).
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

constexpr uint32_t kKeyA = 27, kKeyD = 30, kKeyS = 45;
constexpr int32_t kWidth = 640, kHeight = 480;
constexpr double kFloorTop = 400, kFeet = kFloorTop - 1;
constexpr double kWallLeft = 320, kWallRight = 335;
constexpr double kHigh = 200;
// The room's left side as the game stands it: the bounds hold his x at 20 or more, his clinging box
// reaching 10 columns left of it.
constexpr double kLeftSide = 10;

kit::Room wallsRoom()
{
    kit::Room room = vtest::viewedRoom(rm::PlayerEdges, kWidth, kHeight);
    const auto piece = [&room](int32_t object, int32_t x, int32_t y) {
        vtest::placePiece(room, 220000, object, x, y);
    };
    for (int32_t x = 0; x < kWidth; x += 64)
        piece(obj::NormalFloor, x, int32_t(kFloorTop));
    for (int32_t y = -48; y < kFloorTop; y += 64)
        piece(obj::Wall, int32_t(kWallLeft), y);
    piece(obj::Player, 100, int32_t(kFeet));
    return room;
}

// Where the case must leave him.
enum class Ends
{
    WalkedAway, // on his feet all along, never clinging, his box 40 pixels or more off the face
    OnTheFloor, // climbed down the face: standing on the floor beside it
    Clinging,   // clinging to the face
};

struct Case
{
    const char* what;
    const char16_t* state;
    int32_t sprite;
    double x, y;
    double hspeed, vspeed;
    std::vector<uint32_t> keys;
    int thenAt; // the frame from which `then` replaces `keys` (none: -1)
    std::vector<uint32_t> then;
    double face; // the wall's face or the room's side he stands or clings against: a column
    int side;    // -1: the face on his left, 1: on his right
    Ends ends;
};

// The boxes: standing x - 7 to x + 6 (bottom at y), clinging x - 10 to x + 9 (y - 22 to y + 21),
// hanging x - 22 to x + 21 (top at y), in the air x - 8 to x + 7.
const Case kCases[] = {
    {"standing with the wall on his left, D held", u"Down", spr::PlayerStand, kWallRight + 8, kFeet, 0, 0, {kKeyD},
     -1, {}, kWallRight + 1, -1, Ends::WalkedAway},
    {"standing with the wall on his right, A held", u"Down", spr::PlayerStand, kWallLeft - 7, kFeet, 0, 0, {kKeyA},
     -1, {}, kWallLeft - 1, 1, Ends::WalkedAway},
    {"clinging to the wall on his left, S held", u"Left", spr::PlayerWall, kWallRight + 11, kHigh, 0, 0, {kKeyS},
     -1, {}, kWallRight + 1, -1, Ends::OnTheFloor},
    {"clinging to the wall on his right, S held", u"Right", spr::PlayerWall, kWallLeft - 10, kHigh, 0, 0,
     {kKeyS}, -1, {}, kWallLeft - 1, 1, Ends::OnTheFloor},
    {"hanging under the room's top, A held to the left side, then S", u"Up", spr::PlayerCeiling, 120, 0, 0, 0,
     {kKeyA}, 80, {kKeyS}, kLeftSide, -1, Ends::OnTheFloor},
    {"hanging under the room's top, D held to the right side, then S", u"Up", spr::PlayerCeiling, 520, 0, 0, 0,
     {kKeyD}, 80, {kKeyS}, kWidth - 1, 1, Ends::OnTheFloor},
    {"leaping at the room's left side", u"None", spr::PlayerRise, 60, kHigh, -5, -2, {}, -1, {}, kLeftSide, -1,
     Ends::Clinging},
    {"leaping at the room's right side", u"None", spr::PlayerRise, 580, kHigh, 5, -2, {}, -1, {}, kWidth - 1, 1,
     Ends::Clinging},
    {"leaping at the wall on his left", u"None", spr::PlayerRise, kWallRight + 60, kHigh, -5, -2, {}, -1, {},
     kWallRight + 1, -1, Ends::Clinging},
};

constexpr int kCaseFrames = 240;
constexpr double kWalkedAway = 40;
// Landed from a wall, he stands with one edge of his box kept: the standing box is 6 columns
// narrower than the clinging one.
constexpr double kLandedBeside = 6;

bool inSolid(Self me)
{
    return gml::place_meeting(me.handle(), me.real(builtin::x), me.real(builtin::y), game::object(obj::SolidParent));
}

// The box's edge toward the face, and how far off it that edge is (0: against it).
double offTheFace(Self me, const Case& c)
{
    return c.side < 0 ? me.real(builtin::bbox_left) - c.face : c.face - me.real(builtin::bbox_right);
}

bool clinging()
{
    const std::u16string state = game::global(glb::player_state).text();
    return state == u"Left" || state == u"Right";
}

TEST_F(PlayerRun, AWallOnEitherSideAndEitherSideOfTheRoomTakeThePlayerAlike)
{
    const auto hold = [](const std::vector<uint32_t>& keys, bool down) {
        for (uint32_t key : keys)
            press(key, down);
    };
    int firstInSolid = -1, firstOffHisFeet = -1;
    ASSERT_TRUE(runCasesIn(wallsRoom(), int(std::size(kCases)), kCaseFrames, [&](int index, int at) {
        const Case& c = kCases[index];
        SCOPED_TRACE(c.what);
        const Self me = player();
        ASSERT_TRUE(me);
        if (at == 0) {
            firstInSolid = firstOffHisFeet = -1;
            // Standing or clinging he faces the face.
            putInPose(me, c.state, c.sprite, c.x, c.y, c.hspeed, c.vspeed, c.side);
            ASSERT_FALSE(inSolid(me)) << "placed";
            if (c.ends != Ends::Clinging && c.thenAt < 0) {
                EXPECT_EQ(offTheFace(me, c), 0) << "placed against the face";
            }
            hold(c.keys, true);
            return;
        }
        if (at == c.thenAt) {
            hold(c.keys, false);
            hold(c.then, true);
        }
        // The keys are up two frames later, before the next case starts.
        if (at == kCaseFrames - 2)
            hold(c.thenAt >= 0 ? c.then : c.keys, false);
        // The first frame that breaks a rule of every frame, said once at the case's end.
        if (inSolid(me) && firstInSolid < 0)
            firstInSolid = at;
        if (c.ends == Ends::WalkedAway && (game::global(glb::player_state).text() != u"Down" ||
                                           me.integer(builtin::sprite_index) == spr::PlayerWall) &&
            firstOffHisFeet < 0)
            firstOffHisFeet = at;
        if (at != kCaseFrames - 1)
            return;
        const std::u16string state = game::global(glb::player_state).text();
        const std::string where = "box " + std::to_string(me.real(builtin::bbox_left)) + " to " +
                                  std::to_string(me.real(builtin::bbox_right)) + ", bottom " +
                                  std::to_string(me.real(builtin::bbox_bottom)) + ", state " +
                                  std::string(state.begin(), state.end());
        EXPECT_EQ(firstInSolid, -1) << "the first frame he was in a solid";
        EXPECT_EQ(firstOffHisFeet, -1) << "the first frame he was off his feet or clinging";
        switch (c.ends) {
        case Ends::WalkedAway:
            EXPECT_GE(offTheFace(me, c), kWalkedAway) << where;
            break;
        case Ends::OnTheFloor:
            EXPECT_EQ(me.real(builtin::bbox_bottom), kFeet) << where;
            EXPECT_LE(offTheFace(me, c), kLandedBeside) << where;
            break;
        case Ends::Clinging:
            EXPECT_TRUE(clinging()) << where;
            EXPECT_EQ(offTheFace(me, c), 0) << where;
            break;
        }
    }));
}

} // namespace
