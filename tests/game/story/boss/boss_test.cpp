// The boss encounter in room "boss": the boss's set-up, the switch flip, the walk and the draw at
// the door, the provocation and the trigger, the armed form's take-over and the standoff's lines,
// surrender, epilogue and pauses.
#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/builtins.h"
#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "game/player/character.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/tables/texts/story_texts.h"
#include "gml/globals.h"
#include "gml/steam_statistics.h"
#include "names/test_names.h"
#include "tests/game/player/player_run.h"

namespace {

using game::first;
using game::global;
using game::Self;
using game::Value;
namespace builtin = gml::builtin;

// Space as the engine's named keys number it, for injection.
constexpr uint32_t kSpace = 79;
constexpr double kBossX = 600;
constexpr double kFloorY = 399;
constexpr double kDoorX = 300;
constexpr double kWallX = 250;
constexpr double kOutOfTheWay = 2000;

class BossRoom : public vtest::PlayerRun
{
protected:
    // The room's run without its probe, whose rows stage the end-to-end run: the cases stage
    // their own.
    bool runRoom(int frames, const std::function<void(int frame)>& scenario)
    {
        return run(frames, [&](int frame) {
            if (frame == 1)
                destroyAll(obj::ScenarioProbe);
            scenario(frame);
        });
    }
    static Self boss() { return first(obj::BossCharacter); }
    static Self gunman() { return first(obj::BossGunman); }
    static Self standoff() { return first(obj::StandoffConversation); }
    static Self wall() { return first(obj::LevelGeometry); }
    static int32_t gunmen() { return game::count(obj::BossGunman); }
    static bool shows(Self self, int32_t sprite)
    {
        return game::equal(self[builtin::sprite_index].value(), game::sprite(sprite));
    }
    static void holdPlayer(double x, double y)
    {
        const Self me = player();
        me[builtin::x] = x;
        me[builtin::y] = y;
        me[builtin::hspeed] = 0;
        me[builtin::vspeed] = 0;
        me[builtin::gravity] = 0;
    }
    static void destroyAll(int32_t object)
    {
        game::with(object, [](Self each) { gml::instance_destroy(each.instance(), each.instance()); });
    }
    // Nobody touches the helper or the trigger: the cases provoke the boss themselves.
    static void clearTriggers()
    {
        destroyAll(obj::BossSceneHelper);
        destroyAll(obj::BossTrigger);
    }
    // The armed form made at once with its eyes on the Player, its reasoning stopped so that it never
    // fires.
    static void armQuietly()
    {
        game::boss_draw_gun(boss(), 1);
        gunman().alarm(game::guard_alarm::Reasoning) = -1;
        gunman()[var::state] = game::guard_state::EyesOnHostile;
    }
    static std::u16string line(uint32_t n) { return standoff()[story::kLines][n].text(); }
    static std::u16string text(int32_t key) { return game::storyText(key); }
    static bool achieved()
    {
        return gml::steam_get_achievement(Value::from_cstring(u"BossSurrender")).to_int() == 1;
    }
    int timesPlayed(int32_t sound) const
    {
        return int(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(sound)));
    }
};

