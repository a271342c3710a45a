// The pin, the punch, getting off, the Player touching a character and the pinned pair losing its
// floor, in room P1 (the floor's top at y 600) with characters made for each case (Guards, whose
// events the player's runs leave empty, and the test character).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/player/character.h"
#include "game/player/player.h"
#include "gml/globals.h"
#include "gml/steam_statistics.h"
#include "names/test_names.h"
#include "tests/game/player/player_run.h"
#include "tests/game/player/stand_ins.h"
#include "tests/game/player/test_characters.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::character;
using vtest::PlayerRun;

// Goes to press as a plain number. It is not the character code of the letter D, which would be
// 68.
constexpr uint32_t kKeyD = 30;
constexpr int32_t kWallPiece = 70; // "Wall", 16 x 64 from its top-left corner

// Takes an index into the object table and looks up the object there, so callers pass the obj
// constants. The new instance comes back as a Self, through which a case can set its variables.
Self place(int32_t object, double x, double y)
{
    return Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[object]));
}

// Each instance is destroyed as both self and other of its own call. With none in the room the
// body does not run, so this can be called whether or not a case placed anything.
void clearAll(int32_t object)
{
    game::with(object, [](Self s) { gml::instance_destroy(s.instance(), s.instance()); });
}

// Cases share one room and run one after another in the same frame, so what one leaves would be
// touched or counted by the next. An object that a new case places, or makes the code under test
// create, belongs in this list. The Player and the results are not in it, so cases reset those by
// hand.
void clearCharacters()
{
    for (int32_t object : {obj::Guard, obj::TestCharacter, obj::OneShotEffect554, obj::BossCharacter,
                           obj::GlassCeilingBreaker, obj::Wall, obj::TutorialHint469})
        clearAll(object);
}

// Returns a copy of the text, so the comparisons with char16_t literals compare contents and not
// addresses.
std::u16string stateNow()
{
    return game::global(glb::player_state).text();
}

// Resets the second move state too, so that a case starts from the named state alone and not from
// a mix with what the case before it left.
void setState(const char16_t* state)
{
    game::global(glb::player_state) = state;
    game::global(glb::player_move_state2) = u"None";
}

// Holds the witness count and the punch limit. It is looked up anew at each call, and the same
// instance serves every case, so a count must be zeroed before a case that checks it.
Self results()
{
    return game::first(obj::MissionResults);
}

// The player in the air at (x, y) with these speeds, standing pose, facing right.
void airborne(Self me, double x, double y, double hspeed, double vspeed)
{
    // The sprite comes first because the bounding box follows from sprite and position, and
    // several cases compare box edges.
    me[builtin::sprite_index] = game::sprite(spr::PlayerStand);
    me[builtin::x] = x;
    me[builtin::y] = y;
    me[builtin::hspeed] = hspeed;
    me[builtin::vspeed] = vspeed;
    me[builtin::gravity] = 0.3;
    me[var::facing] = 1;
    // A pin leaves the state at Pinned and player_can_move at 0, so these are put back for the
    // next case. Anything a case wants different, such as another state, facing or locked
    // controls, has to be set after this call. Alarms and pinned_guard are not reset here.
    setState(u"None");
    game::global(glb::player_can_move) = 1;
    game::global(glb::controls_locked) = 0;
}

// Fixes the values that the pin reads, so the expected numbers below do not depend on what the
// room set up: 19 comes back in alarm 2, 0.5 in decel, 0.1 as the image speed of both, 6 is the
// speed for breaking glass and 0.3 the gravity of a falling pair.
void pinValues(Self me)
{
    me[var::punch_click_steps] = 19;
    me[var::pin_decel] = 0.5;
    me[var::pin_image_speed] = 0.1;
    game::global(glb::glass_break_vspeed) = 6;
    game::global(glb::gravity_step) = 0.3;
}

// player_pin_guard takes only the Player and finds its guard through the global, so the id must be
// stored before the call.
void pin(Self me, Self guard)
{
    game::global(glb::pinned_guard) = guard.id();
    game::player_pin_guard(me);
}

