// Where the Player's body lies in room "sight" (the floor's top at y 400): shot by a guard, or
// caught by a closing vault door's slab, in each pose and at each height over the floor, the body
// ends on the floor under him, its lowest drawn row and its box's bottom on the row above it, and
// stays there. The Player is held where a case puts him (motion off, no gravity), so that the shot
// or the slab finds him at that height. A catch is followed through the door's whole closing: the
// slab catches whatever it overlaps on every step, the hidden Player among them.
#include <string>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "game/player/player.h"
#include "gml/globals.h"
#include "tests/game/guards/game_geometry.h"
#include "tests/game/guards/sight_room.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
using BodyRun = vtest::SightRoom;

constexpr double kFloorTop = 400;
constexpr double kX = 500;
constexpr double kGuardX = 300;
constexpr double kPlayerHeight = 47; // the standing pose's box, bottom row less top row
constexpr double kLowerFloorTop = 460; // under the gap, the floor a body falls through it to
constexpr int kFramesEach = 90;

enum class Way
{
    Shot,
    Caught,
};

struct Pose
{
    const char* what;
    const char16_t* state;
    int32_t sprite;
};

constexpr Pose kStanding{"standing", u"Down", spr::PlayerStand};
constexpr Pose kSliding{"sliding on from a landing", u"Down", spr::PlayerSlide};
constexpr Pose kClinging{"clinging to a wall", u"Right", spr::PlayerWall};
constexpr Pose kInTheAir{"in the air", u"None", spr::PlayerFall};

struct Case
{
    Way way;
    Pose pose;
    double above; // his box's bottom over the floor's top, in rows
    bool overAGap;
};

// Closing, the slab reaches a Player whose feet are up to 57 rows over the floor (the height a
// leap at the doorway is caught at in play, over his box's own height).
constexpr double kWithin = 20, kTwice = 2 * kPlayerHeight, kFiveTimes = 5 * kPlayerHeight, kCaughtHigh = 52;

const Case kCases[] = {
    {Way::Shot, kStanding, 0, false},          {Way::Shot, kStanding, kWithin, false},
    {Way::Shot, kStanding, kTwice, false},     {Way::Shot, kStanding, kFiveTimes, false},
    {Way::Shot, kStanding, 0, true},           {Way::Shot, kSliding, 0, false},
    {Way::Shot, kSliding, kTwice, false},      {Way::Shot, kClinging, kWithin, false},
    {Way::Shot, kClinging, kFiveTimes, false}, {Way::Shot, kInTheAir, kTwice, false},
    {Way::Shot, kInTheAir, kFiveTimes, false}, {Way::Caught, kStanding, 0, false},
    {Way::Caught, kStanding, kWithin, false},  {Way::Caught, kStanding, kCaughtHigh, false},
    {Way::Caught, kSliding, 0, false},         {Way::Caught, kSliding, kCaughtHigh, false},
    {Way::Caught, kClinging, kWithin, false},  {Way::Caught, kClinging, kCaughtHigh, false},
    {Way::Caught, kInTheAir, kWithin, false},  {Way::Caught, kInTheAir, kCaughtHigh, false},
};

std::string describe(const Case& c)
{
    return std::string(c.way == Way::Shot ? "shot " : "caught ") + c.pose.what + ", feet " +
           std::to_string(int(c.above)) + " rows over the floor" + (c.overAGap ? ", over a gap" : "");
}

// The body's lowest drawn row and its box's bottom.
double lowestDrawnRow(Self body, const Vellmark::DataKit::Sprite& picture)
{
    return body.real(builtin::y) - picture.m_yOrigin + picture.m_height - 1;
}

TEST_F(BodyRun, AShotOrCaughtPlayerLiesOnTheFloorUnderHimHoweverHighAndStaysThere)
{
    changeData([](Vellmark::DataKit::DataSet& data) { vtest::layShutBlocks(data); });
    Self vault;
    double floorRow = 0;
    bool caught = false;
    ASSERT_TRUE(runInSight(int(std::size(kCases)) * kFramesEach, [&](int n) {
        const Case& c = kCases[(n - 1) / kFramesEach];
        const int at = (n - 1) % kFramesEach;
        SCOPED_TRACE(describe(c));
        if (at == 0) {
            clearAll(obj::PlayerBody);
            clearAll(obj::Guard);
            clearAll(obj::VaultDoor);
            clearAll(obj::VaultDoorSlab);
            clearAll(obj::VaultDoorGeometry);
            const Self me = playerAt(kX);
            me[builtin::visible] = 1;
            me[builtin::sprite_index] = game::sprite(c.pose.sprite);
            me[builtin::image_index] = 0;
            me[builtin::image_xscale] = 1;
            me[var::facing] = 1;
            me[builtin::gravity] = 0;
            me[builtin::y] = me.real(builtin::y) + (kFloorTop - 1 - c.above) - me.real(builtin::bbox_bottom);
            game::global(glb::player_state) = c.pose.state;
            game::global(glb::motion_enabled) = 0;
            game::global(glb::player_can_move) = 1;
            floorRow = kFloorTop - 1;
            if (c.overAGap) {
                // The floor piece under him gone, a lower floor under the hole.
                game::with(obj::NormalFloor, [](Self piece) {
                    if (piece.real(builtin::bbox_left) <= kX && piece.real(builtin::bbox_right) >= kX)
                        piece[builtin::y] = kLowerFloorTop;
                });
                floorRow = kLowerFloorTop - 1;
            }
            caught = false;
            if (c.way == Way::Shot) {
                const Self guard = guardAt(kGuardX);
                guard[var::accuracy] = 1000;
                game::guard_shoot_player(guard);
                ASSERT_EQ(game::count(obj::PlayerBody), 1);
            } else {
                vault = place(obj::VaultDoor, kX, kFloorTop);
                vault[builtin::image_index] = 12;
                vault[var::state] = u"Closing";
                vault[builtin::image_speed] = 0.4;
            }
            return;
        }
        const Self body = game::first(obj::PlayerBody);
        if (c.way == Way::Caught) {
            if (!body)
                return;
            caught = true;
            // From the catch on, through the rest of the closing and after it, on every frame.
            const auto& picture = spriteRecord(body.integer(builtin::sprite_index));
            EXPECT_EQ(body.real(builtin::bbox_bottom), floorRow) << "frame " << at;
            EXPECT_EQ(lowestDrawnRow(body, picture), floorRow) << "frame " << at;
            EXPECT_EQ(body.real(var::body_active), 0);
        }
        if (at != kFramesEach - 1)
            return;
        if (c.way == Way::Caught) {
            EXPECT_TRUE(caught) << "the slab never caught him";
        }
        ASSERT_TRUE(body);
        const auto& picture = spriteRecord(body.integer(builtin::sprite_index));
        EXPECT_EQ(body.real(builtin::bbox_bottom), floorRow);
        EXPECT_EQ(lowestDrawnRow(body, picture), floorRow);
        EXPECT_EQ(body.real(builtin::vspeed), 0);
        EXPECT_GT(picture.m_width, picture.m_height) << "lies down in sprite " << picture.m_index;
        if (c.overAGap) {
            game::with(obj::NormalFloor, [](Self piece) {
                if (piece.real(builtin::y) == kLowerFloorTop)
                    piece[builtin::y] = kFloorTop;
            });
        }
        game::global(glb::motion_enabled) = 1;
    }));
}

} // namespace
