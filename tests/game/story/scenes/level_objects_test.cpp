// The story levels' small objects in process over the devices area's records: the Tackler's
// creation, its charges (in sight, past walls and glass, by the stairwell), its leap and landing
// and the struggle's count; the opening's glass pane; the debug overlay's key and readout.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/player/player.h"
#include "gml/globals.h"
#include "tests/game/story/scenes/scenes_run.h"

namespace {

using game::global;
using game::Self;
using vtest::ScenesDrawRun;
using vtest::ScenesRun;
namespace builtin = gml::builtin;

bool shows(Self instance, int32_t sprite)
{
    return instance.integer(builtin::sprite_index) == sprite;
}

long played(const std::vector<std::string>& sounds, int32_t sound)
{
    return std::count(sounds.begin(), sounds.end(), "play " + std::to_string(sound));
}

// The wiring room's floor top is y 400; its Player stands at x 100; nothing stands on the floor
// right of x 650.
constexpr double kFloorY = 399;
// Where a piece drawn from its foot has its origin: the floor's top, under its picture.
constexpr double kGroundLine = kFloorY + 1;
constexpr double kClearX = 700;

// Without the story's choice the tackler is gone at once; otherwise it faces left, keeps the
// nearest stairwell and window (0 for the window's x without one) and its leap and struggle values.
TEST_F(ScenesRun, TheTacklerKeepsItsNearestStairwellAndWindowOnlyWhenChosen)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 2)
            return;
        global(glb::act_three_choice) = 0;
        const Self unchosen = make(obj::Tackler, 800, kFloorY);
        EXPECT_FALSE(gml::instance_exists(unchosen.handle()));

        global(glb::act_three_choice) = 1;
        const Self alone = make(obj::Tackler, 800, kFloorY);
        EXPECT_TRUE(gml::instance_exists(alone.handle()));
        EXPECT_EQ(alone.real(var::tackler_window_x), 0);

        const Self far = make(obj::EditorStairwell, 200, kGroundLine);
        const Self near = make(obj::EditorStairwell, 650, kGroundLine);
        const Self window = make(obj::Window123, 560, kFloorY - 63);
        const Self tackler = make(obj::Tackler, 800, kFloorY);
        EXPECT_EQ(tackler.real(builtin::visible), 1);
        EXPECT_EQ(tackler.real(builtin::image_xscale), -1);
        EXPECT_TRUE(game::equal(tackler[var::tackler_stairwell].value(), near.handle()));
        EXPECT_FALSE(game::equal(tackler[var::tackler_stairwell].value(), far.handle()));
        EXPECT_TRUE(game::equal(tackler[var::tackler_window].value(), window.handle()));
        EXPECT_EQ(tackler.real(var::tackler_window_x), 560);
        EXPECT_EQ(tackler.real(var::tackle_speed), -10);
        EXPECT_EQ(tackler.real(var::tackle_hits), 0);
        EXPECT_EQ(tackler.real(var::tackle_hits_limit), 25);
    }));
}