// Each case pins a new guard and checks both sides of the pair. The guard that is off its feet
// must leave every checked value as it was, while the others end at the same floored position and
// differ only in whether the pair keeps falling.
TEST_F(PlayerRun, APinStopsBothOnTheGuardsFlooredOriginAndCountsTheWitnessOnce)
{
    struct Case
    {
        const char* name;
        int onFeet;
        bool glass;
        double vspeed;
        bool pinned;
        bool broke;
    };
    const Case cases[] = {
        {"off its feet: nothing", 0, false, 3, false, false},
        {"on a floor", 1, false, 3, true, false},
        {"over glass, falling fast", 1, true, 7, true, true},
        {"over glass, falling slowly", 1, true, 6, true, false},
    };
    // The callback acts in one frame only and calls the game functions directly, so no game step
    // runs between the cases and the values checked are exactly what the calls left.
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        const Self me = player();
        pinValues(me);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            results()[var::witness_count] = 0;
            airborne(me, 290, 560, 3, c.vspeed);
            // A value that the pin overwrites with 19, so the case without a pin can show that the
            // alarm was left alone.
            me.alarm(2) = -1;
            // The fractions tell flooring from rounding: 300.7 and 598.6 must give 300 and 598,
            // where rounding would give 301 and 599.
            const Self guard = character(obj::Guard, 300.7, 598.6);
            guard[var::on_feet] = c.onFeet;
            guard[builtin::hspeed] = 1;
            // Put at 599.5, between the guard's origin at 598.6 and the floor's top at 600, so
            // that the pair meets the glass before the floor.
            if (c.glass)
                place(obj::GlassCeilingBreaker, 270, 599.5);
            pin(me, guard);
            EXPECT_EQ(results().integer(var::witness_count), c.pinned ? 1 : 0);
            if (!c.pinned) {
                EXPECT_EQ(stateNow(), u"None");
                EXPECT_EQ(guard.text(var::state), u"Guarding");
                EXPECT_EQ(guard.integer(var::knockdown_counted), 0);
                EXPECT_DOUBLE_EQ(me.real(builtin::hspeed), 3);
                EXPECT_EQ(me.alarm(2).integer(), -1);
                clearCharacters();
                continue;
            }
            EXPECT_EQ(me.alarm(2).integer(), 19);
            EXPECT_DOUBLE_EQ(guard.real(builtin::hspeed), 0);
            // The guard stops dead but the Player keeps 2.4 of his 3. With a wanted speed of 0 and
            // a decel of 0.5, that rest is a slide meant to run out.
            EXPECT_DOUBLE_EQ(me.real(builtin::hspeed), 2.4);
            EXPECT_DOUBLE_EQ(me.real(var::wanted_hspeed), 0);
            EXPECT_DOUBLE_EQ(me.real(var::decel), 0.5);
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::Sprite201);
            EXPECT_DOUBLE_EQ(me.real(builtin::image_speed), 0.1);
            EXPECT_EQ(guard.integer(var::spr_after_stun), spr::GuardStand);
            EXPECT_EQ(guard.integer(builtin::sprite_index), spr::Sprite465);
            EXPECT_DOUBLE_EQ(guard.real(builtin::image_speed), 0.1);
            // The Player faces right (1), so the guard is turned the opposite way.
            EXPECT_DOUBLE_EQ(guard.real(builtin::image_xscale), -1);
            EXPECT_DOUBLE_EQ(me.real(builtin::x), 300);
            EXPECT_DOUBLE_EQ(me.real(builtin::y), 598);
            // The glass goes only above the limit of 6: a fall at 7 breaks it, a fall at exactly 6
            // is held by it.
            EXPECT_EQ(game::count(obj::GlassCeilingBreaker), c.glass && !c.broke ? 1 : 0);
            if (c.broke) {
                // Through broken glass the pair falls on, and both need the same vertical speed or
                // they would drift apart. On a floor or whole glass, speed and gravity drop to 0
                // instead.
                EXPECT_GT(me.real(builtin::vspeed), 0);
                EXPECT_DOUBLE_EQ(guard.real(builtin::vspeed), me.real(builtin::vspeed));
                EXPECT_DOUBLE_EQ(me.real(builtin::gravity), 0.3);
            } else {
                EXPECT_DOUBLE_EQ(me.real(builtin::vspeed), 0);
                EXPECT_DOUBLE_EQ(me.real(builtin::gravity), 0);
                EXPECT_DOUBLE_EQ(guard.real(builtin::vspeed), 0);
            }
            EXPECT_EQ(stateNow(), u"Pinned");
            EXPECT_EQ(game::global(glb::player_can_move).integer(), 0);
            EXPECT_EQ(guard.text(var::state), u"Pinned");
            EXPECT_EQ(guard.integer(var::on_feet), 0);
            // Pinned again (on its feet once more) and left: still one witness.
            guard[var::on_feet] = 1;
            // Without on_feet back at 1 this call would do nothing, as in the first case, and the
            // check on the count would prove nothing.
            pin(me, guard);
            game::player_leave_pinned_guard(me, Value::from_string(u"Up"));
            EXPECT_EQ(results().integer(var::witness_count), 1);
            clearCharacters();
        }
    }));
}

