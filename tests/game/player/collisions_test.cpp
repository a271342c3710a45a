// The Player's collision passes (step part 5) called on the Player of room P1 (1280 x 960, the
// floor's top at y 600, the standing pose's box 14 wide from x - 7 and its bottom row at y).
// Each case places the player, gives it speeds and calls the passes once; pieces made for a case
// hang in the air far above the floor and are destroyed after it.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/player/player.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/steam_statistics.h"
#include "tests/game/player/player_run.h"
#include "tests/game/player/stand_ins.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::PlayerRun;

constexpr int32_t kFloorPiece = 136; // "Normal floor", 64 x 16 from its top-left corner
constexpr int32_t kWallPiece = 70;   // "Wall", 16 x 64
// The Steam stand-in answers the statistics request of the start within the first frames.
constexpr int kStatsReady = 5;

std::u16string stateNow()
{
    return game::global(glb::player_state).text();
}

void place(Self me, const char16_t* state, int32_t sprite, double x, double y, double hspeed, double vspeed)
{
    game::global(glb::player_state) = state;
    game::global(glb::player_move_state2) = u"None";
    game::global(glb::motion_enabled) = 1;
    game::global(glb::player_can_move) = 1;
    game::global(glb::player_can_act) = 1;
    me[builtin::sprite_index] = game::sprite(sprite);
    me[builtin::image_speed] = 0;
    me[builtin::x] = x;
    me[builtin::y] = y;
    me[builtin::hspeed] = hspeed;
    me[builtin::vspeed] = vspeed;
    me[builtin::gravity] = 0;
    me[var::wanted_hspeed] = hspeed;
    me.alarm(game::player_alarm::ControlBack) = -1;
}

void passes(Self me)
{
    game::player_collision_passes(me, Self());
}

std::string play(int32_t sound)
{
    return "play " + std::to_string(sound);
}

// Pieces for one case, destroyed when it ends.
struct Pieces
{
    std::vector<Self> made;
    Self add(int32_t object, double x, double y)
    {
        made.push_back(Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[object])));
        return made.back();
    }
    ~Pieces()
    {
        for (const Self& piece : made)
            gml::destroyInstance(piece.handle());
    }
};

TEST_F(PlayerRun, ALandingStandsCrouchesOrKnocksThePlayerOverByItsSpeed)
{
    struct Case
    {
        double vspeed;
        double safe;
        int32_t sprite;
        std::vector<std::string> sounds;
        const char16_t* state;
        double imageSpeed;
        bool canMove;
        double alarm;
        bool faced;
    };
    const Case cases[] = {
        {7.9, 12, spr::PlayerStand, {}, u"Down", 0, true, -1, false},
        {8, 12, spr::PlayerLanding, {play(snd::Landing)}, u"Down", 0.2, true, -1, false},
        {11.9, 12, spr::PlayerLanding, {play(snd::Landing)}, u"Down", 0.2, true, -1, false},
        // 8 frames at 0.4 a step: 20 steps lying.
        {12, 12, spr::PlayerKnockedByDoor, {play(snd::Punch4)}, u"Picking Self Up", 0.4, false, 20, true},
        {17, 17, spr::PlayerKnockedByDoor, {play(snd::Punch4)}, u"Picking Self Up", 0.4, false, 20, true},
    };
    ASSERT_TRUE(run(1, [&](int) {
        vtest::installStandIns();
        const Self me = player();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.vspeed);
            game::global(glb::safe_landing_speed) = c.safe;
            vtest::noisesFaced().clear();
            place(me, u"None", spr::PlayerStand, 320, 595, 0, c.vspeed);
            sounds.clear();
            passes(me);
            EXPECT_EQ(me.integer(builtin::sprite_index), c.sprite);
            EXPECT_EQ(sounds, c.sounds);
            EXPECT_EQ(stateNow(), c.state);
            EXPECT_DOUBLE_EQ(me.real(builtin::bbox_bottom), 599);
            EXPECT_DOUBLE_EQ(me.real(builtin::vspeed), 0);
            EXPECT_DOUBLE_EQ(me.real(builtin::gravity), 0);
            EXPECT_DOUBLE_EQ(me.real(builtin::hspeed), 0);
            EXPECT_NEAR(me.real(builtin::image_speed), c.imageSpeed, 1e-9);
            EXPECT_EQ(game::global(glb::player_can_move).integer(), int(c.canMove));
            EXPECT_EQ(game::global(glb::player_can_act).integer(), int(c.canMove));
            EXPECT_EQ(me.alarm(game::player_alarm::ControlBack).integer(), c.alarm);
            EXPECT_EQ(vtest::noisesFaced(), c.faced ? std::vector<std::string>{"320 599 200"} : std::vector<std::string>{});
        }
    }));
}

