// The Player's draw and a preview dot's, recorded call by call in room P1 (the floor's top at y
// 600, the Player standing on it at x 320; view 640 x 480): each case sets the player up and runs
// its draw event directly.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/drawing/drawing_builtins.h"
#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "gml/maths.h"
#include "gml/value_builtins.h"
#include "gml/steam_statistics.h"
#include "names/test_names.h"
#include "tests/game/player/player_run.h"
#include "tests/game/player/stand_ins.h"
#include "tests/game/player/test_characters.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::PlayerRun;
using Kind = shell::DrawCall::Kind;

// Index of the alarm the cases treat as the shot's cooldown: -1 means none is running, while 0
// still counts as cooling down.
constexpr int32_t kCooldown = 10;
// Colours carry red in the lowest byte and blue in the highest, so 0x0000FF is pure red.
constexpr int32_t kRed = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

// One recorded call; the text of a text call is not kept.
struct Drawn
{
    Kind kind;
    // What this holds depends on the kind: the colour for a Color call, the alpha for an Alpha
    // call, and the sprite's own alpha for a Sprite call.
    double value;
    // A line uses both points; for a sprite the cases read only x1, y1, its position.
    double x1, y1, x2, y2;
    int32_t index, frame;
    double xscale, yscale, angle;
    int32_t blend;
};

// The recorder's bookkeeping: test code, not the game's state.
std::vector<Drawn> g_drawn;

// A plain function has nowhere of its own to keep the calls, hence the list at namespace scope.
void observe(const shell::DrawCall& call)
{
    // The order must match Drawn's fields: most are doubles, so two swapped ones would still
    // compile and the checks would compare the wrong numbers.
    g_drawn.push_back({call.kind, call.value, call.x1, call.y1, call.x2, call.y2, call.index, call.frame, call.xscale,
                       call.yscale, call.angle, call.blend});
}

// The calls of one draw event of the instance.
std::vector<Drawn> drawOf(Self self)
{
    // Emptied first, so that a case drawing several times gets just its latest draw's calls.
    g_drawn.clear();
    shell::installDrawObserver(&observe);
    PlayerRun::runEvent(self, EventType::Draw, 0);
    // Taken out again at once, so that draws the runtime makes between cases add nothing to the
    // list. The caller gets a copy, which the next drawOf leaves alone.
    shell::installDrawObserver(nullptr);
    return g_drawn;
}

// Keeps the order of drawing, so element 0 is the first call of that kind. The cases rely on this
// to tell the arm from the body.
std::vector<Drawn> only(const std::vector<Drawn>& drawn, Kind kind)
{
    std::vector<Drawn> kept;
    for (const Drawn& d : drawn)
        if (d.kind == kind)
            kept.push_back(d);
    return kept;
}

// Takes the same room coordinates as the player's x and y, so a case can place the mouse as an
// offset from the player.
void putMouse(double x, double y)
{
    gml::BuiltinGlobals::mouse_x.assign_real(x);
    gml::BuiltinGlobals::mouse_y.assign_real(y);
}

void clearAll(int32_t object)
{
    game::with(object, [](Self s) { gml::instance_destroy(s.instance(), s.instance()); });
}

// The player at rest in the aiming view with its walking-while-aiming pose, no cooldown, the
// mouse 300 px to the right.
void aimingAtRest(Self me)
{
    // The cases of a test share one room, so a wall, character or exit left from the case before
    // would stop the line or shift the body in this one.
    for (int32_t object : {obj::TestCharacter, obj::AimBlocker, obj::LevelExit})
        clearAll(object);
    game::first(obj::MenuController)[var::view_mode] = 3;
    game::global(glb::player_state) = u"Down";
    me[builtin::sprite_index] = game::sprite(spr::PlayerAimWalk);
    me[builtin::image_index] = 0;
    // Not zero on purpose: a draw that shows the aim sets it to 0, one that doesn't leaves 0.5,
    // and the cases tell the two apart by it.
    me[builtin::image_speed] = 0.5;
    me[var::facing] = 1;
    me[var::speech_text] = u"";
    me.alarm(kCooldown) = -1;
    me[var::aim_arm_sprite] = game::sprite(spr::AimArm);
    me[var::aim_arm_speed] = 0;
    me[var::aim_arm_frame] = 0;
    me[var::aim_arm_frames] = 1;
    // Level with the player, so the direction is 0 and an unblocked aim line ends at the player's
    // own y.
    putMouse(me.real(builtin::x) + 300, me.real(builtin::y));
}

