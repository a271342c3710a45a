// Guards by the room's sides and top, stepped by the whole game in a room 640 x 480 whose ground
// floor (top y 400) runs to both sides, with, per case, a floor piece past a side (x 640 to 703,
// or -64 to -1) that would carry a walking guard out. The Player waits on a ledge at the top left
// (floor top y 100, x 0 to 127), and the guards reason about nobody. Every frame every guard's box
// (or the body left of a knocked-out one) stays inside the room's sides and top; at the end a
// patroller walks back, a guard sent past a side stands at it, and a thrown one lies on the floor.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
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
constexpr double kFloorY = 399;
constexpr int32_t kLedgeTop = 100, kLedgeEnd = 128;

// The Player waits on a ledge at the top left, out of the guards' way.
kit::Room edgesRoom()
{
    kit::Room room{.m_index = rm::PlayerEdges, .m_width = kWidth, .m_height = kHeight, .m_speed = 60};
    int32_t id = 230000;
    for (int32_t x = 0; x < kWidth; x += 64) {
        room.m_instances.push_back(
            {.m_id = ++id, .m_object = obj::NormalFloor, .m_x = x, .m_y = int32_t(kFloorY) + 1});
        if (x < kLedgeEnd)
            room.m_instances.push_back(
                {.m_id = ++id, .m_object = obj::NormalFloor, .m_x = x, .m_y = kLedgeTop});
    }
    room.m_instances.push_back(
        {.m_id = ++id, .m_object = obj::Player, .m_x = kLedgeEnd / 2, .m_y = kLedgeTop - 1});
    return room;
}

enum class End
{
    WalksBack,   // patrolling the other way
    StandsStill, // stopped at the side, no longer walking
    OnTheFloor,  // landed: its box's bottom on the floor's top row
};

struct Case
{
    const char* what;
    double x, y;
    const char16_t* state;
    double hspeed, vspeed;
    int floorPast; // 1: a floor piece past the right side, -1: past the left, 0: none
    End end;
};

const Case kCases[] = {
    {"a patroller walking right over a floor past the side", 560, kFloorY, u"Patrol", 1, 0, 1,
     End::WalksBack},
    {"a patroller walking left over a floor past the side", 80, kFloorY, u"Patrol", -1, 0, -1,
     End::WalksBack},
    {"a guard walking right to a target past the side", 560, kFloorY, u"Moving", 3, 0, 1, End::StandsStill},
    {"a guard walking left to a target past the side", 80, kFloorY, u"Moving", -3, 0, -1, End::StandsStill},
    {"a guard thrown at the right side from 100 rows up", 610, kFloorY - 100, u"Falling", 3, 0, 0,
     End::OnTheFloor},
    {"a guard thrown at the left side from 100 rows up", 30, kFloorY - 100, u"Falling", -3, 0, 0,
     End::OnTheFloor},
    {"a guard thrown up at the room's top", 300, 150, u"Falling", 0, -12, 0, End::OnTheFloor},
};

constexpr int kCaseFrames = 240;
// How far past the side a target lies.
constexpr double kTargetBeyond = 600;

// The guard and what may take his place once he lands (a knocked-out guard's body).
constexpr int32_t kCharacters[] = {obj::Guard, obj::GuardBody, obj::GuardBodyEnforcer};

TEST_F(PlayerRun, GuardsWalkingOrThrownMeetTheRoomsSidesAndTopAsWalls)
{
    std::vector<Self> made;
    Self guard;
    ASSERT_TRUE(runCasesIn(edgesRoom(), int(std::size(kCases)), kCaseFrames, [&](int index, int at) {
        const Case& c = kCases[index];
        SCOPED_TRACE(c.what);
        if (at == 0) {
            for (Self piece : made)
                gml::instance_destroy(piece.instance(), piece.instance());
            made.clear();
            for (int32_t kind : kCharacters)
                game::with(kind, [](Self each) { gml::instance_destroy(each.instance(), nullptr); });
            // Nobody for the guards to reason about: each case is the guard's own moves alone.
            game::global(glb::player_present) = 0;
            if (c.floorPast != 0)
                made.push_back(make(obj::NormalFloor, c.floorPast > 0 ? kWidth : -64, int32_t(kFloorY) + 1));
            guard = make(obj::Guard, c.x, kFloorY);
            guard[builtin::y] = c.y;
            guard[var::state] = c.state;
            guard[builtin::image_xscale] = c.hspeed < 0 ? -1 : 1;
            guard[builtin::hspeed] = c.hspeed;
            guard[builtin::vspeed] = c.vspeed;
            if (c.state == std::u16string(u"Falling")) {
                guard[builtin::sprite_index] = guard[var::spr_fall];
                guard[builtin::gravity] = game::global(glb::gravity_step);
                guard[var::on_feet] = 0;
            }
            if (c.state == std::u16string(u"Moving")) {
                guard[var::target_kind] = u"Position";
                guard[var::target_x] = c.hspeed > 0 ? kWidth + kTargetBeyond : -kTargetBeyond;
            }
            return;
        }
        int characters = 0;
        for (int32_t kind : kCharacters)
            game::with(kind, [&](Self each) {
                ++characters;
                EXPECT_GE(each.real(builtin::bbox_left), game::room_left_side()) << "frame " << at;
                EXPECT_LE(each.real(builtin::bbox_right), kWidth - 1) << "frame " << at;
                EXPECT_GE(each.real(builtin::bbox_top), 0) << "frame " << at;
                if (at == kCaseFrames - 1 && c.end == End::OnTheFloor) {
                    EXPECT_EQ(each.real(builtin::bbox_bottom), kFloorY);
                    EXPECT_EQ(each.real(builtin::vspeed), 0);
                }
            });
        ASSERT_GE(characters, 1);
        if (at != kCaseFrames - 1 || c.end == End::OnTheFloor)
            return;
        ASSERT_TRUE(gml::instance_exists(guard.handle()));
        if (c.end == End::WalksBack) {
            EXPECT_EQ(guard.text(var::state), u"Patrol");
            EXPECT_LT(guard.real(builtin::hspeed) * c.hspeed, 0);
        } else {
            EXPECT_EQ(guard.real(builtin::hspeed), 0);
            const double gap =
                c.hspeed > 0 ? kWidth - 1 - guard.real(builtin::bbox_right)
                              : guard.real(builtin::bbox_left) - game::room_left_side();
            // The box's columns are whole, his x not: a gap of one step's columns may be a step
            // that would end a fraction past the side.
            EXPECT_LE(gap, std::abs(c.hspeed)) << "stopped a step short of the side at most";
        }
    }));
}

} // namespace