TEST_F(PlayerRun, ADropShotIsAwardedOnlyWithTheLandingUpgradeAtItsTopAndAFallAboveTheBaseSpeed)
{
    struct Case
    {
        double vspeed;
        double safe;
        bool awarded;
    };
    ASSERT_TRUE(run(kStatsReady, [&](int frame) {
        if (frame < kStatsReady)
            return;
        vtest::installStandIns();
        const Self me = player();
        const Value name = Value::from_cstring(u"DropShot");
        for (const Case& c : {Case{12.5, 22, true}, Case{12, 22, false}, Case{16, 17, false}}) {
            SCOPED_TRACE(c.vspeed);
            gml::steam_clear_achievement(name);
            game::global(glb::safe_landing_speed) = c.safe;
            game::global(glb::max_landing_speed) = 22;
            place(me, u"None", spr::PlayerStand, 320, 590, 0, c.vspeed);
            passes(me);
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerLanding);
            EXPECT_EQ(gml::steam_get_achievement(name).to_int(), int(c.awarded));
        }
    }));
}

// A piece at (500, 300): 64 wide. Landing softly with the box's right corner past its end, or on
// a wall piece (16 wide) narrower than a wide pose, or on two pieces with both corners held.
TEST_F(PlayerRun, TheFeetsEdgeCheckClimbsDownAnUnsupportedSideHalvesOnANarrowSolidOrStopsOrSlides)
{
    struct Case
    {
        const char* what;
        double x;
        double hspeed;
        bool wallAhead;
        const char16_t* state;
        double hspeedAfter;
        double wantedAfter;
    };
    const Case cases[] = {
        {"right corner over the end", 560, 0, false, u"Climbing Down", 0, 0},
        {"left corner over the end", 504, 0, false, u"Climbing Down", 0, 0},
        {"both held, slow", 530, 3, false, u"Down", 0, 3},
        {"both held, fast", 530, 5, false, u"Down", 5, 0},
        {"both held, fast, wall ahead", 530, 5, true, u"Down", 0, 5},
    };
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Pieces pieces;
            const Self piece = pieces.add(kFloorPiece, 500, 300);
            if (c.wallAhead)
                pieces.add(kWallPiece, 541, 236); // one pixel beyond the landing box
            place(me, u"None", spr::PlayerStand, c.x, 295, c.hspeed, 5);
            me[var::wanted_hspeed] = c.hspeed;
            passes(me);
            EXPECT_EQ(stateNow(), c.state);
            EXPECT_DOUBLE_EQ(me.real(builtin::hspeed), c.hspeedAfter);
            EXPECT_DOUBLE_EQ(me.real(var::wanted_hspeed), c.wantedAfter);
            if (c.state == std::u16string(u"Climbing Down")) {
                EXPECT_EQ(game::Var(me[var::edge_solid]).instance(), piece);
            }
        }
        // A solid narrower than the box (a wall piece a quarter wide, 4 pixels under its middle):
        // neither corner held, the run halved.
        Pieces pieces;
        pieces.add(kWallPiece, 804, 300)[builtin::image_xscale] = 0.25;
        place(me, u"None", spr::PlayerStand, 808, 295, 3, 5);
        passes(me);
        EXPECT_EQ(stateNow(), u"Down");
        EXPECT_DOUBLE_EQ(me.real(builtin::hspeed), 1.5);
    }));
}

TEST_F(PlayerRun, ACeilingBumpsAboveFourAndKeepsTheFacingSideWhenStillHorizontally)
{
    struct Case
    {
        double vspeed;
        double facing;
        std::vector<std::string> sounds;
    };
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        for (const Case& c : {Case{-4, 1, {}}, Case{-4.5, 1, {play(snd::Bump)}}, Case{-6, -1, {play(snd::Bump)}}}) {
            SCOPED_TRACE(c.vspeed);
            Pieces pieces;
            // A ceiling of three pieces, its underside at y 316.
            for (double x : {400, 464, 528})
                pieces.add(kFloorPiece, x, 300);
            place(me, u"None", spr::PlayerStand, 480, 366, 0, c.vspeed);
            me[var::facing] = c.facing;
            const double keptEdge = c.facing == 1 ? me.real(builtin::bbox_right) : me.real(builtin::bbox_left);
            sounds.clear();
            passes(me);
            EXPECT_EQ(stateNow(), u"Up");
            EXPECT_EQ(game::global(glb::player_move_state2).text(), u"None");
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerCeiling);
            EXPECT_EQ(sounds, c.sounds);
            EXPECT_DOUBLE_EQ(me.real(builtin::vspeed), 0);
            EXPECT_DOUBLE_EQ(me.real(var::ceiling_side), c.facing);
            EXPECT_DOUBLE_EQ(me.real(builtin::bbox_top), 316);
            EXPECT_DOUBLE_EQ(c.facing == 1 ? me.real(builtin::bbox_right) : me.real(builtin::bbox_left), keptEdge);
        }
    }));
}

