// The Player's step parts 3, 4 and 7 and the recovery states, on the Player of room P1 (the
// floor's top at y 600, the standing pose's box 14 wide from x - 7, its bottom row at y).
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/player/player.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "tests/game/player/player_run.h"
#include "tests/game/player/stand_ins.h"

namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;
using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::PlayerRun;

constexpr int32_t kWallPiece = 70; // "Wall", 16 x 64 from its top-left corner

std::u16string stateNow()
{
    return game::global(glb::player_state).text();
}

void setState(const char16_t* state)
{
    game::global(glb::player_state) = state;
    game::global(glb::player_move_state2) = u"None";
}

void stand(Self me, double x, double y)
{
    me[builtin::sprite_index] = game::sprite(spr::PlayerStand);
    me[builtin::x] = x;
    me[builtin::y] = y;
    me[builtin::xprevious] = x;
    me[builtin::yprevious] = y;
    me[builtin::speed] = 0;
    me[builtin::gravity] = 0;
}

std::string play(int32_t sound)
{
    return "play " + std::to_string(sound);
}

std::string loop(int32_t sound)
{
    return "loop " + std::to_string(sound);
}

std::string stop(int32_t sound)
{
    return "stop " + std::to_string(sound);
}

TEST_F(PlayerRun, APlayerInsideASolidMovesToTheNearestFreeDiagonalOrBackAndIsPutOnWhatItTouches)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        game::global(glb::motion_enabled) = 1;
        struct Case
        {
            const char* what;
            double x;
            double y;
            double wallX; // -1: none
            double xAfter;
            double yAfter;
            const char16_t* state;
            int32_t sprite;
            double gravity;
        };
        const Case cases[] = {
            // A wall at x 300 to 315 (its bottom on the floor), the box 1 pixel into it: up-left
            // is still inside, up-right at 2 is free; nothing touches the box there.
            {"a pixel into a wall on the left", 322, 599, 300, 324, 597, u"None", spr::PlayerStand, 0.3},
            // Two pixels into the floor: up-left at 2 stands on it.
            {"sunk into the floor", 500, 601, -1, 498, 599, u"Down", spr::PlayerStand, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const Self wall = c.wallX >= 0 ? make(kWallPiece, c.wallX, 536) : Self();
            setState(u"Down");
            stand(me, c.x, c.y);
            game::player_unstick_step(me, Self());
            EXPECT_DOUBLE_EQ(me.real(builtin::x), c.xAfter);
            EXPECT_DOUBLE_EQ(me.real(builtin::y), c.yAfter);
            EXPECT_EQ(stateNow(), c.state);
            EXPECT_EQ(me.integer(builtin::sprite_index), c.sprite);
            EXPECT_DOUBLE_EQ(me.real(builtin::gravity), c.gravity);
            EXPECT_EQ(game::global(glb::stuck_search).integer(), 0);
            if (wall)
                gml::destroyInstance(wall.handle());
        }
        // Deep inside with no free diagonal inside half the room's width (made 10 here): back to
        // the previous position, still searching; the next step searches again.
        const Value width = Value::from_real(BuiltinGlobals::room_width.to_real());
        BuiltinGlobals::room_width.assign_real(10);
        setState(u"Down");
        stand(me, 500, 610);
        me[builtin::xprevious] = 480;
        me[builtin::yprevious] = 599;
        game::player_unstick_step(me, Self());
        EXPECT_DOUBLE_EQ(me.real(builtin::x), 480);
        EXPECT_DOUBLE_EQ(me.real(builtin::y), 599);
        EXPECT_EQ(game::global(glb::stuck_search).integer(), 1);
        EXPECT_EQ(stateNow(), u"Down");
        BuiltinGlobals::room_width.assign_real(width.to_real());
        game::player_unstick_step(me, Self());
        EXPECT_DOUBLE_EQ(me.real(builtin::x), 478);
        EXPECT_EQ(game::global(glb::stuck_search).integer(), 0);
        // Held by something else (the Tackler carrying or pinning him, the recovery after it), or
        // with motion off: nothing moves.
        for (const char16_t* held : {u"Tackled", u"Struggling", u"Ramsden Recovery"}) {
            setState(held);
            stand(me, 500, 610);
            game::player_unstick_step(me, Self());
            EXPECT_DOUBLE_EQ(me.real(builtin::y), 610);
        }
        setState(u"Down");
        game::global(glb::motion_enabled) = 0;
        game::player_unstick_step(me, Self());
        EXPECT_DOUBLE_EQ(me.real(builtin::y), 610);
        game::global(glb::motion_enabled) = 1;
        // "Picking Self Up" holds only while lying.
        struct Lying
        {
            int32_t sprite;
            const char16_t* state;
        };
        for (const Lying& c : {Lying{spr::PlayerKnockedByDoor, u"Picking Self Up"}, Lying{spr::PlayerLanding, u"Down"}}) {
            setState(u"Picking Self Up");
            stand(me, 500, 599);
            me[builtin::sprite_index] = game::sprite(c.sprite);
            game::player_unstick_step(me, Self());
            EXPECT_EQ(stateNow(), c.state);
        }
    }));
}