// In plain view the tackler charges at 0.5, leaping at -12 when the player is to its right; a wall
// or a glass pane on the line keeps it waiting.
TEST_F(ScenesRun, TheTacklerChargesOnlyAPlayerInPlainView)
{
    struct Case
    {
        const char* name;
        double dx; // from the Player to the tackler
        int32_t between; // -1: nothing
        double betweenTop; // from the Player's feet: across the line between their feet
        bool charges;
        double leapSpeed;
    };
    const Case cases[] = {
        {"player left", 240, -1, 0, true, -10},
        {"player right", -40, -1, 0, true, -12},
        {"a wall", 240, obj::LevelGeometry, -40, false, -10},
        {"glass", 240, obj::GlassCeiling, -4, false, -10},
    };
    constexpr int kFramesPerCase = 1;
    Self tackler, blocker;
    ASSERT_TRUE(run(2 + kFramesPerCase * int(std::size(cases)), [&](int frame) {
        global(glb::act_three_choice) = 1;
        if (frame < 2 || (frame - 2) % kFramesPerCase != 0)
            return;
        const int n = (frame - 2) / kFramesPerCase;
        if (n > 0) {
            const Case& c = cases[n - 1];
            EXPECT_EQ(shows(tackler, spr::Sprite741), c.charges) << c.name;
            EXPECT_EQ(tackler.real(builtin::image_speed), c.charges ? 0.5 : 0) << c.name;
            EXPECT_EQ(tackler.real(var::tackle_speed), c.leapSpeed) << c.name;
            gml::instance_destroy(tackler.instance(), nullptr);
            if (blocker)
                gml::instance_destroy(blocker.instance(), nullptr);
            blocker = Self();
        }
        if (n == int(std::size(cases)))
            return;
        const Case& c = cases[n];
        const Self me = player();
        me[builtin::x] = kClearX;
        const double x = kClearX, y = me.real(builtin::y);
        if (c.between >= 0)
            blocker = make(c.between, x + c.dx / 2, y + c.betweenTop);
        tackler = make(obj::Tackler, x + c.dx, y);
        tackler[builtin::image_speed] = 0;
    }));
}

// The player coming out of the tackler's stairwell starts the charge (sound 122, at 0.2); while the
// player stays hidden the charge holds its last frame, and the leap follows at once when the
// player shows: sound 71, the leap speed, -3 up, the standard gravity, the controls off.
TEST_F(ScenesRun, AChargeFromTheStairwellHoldsUntilThePlayerShowsThenLeaps)
{
    Self tackler;
    ASSERT_TRUE(run(40, [&](int frame) {
        global(glb::act_three_choice) = 1;
        const Self me = player();
        if (frame == 2) {
            make(obj::EditorStairwell, 700, kGroundLine);
            tackler = make(obj::Tackler, 720, kFloorY);
        }
        if (frame >= 2 && frame < 35) {
            me[builtin::visible] = 0;
            me.alarm(game::player_alarm::StairwellExit) = 50;
            me[var::stair_exit_y] = kFloorY;
        }
        if (frame == 3) {
            EXPECT_TRUE(shows(tackler, spr::Sprite741));
            EXPECT_EQ(played(sounds, snd::StairwellArrive), 1);
        }
        if (frame == 34) {
            EXPECT_TRUE(shows(tackler, spr::Sprite741));
            EXPECT_EQ(tackler.real(builtin::image_index), 3);
            EXPECT_EQ(tackler.real(builtin::image_speed), 0);
            EXPECT_EQ(played(sounds, snd::Sound71), 0);
        }
        if (frame == 35) {
            me[builtin::visible] = 1;
            me.alarm(game::player_alarm::StairwellExit) = -1;
        }
        if (frame == 36) {
            EXPECT_TRUE(shows(tackler, spr::Sprite742));
            EXPECT_EQ(played(sounds, snd::Sound71), 1);
            EXPECT_EQ(tackler.real(builtin::hspeed), -10);
            EXPECT_EQ(tackler.real(builtin::gravity), global(glb::gravity_step).real());
            EXPECT_NEAR(tackler.real(builtin::vspeed), -3 + global(glb::gravity_step).real(), 1e-9);
            EXPECT_EQ(global(glb::player_can_move).real(), 0);
            EXPECT_EQ(global(glb::player_can_act).real(), 0);
        }
    }));
}

// A tackler as its charge leaves it: leaping left at -10, rising at 3, under the standard gravity.
Self leaping(Self tackler)
{
    tackler[builtin::sprite_index] = game::sprite(spr::Sprite742);
    tackler[builtin::hspeed] = -10;
    tackler[builtin::vspeed] = -3;
    tackler[builtin::gravity] = 0.3;
    tackler[var::tackle_speed] = -10;
    return tackler;
}

