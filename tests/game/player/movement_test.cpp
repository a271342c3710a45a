// The Player's movement step (step part 1) called on the Player of room P1 (1280 x 960, the floor's
// top at y 600) with keys held through the keyboard: a key pressed after frame n is down from
// frame n + 2. Each case sets the player up, calls the step once and reads what it left.
#include "game/player/movement_parts.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "tests/game/player/player_run.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;
using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::PlayerRun;

constexpr uint32_t kKeyA = 27, kKeyD = 30, kKeyS = 45, kKeyW = 49;
constexpr uint32_t kArrowLeft = 90, kArrowUp = 92;
constexpr double kOnTheFloor = 599; // the standing pose's bottom row on the floor's top
constexpr int kHeld = 3;            // the first frame of keys pressed after frame 1

std::u16string stateNow()
{
    return game::global(glb::player_state).text();
}

std::u16string secondNow()
{
    return game::global(glb::player_move_state2).text();
}

void setStates(const char16_t* state, const char16_t* second)
{
    game::global(glb::player_state) = state;
    game::global(glb::player_move_state2) = second;
}

void step(Self me)
{
    game::player_movement_step(me, Self());
}

void pose(Self me, int32_t sprite, double x, double y, double hspeed = 0)
{
    me[builtin::sprite_index] = game::sprite(sprite);
    me[builtin::x] = x;
    me[builtin::y] = y;
    me[builtin::hspeed] = hspeed;
    me[builtin::vspeed] = 0;
    me[var::wanted_hspeed] = hspeed;
}

// Running at full speed: the running sprite stays on (a slower one turns to standing first).
constexpr double kFullSpeed = 4;

std::string play(int32_t sound)
{
    return "play " + std::to_string(sound);
}

TEST_F(PlayerRun, TheMovementDoesNothingWhenStoppedAndOnlyItsEarlyBlocksWithoutMoveControl)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        struct Stop
        {
            const char16_t* state;
            double motion;
        };
        for (const Stop& c : {Stop{u"Tackled", 1}, Stop{u"Ramsden Recovery", 1}, Stop{u"Down", 0}}) {
            setStates(c.state, u"None");
            game::global(glb::motion_enabled) = c.motion;
            for (int32_t variable : {var::in_zone_31, var::light_level, var::area_flag, var::pan_speed})
                me[variable] = 7;
            me[var::wanted_hspeed] = 0;
            me[builtin::hspeed] = 2;
            step(me);
            for (int32_t variable : {var::in_zone_31, var::light_level, var::area_flag, var::pan_speed})
                EXPECT_EQ(me.real(variable), 7) << variable;
            EXPECT_EQ(me.real(builtin::hspeed), 2);
            EXPECT_EQ(stateNow(), c.state);
        }
        game::global(glb::motion_enabled) = 1;

        // Without move control, high in the air: the zones, the camera and the speed control run,
        // the floor block does not (no fall).
        game::global(glb::player_can_move) = 0;
        setStates(u"Down", u"None");
        pose(me, spr::PlayerStand, 640, 200);
        me[builtin::hspeed] = 2;
        const Self zone = make(obj::LightingZone, 620, 150);
        step(me);
        EXPECT_EQ(me.real(var::in_zone_31), 1);
        EXPECT_EQ(me.real(var::pan_speed), 15);
        EXPECT_DOUBLE_EQ(me.real(builtin::hspeed), 1.7);
        EXPECT_EQ(stateNow(), u"Down");
        EXPECT_EQ(me.real(builtin::gravity), 0);
        gml::destroyInstance(zone.handle());
        game::global(glb::player_can_move) = 1;

        // The light and the footsteps by the two zone flags.
        struct Zones
        {
            bool dark;
            bool lit;
            double light;
            double area;
            int32_t footstepA;
            int32_t footstepB;
        };
        for (const Zones& c : {Zones{false, false, 2, 0, snd::FootstepA, snd::FootstepB},
                               Zones{true, false, 0, 1, snd::FootstepZoneA, snd::FootstepZoneB},
                               Zones{false, true, 2, 1, snd::FootstepZoneA, snd::FootstepZoneB},
                               Zones{true, true, 1, 1, snd::FootstepZoneA, snd::FootstepZoneB}}) {
            setStates(u"Down", u"None");
            pose(me, spr::PlayerStand, 640, kOnTheFloor);
            std::vector<Self> zones;
            if (c.dark)
                zones.push_back(make(obj::LightingZone, 620, 560));
            if (c.lit)
                zones.push_back(make(obj::LightingZone57, 620, 560));
            step(me);
            EXPECT_EQ(me.real(var::light_level), c.light) << c.dark << c.lit;
            EXPECT_EQ(me.real(var::area_flag), c.area) << c.dark << c.lit;
            EXPECT_EQ(me.integer(var::footstep_sound_a), c.footstepA);
            EXPECT_EQ(me.integer(var::footstep_sound_b), c.footstepB);
            for (const Self& z : zones)
                gml::destroyInstance(z.handle());
        }

        // The floor gone: falling, and the air block in the same step.
        setStates(u"Down", u"Left");
        pose(me, spr::PlayerStand, 640, 200);
        me[builtin::hspeed] = -2;
        me[var::wanted_hspeed] = -2;
        me[var::air_slope] = -1;
        step(me);
        EXPECT_EQ(stateNow(), u"None");
        EXPECT_EQ(secondNow(), u"None");
        EXPECT_EQ(me.real(builtin::gravity), 0.3);
        EXPECT_EQ(me.real(builtin::hspeed), -1);
        EXPECT_EQ(me.real(var::facing), -1);
        EXPECT_EQ(me.real(var::air_slope), 100);
    }));
}