// The search frees a player on his own side of the solids he is caught in: a diagonal spot whose
// way from the middle of his box passes through a floor or a wall is not taken, however free it
// is; with none left he goes back to where he was and is searched again next step. Freed, he
// takes the pose of the surface he touches; the poses' boxes lie differently around the origin, so
// where the pose at the origin would reach into a solid (the clinging box 22 rows above it into a
// ceiling, the hanging one under it into a floor) it keeps the freed box's edge on that surface and
// its top (or left) edge, clear of every solid; else the origin, as the rules place it.
TEST_F(PlayerRun, AnUnstuckPlayerTakesTheNearestFreeSpotOnHisSideAndTheTouchedSurfacesPoseClearOfSolids)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        game::global(glb::motion_enabled) = 1;
        struct Piece
        {
            int32_t object;
            double x, y;
        };
        struct Case
        {
            const char* what;
            std::vector<Piece> pieces;
            const char16_t* stateBefore;
            int32_t sprite;
            double x, y;
            double xAfter, yAfter;
            const char16_t* state;
            int32_t spriteAfter;
            int32_t searching;
        };
        // The ground's top is row 600; floor pieces are 64 x 16, walls 16 x 64, from their corner.
        // The clinging box runs x - 10 to x + 9 and y - 22 to y + 21, the hanging one x - 22 to
        // x + 21 and y to y + 19, the falling one x - 8 to x + 7 and y - 47 to y.
        const Case cases[] = {
            // The hanging pose's box (x - 22 to x + 21, y to y + 19) a column into a wall on his
            // right, right under a floor: both up diagonals meet the floor, down-left at 2 is free.
            {"a column into the wall under a floor",
             {{obj::NormalFloor, 576, 538}, {obj::NormalFloor, 640, 538}, {obj::Wall, 656, 540}},
             u"Down", spr::PlayerCeiling, 635, 554, 633, 556, u"None", spr::PlayerCeiling, 0},
            // Standing on the ground, his head 2 rows into a floor above: the first free diagonal
            // is up-left at 62, on top of that floor, then down-left at 66, under the ground.
            {"a head in a floor over the ground", {{obj::NormalFloor, 576, 538}, {obj::NormalFloor, 640, 538}},
             u"Down", spr::PlayerStand, 640, 599, 640, 599, u"Down", spr::PlayerStand, 1},
            // A column too wide for a slot between two walls under a floor piece: the first free
            // diagonal is up-right at 34, past the right wall.
            {"a slot a column too narrow",
             {{obj::Wall, 280, 536}, {obj::Wall, 309, 536}, {obj::NormalFloor, 264, 520}},
             u"Down", spr::PlayerStand, 302, 599, 302, 599, u"Down", spr::PlayerStand, 1},
            // Hanging two columns into a wall (300 to 315) under a ceiling (rows 408 to 471): freed
            // at 2 down-right, the wall at his left; clinging at the origin would reach 20 rows
            // into the ceiling, so the box keeps its left and top edges.
            {"a ceiling grab into the wall under a ceiling",
             {{obj::Wall, 300, 472}, {obj::Wall, 300, 408}, {obj::Wall, 316, 408}, {obj::Wall, 332, 408},
              {obj::Wall, 348, 408}, {obj::Wall, 364, 408}},
             u"Up", spr::PlayerCeiling, 336, 472, 326, 496, u"Left", spr::PlayerWall, 0},
            // Falling into a post (400 to 415, rows 536 to 599) under a ceiling (rows 422 to 485):
            // freed at 10 up-left, his head at the ceiling; hanging at the origin would reach into
            // the post, so the box keeps its top and left edges.
            {"a fall into a post under a ceiling",
             {{obj::Wall, 400, 536}, {obj::Wall, 368, 422}, {obj::Wall, 384, 422}, {obj::Wall, 400, 422},
              {obj::Wall, 416, 422}},
             u"None", spr::PlayerFall, 408, 543, 412, 486, u"Up", spr::PlayerCeiling, 0},
            // Hanging two columns into a wall with room around: clinging at the origin.
            {"a ceiling pose into a wall with room around", {{obj::Wall, 300, 472}}, u"Up", spr::PlayerCeiling, 336,
             500, 338, 498, u"Left", spr::PlayerWall, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<Self> made;
            for (const Piece& piece : c.pieces)
                made.push_back(make(piece.object, piece.x, piece.y));
            setState(c.stateBefore);
            game::global(glb::stuck_search) = 0;
            stand(me, c.x, c.y);
            me[builtin::sprite_index] = game::sprite(c.sprite);
            game::player_unstick_step(me, Self());
            EXPECT_DOUBLE_EQ(me.real(builtin::x), c.xAfter);
            EXPECT_DOUBLE_EQ(me.real(builtin::y), c.yAfter);
            EXPECT_EQ(stateNow(), c.state);
            EXPECT_EQ(me.integer(builtin::sprite_index), c.spriteAfter);
            EXPECT_EQ(game::global(glb::stuck_search).integer(), c.searching);
            if (c.searching == 0) {
                EXPECT_FALSE(game::meets_solid(me, me.real(builtin::x), me.real(builtin::y)));
            }
            for (Self piece : made)
                gml::destroyInstance(piece.handle());
        }
        game::global(glb::stuck_search) = 0;
    }));
}