// The leap through the player: "Tackled"; past the window it slows to -4; on the ground (sound
// 121) it struggles at 0.3, or takes the helpless pose 548 when the controls are already off,
// and either way pins the player on it: sprite 744, "Struggling", facing right, shown, still.
struct Landing
{
    int controlsOff;
    int32_t pose;
    double speed;
};
class TacklerLanding : public ScenesRun, public testing::WithParamInterface<Landing>
{
};

TEST_P(TacklerLanding, TheLeapTacklesThroughTheWindowAndPinsThePlayerOnTheGround)
{
    const Landing c = GetParam();
    Self tackler;
    int tackledAt = -1, landedAt = -1;
    ASSERT_TRUE(run(90, [&](int frame) {
        global(glb::act_three_choice) = 1;
        const Self me = player();
        if (frame == 2) {
            global(glb::controls_locked) = c.controlsOff;
            for (double x = -64; x < 40; x += 64)
                make(obj::Ground, x, 416);
            make(obj::Window123, 60, kFloorY - 63);
            tackler = leaping(make(obj::Tackler, me.real(builtin::x) + 60, kFloorY));
        }
        if (frame < 3 || landedAt >= 0)
            return;
        const bool tackled = global(glb::player_state).text() == u"Tackled";
        if (tackledAt < 0 && tackled)
            tackledAt = frame;
        if (tackled && tackler.real(builtin::xprevious) < 60 && played(sounds, snd::Sound121) == 0) {
            EXPECT_EQ(tackler.real(builtin::hspeed), -4) << frame;
        }
        if (played(sounds, snd::Sound121) == 1) {
            landedAt = frame;
            EXPECT_TRUE(shows(tackler, c.pose));
            EXPECT_EQ(tackler.real(builtin::image_speed), c.speed);
            EXPECT_EQ(tackler.real(builtin::hspeed), 0);
            EXPECT_EQ(tackler.real(builtin::vspeed), 0);
            EXPECT_EQ(me.real(builtin::x), tackler.real(builtin::x));
            EXPECT_TRUE(shows(me, spr::Sprite744));
            EXPECT_EQ(me.real(builtin::visible), 1);
            EXPECT_EQ(me.real(var::facing), 1);
            EXPECT_EQ(me.real(var::tackle_pin_flag), 0);
            EXPECT_EQ(global(glb::player_state).text(), u"Struggling");
        }
    }));
    EXPECT_GT(tackledAt, 2);
    EXPECT_GT(landedAt, tackledAt);
    EXPECT_EQ(played(sounds, snd::Sound121), 1);
}

INSTANTIATE_TEST_SUITE_P(ControlsOnAndOff, TacklerLanding,
                         testing::Values(Landing{0, spr::Sprite743, 0.3}, Landing{1, spr::Sprite548, 0}));

// The ground pieces' top row in the landing cases (64 x 16 pieces at y 416).
constexpr double kGroundTop = 416;

