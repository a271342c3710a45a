// Breaking glass, run as a window (object 119, 16 x 64 from its top-left corner), its glass (121)
// or a glass ceiling's breakable piece (212, 64 x 8, under GlassParent) made in room P1 above its
// floor.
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

// The Steam stand-in answers the statistics request of the start within the first frames.
constexpr int kStatsReady = 5;

// Spells a sound as the recorded `sounds` list does, "play " and the number, so that the expected
// lists can be written with the snd constants.
std::string play(int32_t sound)
{
    return "play " + std::to_string(sound);
}

// Destroys whatever instances `with` visits for this object, so that the counts and lists a case
// reads afterwards hold nothing left by the case before.
void clearAll(int32_t object)
{
    game::with(object, [](Self instance) { gml::destroyInstance(instance.handle()); });
}

// Where one SoundEvent instance stands, copied out so that the checks need not hold on to the
// instance.
struct Noise
{
    double x;
    double y;
};

// Collects the positions in the order `with` visits the instances. The glass ceiling test leans on
// that order: it expects the lower noise first and the upper one second.
std::vector<Noise> noises()
{
    std::vector<Noise> made;
    game::with(obj::SoundEvent, [&](Self noise) { made.push_back({noise.real(builtin::x), noise.real(builtin::y)}); });
    return made;
}

// One speed for each shard, so the size of the list is also the number of shards. The axis is the
// index of a built-in variable, hspeed for a window and vspeed for a ceiling.
std::vector<double> shardSpeeds(int32_t axis)
{
    std::vector<double> speeds;
    game::with(obj::GlassShard, [&](Self shard) { speeds.push_back(shard.real(axis)); });
    return speeds;
}

// Run before each break: noises and shards left over would be counted into the next case. It also
// puts the Player on the floor, so a case that needs another state must set it after this call.
void fresh()
{
    clearAll(obj::SoundEvent);
    clearAll(obj::GlassShard);
    game::global(glb::player_state) = u"Down";
}