// The boss faces left with the table's model values and a gun wired like a device, owned by him
// on circuit 3; a step on, his door is the nearest DoorA.
TEST_F(BossRoom, TheBossFacesLeftWithHisGunAndModelAndFindsHisDoor)
{
    ASSERT_TRUE(runRoom(2, [&](int frame) {
        const Self b = boss();
        if (frame == 1) {
            EXPECT_EQ(b.real(builtin::image_xscale), -1);
            EXPECT_EQ(b.text(var::kind), game::character::Boss);
            EXPECT_EQ(b.real(var::accuracy), 1000);
            EXPECT_EQ(b.real(var::sight_range), 960);
            struct Model
            {
                int32_t variable;
                int32_t sprite;
            };
            for (const Model& m : {Model{var::spr_stair_exit, 469}, Model{var::spr_walk, 737}, Model{var::spr_run, 737},
                                   Model{var::spr_stand, 729}, Model{var::spr_switch, 729}, Model{var::spr_scan, 729},
                                   Model{var::spr_electrocuted, 729}, Model{var::spr_aim, 732},
                                   Model{var::spr_knocked, 782}, Model{var::spr_stair_enter, 468},
                                   Model{var::spr_fix_gun, 734}, Model{var::spr_fix_gun_alt, 735},
                                   Model{var::spr_pinned, 783}, Model{var::spr_fall, 778}}) {
                SCOPED_TRACE(m.variable);
                EXPECT_EQ(b[m.variable].value().to_int(), m.sprite);
            }
            EXPECT_TRUE(game::equal(b[var::shot_effect_object].value(), game::object(obj::GuardBodyBoss)));
            EXPECT_TRUE(game::equal(b[var::knockout_effect_object].value(), game::object(obj::GuardBodyBoss)));
            EXPECT_EQ(b.text(var::remark), text(txt::BossRemark));
            EXPECT_EQ(b.real(var::boss_attacked), 0);
            EXPECT_EQ(b.real(var::hold_fire_order), 0);
            const Self gun = b[var::gun].instance();
            ASSERT_TRUE(gun);
            EXPECT_EQ(gun.object(), obj::GuardGun);
            EXPECT_EQ(gun.real(var::gun_owner), b.id());
            EXPECT_EQ(gun[var::circuits][3].real(), 1);
            EXPECT_EQ(gun[var::circuits][0].real(), 0);
            EXPECT_TRUE(game::equal(gun[var::circuit_box].value(), game::object(obj::CircuitBox283)));
            EXPECT_EQ(gun[var::companion].instance().real(builtin::image_index), 3);
            const std::u16string description = b[var::hotspot].instance().text(var::description_text);
            EXPECT_TRUE(description.ends_with(u"Kill or incapacitate.")) << std::string(description.begin(), description.end());
        }
        if (frame == 2) {
            EXPECT_EQ(b[var::boss_door].instance(), first(obj::DoorA));
        }
    }));
}

