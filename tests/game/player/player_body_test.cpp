// The knock-down and the PlayerBody (falling sprite 204, 40 x 24, its box x - 18 to x + 17 and
// y - 23 to y; lying, 463, 40 x 20, the same box across and y - 15 to y) in room P1 (the floor's
// top at y 600), stepped by the runtime frame by frame.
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

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::PlayerRun;

constexpr int32_t kFloorPiece = 136; // "Normal floor", 64 x 16 from its top-left corner
constexpr int32_t kWallPiece = 70;   // "Wall", 16 x 64

std::string play(int32_t sound)
{
    return "play " + std::to_string(sound);
}

int count(const std::vector<std::string>& sounds, const std::string& sound)
{
    int n = 0;
    for (const std::string& s : sounds)
        n += s == sound;
    return n;
}

bool contains(const std::u16string& text, const std::u16string& part)
{
    return text.find(part) != std::u16string::npos;
}

TEST_F(PlayerRun, AKnockDownHidesThePlayerAndMakesOneBodyWithItsSpeeds)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        const Self me = player();
        if (frame != 1)
            return;
        make(obj::StairwellArrival, 100, 100);
        make(obj::OneShotEffect, 100, 100);
        me[builtin::hspeed] = 4;
        me[builtin::vspeed] = -2;
        game::player_knock_down(Self());
        EXPECT_EQ(game::global(glb::controls_locked).integer(), 1);
        EXPECT_EQ(game::global(glb::player_can_move).integer(), 0);
        EXPECT_EQ(game::global(glb::player_can_act).integer(), 0);
        EXPECT_EQ(game::global(glb::player_present).integer(), 0);
        EXPECT_EQ(me.integer(builtin::visible), 0);
        ASSERT_EQ(game::count(obj::PlayerBody), 1);
        const Self body = game::first(obj::PlayerBody);
        EXPECT_DOUBLE_EQ(body.real(builtin::x), me.real(builtin::x));
        EXPECT_DOUBLE_EQ(body.real(builtin::y), me.real(builtin::y));
        EXPECT_DOUBLE_EQ(body.real(builtin::hspeed), 2);
        EXPECT_DOUBLE_EQ(body.real(builtin::vspeed), -2);
        EXPECT_EQ(body.integer(var::spr_fall), spr::Sprite204);
        EXPECT_EQ(body.integer(var::body_active), 1);
        EXPECT_EQ(game::count(obj::StairwellArrival), 0);
        EXPECT_EQ(game::count(obj::OneShotEffect), 0);
        // A second knock-down (a remote shot at the hidden player) finds the body there.
        body[builtin::vspeed] = 7;
        game::player_knock_down(Self());
        EXPECT_EQ(game::count(obj::PlayerBody), 1);
        EXPECT_DOUBLE_EQ(body.real(builtin::vspeed), 7);
    }));
}