// The slide on after a landing or a ceiling grab is moved by the motion after the passes, which
// tests nothing: a wall within that step's move stops it as one at the next pixel does, so the
// player never ends the step in the wall; one beyond it lets him slide on.
TEST_F(PlayerRun, ASlideOnAfterALandingOrACeilingGrabStopsAtAWallItsStepWouldReach)
{
    struct Case
    {
        const char* what;
        bool ceiling;     // a ceiling grab, else a landing
        double wallX; // the wall piece's left edge (16 wide)
        double hspeedAfter;
        double wantedAfter; // a stop keeps the wanted speed, a slide on is braked
    };
    // The landing: on a floor piece (x 500 to 563, its top at 300) at 5 a step to the right, the
    // box's right edge at 540 when it lands. The grab: under a ceiling (its underside at 315) at
    // -2.88 a step, the hanging box's left edge at 471 when it grabs (the slide reaches 468.12).
    const Case cases[] = {
        {"a landing, the wall at the slide's step", false, 545, 0, 5},
        {"a landing, the wall a pixel past it", false, 546, 5, 0},
        {"a grab, the wall at the slide's step", true, 453, 0, -2.88},
        {"a grab, the wall a pixel past it", true, 452, -2.88, 0},
    };
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Pieces pieces;
            if (c.ceiling) {
                for (double x : {400, 464, 528})
                    pieces.add(kFloorPiece, x, 300);
                pieces.add(kWallPiece, c.wallX, 316);
                place(me, u"None", spr::PlayerStand, 480, 366, -2.88, -6.6);
            } else {
                pieces.add(kFloorPiece, 500, 300);
                pieces.add(kWallPiece, c.wallX, 236);
                place(me, u"None", spr::PlayerStand, 530, 295, 5, 5);
            }
            passes(me);
            EXPECT_EQ(stateNow(), c.ceiling ? u"Up" : u"Down");
            EXPECT_DOUBLE_EQ(me.real(c.ceiling ? builtin::bbox_left : builtin::bbox_right), c.ceiling ? 471 : 540);
            EXPECT_DOUBLE_EQ(me.real(builtin::hspeed), c.hspeedAfter);
            EXPECT_DOUBLE_EQ(me.real(var::wanted_hspeed), c.wantedAfter);
            EXPECT_FALSE(game::meets_solid(me, me.real(builtin::x) + me.real(builtin::hspeed), me.real(builtin::y)));
        }
    }));
}

TEST_F(PlayerRun, AWallStopsARunOnTheFloorOrPinnedAndIsClungToInTheAirLinedUpWithItsEnd)
{
    struct Case
    {
        const char* what;
        const char16_t* state;
        double y;
        double vspeed;
        const char16_t* stateAfter;
        const char16_t* second;
        int32_t sprite;
        double keptBottom; // -1: not checked
        bool besideTheEnd = false; // a floor piece beside the wall's bottom end, x 520 to 583
    };
    // A wall column x 600 to 615 from y 200 to 327 (two pieces).
    const Case cases[] = {
        {"on the floor", u"Down", 300, 0, u"Down", u"None", spr::PlayerStand, -1},
        {"pinned", u"Pinned", 300, 0, u"Pinned", u"None", spr::PlayerStand, -1},
        // The top row beyond the box free, the bottom row against the wall: lined up with its
        // bottom end when it ends above the feet.
        {"in the air, low", u"None", 350, 1, u"Right", u"None", spr::PlayerWall, 327},
        {"from the ceiling", u"Up", 300, -1, u"Right", u"Up", spr::PlayerWall, -1},
        // The lined-up box would reach into a floor beside the wall's end (rows 284 to 299): the
        // pose stays where its kept edges put it.
        {"in the air, low, a floor beside the wall's end", u"None", 350, 1, u"Right", u"None", spr::PlayerWall, 350,
         true},
    };
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Pieces pieces;
            pieces.add(kWallPiece, 600, 200);
            pieces.add(kWallPiece, 600, 264);
            if (c.besideTheEnd)
                pieces.add(kFloorPiece, 520, 284);
            place(me, c.state, spr::PlayerStand, 590, c.y, 6, c.vspeed);
            sounds.clear();
            passes(me);
            EXPECT_EQ(stateNow(), c.stateAfter);
            EXPECT_EQ(game::global(glb::player_move_state2).text(), c.second);
            EXPECT_EQ(me.integer(builtin::sprite_index), c.sprite);
            EXPECT_DOUBLE_EQ(me.real(builtin::hspeed), 0);
            EXPECT_DOUBLE_EQ(me.real(var::wanted_hspeed), 0);
            EXPECT_EQ(sounds, std::vector<std::string>{play(snd::Bump)});
            if (c.keptBottom >= 0) {
                EXPECT_DOUBLE_EQ(me.real(builtin::bbox_bottom), c.keptBottom);
            }
            EXPECT_FALSE(game::meets_solid(me, me.real(builtin::x), me.real(builtin::y)));
        }
    }));
}