// The Player standing in the helper's area: the switch is asked to act, the boss flips it (801 at
// 0.3, the walk 20 steps later) holding off; then he walks left at 1 px a step without his
// hotspot, keeping the door's alarm 1 at 30; past door x + 80 he draws with a 120-step hold and
// the gun cocks, whether the Player stays behind the wall or has him in clear sight from the
// flip on. Later touches flip nothing again; the helper is gone once a gunman exists.
TEST_F(BossRoom, TheHelperSendsTheBossToFlipTheSwitchWalkToTheDoorAndDraw)
{
    for (const bool inSight : {false, true}) {
        SCOPED_TRACE(inSight ? "the Player in clear sight" : "the Player behind the wall");
        sounds.clear();
        Self lightSwitch, helper;
        int drawnAt = 0;
        ASSERT_TRUE(runRoom(420, [&](int frame) {
            const Self b = boss();
            // Taken away once the flip holds the boss off, so that the sight does not provoke him.
            if (inSight && frame == 3)
                wall()[builtin::x] = kOutOfTheWay;
            if (frame == 1) {
                lightSwitch = first(obj::LightSwitch);
                helper = first(obj::BossSceneHelper);
                EXPECT_EQ(helper[var::boss_switch].instance(), lightSwitch);
            }
            if (frame == 2) {
                EXPECT_EQ(lightSwitch.real(var::activate_request), 1);
                EXPECT_TRUE(shows(b, spr::FlipSwitch));
                EXPECT_DOUBLE_EQ(b.real(builtin::image_speed), 0.3);
                EXPECT_NEAR(b.alarm(2).real(), 20, 1e-9);
                EXPECT_EQ(b.real(var::hold_fire_order), 1);
                EXPECT_EQ(helper[var::boss_switch].value().type(), game::GMLVarKind::None);
            }
            if (frame == 3) {
                EXPECT_EQ(lightSwitch.real(var::activate_request), 0);
            }
            if (frame == 15) {
                EXPECT_TRUE(shows(b, spr::FlipSwitch));
            }
            if (frame == 30) {
                EXPECT_TRUE(shows(b, spr::Sprite730));
                EXPECT_EQ(b.real(builtin::hspeed), -1);
                EXPECT_EQ(b.real(builtin::image_xscale), -1);
                EXPECT_FALSE(gml::instance_exists(b[var::hotspot].value()));
                EXPECT_EQ(first(obj::DoorA).alarm(1).real(), 30);
                EXPECT_EQ(b.real(var::walk_stop_x), kDoorX + 80);
                // A second touch does not flip the switch again.
                EXPECT_EQ(lightSwitch.real(var::activate_request), 0);
            }
            if (drawnAt == 0 && gunmen() > 0) {
                drawnAt = frame;
                EXPECT_LT(b.real(builtin::x), kDoorX + 80);
                EXPECT_GE(b.real(builtin::x), kDoorX + 79);
                EXPECT_EQ(b.real(builtin::visible), 0);
                EXPECT_EQ(b.real(builtin::hspeed), 0);
                EXPECT_EQ(gunman().text(var::gun_state), game::gun_state::Cocked);
                EXPECT_EQ(timesPlayed(snd::GunCock), 1);
                EXPECT_EQ(b.real(var::hold_fire_order), 1);
            }
            if (drawnAt > 0 && frame == drawnAt + 118) {
                EXPECT_EQ(b.real(var::hold_fire_order), 1);
            }
            if (drawnAt > 0 && frame == drawnAt + 121) {
                EXPECT_EQ(b.real(var::hold_fire_order), 0);
                EXPECT_EQ(gunmen(), 1);
            }
        }));
        EXPECT_GT(drawnAt, 240);
    }
}

// Without a gunman the helper stays while its 180 steps run or while the boss's door is open (1,
// as a door placed open stands), and leaves at its first step after them with the door closed
// (0): the boss has no way out to walk to.
TEST_F(BossRoom, TheHelperLeavesAfterItsTimeWithTheDoorClosed)
{
    ASSERT_TRUE(runRoom(200, [&](int frame) {
        holdPlayer(150, kFloorY);
        const Self door = first(obj::DoorA);
        if (frame == 1) {
            door[var::door_open] = 1;
        }
        if (frame == 178) {
            EXPECT_EQ(game::count(obj::BossSceneHelper), 1);
        }
        if (frame == 190) {
            EXPECT_EQ(game::count(obj::BossSceneHelper), 1);
            door[var::door_open] = 0;
        }
        if (frame == 192) {
            EXPECT_EQ(game::count(obj::BossSceneHelper), 0);
        }
    }));
}

// The gatecrash pose in the helper's area draws the gun during the walk, unless the boss was dealt
// with; the hold ends a step after the draw.
TEST_F(BossRoom, TheGatecrashPoseInTheHelpersAreaDrawsAndTheHoldEndsAStepLater)
{
    ASSERT_TRUE(runRoom(40, [&](int frame) {
        const Self b = boss();
        if (frame >= 24) {
            player()[builtin::sprite_index] = game::sprite(spr::PlayerGatecrash);
            player()[builtin::image_speed] = 0;
        }
        if (frame == 24) {
            EXPECT_TRUE(shows(b, spr::Sprite730));
            EXPECT_EQ(gunmen(), 0);
            b[var::boss_attacked] = 1;
        }
        if (frame == 27) {
            EXPECT_EQ(gunmen(), 0);
            b[var::boss_attacked] = 0;
        }
        if (frame == 28) {
            EXPECT_EQ(gunmen(), 1);
            EXPECT_EQ(game::count(obj::BossSceneHelper), 0);
            EXPECT_EQ(b.real(var::hold_fire_order), 1);
        }
        if (frame == 30) {
            EXPECT_EQ(b.real(var::hold_fire_order), 0);
        }
    }));
}