// Bodies placed for the cases: each is stepped until it rests, then removed.
TEST_F(PlayerRun, ABodyFallsLandsOnceSlidesOffOverhangsAndStopsUnderCeilings)
{
    struct Case
    {
        const char* what;
        double x;
        double y;
        double vspeed;
        int32_t sprite;       // the caller's sprite, or the falling one
        double pieceX;        // a floor piece at y 400 under the body; -1: none (the room's floor)
        int32_t spriteAfter;
        int thuds;
        double bottomAfter;
        const char16_t* logged;
        double hspeed = 0;
    };
    const Case cases[] = {
        {"onto the floor", 300, 500, 2, spr::Sprite204, -1, spr::Sprite463, 1, 599,
         u"Travelling down, presumably hitting floor. Gravity and speed zeroed.#"},
        {"onto the floor in a caller's sprite", 300, 500, 2, spr::Sprite749, -1, spr::Sprite749, 0, 599,
         u"Travelling down, presumably hitting floor."},
        // Lying on a piece whose right end is under the body's middle: slides off and falls to
        // the room's floor, where it lies.
        {"over a ledge on the right", 560, 399, 0, spr::Sprite463, 490, spr::Sprite463, 1, 599,
         u"But not under right side - move to there to fall off#"},
        {"over a ledge on the left", 520, 399, 0, spr::Sprite463, 526, spr::Sprite463, 1, 599,
         u"But not under left side - move to there to fall off#"},
        {"supported on both sides", 550, 399, 0, spr::Sprite463, 520, spr::Sprite463, 0, 399,
         u"We've stopped, check we're not overhanging#"},
        // Landing on a ledge's end with a run back over it, sliding off and landing again below:
        // the run ends as it slides off, or the fall carried the body into the ledge's end, the
        // search lifted it back on, and so for good.
        {"onto a ledge's right end, running back over it", 560, 380, 4, spr::Sprite204, 490, spr::Sprite463, 2,
         599, u"But not under right side - move to there to fall off#", -1},
        {"onto a ledge's left end, running back over it", 520, 380, 4, spr::Sprite204, 526, spr::Sprite463, 2,
         599, u"But not under left side - move to there to fall off#", 1},
    };
    size_t next = 0;
    Self body;
    Self piece;
    int started = 0;
    constexpr int kSteps = 90;
    ASSERT_TRUE(run(int(std::size(cases)) * kSteps + 2, [&](int frame) {
        if (next == std::size(cases) && !body)
            return;
        if (body && frame - started == kSteps) {
            const Case& c = cases[next - 1];
            SCOPED_TRACE(c.what);
            EXPECT_EQ(body.integer(builtin::sprite_index), c.spriteAfter);
            EXPECT_EQ(count(sounds, play(snd::Punch4)), c.thuds);
            EXPECT_DOUBLE_EQ(body.real(builtin::bbox_bottom), c.bottomAfter);
            EXPECT_DOUBLE_EQ(body.real(builtin::vspeed), 0);
            EXPECT_DOUBLE_EQ(body.real(builtin::gravity), 0);
            EXPECT_DOUBLE_EQ(body.real(builtin::friction), 0.2);
            EXPECT_TRUE(contains(body.text(var::debug_text_history), c.logged));
            // The hidden Player is carried with the body (its own gravity moves it on after).
            EXPECT_DOUBLE_EQ(player().real(builtin::x), body.real(builtin::x));
            EXPECT_NEAR(player().real(builtin::y), body.real(builtin::y), 1);
            // At rest the history no longer grows.
            EXPECT_EQ(body.text(var::debug_text), body.text(var::debug_text_prev));
            gml::destroyInstance(body.handle());
            if (piece)
                gml::destroyInstance(piece.handle());
            body = Self();
            piece = Self();
        }
        if (!body && next < std::size(cases)) {
            const Case& c = cases[next++];
            piece = c.pieceX >= 0 ? make(kFloorPiece, c.pieceX, 400) : Self();
            body = make(obj::PlayerBody, c.x, c.y);
            body[builtin::sprite_index] = game::sprite(c.sprite);
            body[builtin::vspeed] = c.vspeed;
            body[builtin::hspeed] = c.hspeed;
            body[builtin::gravity] = c.vspeed > 0 ? 0.3 : 0;
            sounds.clear();
            started = frame;
        }
    }));
}

// A body falling beside a wall, facing either way: it lands lying (463) where it fell, its box
// on the floor and clear of the wall, as the falling one was (a lying box reaching past the
// falling one's side into the wall would be pushed out or left stuck in it).
TEST_F(PlayerRun, ABodyLandsLyingWhereItFellBesideAWall)
{
    struct Case
    {
        const char* what;
        double facing;
        double x;
        double wallX; // a wall piece on the floor, touching the falling box's side
    };
    const Case cases[] = {
        {"facing right, the wall ahead", 1, 300, 318},
        {"facing left, the wall ahead", -1, 700, 667},
    };
    std::vector<Self> bodies;
    constexpr int kSteps = 60;
    ASSERT_TRUE(run(kSteps, [&](int frame) {
        if (frame == 1) {
            for (const Case& c : cases) {
                make(kWallPiece, c.wallX, 536);
                const Self body = make(obj::PlayerBody, c.x, 500);
                body[builtin::image_xscale] = c.facing;
                body[builtin::vspeed] = 2;
                body[builtin::gravity] = 0.3;
                bodies.push_back(body);
            }
        }
        if (frame != kSteps - 1)
            return;
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].what);
            const Self body = bodies[i];
            EXPECT_EQ(body.integer(builtin::sprite_index), spr::Sprite463);
            EXPECT_DOUBLE_EQ(body.real(builtin::x), cases[i].x);
            EXPECT_DOUBLE_EQ(body.real(builtin::bbox_bottom), 599);
            EXPECT_FALSE(gml::place_meeting(body.handle(), body.real(builtin::x), body.real(builtin::y),
                                            game::object(obj::SolidParent)));
        }
    }));
}