// A leap that never crossed the player (he stands behind it) lands alone: on the ground in its
// landing pose and there it stays, the player left where he was with the controls the leap took
// given back, nothing pinned or counted; the story's mark of a player who fought back untouched.
TEST_F(ScenesRun, AMissedLeapLandsAloneAndStaysDown)
{
    Self tackler;
    double playerX = 0, playerY = 0, landedX = 0, landedY = 0;
    int landedAt = -1;
    ASSERT_TRUE(run(150, [&](int frame) {
        global(glb::act_three_choice) = 1;
        const Self me = player();
        if (frame == 2) {
            global(glb::tackler_fought_back) = 0;
            for (double x = 0; x < 320; x += 64)
                make(obj::Ground, x, kGroundTop);
            me[builtin::x] = 600;
            tackler = leaping(make(obj::Tackler, 400, kFloorY));
            // As the charge leaves them when the leap starts.
            global(glb::player_can_move) = 0;
            global(glb::player_can_act) = 0;
            return;
        }
        if (frame < 3)
            return;
        if (frame == 3) {
            playerX = me.real(builtin::x);
            playerY = me.real(builtin::y);
        }
        const std::u16string state = global(glb::player_state).text();
        EXPECT_NE(state, u"Tackled") << frame;
        EXPECT_NE(state, u"Struggling") << frame;
        EXPECT_EQ(me.real(builtin::x), playerX) << frame;
        EXPECT_EQ(me.real(builtin::y), playerY) << frame;
        if (landedAt < 0 && played(sounds, snd::Sound121) == 1) {
            landedAt = frame;
            landedX = tackler.real(builtin::x);
            landedY = tackler.real(builtin::y);
            EXPECT_TRUE(shows(tackler, spr::Sprite743));
            EXPECT_EQ(tackler.real(builtin::image_speed), 0.3);
            EXPECT_EQ(tackler.real(builtin::bbox_bottom), kFloorY);
            EXPECT_EQ(global(glb::player_can_move).real(), 1);
            EXPECT_EQ(global(glb::player_can_act).real(), 1);
        }
        if (landedAt < 0)
            return;
        EXPECT_TRUE(shows(tackler, spr::Sprite743)) << frame;
        EXPECT_EQ(tackler.real(builtin::x), landedX) << frame;
        EXPECT_EQ(tackler.real(builtin::y), landedY) << frame;
        EXPECT_EQ(tackler.real(var::tackle_hits), 0) << frame;
    }));
    EXPECT_GT(landedAt, 3);
    EXPECT_LT(landedAt, 100);
    EXPECT_EQ(played(sounds, snd::Sound121), 1);
    EXPECT_EQ(game::count(obj::PlayerBody), 0);
    EXPECT_EQ(global(glb::tackler_fought_back).real(), 0);
}

// A tackle whose landing falls past the room's left side pins the player as any other does: the
// pair lies inside the room on the ground's top, the player in the pinned pose (744, "Struggling")
// on every step of the struggle, on the tackler and on the same bottom row.
TEST_F(ScenesRun, ATackleAtTheRoomsLeftSidePinsThePlayerInThePinnedPoseInsideTheRoom)
{
    Self tackler;
    int landedAt = -1;
    ASSERT_TRUE(run(120, [&](int frame) {
        global(glb::act_three_choice) = 1;
        const Self me = player();
        if (frame == 2) {
            for (double x = -64; x < 40; x += 64)
                make(obj::Ground, x, kGroundTop);
            make(obj::Window123, 95, kFloorY - 63);
            me[builtin::x] = 85;
            tackler = leaping(make(obj::Tackler, 145, kFloorY));
            return;
        }
        if (frame < 3)
            return;
        if (landedAt < 0 && played(sounds, snd::Sound121) == 1)
            landedAt = frame;
        if (landedAt < 0)
            return;
        EXPECT_TRUE(shows(tackler, spr::Sprite743)) << frame;
        EXPECT_TRUE(shows(me, spr::Sprite744)) << frame;
        EXPECT_EQ(global(glb::player_state).text(), u"Struggling") << frame;
        EXPECT_EQ(me.real(builtin::x), tackler.real(builtin::x)) << frame;
        EXPECT_GE(tackler.real(builtin::bbox_left), 0) << frame;
        EXPECT_GE(me.real(builtin::bbox_left), 0) << frame;
        EXPECT_EQ(tackler.real(builtin::bbox_bottom), kFloorY) << frame;
        EXPECT_EQ(me.real(builtin::bbox_bottom), kFloorY) << frame;
    }));
    EXPECT_GT(landedAt, 3);
    EXPECT_LT(landedAt, 100);
}