// Each loop starts once as its pose begins and is stopped on every step out of it, its flag at 0
// or not: a save loaded while a loop sounds holds the flag at 0.
TEST_F(PlayerRun, AFloorSlideShowsItsPoseUntilTheWantedSpeedAndTheSlideLoopsStopOnEveryStepOutOfTheirPose)
{
    keepSlideLoopStops = true;
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        auto step = [&] { game::player_recovery_step(me, Self()); };
        setState(u"Down");
        stand(me, 500, 599);
        me[var::facing] = 1;
        me[var::decel] = 0.3;
        me[var::wanted_hspeed] = 0;
        me[builtin::hspeed] = 3;
        const double right = me.real(builtin::bbox_right);
        sounds.clear();
        step();
        EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerSlide);
        EXPECT_NEAR(me.real(builtin::image_speed), 0.1, 1e-9);
        EXPECT_DOUBLE_EQ(me.real(builtin::bbox_right), right);
        EXPECT_DOUBLE_EQ(me.real(builtin::bbox_bottom), 599);
        step();
        // Powered by a run key (decel 5) there is no slide.
        me[builtin::hspeed] = 0;
        step();
        EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand);
        EXPECT_DOUBLE_EQ(me.real(builtin::image_speed), 0);
        step();
        me[builtin::sprite_index] = game::sprite(spr::PlayerWallDown);
        me[builtin::vspeed] = 2;
        step();
        step();
        me[builtin::vspeed] = 0;
        step();
        step();
        const std::string wallOff = stop(snd::WallSlideLoop), floorOff = stop(snd::FloorSlideLoop);
        EXPECT_EQ(sounds, (std::vector<std::string>{wallOff, loop(snd::FloorSlideLoop), // sliding
                                                    wallOff, wallOff, floorOff,         // standing again
                                                    wallOff, floorOff, loop(snd::WallSlideLoop), floorOff,
                                                    floorOff,                           // down the wall
                                                    wallOff, floorOff, wallOff, floorOff}));
        me[var::decel] = 5;
        me[builtin::sprite_index] = game::sprite(spr::PlayerStand);
        me[builtin::hspeed] = 3;
        step();
        EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand);
        // Poses that freeze the player or rest their animation.
        struct Rest
        {
            const char* what;
            int32_t sprite;
            const char16_t* state;
            double hspeed;
            double vspeed;
            double stairwellAlarm;
            double imageSpeed;
            double speed;
        };
        const Rest rests[] = {
            {"climbing up a wall, still", spr::PlayerWallUp, u"Right", 0, 0, -1, 0, 0},
            {"climbing up a wall, moving", spr::PlayerWallUp, u"Right", 0, -2, -1, 0.5, 2},
            {"along a ceiling, still", spr::PlayerCeilingMove, u"Up", 0, 0, -1, 0, 0},
            {"hacking", spr::LaptopHacking, u"Down", 2, 0, -1, 0.5, 0},
            {"in a stairwell", spr::PlayerStand, u"Down", 2, 0, 30, 0.5, 0},
        };
        for (const Rest& c : rests) {
            SCOPED_TRACE(c.what);
            setState(c.state);
            me[builtin::sprite_index] = game::sprite(c.sprite);
            me[builtin::hspeed] = c.hspeed;
            me[builtin::vspeed] = c.vspeed;
            me[builtin::image_speed] = 0.5;
            me.alarm(game::player_alarm::StairwellExit) = c.stairwellAlarm;
            step();
            EXPECT_DOUBLE_EQ(me.real(builtin::image_speed), c.imageSpeed);
            EXPECT_DOUBLE_EQ(me.real(builtin::speed), c.speed);
        }
        me.alarm(game::player_alarm::StairwellExit) = -1;
        setState(u"Elevator");
        step();
        EXPECT_DOUBLE_EQ(me.real(builtin::depth), 512);
    }));
}