// The cases depend on their order. glass_sound is set once and each break moves it on: from
// GlassBreak the first break plays GlassBreak2 and the second GlassBreak. The silent break takes
// its turn too, which is why the fourth plays GlassBreak again and not GlassBreak2.
TEST_F(PlayerRun, BreaksAlternateTheGlassSoundsAndTheZozezazedezPaysForSilence)
{
    struct Case
    {
        const char* what;
        int32_t sprite;
        double charge;
        std::vector<std::string> sounds;
        double chargeAfter;
        bool awarded;
        const char16_t* message;
        size_t noises;
    };
    // The cost is 0.25, and a charge equal to it is enough: 0.25 pays and leaves 0. With 0.2
    // nothing is taken, the glass is loud and the message names the cost as a share of the
    // capacity, 0.25 / 1 = 25%.
    const Case cases[] = {
        {"loud", spr::PlayerStand, 1, {play(snd::GlassBreak2)}, 1, false, u"", 1},
        {"loud again", spr::PlayerStand, 1, {play(snd::GlassBreak)}, 1, false, u"", 1},
        {"exactly the cost", spr::PlayerAirHeld, 0.25, {play(snd::SilentGlassBreak)}, 0, true, u"", 0},
        {"too little", spr::PlayerAirHeld, 0.2, {play(snd::GlassBreak)}, 0.2, false,
         u"The Zozezazedez needs 25% of your gadget charge.", 1},
    };
    // The frames before the last only let time pass. The achievement checks need the statistics to
    // have arrived, so all the cases run within the last frame.
    ASSERT_TRUE(run(kStatsReady, [&](int frame) {
        if (frame < kStatsReady)
            return;
        vtest::installStandIns();
        const Self me = player();
        game::global(glb::glass_sound) = game::sound(snd::GlassBreak);
        game::global(glb::zozezazedez_cost) = 0.25;
        game::global(glb::charge_capacity) = 1;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            fresh();
            // An achievement earned in an earlier case would still read as awarded here.
            gml::steam_clear_achievement(Value::from_cstring(u"Zozezazedez"));
            // The message box outlives a case, so its text is emptied first; an expected empty
            // text then means that this break wrote no message.
            game::with(obj::MessageBox, [](Self box) { box[var::message_text] = u""; });
            // The pose picks the silent break: standing with a full charge is loud, PlayerAirHeld
            // with enough charge is silent.
            me[builtin::sprite_index] = game::sprite(c.sprite);
            game::global(glb::gadget_charge) = c.charge;
            const Self window = make(obj::Window, 600, 400);
            // Cleared after the window is made, so that the list holds the sounds of the break
            // alone.
            sounds.clear();
            game::window_shatter_by_player(window, me);
            EXPECT_FALSE(gml::instance_exists(window.handle()));
            // The pop-up of a new achievement sounds too; only the breaking's are looked at.
            std::vector<std::string> breaking;
            for (const std::string& sound : sounds)
                if (sound != play(snd::AchievementPopup))
                    breaking.push_back(sound);
            EXPECT_EQ(breaking, c.sounds);
            EXPECT_NEAR(game::global(glb::gadget_charge).real(), c.chargeAfter, 1e-12);
            EXPECT_EQ(gml::steam_get_achievement(Value::from_cstring(u"Zozezazedez")).to_int(), int(c.awarded));
            const Self box = game::first(obj::MessageBox);
            EXPECT_EQ(box.text(var::message_text), c.message);
            // An empty message has the terminator as its first character, so the alarm and the
            // style are looked at only where a message was due.
            if (c.message[0]) {
                EXPECT_EQ(box.alarm(0).integer(), 60);
                EXPECT_EQ(box.integer(var::message_style), 2);
            }
            const std::vector<Noise> made = noises();
            ASSERT_EQ(made.size(), c.noises);
            // Window 119 faces right: heard 15 pixels to its left, 4 above its bottom row.
            for (const Noise& noise : made) {
                EXPECT_DOUBLE_EQ(noise.x, 585);
                // A 64-pixel window from y 400 has its bottom row at 463, and 463 - 4 = 459.
                EXPECT_DOUBLE_EQ(noise.y, 459);
            }
        }
    }));
}