// A guard pinned by either side of the room: the pinning pose reaches further than his box, so the
// pair moves in by what it would reach past the side (standing there, nothing frees the Player),
// the Player still on the guard's origin; the run the pin leaves him ends at the side.
TEST_F(PlayerRun, APinByTheRoomsSideKeepsThePairInside)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        const Self me = player();
        pinValues(me);
        // The last column inside the room is one less than its width, which is what bbox_right is
        // compared with.
        const double right = gml::BuiltinGlobals::room_width.to_real() - 1, left = game::room_left_side();
        for (const double side : {1.0, -1.0}) {
            SCOPED_TRACE(side > 0 ? "the right side" : "the left side");
            // Only 8 pixels from the side, closer than the pinning pose reaches. The Player starts
            // 10 pixels further in and moves at 3 towards the side, so at the right side he comes
            // from right - 18.
            const double guardX = side > 0 ? right - 8 : left + 8;
            airborne(me, guardX - side * 10, 560, side * 3, 3);
            // Must follow airborne, which turns him to the right.
            me[var::facing] = side;
            const Self guard = character(obj::Guard, guardX, 598.6);
            guard[var::on_feet] = 1;
            pin(me, guard);
            EXPECT_EQ(stateNow(), u"Pinned");
            EXPECT_LE(me.real(builtin::bbox_right), right);
            EXPECT_GE(me.real(builtin::bbox_left), left);
            EXPECT_EQ(me.real(builtin::x), guard.real(builtin::x));
            // An exact touch, not just being inside, shows that the pair moved by the overlap and
            // no further.
            EXPECT_TRUE(side > 0 ? me.real(builtin::bbox_right) == right : me.real(builtin::bbox_left) == left);
            // In the open room a run of 3 leaves 2.4. Here that rest would carry him out through
            // the side, so it must be 0.
            EXPECT_EQ(me.real(builtin::hspeed), 0);
            clearCharacters();
        }
    }));
}