TEST_F(PlayerRun, RunningFramesFollowTheDistanceWithFootstepsOnFramesOneAndFive)
{
    ASSERT_TRUE(run(kHeld, [&](int frame) {
        press(kKeyD, true);
        if (frame < kHeld)
            return;
        const Self me = player();
        struct Case
        {
            double x;
            bool zone;
            double frame;
            std::vector<std::string> sounds;
        };
        const Case cases[] = {
            {41, false, 1, {play(snd::FootstepA)}},     {42, false, 2, {}},
            {105, false, 5, {play(snd::FootstepB)}},    {41, true, 1, {play(snd::FootstepZoneA)}},
            {105, true, 5, {play(snd::FootstepZoneB)}},
        };
        me[var::last_anim_frame] = 0;
        for (const Case& c : cases) {
            setStates(u"Down", u"Left");
            pose(me, spr::PlayerRun, c.x, kOnTheFloor, kFullSpeed);
            const Self zone = c.zone ? make(obj::LightingZone, c.x - 32, 560) : Self();
            sounds.clear();
            step(me);
            EXPECT_EQ(me.real(builtin::image_index), c.frame) << c.x;
            EXPECT_EQ(sounds, c.sounds) << c.x;
            EXPECT_EQ(me.real(var::wanted_hspeed), 4);
            EXPECT_EQ(me.real(var::decel), 5);
            EXPECT_EQ(me.real(var::facing), 1);
            EXPECT_EQ(secondNow(), u"None");
            if (zone)
                gml::destroyInstance(zone.handle());
        }
        // Against a wall: standing still, no footstep.
        setStates(u"Down", u"Left");
        pose(me, spr::PlayerRun, 41, kOnTheFloor);
        me[builtin::hspeed] = 3;
        me[builtin::image_speed] = 1;
        const Self wall = make(obj::Wall, me.real(builtin::bbox_right) + 1, 540);
        sounds.clear();
        step(me);
        EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand);
        EXPECT_EQ(me.real(builtin::hspeed), 0);
        EXPECT_EQ(me.real(builtin::image_speed), 0);
        EXPECT_EQ(me.real(var::wanted_hspeed), 0);
        EXPECT_TRUE(sounds.empty());
        // The wall stop does nothing else: the second surface stays.
        EXPECT_EQ(secondNow(), u"Left");
        gml::destroyInstance(wall.handle());

        // Aiming, walking away from the side the player faces.
        game::with(obj::MenuController, [](Self controller) { controller[var::view_mode] = 3; });
        setStates(u"Down", u"None");
        pose(me, spr::PlayerStand, 400, kOnTheFloor);
        me[var::facing] = -1;
        step(me);
        EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerAimWalkBack);
        EXPECT_EQ(me.real(var::facing), -1);
        game::with(obj::MenuController, [](Self controller) { controller[var::view_mode] = 1; });

        // A movement key in the Dedazirav view asks the MenuController to leave it.
        game::with(obj::MenuController, [](Self controller) {
            controller[var::view_mode] = 2;
            controller[var::dedazirav_exit_request] = 0;
        });
        setStates(u"Down", u"None");
        pose(me, spr::PlayerStand, 400, kOnTheFloor);
        step(me);
        EXPECT_EQ(game::first(obj::MenuController).real(var::dedazirav_exit_request), 1);
        game::with(obj::MenuController, [](Self controller) { controller[var::view_mode] = 1; });

        // Left wall with the floor as its second surface: right swaps to the floor, the wall second
        // (a wall on the right stops the run, which would drop it).
        setStates(u"Left", u"Down");
        pose(me, spr::PlayerStand, 300, kOnTheFloor);
        const Self stop = make(obj::Wall, me.real(builtin::bbox_right) + 1, 540);
        step(me);
        EXPECT_EQ(stateNow(), u"Down");
        EXPECT_EQ(secondNow(), u"Left");
        EXPECT_EQ(me.text(var::state_swap), u"Left");
        gml::destroyInstance(stop.handle());
    }));
}