// The provocation: a Player above the boss or less than 10 px below, in clear sight, while he is
// neither dealt with nor holding off and no gunman exists, draws the gun; the trigger draws while
// the boss stands visible, whatever else, and goes.
TEST_F(BossRoom, AProvokedBossDrawsOnlyInClearSightWhileUnhandled)
{
    struct Case
    {
        const char* name;
        double playerX;
        double playerY;
        double wallX;
        double bossY;
        int attacked;
        int holding;
        int visible;
        bool draws;
    };
    const Case cases[] = {
        {"level", 450, kFloorY, kWallX, kFloorY, 0, 0, 1, true},
        {"far above", 450, kFloorY - 150, kWallX, kFloorY, 0, 0, 1, true},
        {"9 px below", 450, kFloorY, kWallX, kFloorY - 9, 0, 0, 1, true},
        {"10 px below", 450, kFloorY, kWallX, kFloorY - 10, 0, 0, 1, false},
        {"behind a wall", 450, kFloorY, 520, kFloorY, 0, 0, 1, false},
        {"dealt with", 450, kFloorY, kWallX, kFloorY, 1, 0, 1, false},
        {"holding off", 450, kFloorY, kWallX, kFloorY, 0, 1, 1, false},
        {"on the trigger, dealt with", 830, kFloorY - 20, kWallX, kFloorY, 1, 0, 1, true},
        {"on the trigger, boss hidden", 830, kFloorY - 20, kWallX, kFloorY, 1, 0, 0, false},
    };
    constexpr int kPerCase = 4;
    ASSERT_TRUE(runRoom(int(std::size(cases)) * kPerCase + 2, [&](int frame) {
        if (frame == 1)
            destroyAll(obj::BossSceneHelper);
        const int n = (frame - 1) / kPerCase, at = (frame - 1) % kPerCase;
        if (n >= int(std::size(cases)))
            return;
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        if (at == 0) {
            destroyAll(obj::BossGunman);
            if (game::count(obj::BossTrigger) == 0)
                make(obj::BossTrigger, 800, 336);
            const Self b = boss();
            b[builtin::visible] = c.visible;
            b[builtin::y] = c.bossY;
            b[var::boss_attacked] = c.attacked;
            b[var::hold_fire_order] = c.holding;
            b.alarm(3) = -1;
            wall()[builtin::x] = c.wallX;
        }
        holdPlayer(c.playerX, c.playerY);
        if (at == kPerCase - 1) {
            EXPECT_EQ(gunmen(), c.draws ? 1 : 0);
            if (c.playerX > 800) {
                EXPECT_EQ(game::count(obj::BossTrigger), c.draws ? 0 : 1);
            }
        }
    }));
}