// A shard gets between one and two times the breaker's hspeed divided by window_break_speed: 6 / 6
// gives 1 to 2, 4 / 6 gives 0.67 to 1.33. A break speed of 0 must give shards at rest and not a
// division by zero. In the air the breaker goes on at 0.6 of its speed: 6 becomes 3.6, 4 becomes
// 2.4.
TEST_F(PlayerRun, WindowShardsFlyWithTheBreakerAndABreakerInTheAirKeepsSixTenthsOfItsRun)
{
    struct Case
    {
        const char* what;
        bool player;        // the breaker is the Player object, else a PlayerBody
        bool bodyExists;    // the PlayerBody breaker has an instance
        double breakSpeed;  // window_break_speed
        // Written to player_state: "None" stands for the air and "Down" for a floor, also when the
        // breaker is a PlayerBody.
        const char16_t* state;
        // Given to the breaker, or to the Player when there is no breaker.
        double hspeed;
        // Both bounds are inclusive, and equal bounds of 0 ask for shards at rest.
        double minShard;
        double maxShard;
        double hspeedAfter;
        bool thrown;        // the Player takes sprite 200
    };
    const Case cases[] = {
        {"the Player on a floor", true, true, 6, u"Down", 6, 1, 2, 6, false},
        {"the Player in the air", true, true, 6, u"None", 6, 1, 2, 3.6, true},
        {"a body in the air", false, true, 6, u"None", 4, 4.0 / 6, 8.0 / 6, 2.4, false},
        {"a standing breaker", true, true, 6, u"Down", 0, 0, 0, 0, false},
        {"no break speed", true, true, 0, u"Down", 6, 0, 0, 6, false},
        {"no body to break with", false, false, 6, u"None", 4, 0, 0, 4, false},
    };
    ASSERT_TRUE(run(1, [&](int) {
        vtest::installStandIns();
        const Self me = player();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            fresh();
            // The last case needs no PlayerBody at all, so those of the earlier cases must go.
            clearAll(obj::PlayerBody);
            game::global(glb::window_break_speed) = c.breakSpeed;
            me[builtin::sprite_index] = game::sprite(spr::PlayerStand);
            const Self body = c.bodyExists ? make(obj::PlayerBody, 100, 100) : Self();
            Self breaker = c.player ? me : body;
            // Without a breaker the Player carries the speed instead. Shards at rest then show
            // that the Player's run is not used in place of the missing body's.
            if (breaker)
                breaker[builtin::hspeed] = c.hspeed;
            else
                me[builtin::hspeed] = c.hspeed;
            game::global(glb::player_state) = c.state;
            const Self window = make(obj::Window, 600, 400);
            // The last argument is the object whose instance gives the shards their speed; the
            // Player is passed as well, whichever of the two breaks the glass.
            game::window_shatter(window, me, game::object(c.player ? obj::Player : obj::PlayerBody));
            const std::vector<double> speeds = shardSpeeds(builtin::hspeed);
            // 10 to 15 pixels down, then every 5 to 10: 5 to 11 shards down a 64-pixel window.
            EXPECT_GE(speeds.size(), 5u);
            // The fewest come from 15, 25, 35, 45, 55 and the most from 10, 15 and so on to 60.
            EXPECT_LE(speeds.size(), 11u);
            for (double speed : speeds) {
                EXPECT_GE(speed, c.minShard);
                EXPECT_LE(speed, c.maxShard);
            }
            if (breaker) {
                EXPECT_NEAR(breaker.real(builtin::hspeed), c.hspeedAfter, 1e-12);
            }
            // Only the Player breaking glass in the air is thrown. A body in the air leaves the
            // Player's sprite as it was set above.
            EXPECT_EQ(me.integer(builtin::sprite_index), c.thrown ? spr::PlayerPinFall : spr::PlayerStand);
        }
        game::global(glb::window_break_speed) = 6;
        clearAll(obj::PlayerBody);
        // Glass shorter than its first shard's place (here a window without a sprite, 0 high)
        // still gets one.
        fresh();
        const Self low = make(obj::Window, 600, 400);
        low[builtin::sprite_index] = -1;
        game::window_shatter_by_player(low, me);
        EXPECT_EQ(shardSpeeds(builtin::hspeed).size(), 1u);
    }));
}

// The pane is broken with an empty breaker, and still the Player's fall drops to 0.6 of itself, 9
// to 5.4. The shards take their vertical speed from the fall before it is slowed: 9 / 6 = 1.5 up
// to 18 / 6 = 3.
TEST_F(PlayerRun, AGlassCeilingIsHeardAboveAndBelowAndSlowsThePlayersFallWhoeverBreaksIt)
{
    ASSERT_TRUE(run(1, [&](int) {
        vtest::installStandIns();
        const Self me = player();
        game::global(glb::zozezazedez_cost) = 0.25;
        game::global(glb::charge_capacity) = 1;
        // Set once for both cases: the loud break must leave it at 1, and the silent one then
        // takes 0.25 and leaves 0.75.
        game::global(glb::gadget_charge) = 1;
        struct Case
        {
            const char* what;
            double owned;
            std::vector<std::string> sounds;
            size_t noises;
            double chargeAfter;
        };
        const Case cases[] = {
            {"without the gadget the pose is ignored", 0, {play(snd::GlassBreak2)}, 2, 1},
            {"with it the break is silent", 1, {play(snd::SilentGlassBreak)}, 0, 0.75},
        };
        game::global(glb::glass_sound) = game::sound(snd::GlassBreak);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            fresh();
            game::global(glb::zozezazedez_owned) = c.owned;
            // Both cases hold the silent pose, so owning the gadget is all that tells them apart.
            me[builtin::sprite_index] = game::sprite(spr::PlayerAirHeld);
            // Set anew for each case, since the break before has slowed it.
            me[builtin::vspeed] = 9;
            const Self pane = make(obj::GlassCeilingBreaker, 600, 300);
            sounds.clear();
            game::glass_ceiling_shatter(pane, Self());
            EXPECT_FALSE(gml::instance_exists(pane.handle()));
            EXPECT_EQ(sounds, c.sounds);
            EXPECT_DOUBLE_EQ(game::global(glb::gadget_charge).real(), c.chargeAfter);
            const std::vector<Noise> made = noises();
            ASSERT_EQ(made.size(), c.noises);
            // The pane is at y 300 and is heard 35 pixels to either side: 335 below it, 265 above.
            if (c.noises == 2) {
                EXPECT_DOUBLE_EQ(made[0].x, 600);
                EXPECT_DOUBLE_EQ(made[0].y, 335);
                EXPECT_DOUBLE_EQ(made[1].y, 265);
            }
            const std::vector<double> speeds = shardSpeeds(builtin::vspeed);
            EXPECT_GE(speeds.size(), 5u);
            for (double speed : speeds) {
                EXPECT_GE(speed, 9.0 / 6);
                EXPECT_LE(speed, 18.0 / 6);
            }
            EXPECT_NEAR(me.real(builtin::vspeed), 5.4, 1e-12);
        }
        me[builtin::vspeed] = 0;
    }));
}