// Each loop of the struggle counts once, on its third frame, with sound 12; past the 25th the
// player is knocked down once (one body, showing 749 on the floor) and the tackler gets up at 0.3
// and stays on its last frame.
TEST_F(ScenesRun, TheStruggleKnocksThePlayerDownAfterTheTwentySixthLoop)
{
    Self tackler;
    int knockedAt = -1;
    long hitsAtKnock = -1;
    ASSERT_TRUE(run(420, [&](int frame) {
        global(glb::act_three_choice) = 1;
        if (frame == 2) {
            tackler = make(obj::Tackler, 500, kFloorY);
            tackler[builtin::sprite_index] = game::sprite(spr::Sprite743);
            tackler[builtin::image_speed] = 0.3;
            tackler[var::struggle_counted] = 0;
            // As its landing on a player it tackled leaves him.
            global(glb::player_state) = u"Struggling";
        }
        if (frame < 3)
            return;
        const long hits = tackler.integer(var::tackle_hits);
        EXPECT_EQ(played(sounds, snd::Punch1), hits) << frame;
        EXPECT_EQ(player().real(builtin::x), tackler.real(builtin::x)) << frame;
        EXPECT_LE(game::count(obj::PlayerBody), 1) << frame;
        if (knockedAt < 0 && game::count(obj::PlayerBody) > 0) {
            knockedAt = frame;
            hitsAtKnock = hits;
            EXPECT_TRUE(shows(game::first(obj::PlayerBody), spr::Sprite749));
            EXPECT_EQ(game::first(obj::PlayerBody).real(builtin::bbox_bottom), kFloorY); // lying on the floor
            EXPECT_TRUE(shows(tackler, spr::Sprite750));
            EXPECT_EQ(global(glb::controls_locked).real(), 1);
        }
        if (frame == 420) {
            // Stopped once past its last frame.
            EXPECT_EQ(tackler.real(builtin::image_speed), 0);
            EXPECT_GT(tackler.real(builtin::image_index), 5);
            EXPECT_LT(tackler.real(builtin::image_index), 5.3 + 1e-9);
        }
    }));
    EXPECT_EQ(hitsAtKnock, 26);
    // 26 loops of 4 frames at 0.3, the first counted on its third frame.
    EXPECT_NEAR(knockedAt, 2 + (25 * 4 + 2) / 0.3, 3);
}

// Once the double has fallen below it the pane breaks: the nearest 244 comes forward, the nearest
// 228 drops 144 and then the nearest one after that drop (itself again when the other lies
// farther than its new place), and windows break at half as much again; its depth is -768 in every
// step before.
struct PaneCase
{
    double otherDy; // the second 228 below the pane; the first lies 50 below
    double firstDrop;
    double otherDrop;
};
class PaneBreak : public ScenesRun, public testing::WithParamInterface<PaneCase>
{
};

TEST_P(PaneBreak, OnceTheDoubleIsBelowIt)
{
    const PaneCase c = GetParam();
    Self pane, front, first, other, falling;
    double speed = 0;
    ASSERT_TRUE(run(5, [&](int frame) {
        if (frame == 2) {
            pane = make(obj::OpeningGlassPane, 300, 200);
            front = make(obj::AnimatedScenery244, 310, 200);
            first = make(obj::AnimatedScenery228, 300, 250);
            other = make(obj::AnimatedScenery228, 300, 200 + c.otherDy);
            falling = make(obj::OpeningSequence, 300, 100);
            speed = global(glb::window_break_speed).real();
        }
        if (frame == 3) {
            EXPECT_TRUE(gml::instance_exists(pane.handle()));
            EXPECT_EQ(pane.real(builtin::depth), -768);
            EXPECT_EQ(first.real(builtin::y), 250);
            falling[builtin::y] = 260;
        }
        if (frame == 4) {
            EXPECT_FALSE(gml::instance_exists(pane.handle()));
            EXPECT_EQ(front.real(builtin::depth), -64);
            EXPECT_EQ(first.real(builtin::y), 250 + c.firstDrop);
            EXPECT_EQ(other.real(builtin::y), 200 + c.otherDy + c.otherDrop);
            EXPECT_EQ(global(glb::window_break_speed).real(), speed * 1.5);
            EXPECT_GT(game::count(obj::GlassShard), 0);
        }
    }));
}