// Runs the same eleven punches on a guard and then on the boss. The limit is 10, so punches 1 to 9
// leave the victim unconscious, the tenth kills, and the eleventh shows that hitting a body counts
// no second kill.
TEST_F(PlayerRun, PunchesKnockOutUntilTheLimitKillsAndTheBossEarnsItsAchievements)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        vtest::installStandIns();
        const Self me = player();
        pinValues(me);
        const int32_t punchSounds[] = {snd::Punch1, snd::Punch2, snd::Punch3, snd::Punch4};
        // Filled in a fixed order, so that a random pick from the array gives a known sound once
        // the random sequence is reset.
        for (uint32_t n = 0; n < 4; ++n)
            game::global(glb::punch_sounds)[n] = game::sound(punchSounds[n]);
        for (const char16_t* kind : {u"Guard", u"Brannock"}) {
            // One side is a std::u16string, so this compares the text and not two pointers.
            const bool boss = kind == std::u16string(u"Brannock");
            SCOPED_TRACE(boss ? "the boss" : "a guard");
            // Achievements outlast the instances, so both are cleared for each kind. Otherwise one
            // already earned would make the expected 0 of the guard's punches fail.
            for (const char16_t* name : {u"BrannockPunch", u"BrannockPunchDeath"})
                gml::steam_clear_achievement(Value::from_string(name));
            results()[var::punch_limit] = 10;
            const Self hint = place(obj::TutorialHint469, 0, 0);
            const Self bossCharacter = place(obj::BossCharacter, 0, 0);
            // A separate instance from the one being punched, which is a Guard object of kind
            // Brannock. It should notice the attack and make its remark only in the boss's round.
            bossCharacter[var::boss_attacked] = 0;
            airborne(me, 300, 560, 0, 3);
            const Self guard = character(obj::Guard, 300, 599, kind);
            pin(me, guard);
            // Comes after the pin, so that sounds or random draws of the pin do not shift the
            // sequence and the first entries recorded belong to the punches.
            resetRandom();
            sounds.clear();
            vtest::noisesFaced().clear();
            for (int punch = 1; punch <= 11; ++punch) {
                SCOPED_TRACE("punch " + std::to_string(punch));
                if (punch == 1) {
                    // The punch and the pose's rest on frame 0 when alarm 3 runs out.
                    game::player_punch_pinned_guard(me);
                    EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerPunch);
                    EXPECT_DOUBLE_EQ(me.real(builtin::image_index), 1);
                    EXPECT_DOUBLE_EQ(me.real(builtin::image_speed), 0.5);
                    EXPECT_EQ(me.alarm(3).integer(), 6);
                    EXPECT_EQ(guard.integer(builtin::sprite_index), spr::GuardPinned);
                    EXPECT_DOUBLE_EQ(guard.real(builtin::image_index), 1);
                    EXPECT_DOUBLE_EQ(guard.real(builtin::image_speed), 0.5);
                    EXPECT_EQ(hint.integer(builtin::visible), 0);
                    // Called directly instead of letting the 6 steps of alarm 3 pass, since no
                    // step runs inside this callback.
                    game::player_punch_pose_alarm(me, me);
                    EXPECT_DOUBLE_EQ(me.real(builtin::image_index), 0);
                    EXPECT_DOUBLE_EQ(me.real(builtin::image_speed), 0);
                } else {
                    game::player_punch_pinned_guard(me);
                }
                EXPECT_EQ(guard.integer(var::punch_count), punch);
                EXPECT_EQ(guard.text(var::state), punch < 10 ? u"Unconscious" : u"Dead");
                // The kill count is not reset between the two kinds. The guard's round ends at 1,
                // so the boss's round starts at 1 and ends at 2, which is why int(boss) is the
                // base.
                EXPECT_EQ(game::global(glb::kill_count).integer(), punch < 10 ? int(boss) : int(boss) + 1);
                EXPECT_EQ(gml::steam_get_achievement(Value::from_string(u"BrannockPunch")).to_int(), int(boss));
                // The first achievement comes with the first punch, this one only with the killing
                // tenth, and neither for a common guard.
                EXPECT_EQ(gml::steam_get_achievement(Value::from_string(u"BrannockPunchDeath")).to_int(),
                          int(boss && punch >= 10));
            }
            // Even dead, the victim stays an instance while the Player is still on it. It is
            // getting off that removes it.
            EXPECT_TRUE(gml::instance_exists(guard.handle()));
            EXPECT_EQ(game::count(obj::OneShotEffect554), 1);
            EXPECT_EQ(bossCharacter.integer(var::boss_attacked), int(boss));
            EXPECT_EQ(bossCharacter.text(var::remark), boss ? u"Such a punchable face." : u"");
            std::vector<std::string> punchesHeard;
            for (const std::string& sound : sounds)
                if (sound.rfind("play 1", 0) == 0 && sound != "play 120")
                    punchesHeard.push_back(sound);
            // Keeps begin() + 3 inside the vector. A failed ASSERT here returns from the callback
            // only, not from the test.
            ASSERT_GE(punchesHeard.size(), 3u);
            EXPECT_EQ(std::vector<std::string>(punchesHeard.begin(), punchesHeard.begin() + 3),
                      (std::vector<std::string>{"play 12", "play 14", "play 12"}));
            // One noise for each of the eleven punches, so hitting an unconscious or dead victim
            // is still heard. The first two numbers of the entry are the pair's position, 300 and
            // 599.
            ASSERT_EQ(vtest::noisesFaced().size(), 11u);
            EXPECT_EQ(vtest::noisesFaced()[0], "300 599 200");
            clearCharacters();
        }
    }));
}

