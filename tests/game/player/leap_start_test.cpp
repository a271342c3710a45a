// A leap's start off a floor or a ceiling in play: a room 640 x 480 whose floor's top is at y 400
// across it and whose ceiling (rows -40 to 23) runs along its top. Each case puts the Player in a
// surface pose, lets the left button go with the mouse where the case aims and lets the whole game
// step him. The rules keep the edge away from the surface when the airborne pose is chosen; the
// crouch is 40 rows tall and the rising and falling poses 48, so off the floor that edge put the
// airborne box 8 rows into the floor (and his next move crossed the floor), off the ceiling the
// hanging box (20 rows) put it 28 rows into the ceiling. The box he leaves with keeps its row on
// the surface, and no frame of the leap finds him in a solid.
#include <string>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/player/character.h"
#include "game/player/player.h"
#include "gml/globals.h"
#include "names/test_names.h"
#include "tests/game/player/player_run.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
namespace kit = Vellmark::DataKit;
using vtest::PlayerRun;

constexpr int kReleased = 56;
constexpr int32_t kWidth = 640, kHeight = 480;
constexpr double kFloorTop = 400, kFeet = kFloorTop - 1, kCeilingUnderside = 24;
constexpr double kStartX = 320;

kit::Room leapRoom()
{
    kit::Room room = vtest::viewedRoom(rm::PlayerEdges, kWidth, kHeight);
    const auto piece = [&room](int32_t object, int32_t x, int32_t y) {
        vtest::placePiece(room, 230000, object, x, y);
    };
    for (int32_t x = 0; x < kWidth; x += 64)
        piece(obj::NormalFloor, x, int32_t(kFloorTop));
    for (int32_t x = 0; x < kWidth; x += 16)
        piece(obj::Wall, x, int32_t(kCeilingUnderside) - 64);
    piece(obj::Player, 100, int32_t(kFeet));
    return room;
}

struct Case
{
    const char* what;
    const char16_t* state;
    int32_t sprite;
    double y;         // the pose's origin row: its box on the surface
    double dx, dy;    // the mouse from his origin
    int32_t airborne; // the pose the leap chooses
};

// The crouch's box runs up 39 rows from y, the standing one 47; the hanging one down 19 from y.
const Case kCases[] = {
    {"crouched on the floor, aimed steeply up", u"Down", spr::PlayerJumpAim, kFeet, 40, -300,
     spr::PlayerRise},
    {"crouched on the floor, aimed up and across", u"Down", spr::PlayerJumpAim, kFeet, 200, -300,
     spr::PlayerRiseSlope},
    {"crouched on the floor, aimed down into it", u"Down", spr::PlayerJumpAim, kFeet, 10, 200,
     spr::PlayerFall},
    {"standing on the floor, aimed steeply up", u"Down", spr::PlayerStand, kFeet, 40, -300, spr::PlayerRise},
    {"hanging from the ceiling, aimed steeply down", u"Up", spr::PlayerCeiling, kCeilingUnderside, 10, 300,
     spr::PlayerFall},
    {"hanging from the ceiling, aimed down and across", u"Up", spr::PlayerCeiling, kCeilingUnderside, 200,
     300, spr::PlayerFallSlope},
};

constexpr int kCaseFrames = 60;

bool inSolid(Self me)
{
    return gml::place_meeting(me.handle(), me.real(builtin::x), me.real(builtin::y),
                              game::object(obj::SolidParent));
}

TEST_F(PlayerRun, ALeapOffAFloorOrACeilingLeavesWithItsBoxOutOfTheSurface)
{
    int firstInSolid = -1;
    ASSERT_TRUE(runCasesIn(leapRoom(), int(std::size(kCases)), kCaseFrames, [&](int index, int at) {
        const Case& c = kCases[index];
        SCOPED_TRACE(c.what);
        const Self me = player();
        ASSERT_TRUE(me);
        if (at != 0) {
            if (inSolid(me) && firstInSolid < 0)
                firstInSolid = at;
            if (at == kCaseFrames - 1) {
                EXPECT_EQ(firstInSolid, -1) << "the first frame he was in a solid";
            }
            return;
        }
        firstInSolid = -1;
        putInPose(me, c.state, c.sprite, kStartX, c.y, 0, 0);
        ASSERT_FALSE(inSolid(me)) << "placed";
        const bool onTheFloor = std::u16string(c.state) == u"Down";
        const double surfaceRow = onTheFloor ? me.real(builtin::bbox_bottom) : me.real(builtin::bbox_top);
        ASSERT_EQ(surfaceRow, onTheFloor ? kFeet : kCeilingUnderside) << "placed on the surface";
        game::global(glb::ignore_next_release) = 0;
        me[var::jump_speed] = 8;
        me[var::jump_lift] = 2;
        gml::BuiltinGlobals::mouse_x.assign_real(kStartX + c.dx);
        gml::BuiltinGlobals::mouse_y.assign_real(c.y + c.dy);
        runEvent(me, EventType::Mouse, kReleased);
        ASSERT_EQ(game::global(glb::player_state).text(), u"None") << "leapt";
        EXPECT_EQ(me.integer(builtin::sprite_index), c.airborne);
        EXPECT_EQ(onTheFloor ? me.real(builtin::bbox_bottom) : me.real(builtin::bbox_top), surfaceRow)
            << "the box's row on the surface, leaving it";
        EXPECT_FALSE(inSolid(me)) << "leaving the surface";
    }));
}

} // namespace