// Runs a table of cases inside one room run. The Case type needs a `what` member, used to name the
// case in a failure message.
class Draws : public PlayerRun
{
protected:
    // One case a frame from frame 2, each from the player aiming at rest.
    template <typename Case> void eachCase(const std::vector<Case>& cases, const std::function<void(Self, const Case&)>& body)
    {
        // Case i runs in frame i + 2: six cases take frames 2 to 7 of a run of 8.
        ASSERT_TRUE(run(2 + int(cases.size()), [&](int frame) {
            if (frame == 1)
                vtest::installStandIns();
            if (frame < 2 || size_t(frame - 2) >= cases.size())
                return;
            const Self me = player();
            // Puts back only what aimingAtRest sets. Other state a case changes, such as the
            // recording flag or a preview dot, has to be undone by that case.
            aimingAtRest(me);
            SCOPED_TRACE(cases[size_t(frame - 2)].what);
            body(me, cases[size_t(frame - 2)]);
        }));
    }
};

TEST_F(Draws, TheAimIsShownOnceTheGunIsOutAndTheLineEndsAtTheFirstAimBlockerPixel)
{
    struct Case
    {
        const char* what;
        int32_t pose;
        // Fractional, since the limit is tested without rounding: 2.9 of the draw-gun pose shows
        // no aim, 3 does.
        double frame;
        bool wall;     // an AimBlocker 100 px right, a character behind it, one before it
        bool shown;
    };
    const std::vector<Case> cases = {
        {"the gun on its last frame", spr::PlayerDrawGun, 3, false, true},
        {"the gun still being drawn", spr::PlayerDrawGun, 2.9, false, false},
        {"walking while aiming", spr::PlayerAimWalk, 0, false, true},
        {"walking backward while aiming", spr::PlayerAimWalkBack, 5, false, true},
        {"standing", spr::PlayerStand, 0, false, false},
        {"a wall in the way", spr::PlayerAimWalk, 0, true, true},
    };
    eachCase<Case>(cases, [&](Self me, const Case& c) {
        me[builtin::sprite_index] = game::sprite(c.pose);
        me[builtin::image_index] = c.frame;
        const double x = me.real(builtin::x), y = me.real(builtin::y);
        Self before, behind;
        if (c.wall) {
            // Placed 40 above the player's y so that its area crosses the line, which runs from y
            // - 2 to y.
            gml::instance_create(x + 100, y - 40, gml::ObjectPointerTable[obj::AimBlocker]);
            before = vtest::character(obj::TestCharacter, x + 50, y + 10);
            behind = vtest::character(obj::TestCharacter, x + 200, y + 10);
        }
        const std::vector<Drawn> drawn = drawOf(me);
        const std::vector<Drawn> lines = only(drawn, Kind::Line);
        // The line's presence stands for the whole aim: without it the case ends after checking
        // that the animation speed was left alone.
        ASSERT_EQ(lines.size(), c.shown ? 1u : 0u);
        EXPECT_EQ(me.real(builtin::image_speed), c.shown ? 0 : 0.5);
        if (!c.shown)
            return;
        const Drawn& line = lines[0];
        EXPECT_EQ(line.x1, x);
        EXPECT_EQ(line.y1, y - 2);
        // Nothing in the way: room_width + room_height (1280 + 960) long.
        EXPECT_EQ(line.x2, c.wall ? x + 100 : x + gml::lengthdir_x(2240, 0));
        EXPECT_EQ(line.y2, y);
        // Red at a quarter, set before the line and left set after it.
        std::vector<Drawn> colours = only(drawn, Kind::Color), alphas = only(drawn, Kind::Alpha);
        ASSERT_EQ(colours.size(), 1u);
        ASSERT_EQ(alphas.size(), 1u);
        EXPECT_EQ(int32_t(colours[0].value), kRed);
        EXPECT_EQ(alphas[0].value, 0.25);
        if (c.wall) {
            EXPECT_EQ(before.real(var::aimed_at), 1);
            // Compared with 1 rather than 0, so it also holds if nothing has ever written the
            // variable for this character.
            EXPECT_NE(behind.real(var::aimed_at), 1);
            EXPECT_EQ(gml::steam_get_achievement(Value::from_string(u"Vellmark")).to_int(), 1);
        }
    });
}