// Three outcomes are told apart: a pinned guard gets up stunned, a punched one is replaced by an
// effect, and a guard that no longer exists leaves the Player in his pinned state with only the
// direction stored.
TEST_F(PlayerRun, GettingOffLeavesAStunnedGuardOrABodyAndStandsOrJumps)
{
    struct Case
    {
        const char* name;
        const char16_t* direction;
        bool punched;
        bool gone;
    };
    const Case cases[] = {
        {"up from a pinned guard", u"Up", false, false},
        {"right from a pinned guard", u"Right", false, false},
        {"left from a punched guard", u"Left", true, false},
        {"up from a punched guard", u"Up", true, false},
        {"the guard gone", u"Right", false, true},
    };
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        const Self me = player();
        pinValues(me);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            airborne(me, 300, 560, 0, 3);
            const Self guard = character(obj::Guard, 300, 599);
            pin(me, guard);
            // Set after the pin, so that the cleared text and the restored gravity of 0.3 can only
            // come from getting off.
            me[var::speech_text] = u"Hey";
            me[builtin::gravity] = 0;
            if (c.punched)
                guard[var::state] = u"Unconscious";
            // pinned_guard still holds the id of the destroyed instance, so the code has to cope
            // with an id that finds nothing.
            if (c.gone)
                gml::instance_destroy(guard.instance(), guard.instance());
            // Taken in the pinning pose. The standing sprite may have another box around its
            // origin, so the checks compare edges and not x and y.
            const double left = me.real(builtin::bbox_left);
            const double bottom = me.real(builtin::bbox_bottom);
            game::player_leave_pinned_guard(me, Value::from_string(c.direction));
            EXPECT_EQ(me.text(var::leave_direction), c.direction);
            if (c.gone) {
                EXPECT_EQ(stateNow(), u"Pinned");
                EXPECT_DOUBLE_EQ(me.real(builtin::gravity), 0);
                EXPECT_EQ(me.text(var::speech_text), u"Hey");
                clearCharacters();
                continue;
            }
            if (c.punched) {
                EXPECT_FALSE(gml::instance_exists(guard.handle()));
                EXPECT_EQ(game::count(obj::OneShotEffect554), 1);
            } else {
                EXPECT_EQ(guard.text(var::state), u"Stunned");
                EXPECT_EQ(guard.integer(var::stun_timer), 60);
                // The height the guard was made at, 599.
                EXPECT_EQ(guard.integer(var::target_y), 599);
                EXPECT_EQ(me.text(var::speech_text), u"");
            }
            EXPECT_DOUBLE_EQ(me.real(builtin::gravity), 0.3);
            if (c.direction == std::u16string(u"Up")) {
                // The pin put the Player on the guard's origin at 599, and Up lifts him by 10 to
                // 589. The state stays Pinned at this point, unlike the sideways exits, which end
                // in Down with control returned.
                EXPECT_DOUBLE_EQ(me.real(builtin::y), 589);
                EXPECT_EQ(stateNow(), u"Pinned");
            } else {
                EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand);
                EXPECT_DOUBLE_EQ(me.real(builtin::bbox_left), left);
                EXPECT_DOUBLE_EQ(me.real(builtin::bbox_bottom), bottom);
                EXPECT_EQ(stateNow(), u"Down");
                EXPECT_EQ(game::global(glb::player_can_move).integer(), 1);
            }
            clearCharacters();
        }
    }));
}