// Edges met in the same step hand over to the climbs: a wall (x 600 to 615, y 300 to 363) ending
// below the head of a player clinging to it from the air, and a ceiling (x 400 to 591, its
// underside at 315) ending under the right-hand corner of the head.
TEST_F(PlayerRun, TheEdgeChecksOfWallsAndCeilingsHandOverToAClimbInTheSameStep)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        {
            Pieces pieces;
            const Self wall = pieces.add(kWallPiece, 600, 300);
            place(me, u"None", spr::PlayerStand, 590, 330, 6, 1);
            passes(me);
            EXPECT_EQ(stateNow(), u"Climbing Up");
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerClimbOntoTop);
            EXPECT_EQ(game::Var(me[var::edge_solid]).instance(), wall);
        }
        {
            Pieces pieces;
            Self end;
            for (double x : {400, 464, 528})
                end = pieces.add(kFloorPiece, x, 300);
            place(me, u"None", spr::PlayerStand, 590, 366, 0, -4);
            me[var::facing] = 1;
            passes(me);
            EXPECT_EQ(stateNow(), u"Climbing Up");
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerClimbAroundEnd);
            EXPECT_EQ(game::Var(me[var::edge_solid]).instance(), end);
            EXPECT_DOUBLE_EQ(me.real(builtin::hspeed), 0);
        }
    }));
}

TEST_F(PlayerRun, ACornerPushesThePlayerOnOneBoxSilentlyAndAThinSolidStopsAFastRun)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        {
            // Falling down-right onto the top-left corner of a piece: only the diagonal is
            // blocked; the crouch without a sound, one box width on.
            Pieces pieces;
            pieces.add(kFloorPiece, 500, 300);
            place(me, u"None", spr::PlayerStand, 491, 297, 3, 3);
            sounds.clear();
            passes(me);
            EXPECT_EQ(stateNow(), u"Down");
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerLanding);
            EXPECT_TRUE(sounds.empty());
            // The box's right edge stopped at 499, then went 13 (its width) on.
            EXPECT_DOUBLE_EQ(me.real(builtin::bbox_right), 512);
            EXPECT_DOUBLE_EQ(me.real(builtin::bbox_bottom), 299);
        }
        {
            // Rising up-right into the bottom-left corner: the ceiling pose.
            Pieces pieces;
            pieces.add(kFloorPiece, 500, 300);
            place(me, u"None", spr::PlayerStand, 491, 365, 3, -3);
            passes(me);
            EXPECT_EQ(stateNow(), u"Up");
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerCeiling);
        }
        // Running at 12 toward a solid 1 pixel wide at x 330 stops against it; at 16 (faster than
        // the box is wide) from where the next place lies wholly past it, the line test finds it.
        struct Run
        {
            double x;
            double hspeed;
        };
        for (const Run& c : {Run{312, 12}, Run{322, 16}}) {
            SCOPED_TRACE(c.hspeed);
            Pieces pieces;
            pieces.add(kWallPiece, 330, 560)[builtin::image_xscale] = 1.0 / 16.0;
            place(me, u"Down", spr::PlayerStand, c.x, 599, c.hspeed, 0);
            passes(me);
            EXPECT_DOUBLE_EQ(me.real(builtin::hspeed), 0);
            EXPECT_DOUBLE_EQ(me.real(builtin::bbox_right), 329);
            EXPECT_EQ(me.integer(var::outruns_box), int(c.hspeed > 13));
        }
    }));
}

TEST_F(PlayerRun, TheBoundsApplyEvenToAStillPlayer)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        place(me, u"Down", spr::PlayerStand, 10, 599, 0, 0);
        passes(me);
        EXPECT_DOUBLE_EQ(me.real(builtin::x), 20);
        place(me, u"Tackled", spr::PlayerStand, 100, 1000, 0, 0);
        me[var::min_x] = -128;
        me[builtin::x] = -100;
        passes(me);
        EXPECT_DOUBLE_EQ(me.real(builtin::x), -100);
        EXPECT_DOUBLE_EQ(me.real(builtin::y), 960);
        EXPECT_DOUBLE_EQ(me.real(builtin::vspeed), 0);
    }));
}

} // namespace