TEST_F(PlayerRun, RightAndDownTogetherSwapTheSurfacesTwice)
{
    ASSERT_TRUE(run(kHeld, [&](int frame) {
        press(kKeyD, true);
        press(kKeyS, true);
        if (frame < kHeld)
            return;
        const Self me = player();
        // On a left wall with the floor second: right swaps to the floor, down back to the wall;
        // the swap's holder keeps the state between the two.
        setStates(u"Left", u"Down");
        pose(me, spr::PlayerWall, 640, 200);
        step(me);
        EXPECT_EQ(me.text(var::state_swap), u"Down");
    }));
}

TEST_F(PlayerRun, AFrameOfASpriteMissingFromTheDataStaysZeroWithoutFootstepsAndIsSaidOnce)
{
    changeData([](Vellmark::DataKit::DataSet& data) {
        std::erase_if(data.m_sprites,
                      [](const Vellmark::DataKit::Sprite& s) { return s.m_index == spr::PlayerRun; });
    });
    int steps = 0;
    ASSERT_TRUE(run(kHeld + 2, [&](int frame) {
        press(kKeyD, true);
        if (frame < kHeld)
            return;
        const Self me = player();
        // The running sprite goes on in the first case and stays on in all the others.
        for (double x : {41.0, 105.0}) {
            setStates(u"Down", u"None");
            const bool first = frame == kHeld && x == 41.0;
            pose(me, first ? spr::PlayerStand : spr::PlayerRun, x, kOnTheFloor, kFullSpeed);
            me[var::last_anim_frame] = 3;
            sounds.clear();
            step(me);
            ++steps;
            EXPECT_EQ(me.real(builtin::image_index), 0);
            EXPECT_TRUE(sounds.empty());
            EXPECT_EQ(me.real(var::last_anim_frame), 3);
        }
    }));
    EXPECT_EQ(steps, 6);
    std::ifstream log("debug.log");
    std::stringstream text;
    text << log.rdbuf();
    const std::string said = "Player: sprite " + std::to_string(spr::PlayerRun) + " has no frames";
    const size_t first = text.str().find(said);
    ASSERT_NE(first, std::string::npos);
    // Said when the run put it on, not on the steps it stayed on.
    EXPECT_EQ(text.str().find(said, first + 1), std::string::npos);
}

TEST_F(PlayerRun, BothSideKeysStopAndDownClimbsOverTheFacingEdge)
{
    ASSERT_TRUE(run(kHeld, [&](int frame) {
        for (uint32_t key : {kKeyA, kKeyD, kKeyS})
            press(key, true);
        if (frame < kHeld)
            return;
        const Self me = player();
        // A pillar 16 wide: its top ends on both sides of the player standing on it.
        const Self pillar = make(obj::Wall, 600, 300);
        struct Case
        {
            double facing;
            double side;
        };
        for (const Case& c : {Case{1, 1}, Case{-1, -1}}) {
            setStates(u"Down", u"None");
            pose(me, spr::PlayerStand, 608, 299);
            me[var::facing] = c.facing;
            me[var::wanted_hspeed] = 3;
            me[builtin::hspeed] = 3;
            step(me);
            EXPECT_EQ(me.real(builtin::hspeed), 0);
            EXPECT_EQ(me.real(var::wanted_hspeed), 0);
            EXPECT_EQ(stateNow(), u"Climbing Down") << c.facing;
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerClimbOverEdge);
            // On the face on that side, facing it.
            EXPECT_EQ(me.real(var::facing), -c.side);
            EXPECT_EQ(c.side > 0 ? me.real(builtin::bbox_left) : me.real(builtin::bbox_right),
                      c.side > 0 ? 616 : 599);
        }
        gml::destroyInstance(pillar.handle());
    }));
}