// The speed counts whichever way the Player runs, and 6 itself is enough while 5.9 is not. In the
// editor a window stays whole at any of these speeds.
TEST_F(PlayerRun, AWindowTurnsIntoItsGlassAtTheBreakSpeedAndThePathBreaksOnePieceAtMost)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        struct Case
        {
            double hspeed;
            double editing;
            bool replaced;
        };
        for (const Case& c : {Case{6, 0, true}, Case{-6, 0, true}, Case{5.9, 0, false}, Case{6, 1, false}}) {
            SCOPED_TRACE(c.hspeed);
            clearAll(obj::BreakableWindow);
            game::global(glb::editor_mode) = c.editing;
            me[builtin::hspeed] = c.hspeed;
            const Self window = make(obj::Window, 600, 400);
            // The object passed last is what the window is replaced with, at the window's own
            // place.
            game::window_break_check(window, me, game::object(obj::BreakableWindow));
            EXPECT_EQ(gml::instance_exists(window.handle()), !c.replaced);
            EXPECT_EQ(game::count(obj::BreakableWindow), int(c.replaced));
            if (c.replaced) {
                EXPECT_DOUBLE_EQ(game::first(obj::BreakableWindow).real(builtin::x), 600);
                EXPECT_DOUBLE_EQ(game::first(obj::BreakableWindow).real(builtin::y), 400);
            }
            // A window that was not replaced is still there and must not reach the next case.
            clearAll(obj::Window);
        }
        // The last case leaves the editor mode on, and a running speed is left on the Player; both
        // are undone before the path is tried.
        game::global(glb::editor_mode) = 0;
        me[builtin::hspeed] = 0;
        clearAll(obj::BreakableWindow);
        // Two pieces of glass on the segment the player travelled: one breaks.
        vtest::installStandIns();
        // The pieces are 64 wide and stand 70 apart, so they do not overlap and breaking one
        // cannot count for both.
        const Self first = make(obj::GlassCeilingBreaker, 400, 576);
        const Self second = make(obj::GlassCeilingBreaker, 470, 576);
        game::player_break_glass_on_path(me, 380, 580, 560, 580);
        EXPECT_EQ(game::count(obj::GlassCeilingBreaker), 1);
        // After a hit glass_hit still names the piece, which is gone by now; after a miss it is
        // -1, as the second call shows.
        EXPECT_FALSE(gml::instance_exists(me[var::glass_hit].value()));
        // Unequal means that exactly one is left. Which of the two breaks is left open.
        EXPECT_TRUE(gml::instance_exists(first.handle()) != gml::instance_exists(second.handle()));
        // This segment ends at x 200, well short of either piece, so the one left over must
        // survive.
        game::player_break_glass_on_path(me, 100, 580, 200, 580);
        EXPECT_EQ(me.integer(var::glass_hit), -1);
        EXPECT_EQ(game::count(obj::GlassCeilingBreaker), 1);
    }));
}

} // namespace