// The punch escape: sprite 804 (60 frames at 0.25) with its cues, then lying (208) 9 pixels on,
// the Tackler beside at 805, then standing with control back. Nothing else of part 4 runs
// meanwhile. The shot escape: 802 (6 frames at 0.3), then standing, the Tackler at 803.
TEST_F(PlayerRun, TheRecoveryAfterTheTacklerPlaysItsCuesOnceAndGivesControlBackAtItsEnd)
{
    struct Seen
    {
        int frame;
        std::string sound;
        int imageIndex;
    };
    std::vector<Seen> seen;
    Self tackler;
    int lyingFrom = 0;
    int standingFrom = 0;
    double escapeX = 0;
    constexpr int kStart = 2;
    ASSERT_TRUE(run(400, [&](int frame) {
        const Self me = player();
        if (frame == kStart) {
            tackler = make(obj::Tackler, 700, 599);
            me[var::decel] = 0.3;
            me[var::wanted_hspeed] = 0;
            game::tackle_escape_by_punch(me);
            EXPECT_EQ(stateNow(), u"Ramsden Recovery");
            EXPECT_EQ(game::global(glb::player_can_move).integer(), 0);
            EXPECT_EQ(game::global(glb::player_present).integer(), 0);
            EXPECT_DOUBLE_EQ(me.real(builtin::image_speed), 0.25);
            me[builtin::hspeed] = 0.001; // a slide would start now outside the recovery
            sounds.clear();
            return;
        }
        if (frame < kStart)
            return;
        // Room P1's probe plays the landing sound at its frame 50; a player out of the recovery
        // stops the slide loops on every step.
        for (const std::string& sound : sounds)
            if (sound != play(snd::Landing) && sound != stop(snd::WallSlideLoop) &&
                sound != stop(snd::FloorSlideLoop))
                seen.push_back({frame, sound, me.integer(builtin::image_index)});
        sounds.clear();
        EXPECT_NE(me.integer(builtin::sprite_index), spr::PlayerSlide) << frame;
        if (me.integer(builtin::sprite_index) == spr::TackleEscapeByPunch)
            escapeX = me.real(builtin::x);
        if (!lyingFrom && me.integer(builtin::sprite_index) == spr::PlayerKnockedByDoor) {
            lyingFrom = frame;
            EXPECT_NEAR(me.real(builtin::x) - escapeX, 9, 0.01); // 9 pixels on, and a step's drift
            EXPECT_EQ(tackler.integer(builtin::sprite_index), spr::Sprite805);
            EXPECT_DOUBLE_EQ(tackler.real(builtin::depth), me.real(builtin::depth) + 1);
            EXPECT_NEAR(tackler.real(builtin::x), me.real(builtin::x), 0.01); // the drift of the step after
        }
        if (lyingFrom && !standingFrom && stateNow() == u"Down") {
            standingFrom = frame;
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand);
            EXPECT_EQ(game::global(glb::player_can_move).integer(), 1);
            EXPECT_EQ(game::global(glb::player_can_act).integer(), 1);
            EXPECT_EQ(game::global(glb::player_present).integer(), 1);
            EXPECT_DOUBLE_EQ(me.real(builtin::bbox_bottom), 599);
        }
        if (frame == 300) {
            game::tackle_escape_by_shot(me);
            EXPECT_DOUBLE_EQ(me.real(builtin::image_speed), 0.3);
        }
        if (frame == 330) {
            EXPECT_EQ(stateNow(), u"Down");
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand);
            EXPECT_EQ(tackler.integer(builtin::sprite_index), spr::Sprite803);
            EXPECT_NEAR(tackler.real(builtin::x), me.real(builtin::x), 1);
            EXPECT_DOUBLE_EQ(me.real(var::facing), 1);
        }
    }));
    // Each cue's frame left at once (the frame-22 pair on to 24); 4 steps a frame at 0.25.
    const std::vector<std::pair<std::string, int>> cues = {
        {play(snd::Punch1), 3},       {play(snd::Punch2), 6},  {play(snd::GadgetCharge), 12},
        {stop(snd::GadgetCharge), 24}, {play(snd::Punch3), 24}, {play(snd::Sound71), 24},
        {play(snd::GadgetCharge), 27}, {stop(snd::GadgetCharge), 34}, {play(snd::Sound71), 34},
        {play(snd::Sound121), 39},    {play(snd::Punch4), 56},
    };
    ASSERT_GE(seen.size(), cues.size());
    for (size_t i = 0; i < cues.size(); ++i) {
        EXPECT_EQ(seen[i].sound, cues[i].first) << i;
        EXPECT_EQ(seen[i].imageIndex, cues[i].second) << i;
    }
    EXPECT_EQ(seen.size(), cues.size());
    EXPECT_GT(lyingFrom, 0);
    EXPECT_GT(standingFrom, lyingFrom);
}