TEST_F(PlayerRun, CameraKeysPanInsideTheRoomUntilAMovementKeyBringsThePointBack)
{
    ASSERT_TRUE(run(kHeld + 4, [&](int frame) {
        const Self me = player();
        const Self controller = game::first(obj::MenuController);
        if (frame == 1) {
            press(kArrowLeft, true);
            press(kArrowUp, true);
            // A wall on the right keeps the player still once D is held.
            make(obj::Wall, me.real(builtin::bbox_right) + 1, 540);
        }
        if (frame == kHeld) {
            // Exactly half a view from the edges: no move.
            me[builtin::hspeed] = 0;
            me[builtin::vspeed] = 0;
            controller[builtin::x] = 320;
            controller[builtin::y] = 240;
            step(me);
            EXPECT_EQ(controller.real(builtin::x), 320);
            EXPECT_EQ(controller.real(builtin::y), 240);
            controller[builtin::x] = 500;
            controller[builtin::y] = 300;
            step(me);
            EXPECT_EQ(controller.real(builtin::x), 485);
            EXPECT_EQ(controller.real(builtin::y), 285);
            EXPECT_EQ(Value(BuiltinGlobals::view_object).element(0).to_int(), obj::MenuController);
            EXPECT_EQ(Value(BuiltinGlobals::view_hborder).element(0).to_real(), 320);
            press(kKeyD, true);
        }
        // The game's own step sees a key one frame after the scenario does.
        if (frame == kHeld + 3) {
            // The first step with a movement key brought the point back but kept the camera on it.
            EXPECT_EQ(controller.real(builtin::x), me.real(builtin::x));
            EXPECT_EQ(Value(BuiltinGlobals::view_object).element(0).to_int(), obj::MenuController);
        }
        if (frame == kHeld + 4) {
            EXPECT_EQ(Value(BuiltinGlobals::view_object).element(0).to_int(), obj::Player);
        }
    }));
}

TEST_F(PlayerRun, UnderACeilingThePlayerMovesToItsEndClimbsAroundAndLetsGoOnlyWhenDownIsPressedAgain)
{
    ASSERT_TRUE(run(kHeld + 6, [&](int frame) {
        const Self me = player();
        // A ceiling 64 wide, x 600 to 663, its underside at y 115; the hanging pose's box is
        // x - 22 to x + 21 from its top row at y.
        if (frame == 1) {
            make(obj::NormalFloor, 600, 100);
            press(kKeyD, true);
        }
        if (frame == kHeld) {
            setStates(u"Up", u"None");
            pose(me, spr::PlayerCeiling, 641, 116);
            step(me);
            EXPECT_EQ(me.real(builtin::x), 642);
            EXPECT_EQ(me.real(builtin::hspeed), 0);
            EXPECT_EQ(stateNow(), u"Up");
            step(me);
            EXPECT_EQ(stateNow(), u"Climbing Up");
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerClimbAroundEnd);
            // The ceiling gone above, still ahead at W + 2: falling at 2 along it in sprite 188.
            setStates(u"Up", u"None");
            pose(me, spr::PlayerCeiling, 560, 116);
            step(me);
            EXPECT_EQ(stateNow(), u"None");
            EXPECT_EQ(me.real(builtin::hspeed), 2);
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerCeilingMove);
            EXPECT_EQ(me.real(builtin::gravity), 0.3);
            press(kKeyD, false);
            press(kKeyS, true);
        }
        if (frame == kHeld + 2) {
            // Reached with down held: no drop, and the lock stays while down is held.
            setStates(u"Up", u"NoDown");
            pose(me, spr::PlayerCeiling, 620, 116);
            step(me);
            EXPECT_EQ(stateNow(), u"Up");
            EXPECT_EQ(secondNow(), u"NoDown");
            press(kKeyS, false);
        }
        if (frame == kHeld + 4) {
            setStates(u"Up", u"NoDown");
            pose(me, spr::PlayerCeiling, 620, 116);
            step(me);
            EXPECT_EQ(secondNow(), u"None");
            press(kKeyS, true);
        }
        if (frame == kHeld + 6) {
            setStates(u"Up", u"None");
            pose(me, spr::PlayerCeiling, 620, 116);
            const double top = me.real(builtin::bbox_top);
            step(me);
            EXPECT_EQ(stateNow(), u"None");
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerFall);
            EXPECT_EQ(me.real(builtin::bbox_top), top);
            EXPECT_EQ(me.real(builtin::gravity), 0.3);
        }
    }));
}