// The armed form destroys the gun the guard create gave it and takes the boss's; the gun draw
// ends aimed (732, frame 0, still); aimed at while aiming or walking, it starts one standoff, but
// not while it stands.
TEST_F(BossRoom, TheGunmanTakesTheBossesGunEndsItsDrawAimedAndStartsOneStandoff)
{
    ASSERT_TRUE(runRoom(12, [&](int frame) {
        holdPlayer(450, kFloorY);
        if (frame == 1) {
            clearTriggers();
            armQuietly();
            const Self g = gunman();
            EXPECT_EQ(game::count(obj::GuardGun), 1);
            EXPECT_TRUE(game::equal(g[var::gun].value(), boss()[var::gun].value()));
            EXPECT_EQ(g[var::gun].instance().real(var::gun_owner), g.id());
            EXPECT_EQ(g.text(var::kind), game::character::Boss);
            EXPECT_EQ(g.real(var::surrendered), 0);
            EXPECT_EQ(g[var::spr_aim].value().to_int(), 732);
            EXPECT_EQ(g[var::hotspot].instance().text(var::description_text), text(txt::BossDescription));
            EXPECT_TRUE(shows(g, spr::Sprite781));
        }
        if (frame == 4) {
            const Self g = gunman();
            EXPECT_TRUE(shows(g, spr::BossAim));
            EXPECT_EQ(g.real(builtin::image_index), 0);
            EXPECT_EQ(g.real(builtin::image_speed), 0);
            EXPECT_EQ(game::count(obj::StandoffConversation), 0);
            g[var::aimed_at] = 1;
        }
        if (frame == 5) {
            EXPECT_EQ(game::count(obj::StandoffConversation), 1);
            EXPECT_EQ(standoff().real(story::kActive), 1);
            standoff()[story::kActive] = 0;
            gunman()[builtin::sprite_index] = gunman()[var::spr_walk];
            gunman()[var::aimed_at] = 1;
        }
        if (frame == 6) {
            EXPECT_EQ(game::count(obj::StandoffConversation), 1);
            EXPECT_EQ(standoff().real(story::kActive), 1);
            // Standing guard (its stand pose) it is aimed at in vain.
            standoff()[story::kActive] = 0;
            gunman()[var::state] = game::guard_state::Guarding;
            gunman()[var::aimed_at] = 1;
        }
        if (frame == 7) {
            EXPECT_EQ(standoff().real(story::kActive), 0);
        }
    }));
}

// The standoff's lines: five ending on the refusal for a player who never killed, six ending on
// the order to drop the gun for one who has, the gunman and the Player in turn; the boss's
// remark becomes the standoff's.
TEST_F(BossRoom, TheStandoffsLinesFollowThePlayersRecord)
{
    struct Case
    {
        int kills;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {0, {text(txt::StandoffHatTaunt), text(txt::StandoffHatWarning), text(txt::StandoffNoKillRecord),
             text(txt::StandoffFirstKill), text(txt::StandoffRefusal)}},
        {2, {text(txt::StandoffHatTaunt), text(txt::StandoffHatWarning), u"...", u"...",
             text(txt::StandoffKnowsRecord), text(txt::StandoffDropGun)}},
    };
    ASSERT_TRUE(runRoom(int(std::size(cases)) + 1, [&](int frame) {
        if (frame == 1) {
            clearTriggers();
            armQuietly();
        }
        const size_t n = size_t(frame - 1);
        if (n >= std::size(cases))
            return;
        destroyAll(obj::StandoffConversation);
        const Case& c = cases[n];
        SCOPED_TRACE(c.kills);
        global(glb::kill_count) = c.kills;
        const Self s = make(obj::StandoffConversation, kBossX, kFloorY);
        EXPECT_EQ(s.real(story::kLineCount), double(c.lines.size()));
        for (uint32_t l = 0; l < c.lines.size(); ++l) {
            EXPECT_EQ(line(l), c.lines[l]) << l;
            EXPECT_TRUE(game::equal(s[story::kSpeakers][l].value(),
                                    game::object(l % 2 == 0 ? obj::BossGunman : obj::Player)));
        }
        EXPECT_EQ(line(uint32_t(c.lines.size())), u"");
        EXPECT_EQ(s.text(var::surrender_line), text(txt::StandoffDropGun));
        EXPECT_EQ(s.text(var::refusal_line), text(txt::StandoffRefusal));
        EXPECT_EQ(s.real(var::epilogue_started), 0);
        EXPECT_EQ(s.real(story::kActive), 0);
        EXPECT_EQ(boss().text(var::remark), text(txt::StandoffRemark));
    }));
}