// The outcome depends on the Player's state and speed and on the character's kind and state.
// Enforcers react to speed: 4.9 causes panic even from the air, while 5 in either direction makes
// them stagger. Others panic when met on a floor and are pinned from the air.
TEST_F(PlayerRun, TouchingACharacterBumpsStaggersOrPouncesThenPushesClear)
{
    enum class Then
    {
        Nothing,
        Remembered, // only pinned_guard
        Panic,
        Stagger,
        Pin,
        // The character is remembered and the Player pushed clear as after a bump, but its state
        // stays what it was.
        NoPin,
    };
    struct Case
    {
        const char* name;
        const char16_t* state;
        const char16_t* kind;
        double hspeed;
        double scale; // the character's
        int onFeet;
        int locked;
        const char16_t* characterState;
        Then then;
        // The sprite depends on whether the Player runs the way the character faces: with scale 1,
        // a speed of 5 gives Sprite464 and -5 gives Sprite465. It is 0 and unread for the other
        // outcomes.
        int32_t sprite; // a staggering Enforcer's
    };
    const Case cases[] = {
        {"off its feet", u"None", u"Guard", 3, 1, 0, 0, u"Guarding", Then::Nothing, 0},
        {"controls locked", u"None", u"Guard", 3, 1, 1, 1, u"Guarding", Then::Nothing, 0},
        {"in an elevator", u"Elevator", u"Guard", 3, 1, 1, 0, u"Guarding", Then::Nothing, 0},
        {"pinning", u"Pinned", u"Guard", 3, 1, 1, 0, u"Guarding", Then::Nothing, 0},
        {"on a floor", u"Down", u"Guard", 3, 1, 1, 0, u"Guarding", Then::Panic, 0},
        {"an Enforcer at 4.9", u"None", u"Enforcer", 4.9, 1, 1, 0, u"Guarding", Then::Panic, 0},
        {"an Enforcer at 5, its way", u"None", u"Enforcer", 5, 1, 1, 0, u"Guarding", Then::Stagger, spr::Sprite464},
        {"an Enforcer at -5, against", u"Down", u"Enforcer", -5, 1, 1, 0, u"Guarding", Then::Stagger,
         spr::Sprite465},
        {"from the air", u"None", u"Guard", 3, 1, 1, 0, u"Guarding", Then::Pin, 0},
        {"from the air, stunned", u"None", u"Guard", 3, 1, 1, 0, u"Stunned", Then::NoPin, 0},
        {"the boss on a floor", u"Down", u"Brannock", 3, 1, 1, 0, u"Guarding", Then::Remembered, 0},
        {"the boss from the air", u"None", u"Brannock", 3, 1, 1, 0, u"Guarding", Then::Pin, 0},
    };
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        vtest::installStandIns();
        const Self me = player();
        pinValues(me);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The test character stands 4 pixels to the player's right, overlapping it.
            airborne(me, 300, 599, c.hspeed, 0);
            // These come after airborne, which would set the state back to None and unlock the
            // controls.
            setState(c.state);
            game::global(glb::controls_locked) = c.locked;
            // No instance id, so an untouched character can be told from one that was stored.
            game::global(glb::pinned_guard) = -1;
            vtest::panicked().clear();
            const Self other = character(obj::TestCharacter, 304, 599, c.kind);
            other[var::on_feet] = c.onFeet;
            other[var::state] = c.characterState;
            other[builtin::image_xscale] = c.scale;
            game::player_character_collision(me, other);
            const bool touched = c.then != Then::Nothing;
            EXPECT_EQ(game::global(glb::pinned_guard).integer(), touched ? other.id() : -1);
            // Compares the whole list, so a second panic of the same character or a panic in
            // another outcome fails as well.
            EXPECT_EQ(vtest::panicked(), c.then == Then::Panic ? std::vector<int32_t>{other.id()} : std::vector<int32_t>{});
            const bool pinned = c.then == Then::Pin;
            EXPECT_EQ(other.text(var::state), pinned                 ? u"Pinned"
                                              : c.then == Then::Stagger ? u"Stagger"
                                                                        : c.characterState);
            switch (c.then) {
            case Then::Panic:
                EXPECT_DOUBLE_EQ(me.real(builtin::hspeed), 0);
                break;
            case Then::Stagger:
                EXPECT_DOUBLE_EQ(other.real(builtin::hspeed), c.hspeed);
                // The staggering character takes the full speed and the Player keeps a tenth: 5
                // leaves him 0.5, and -5 leaves him -0.5.
                EXPECT_DOUBLE_EQ(me.real(builtin::hspeed), c.hspeed * 0.1);
                EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerPinFall);
                EXPECT_EQ(other.integer(builtin::sprite_index), c.sprite);
                EXPECT_DOUBLE_EQ(other.real(builtin::image_speed), 0.4);
                EXPECT_EQ(other.integer(var::on_feet), 0);
                break;
            default:
                break;
            }
            // Pushed 2 pixels clear (away from the character, on its left) unless nothing happened,
            // the boss was only remembered or the pin holds it.
            const double x = me.real(builtin::x) - (c.then == Then::Pin ? 4 : 0);
            // A pin moves the Player onto the character at 304, so 4 is taken off to compare with
            // 300. The push goes by position, not by speed: the Enforcer met at -5 also leaves him
            // at 298.
            EXPECT_DOUBLE_EQ(x, touched && !pinned && c.then != Then::Remembered ? 298 : 300);
            clearCharacters();
        }
    }));
}