TEST_F(PlayerRun, ATackledPlayerRidesWithTheTacklerUntilItMeetsTheGround)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        const Self tackler = make(obj::Tackler, 500, 300);
        tackler[builtin::hspeed] = 3;
        tackler[builtin::vspeed] = 1;
        setState(u"Tackled");
        stand(me, 200, 200);
        me[var::facing] = -1;
        me[builtin::gravity] = 0.3;
        game::player_tackle_ride_step(me, Self());
        EXPECT_DOUBLE_EQ(me.real(builtin::x), 495);
        EXPECT_DOUBLE_EQ(me.real(builtin::y), 312);
        EXPECT_DOUBLE_EQ(me.real(builtin::hspeed), 3);
        EXPECT_DOUBLE_EQ(me.real(builtin::vspeed), 1);
        EXPECT_EQ(me.integer(builtin::sprite_index), spr::Sprite777);
        EXPECT_DOUBLE_EQ(me.real(var::facing), 1);
        EXPECT_DOUBLE_EQ(me.real(builtin::gravity), 0);
        const Self ground = make(obj::Ground, 100, 580);
        stand(me, 120, 590);
        game::player_tackle_ride_step(me, Self());
        EXPECT_DOUBLE_EQ(me.real(builtin::x), 120);
        EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand);
        gml::destroyInstance(ground.handle());
    }));
}

TEST_F(PlayerRun, AHardLandingGivesControlBackWhenAlarmNineRunsOut)
{
    ASSERT_TRUE(run(25, [&](int frame) {
        const Self me = player();
        if (frame == 1) {
            vtest::installStandIns();
            game::pick_self_up_start(me);
            EXPECT_EQ(me.alarm(game::player_alarm::ControlBack).integer(), 20);
            me[builtin::image_speed] = 0; // the getting-up animation's own end gives control back too
        }
        const int expected = frame >= 21 ? 1 : 0;
        EXPECT_EQ(game::global(glb::player_can_move).integer(), expected) << frame;
        EXPECT_EQ(game::global(glb::player_can_act).integer(), expected) << frame;
    }));
}

} // namespace