// Space pressed on the order to drop the gun: the gunman surrenders once (799 at 0.3, then 800,
// standing still, its reasoning stopped) and the achievement is unlocked; on the refusal nothing.
TEST_F(BossRoom, SpaceOnTheOrderMakesTheGunmanSurrenderOnce)
{
    struct Case
    {
        int kills;
        bool surrenders;
    };
    const Case cases[] = {{0, false}, {2, true}};
    constexpr int kPerCase = 40;
    ASSERT_TRUE(runRoom(int(std::size(cases)) * kPerCase + 1, [&](int frame) {
        holdPlayer(450, kFloorY);
        if (frame == 1) {
            clearTriggers();
            gml::steam_clear_achievement(Value::from_cstring(u"BossSurrender"));
        }
        const size_t n = size_t(frame - 1) / kPerCase;
        const int at = (frame - 1) % kPerCase;
        if (n >= std::size(cases))
            return;
        const Case& c = cases[n];
        SCOPED_TRACE(c.kills);
        if (at == 0) {
            destroyAll(obj::StandoffConversation);
            destroyAll(obj::BossGunman);
            armQuietly();
            global(glb::kill_count) = c.kills;
            const Self s = make(obj::StandoffConversation, kBossX, kFloorY);
            while (s.real(story::kLineCount) > 1)
                story::scene_advance(s);
            s[story::kActive] = 1;
        }
        if (at == 2)
            press(kSpace, true);
        if (at == 4)
            press(kSpace, false);
        if (at == 8) {
            const Self g = gunman();
            EXPECT_EQ(g.real(var::surrendered), c.surrenders ? 1 : 0);
            EXPECT_EQ(achieved(), c.surrenders);
            EXPECT_EQ(line(0), u"");
            if (c.surrenders) {
                EXPECT_TRUE(shows(g, spr::BossSurrender));
                EXPECT_DOUBLE_EQ(g.real(builtin::image_speed), 0.3);
                EXPECT_EQ(g.text(var::state), u"Surrendered");
                EXPECT_EQ(g.real(builtin::speed), 0);
                EXPECT_EQ(g.alarm(0).real(), -1);
                EXPECT_EQ(g[var::spr_stand].value().to_int(), 800);
                EXPECT_EQ(g[var::spr_aim].value().to_int(), 800);
            }
        }
        if (c.surrenders && at == 30) {
            EXPECT_TRUE(shows(gunman(), spr::Sprite800));
            // The line again and Space again: no second surrender.
            const Self s = standoff();
            s[story::kLines][0] = s[var::surrender_line];
            s[story::kLines][1] = u"";
            s[story::kActive] = 1;
        }
        if (c.surrenders && at == 31)
            press(kSpace, true);
        if (c.surrenders && at == 33)
            press(kSpace, false);
        if (c.surrenders && at == 36) {
            EXPECT_TRUE(shows(gunman(), spr::Sprite800));
        }
    }));
}

// With the gunman out of action and the boss hidden the queue empties, the Player's remark comes
// 90 steps later and the conversation ends 120 after that; a surrendered gunman gives none.
TEST_F(BossRoom, AGunmanOutOfActionBringsThePlayersRemark)
{
    struct Case
    {
        const char* name;
        const char16_t* state;
        bool gone;
        bool epilogue;
    };
    const Case cases[] = {
        {"unconscious", u"Unconscious", false, true},
        {"dead", u"Dead", false, true},
        {"gone", u"", true, true},
        {"surrendered", u"Surrendered", false, false},
    };
    constexpr int kPerCase = 220;
    ASSERT_TRUE(runRoom(int(std::size(cases)) * kPerCase + 1, [&](int frame) {
        holdPlayer(450, kFloorY);
        if (frame == 1)
            clearTriggers();
        const size_t n = size_t(frame - 1) / kPerCase;
        const int at = (frame - 1) % kPerCase;
        if (n >= std::size(cases))
            return;
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        if (at == 0) {
            destroyAll(obj::StandoffConversation);
            destroyAll(obj::BossGunman);
            armQuietly();
            const Self s = make(obj::StandoffConversation, kBossX, kFloorY);
            s[story::kActive] = 1;
            // A gunman taken away (as a door's bash does) leaves the boss dealt with.
            if (c.gone) {
                destroyAll(obj::BossGunman);
                boss()[var::boss_attacked] = 1;
            }
            else
                gunman()[var::state] = c.state;
        }
        const Self s = standoff();
        if (at == 1) {
            EXPECT_EQ(s.real(var::gunman_active), c.epilogue ? 0 : 1);
            EXPECT_EQ(s.real(var::epilogue_started), c.epilogue ? 1 : 0);
            EXPECT_EQ(line(0) == u"", c.epilogue);
            if (c.epilogue) {
                EXPECT_EQ(s.alarm(5).real(), 89);
            }
        }
        if (!c.epilogue)
            return;
        if (at == 89) {
            EXPECT_EQ(line(0), u"");
        }
        if (at == 91) {
            EXPECT_EQ(line(0), text(txt::StandoffRemark));
            EXPECT_TRUE(game::equal(s[story::kSpeakers][0].value(), game::object(obj::Player)));
            EXPECT_EQ(s.real(story::kActive), 1);
        }
        if (at == 205) {
            EXPECT_EQ(s.real(story::kActive), 1);
        }
        if (at == 215) {
            EXPECT_EQ(s.real(story::kActive), 0);
            EXPECT_EQ(line(0), text(txt::StandoffRemark));
        }
    }));
}