TEST_F(Draws, TheArmFollowsTheMouseThroughTheCooldownAndRecoilsAfterAShot)
{
    struct Case
    {
        const char* what;
        // Offset from the player; a negative mouseDy is above. For 300, -100 the expected angle is
        // about 18 degrees, for -300, -100 about 162.
        double mouseDx, mouseDy;
        double cooldown; // alarm 10
    };
    const std::vector<Case> cases = {
        {"no cooldown, the mouse right", 300, -100, -1},
        {"no cooldown, the mouse left", -300, -100, -1},
        {"the cooldown, the mouse left", -300, 100, 5},
        {"the cooldown's last step", 300, 100, 0},
    };
    eachCase<Case>(cases, [&](Self me, const Case& c) {
        const double x = me.real(builtin::x), y = me.real(builtin::y);
        putMouse(x + c.mouseDx, y + c.mouseDy);
        // Has to follow the reset in eachCase, which sets this alarm to -1.
        me.alarm(kCooldown) = c.cooldown;
        const std::vector<Drawn> drawn = drawOf(me);
        // During the cooldown no line and nobody aimed at, but the player turns and the arm follows.
        EXPECT_EQ(only(drawn, Kind::Line).size(), c.cooldown == -1 ? 1u : 0u);
        const double facing = c.mouseDx < 0 ? -1 : 1;
        EXPECT_EQ(me.real(var::facing), facing);
        const std::vector<Drawn> sprites = only(drawn, Kind::Sprite);
        // The arm is drawn first and so lies under the body. Both are present with or without the
        // line.
        ASSERT_EQ(sprites.size(), 2u); // the arm, then the body
        const Drawn& arm = sprites[0];
        EXPECT_EQ(arm.index, spr::AimArm);
        EXPECT_EQ(arm.frame, 0);
        EXPECT_EQ(arm.x1, x);
        // The arm's height comes with the line: 3 above y with the mouse to the left, else 2.
        if (c.cooldown == -1) {
            EXPECT_EQ(arm.y1, y - (c.mouseDx < 0 ? 3 : 2));
        }
        EXPECT_EQ(arm.xscale, 1);
        // The arm is already turned by the full angle, so facing left it is flipped top to bottom
        // to stay upright; a flip in x would point it away from the mouse. The body, not rotated,
        // is flipped in x instead.
        EXPECT_EQ(arm.yscale, facing);
        // Measured from the player's x, y and not from the arm's drawn position 2 or 3 pixels
        // higher.
        EXPECT_EQ(arm.angle, gml::point_direction(x, y, x + c.mouseDx, y + c.mouseDy));
        EXPECT_EQ(arm.blend, kWhite);
        EXPECT_EQ(arm.value, 1);
        EXPECT_EQ(only(drawn, Kind::Sprite)[1].xscale, facing);
    });
}