// The state is Down, so the touch is a bump and needs none of the pin's values. Only the direction
// of the push differs between the two rounds.
TEST_F(PlayerRun, ThePushClearGoesTheOtherWayWhenASolidIsThere)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        vtest::installStandIns();
        const Self me = player();
        for (const bool wall : {false, true}) {
            SCOPED_TRACE(wall ? "a wall on the left" : "free");
            airborne(me, 300, 599, 2, 0);
            setState(u"Down");
            if (wall)
                place(kWallPiece, 277, 536);
            const Self other = character(obj::TestCharacter, 304, 599);
            game::player_character_collision(me, other);
            // The 2 pixels go right instead, to 302 and further over the character at 304: staying
            // out of solids comes before getting clear.
            EXPECT_DOUBLE_EQ(me.real(builtin::x), wall ? 302 : 298);
            clearCharacters();
        }
    }));
}

// Calls the pair's step once for each case. A held key frees the Player only when the guard is no
// longer pinned, and a pair with nothing below it is split into two falls.
TEST_F(PlayerRun, APinnedPairWalksOffAGuardThatGotUpAndFallsOffTheFloorsEnd)
{
    struct Case
    {
        const char* name;
        double y;          // the pair's
        const char16_t* guardState;
        bool fall;
        const char16_t* state;
    };
    const Case cases[] = {
        {"on the floor, the guard up, D held", 599, u"Stunned", false, u"Down"},
        {"on the floor, still pinned", 599, u"Pinned", false, u"Pinned"},
        {"over nothing", 400, u"Pinned", true, u"None"},
    };
    ASSERT_TRUE(run(4, [&](int frame) {
        // Pressed two frames before the cases run, so the key counts as held when the step reads
        // it.
        if (frame == 1)
            press(kKeyD, true);
        if (frame != 3)
            return;
        const Self me = player();
        pinValues(me);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            airborne(me, 300, c.y - 30, 0, 3);
            const Self guard = character(obj::Guard, 300, c.y);
            pin(me, guard);
            // Speed and guard state are set after the pin, which would overwrite both.
            me[builtin::hspeed] = 2;
            guard[var::state] = c.guardState;
            const double left = me.real(builtin::bbox_left);
            game::player_pinned_pair_step(me);
            EXPECT_EQ(stateNow(), c.state);
            if (!c.fall)
                continue;
            EXPECT_EQ(game::global(glb::player_can_move).integer(), 1);
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerPinFall);
            // The falling sprite replaces the pinning one without moving his left edge.
            EXPECT_DOUBLE_EQ(me.real(builtin::bbox_left), left);
            // Three tenths of the 2 he had. The guard gets the same speed and gravity, so both
            // leave the edge at the same pace.
            EXPECT_DOUBLE_EQ(me.real(builtin::hspeed), 0.6);
            EXPECT_DOUBLE_EQ(me.real(builtin::gravity), 0.3);
            EXPECT_EQ(guard.text(var::state), u"Falling");
            EXPECT_EQ(guard.integer(builtin::sprite_index), spr::Sprite464);
            EXPECT_DOUBLE_EQ(guard.real(builtin::image_xscale), -1);
            EXPECT_DOUBLE_EQ(guard.real(builtin::hspeed), 0.6);
            EXPECT_DOUBLE_EQ(guard.real(builtin::gravity), 0.3);
            EXPECT_EQ(guard.integer(var::on_feet), 0);
            clearCharacters();
        }
        clearCharacters();
    }));
}

} // namespace