// The controls off or the Player pinned deactivate the standoff; a sight blocker between the boss
// and the Player pauses it until the gunman's next aim.
TEST_F(BossRoom, TheStandoffPausesWithoutControlsOrSight)
{
    ASSERT_TRUE(runRoom(16, [&](int frame) {
        if (frame == 1) {
            clearTriggers();
            armQuietly();
            make(obj::StandoffConversation, kBossX, kFloorY)[story::kActive] = 1;
            holdPlayer(450, kFloorY);
        }
        const Self s = standoff();
        switch (frame) {
        case 2:
            EXPECT_EQ(s.real(story::kActive), 1);
            global(glb::controls_locked) = 1;
            break;
        case 3:
            EXPECT_EQ(s.real(story::kActive), 0);
            global(glb::controls_locked) = 0;
            s[story::kActive] = 1;
            global(glb::player_state) = u"Pinned";
            break;
        case 4:
            EXPECT_EQ(s.real(story::kActive), 0);
            global(glb::player_state) = u"Down";
            s[story::kActive] = 1;
            wall()[builtin::x] = 520;
            break;
        case 5:
            EXPECT_EQ(s.real(story::kActive), 0);
            wall()[builtin::x] = kOutOfTheWay;
            break;
        case 7:
            EXPECT_EQ(s.real(story::kActive), 0);
            gunman()[var::aimed_at] = 1;
            break;
        case 8:
            EXPECT_EQ(s.real(story::kActive), 1);
            break;
        default:
            break;
        }
        if (frame > 1)
            holdPlayer(450, kFloorY);
    }));
}

// The boss dealt with (here as a shot, a punch or a door would leave him), whether he is the
// level's last main objective or a terminal is left: his step leaves global 1176 to the hacks and
// the exit, which recount it, and tells the Player nothing.
TEST_F(BossRoom, TheBossDealtWithLeavesTheMainObjectivesToTheHacksAndTheExit)
{
    constexpr double kUntouched = 0.5;
    for (const bool terminalLeft : {false, true}) {
        SCOPED_TRACE(terminalLeft ? "a terminal left" : "the boss the last objective");
        ASSERT_TRUE(runRoom(12, [&](int frame) {
            holdPlayer(150, kFloorY);
            const Self box = first(obj::MessageBox);
            if (frame == 1) {
                clearTriggers();
                if (terminalLeft)
                    make(obj::ObjectiveTerminal, 100, kFloorY);
            }
            if (frame == 4) {
                game::global(glb::main_objectives_complete) = kUntouched;
                boss()[var::boss_attacked] = 1;
            }
            if (frame > 4) {
                EXPECT_EQ(game::global(glb::main_objectives_complete).real(), kUntouched) << frame;
                EXPECT_EQ(box.text(var::message_text), u"") << frame;
            }
        }));
    }
}

} // namespace