TEST_F(Draws, AfterAShotTheArmRecoilsAtFourTenthsAFrameUntilFrameThree)
{
    struct Case
    {
        const char* what;
    };
    eachCase<Case>({{"a shot"}}, [&](Self me, const Case&) {
        std::vector<std::pair<int32_t, int32_t>> arms;
        // The first draws after the shot restart the recoil (alarm 10 at 15, then 14).
        for (double cooldown : {15, 14, 13, 12, 11, 10, 9, 8, 7, 6}) {
            me.alarm(kCooldown) = cooldown;
            const Drawn arm = only(drawOf(me), Kind::Sprite)[0];
            arms.emplace_back(arm.index, arm.frame);
        }
        const int32_t recoil = spr::AimArmRecoil, hold = spr::AimArm;
        // Cooldowns 15 and 14 both draw frame 0. From 13 on the position grows by 0.4: 0.4, 0.8,
        // 1.2, 1.6, 2.0, 2.4, 2.8, drawn as 0, 0, 1, 1, 2, 2, 2. At cooldown 6 it would be 3.2,
        // past the limit of 3, so the holding arm returns.
        const std::vector<std::pair<int32_t, int32_t>> expected = {
            {recoil, 0}, {recoil, 0}, {recoil, 0}, {recoil, 0}, {recoil, 1},
            {recoil, 1}, {recoil, 2}, {recoil, 2}, {recoil, 2}, {hold, 0}};
        EXPECT_EQ(arms, expected);
    });
}

TEST_F(Draws, TheBodyFacesTurnsBlackInTheDedaziravViewAndStepsDownTheSubwayStairs)
{
    struct Case
    {
        const char* what;
        double facing;
        double view;
        double pastStairs; // x past the exit's stair start; NAN: no exit
        const char16_t* state;
        double dy;         // the body drawn that much lower
    };
    // The drop moves in steps: 44 past still gives 40, and 45 gives 45. It applies in the "Down"
    // and "Picking Self Up" states but not in "None", even at the same spot.
    const std::vector<Case> cases = {
        {"facing right", 1, 1, NAN, u"Down", 0},
        {"facing left", -1, 1, NAN, u"Down", 0},
        {"the Dedazirav view", 1, 2, NAN, u"Down", 0},
        {"40 past the stairs", 1, 1, 40, u"Down", 40},
        {"44 past the stairs", 1, 1, 44, u"Down", 40},
        {"45 past the stairs", 1, 1, 45, u"Down", 45},
        {"getting up past the stairs", 1, 1, 45, u"Picking Self Up", 45},
        {"in the air past the stairs", 1, 1, 45, u"None", 0},
        {"on the stair start", 1, 1, 0, u"Down", 0},
    };
    eachCase<Case>(cases, [&](Self me, const Case& c) {
        // Views 1 and 2, unlike the aiming view 3 left by the reset, draw no arm, so the body is
        // the sole sprite.
        game::first(obj::MenuController)[var::view_mode] = c.view;
        me[builtin::sprite_index] = game::sprite(spr::PlayerStand);
        me[var::facing] = c.facing;
        game::global(glb::player_state) = c.state;
        const double y = me.real(builtin::y);
        if (!std::isnan(c.pastStairs)) {
            const Self exit = Self::of(gml::instance_create(100, y - 20, gml::ObjectPointerTable[obj::LevelExit]));
            // The stairs start 34 right of the exit's left edge. Reading the edge from the
            // instance keeps the case independent of where the sprite's origin lies.
            me[builtin::x] = exit.real(builtin::bbox_left) + 34 + c.pastStairs;
        }
        // Read after the move above, since the body is expected at the new x.
        const double x = me.real(builtin::x);
        const std::vector<Drawn> sprites = only(drawOf(me), Kind::Sprite);
        ASSERT_EQ(sprites.size(), 1u);
        const Drawn& body = sprites[0];
        EXPECT_EQ(body.index, spr::PlayerStand);
        // A body mirrored to face left is drawn one pixel further right; the facing itself is in
        // xscale.
        EXPECT_EQ(body.x1, x + (c.facing == -1 ? 1 : 0));
        EXPECT_EQ(body.y1, y + c.dy);
        EXPECT_EQ(body.xscale, c.facing);
        EXPECT_EQ(body.angle, 0);
        EXPECT_EQ(body.blend, c.view == 2 ? kBlack : kWhite);
        EXPECT_EQ(body.value, 1);
        // The drop is also kept on the player. The reset doesn't clear it, so the "None" row,
        // coming after one with 45, shows that the draw writes 0 back.
        EXPECT_EQ(me.real(var::draw_dy), c.dy);
    });
}