INSTANTIATE_TEST_SUITE_P(NearAndFar, PaneBreak, testing::Values(PaneCase{120, 144, 144}, PaneCase{300, 288, 0}));

// G toggles the readout only with both debug globals at 1.
TEST_F(ScenesRun, TheOverlaysKeyTogglesOnlyInTheDebugMode)
{
    struct Case
    {
        int allowed, keys;
        double after;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}, {1, 1, 0}};
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 2)
            return;
        const Self overlay = game::first(obj::DebugOverlay);
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay.real(var::overlay_shown), 0);
        EXPECT_EQ(overlay.text(var::debug_text), u"");
        for (const Case& c : cases) {
            global(glb::debug_allowed) = c.allowed;
            global(glb::debug_keys_enabled) = c.keys;
            runEvent(overlay, EventType::KeyRelease, 'G');
            EXPECT_EQ(overlay.real(var::overlay_shown), c.after) << c.allowed << c.keys;
        }
    }));
}

// Shown, the readout writes the first gunman's vspeed, gravity and x 20, 30 and 40 pixels above it
// and the Player's visible at its place, in font 0, white; hidden, nothing.
TEST_F(ScenesDrawRun, TheOverlayReadsTheGunmanAndThePlayer)
{
    struct Case
    {
        std::string name;
        int shown;
        bool gunman;
    };
    const Case cases[] = {{"hidden", 0, true}, {"no gunman", 1, false}, {"gunman", 1, true}};
    std::vector<DrawCase> draws;
    for (const Case& c : cases) {
        draws.push_back({c.name,
                         [c](Self) {
                             while (game::count(obj::BossGunman) > 0)
                                 gml::instance_destroy(game::first(obj::BossGunman).instance(), nullptr);
                             if (c.gunman) {
                                 const Self gunman = make(obj::BossGunman, 400, 300);
                                 gunman[builtin::vspeed] = 2.5;
                                 gunman[builtin::gravity] = 0.25;
                             }
                             const Self overlay = game::first(obj::DebugOverlay);
                             overlay[var::overlay_shown] = c.shown;
                             runEvent(overlay, EventType::Draw, 0);
                             overlay[var::overlay_shown] = 0;
                         },
                         [c](Self, const std::vector<vtest::Drawn>& drawn, const vtest::DrawState&,
                             const vtest::DrawState&) {
                             if (c.shown == 0) {
                                 EXPECT_TRUE(drawn.empty());
                                 return;
                             }
                             const Self me = player();
                             std::vector<vtest::Drawn> expected;
                             if (c.gunman) {
                                 // Drawn where it was made.
                                 constexpr double x = 400, y = 300;
                                 expected.push_back({.kind = vtest::Drawn::Kind::Text, .x1 = x, .y1 = y - 20, .text = u"vspeed: 2.5"});
                                 expected.push_back({.kind = vtest::Drawn::Kind::Text, .x1 = x, .y1 = y - 30, .text = u"gravity: 0.25"});
                                 expected.push_back({.kind = vtest::Drawn::Kind::Text, .x1 = x, .y1 = y - 40, .text = u"x: 400"});
                             }
                             expected.push_back({.kind = vtest::Drawn::Kind::Text, .x1 = me.real(builtin::x), .y1 = me.real(builtin::y), .text = u"1"});
                             ASSERT_EQ(drawn.size(), expected.size());
                             for (size_t n = 0; n < drawn.size(); ++n) {
                                 EXPECT_EQ(drawn[n].text, expected[n].text) << n;
                                 EXPECT_EQ(drawn[n].x1, expected[n].x1) << n;
                                 EXPECT_EQ(drawn[n].y1, expected[n].y1) << n;
                                 EXPECT_EQ(drawn[n].font, fnt::Font0) << n;
                                 EXPECT_EQ(drawn[n].color, 0xffffff) << n;
                                 EXPECT_EQ(drawn[n].alpha, 1) << n;
                             }
                         }});
    }
    ASSERT_TRUE(runDrawCases(draws));
}

} // namespace