TEST_F(PlayerRun, OnAWallThePlayerClimbsWithGripSoundsSlidesDownSilentlyAndPushesOff)
{
    ASSERT_TRUE(run(kHeld + 4, [&](int frame) {
        const Self me = player();
        // A wall x 600 to 615 below the floor (y 700 to 955); the wall pose's box is x - 10 to
        // x + 9, so x 626 clings to its right face ("Left").
        if (frame == 1) {
            for (double y : {700, 764, 828, 892})
                make(obj::Wall, 600, y);
            press(kKeyW, true);
            press(kKeyS, true);
        }
        if (frame == kHeld) {
            // Up and down together: no climb.
            setStates(u"Left", u"None");
            pose(me, spr::PlayerWall, 626, 850);
            step(me);
            EXPECT_EQ(me.real(builtin::vspeed), 0);
            EXPECT_EQ(stateNow(), u"Left");
            press(kKeyS, false);
        }
        if (frame == kHeld + 2) {
            // Up alone: the frames follow room_height - y; the generator reset, the first three
            // grip frames play 75, 76, 77.
            resetRandom();
            sounds.clear();
            me[var::last_anim_frame] = 0;
            for (double y : {870, 830, 790}) {
                setStates(u"Left", u"None");
                pose(me, spr::PlayerWall, 626, y);
                step(me);
                EXPECT_EQ(me.real(builtin::vspeed), -2);
                EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerWallUp);
                EXPECT_EQ(me.real(builtin::bbox_left), 616);
            }
            EXPECT_EQ(sounds,
                      (std::vector<std::string>{play(snd::GripA), play(snd::GripB), play(snd::GripC)}));
            press(kKeyW, false);
            press(kKeyS, true);
        }
        if (frame == kHeld + 4) {
            // Down alone: 3 a step, the frame kept, no sound.
            setStates(u"Left", u"None");
            pose(me, spr::PlayerWall, 626, 800);
            me[builtin::image_index] = 3;
            sounds.clear();
            step(me);
            EXPECT_EQ(me.real(builtin::vspeed), 3);
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerWallDown);
            EXPECT_EQ(me.real(builtin::image_index), 3);
            EXPECT_TRUE(sounds.empty());
        }
    }));
}

TEST_F(PlayerRun, PushingOffAWallLeavesItAtThreeQuartersOfAPixelAStep)
{
    ASSERT_TRUE(run(kHeld + 2, [&](int frame) {
        const Self me = player();
        if (frame == 1)
            press(kKeyD, true);
        if (frame == kHeld) {
            // Off a left wall to the right: the wall side kept, x not moved further.
            setStates(u"Left", u"None");
            pose(me, spr::PlayerWall, 640, 300);
            const double left = me.real(builtin::bbox_left);
            step(me);
            EXPECT_EQ(me.real(builtin::hspeed), 0.75);
            EXPECT_EQ(me.real(builtin::bbox_left), left);
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerFall);
            EXPECT_EQ(stateNow(), u"None");
            EXPECT_EQ(me.real(var::facing), 1);
            EXPECT_EQ(me.real(builtin::gravity), 0.3);
            // The lock of a climb that brought it here holds it on the wall.
            setStates(u"Left", u"NoRight");
            pose(me, spr::PlayerWall, 640, 300);
            step(me);
            EXPECT_EQ(stateNow(), u"Left");
            EXPECT_EQ(secondNow(), u"NoRight");
            press(kKeyD, false);
            press(kKeyA, true);
        }
        if (frame == kHeld + 2) {
            setStates(u"Right", u"None");
            pose(me, spr::PlayerWall, 640, 300);
            const double right = me.real(builtin::bbox_right);
            step(me);
            EXPECT_EQ(me.real(builtin::hspeed), -0.75);
            EXPECT_EQ(me.real(builtin::bbox_right), right - 1);
            EXPECT_EQ(me.real(var::facing), -1);
        }
    }));
}

TEST_F(PlayerRun, KeyGlobalsWithoutANumberAreNotHeld)
{
    ASSERT_TRUE(run(kHeld, [&](int frame) {
        press(kKeyD, true);
        if (frame < kHeld)
            return;
        const Self me = player();
        for (const Value& code : {Value::from_cstring(u"D"), Value::none()}) {
            Value stored = code;
            game::global(glb::key_right) = stored;
            setStates(u"Down", u"None");
            pose(me, spr::PlayerStand, 400, kOnTheFloor);
            step(me);
            EXPECT_EQ(me.real(var::wanted_hspeed), 0);
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand);
        }
    }));
}

} // namespace