TEST_F(Draws, TheSpeechBoxAndTheRecordingMarkerComeAfterTheBody)
{
    struct Case
    {
        const char* what;
        const char16_t* speech;
        double recording;
    };
    const std::vector<Case> cases = {
        {"neither", u"", 0},
        {"a speech", u"Hello.", 0},
        {"recording", u"", 1},
    };
    eachCase<Case>(cases, [&](Self me, const Case& c) {
        game::first(obj::MenuController)[var::view_mode] = 1;
        me[var::speech_text] = c.speech;
        game::global(glb::replay_recording) = c.recording;
        vtest::textBoxes().clear();
        const std::vector<Drawn> sprites = only(drawOf(me), Kind::Sprite);
        if (std::u16string(c.speech).empty())
            EXPECT_TRUE(vtest::textBoxes().empty());
        else
            EXPECT_EQ(vtest::textBoxes(), std::vector<std::string>{std::to_string(me.id()) + " Hello."});
        ASSERT_EQ(sprites.size(), c.recording == 1 ? 2u : 1u);
        if (c.recording != 1)
            return;
        const double viewX = game::Var(gml::BuiltinGlobals::view_xview)[0].real();
        const double viewY = game::Var(gml::BuiltinGlobals::view_yview)[0].real();
        EXPECT_EQ(sprites[1].index, spr::ReplayMarker);
        // Relative to the view, not the room: 32 in from the right edge of the 640 wide view and
        // 32 down from its top, wherever the view has scrolled.
        EXPECT_EQ(sprites[1].x1, viewX + 640 - 32);
        EXPECT_EQ(sprites[1].y1, viewY + 32);
        // The reset before a case doesn't touch this flag, so it is turned off here.
        game::global(glb::replay_recording) = 0;
    });
}

TEST_F(Draws, APreviewDotDrawsItsSpriteInItsOwnColourAndAlpha)
{
    struct Case
    {
        const char* what;
    };
    eachCase<Case>({{"a blue dot at half"}}, [&](Self, const Case&) {
        const Self dot = Self::of(gml::instance_create(50, 60, gml::ObjectPointerTable[obj::DrawHelper10]));
        dot[var::dot_color] = gml::make_color_rgb(120, 170, 255);
        dot[var::dot_alpha] = 0.5;
        // The frame and the scale of 3 are set to show that the draw ignores them: frame 0 at
        // scale 1 is expected below.
        dot[builtin::image_index] = 1;
        dot[builtin::image_xscale] = 3;
        const std::vector<Drawn> drawn = drawOf(dot);
        // Exactly one call: colour and alpha travel with the sprite call, with no separate Color
        // or Alpha call that would stay set for later draws.
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].index, 408);
        EXPECT_EQ(drawn[0].frame, 0);
        EXPECT_EQ(drawn[0].x1, 50);
        EXPECT_EQ(drawn[0].y1, 60);
        EXPECT_EQ(drawn[0].xscale, 1);
        EXPECT_EQ(drawn[0].yscale, 1);
        EXPECT_EQ(drawn[0].angle, 0);
        // The packed form of 120, 170, 255: blue times 65536, green times 256, plus red, which
        // makes 16755320.
        EXPECT_EQ(drawn[0].blend, 255 * 65536 + 170 * 256 + 120);
        EXPECT_EQ(drawn[0].value, 0.5);
        // Preview dots aren't among the objects aimingAtRest clears.
        clearAll(obj::DrawHelper10);
    });
}

} // namespace