TEST_F(PlayerRun, ABodyInsideASolidIsSearchedOutAndLogsWhereFromAndTo)
{
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame == 1) {
            // A wall piece whose top row is the body's bottom row but one: two pixels up frees it.
            make(kWallPiece, 80, 49);
            make(obj::PlayerBody, 100, 50);
        }
        if (frame == 2) {
            const Self body = game::first(obj::PlayerBody);
            EXPECT_TRUE(contains(body.text(var::debug_text),
                                 u"Nearest free spot vertical, moved from 100,50 to 100,48#"
                                 u"Nearest free spot Horizontal, moved from 100,48 to 100,48#"));
            EXPECT_EQ(body.text(var::debug_text_history), u"#" + body.text(var::debug_text));
        }
    }));
}

TEST_F(PlayerRun, ABodyUnderACeilingLosesItsRiseAndAFrozenBodyOnlyCarriesThePlayer)
{
    ASSERT_TRUE(run(4, [&](int frame) {
        if (frame == 1) {
            make(kFloorPiece, 300, 400); // the underside at y 415
            const Self rising = make(obj::PlayerBody, 320, 440);
            rising[builtin::vspeed] = -5;
            const Self frozen = make(obj::PlayerBody, 700.4, 300.6);
            frozen[var::body_active] = 0;
        }
        if (frame == 2) {
            const Self rising = game::nth(obj::PlayerBody, 0);
            EXPECT_DOUBLE_EQ(rising.real(builtin::vspeed), 0);
            EXPECT_TRUE(contains(rising.text(var::debug_text), u"Vertical collision predicted#Traveling up, vspeed stopped#"));
            const Self frozen = game::nth(obj::PlayerBody, 1);
            EXPECT_DOUBLE_EQ(frozen.real(builtin::x), 700);
            EXPECT_DOUBLE_EQ(frozen.real(builtin::y), 301);
            EXPECT_EQ(frozen.text(var::debug_text), u"");
            EXPECT_EQ(frozen.text(var::debug_text_history), u"");
            // The later body's step runs last: the Player is at the frozen one.
            EXPECT_DOUBLE_EQ(player().real(builtin::x), 700);
        }
    }));
}

TEST_F(PlayerRun, ABodyRunningIntoAWindowBreaksItFirst)
{
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame == 1) {
            vtest::installStandIns();
            game::global(glb::glass_sound) = game::sound(snd::GlassBreak);
            make(obj::Window, 340, 536);
            const Self body = make(obj::PlayerBody, 320, 599);
            body[builtin::hspeed] = 4;
            sounds.clear();
        }
        if (frame == 2) {
            EXPECT_EQ(game::count(obj::Window), 0);
            EXPECT_EQ(count(sounds, play(snd::GlassBreak2)), 1);
            EXPECT_EQ(game::count(obj::SoundEvent), 1);
            EXPECT_GE(game::count(obj::GlassShard), 1);
        }
    }));
}

TEST_F(PlayerRun, TheHistoryKeepsItsNewestLinesWithinItsCap)
{
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame == 1) {
            const Self body = make(obj::PlayerBody, 300, 500);
            std::u16string old;
            for (int i = 0; old.size() < 70000; ++i)
                old += u"#line " + std::u16string(1, char16_t(u'a' + i % 26)) + u"#";
            body[var::debug_text_history] = old;
            body[builtin::vspeed] = 100; // a log next step
        }
        if (frame == 2) {
            const Self body = game::first(obj::PlayerBody);
            const std::u16string history = body.text(var::debug_text_history);
            EXPECT_LE(history.size(), 64u * 1024u);
            EXPECT_GT(history.size(), 64u * 1024u - 16u);
            // Whole lines dropped: the first one left is whole.
            EXPECT_TRUE(history[0] == u'#' || history.substr(0, 5) == u"line ");
            EXPECT_TRUE(contains(history, u"#Vertical collision predicted#"));
        }
    }));
}

} // namespace
