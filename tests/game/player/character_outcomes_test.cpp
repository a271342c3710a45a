// Kills, knock-outs, the police countdown, the door's bash and the boss's gun, on characters made
// in room P1 (Guards, whose events the player's runs leave empty; the floor's top at y 600).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/player/character.h"
#include "gml/globals.h"
#include "gml/steam_statistics.h"
#include "names/test_names.h"
#include "tests/game/player/player_run.h"
#include "tests/game/player/stand_ins.h"

namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;
using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::PlayerRun;

// Characters are placed with their origin at this y, and a door's top goes 64 above it, at 536.
constexpr double kFloor = 600;

Value text(const char16_t* s)
{
    return Value::from_string(s);
}

// Builds an entry as the run's sound log writes it, so that expected sounds can be compared as
// text: sound 10 becomes "play 10".
std::string play(int32_t sound)
{
    return "play " + std::to_string(sound);
}

Self place(int32_t object, double x, double y)
{
    return Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[object]));
}

// A character standing on the floor, its pinned sprite 18 (4 frames) and its body 554.
Self character(int32_t object, double x, const char16_t* kind)
{
    const Self c = place(object, x, kFloor);
    c[var::kind] = kind;
    c[var::state] = u"Guarding";
    c[var::on_feet] = 1;
    // Starts as never knocked down; a case that needs an earlier knockdown sets it to 1
    // afterwards.
    c[var::knockdown_counted] = 0;
    c[var::spr_pinned] = game::sprite(spr::GuardPinned);
    c[var::knockout_effect_object] = obj::OneShotEffect554;
    return c;
}

// Looked up anew at each call, because the knock-out test destroys this object and makes another.
// With none in the room the result tests false.
Self results()
{
    return game::first(obj::MissionResults);
}

void clearAll(int32_t object)
{
    game::with(object, [](Self s) { gml::instance_destroy(s.instance(), s.instance()); });
}

// Puts the score back before each case, so the expected totals are those of a single kill or
// knock-out and do not add up over the table.
void freshScore()
{
    const Self r = results();
    r[var::violence] = 0;
    // Starts above zero so that a witness taken off shows, as 2.
    r[var::witness_count] = 3;
    r[var::knockout_violence] = 0.05;
    game::global(glb::kill_count) = 0;
    game::global(glb::knockout_count) = 0;
    game::global(glb::has_killed) = 0;
    game::global(glb::boss_killed) = 0;
}

bool achieved(const char16_t* name)
{
    return gml::steam_get_achievement(text(name)).to_int() == 1;
}

// An achievement once earned stays set, so it must be cleared before a test can tell that its own
// action earned it.
void lockAchievements(std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names)
        gml::steam_clear_achievement(text(name));
}

// Each case kills one victim twice: the first call must score as the table says, the second must
// change nothing. The victim's instance stays, marked dead, while the effect is a separate object
// that the killer remembers in death_effect.
TEST_F(PlayerRun, AKillCountsOnceLeavesTheVictimAndADyingEffectFacingItsWay)
{
    struct Case
    {
        const char* name;
        const char16_t* kind;
        int counted;      // knockdown_counted
        bool alreadyDead;
        // Also the value expected of has_killed, of the violence added and of the number of
        // effects, as a kill brings one of each.
        int kills;
        int witnesses;    // after, from 3
        int bossKilled;
    };
    const Case cases[] = {
        {"never pinned", u"Guard", 0, false, 1, 3, 0},
        {"pinned before: no witness now", u"Pro", 1, false, 1, 2, 0},
        {"the boss", u"Brannock", 0, false, 1, 3, 1},
        {"dead already", u"Guard", 1, true, 0, 3, 0},
    };
    // The whole table runs in the callback of frame 1, so no game step can move, animate or remove
    // anything between a call and its checks.
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            freshScore();
            // The boss here is a separate object from the victim: killing a Guard whose kind is
            // Brannock must set the flag on this one.
            const Self boss = make(obj::BossCharacter, 0, 0);
            boss[var::boss_attacked] = 0;
            const Self victim = character(obj::Guard, 300, c.kind);
            victim[var::knockdown_counted] = c.counted;
            // A new instance has scale 1, so an effect at -1 must have taken its facing from the
            // victim.
            victim[builtin::image_xscale] = -1;
            // Set before the first call, so even that one must find nothing to do: no kill, and 3
            // witnesses although the knockdown was counted.
            if (c.alreadyDead)
                victim[var::state] = game::character::Dead;
            const Self me = player();
            game::character_kill(me, victim.handle());
            EXPECT_EQ(victim.text(var::state), game::character::Dead);
            EXPECT_TRUE(gml::instance_exists(victim.handle()));
            EXPECT_EQ(game::global(glb::kill_count).integer(), c.kills);
            EXPECT_EQ(game::global(glb::has_killed).integer(), c.kills);
            EXPECT_DOUBLE_EQ(results().real(var::violence), c.kills);
            EXPECT_EQ(results().integer(var::witness_count), c.witnesses);
            EXPECT_EQ(game::global(glb::boss_killed).integer(), c.bossKilled);
            EXPECT_EQ(boss.integer(var::boss_attacked), c.bossKilled);
            EXPECT_EQ(game::count(obj::OneShotEffect554), c.kills);
            // A victim already dead makes no effect, so death_effect is read only where this kill
            // set it.
            if (c.kills == 1) {
                const Self effect = me[var::death_effect].instance();
                EXPECT_EQ(effect.object(), obj::OneShotEffect554);
                EXPECT_DOUBLE_EQ(effect.real(builtin::x), 300);
                EXPECT_DOUBLE_EQ(effect.real(builtin::image_xscale), -1);
            }
            // A second kill of the same character does nothing more.
            game::character_kill(me, victim.handle());
            EXPECT_EQ(game::global(glb::kill_count).integer(), c.kills);
            EXPECT_EQ(game::count(obj::OneShotEffect554), c.kills);
            for (int32_t object : {obj::Guard, obj::OneShotEffect554, obj::BossCharacter})
                clearAll(object);
        }
    }));
}

// Unlike a kill, a knock-out destroys the victim and leaves only the effect object as its body.
// The cases vary whether there is a score to add to and whether the victim still exists.
TEST_F(PlayerRun, AKnockOutLeavesItsBodyOnThePinnedSpritesLastFrameAndDestroysTheVictim)
{
    struct Case
    {
        const char* name;
        bool scored;   // a MissionResults exists
        const char16_t* kind;
        bool gone;
    };
    const Case cases[] = {
        {"scored", true, u"Guard", false},
        {"the boss", true, u"Brannock", false},
        {"no results: body only", false, u"Guard", false},
        {"gone already", true, u"Guard", true},
    };
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        const Self me = player();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The case without results destroys them, so the next one that scores has to make them
            // again.
            if (!c.scored)
                clearAll(obj::MissionResults);
            else if (!results())
                make(obj::MissionResults, 0, 0);
            freshScore();
            const Self boss = make(obj::BossCharacter, 0, 0);
            boss[var::boss_attacked] = 0;
            const Self victim = character(obj::Guard, 320, c.kind);
            // Counted as knocked down before, yet the witnesses must stay at 3; a kill of such a
            // victim would take one off.
            victim[var::knockdown_counted] = 1;
            victim[builtin::image_xscale] = -1;
            // Four frames in its current sprite (200): the body shows its pinned sprite's frame 3.
            victim[builtin::sprite_index] = game::sprite(spr::PlayerPinFall);
            // Taken while the victim lives, because the last case destroys him first and then
            // passes the handle of an instance that is gone.
            const Value handle = victim.handle();
            if (c.gone)
                gml::instance_destroy(victim.instance(), victim.instance());
            // Forgets the body of the case before, so the checks below cannot pass on an old one.
            me[var::knockout_body] = -1;
            game::character_knock_out(me, handle);
            EXPECT_FALSE(gml::instance_exists(handle));
            // Counting needs both a score and a living victim, whereas the body further down needs
            // only the victim.
            EXPECT_EQ(game::global(glb::knockout_count).integer(), c.scored && !c.gone ? 1 : 0);
            if (c.scored) {
                EXPECT_DOUBLE_EQ(results().real(var::violence), c.gone ? 0 : 0.05);
                EXPECT_EQ(results().integer(var::witness_count), 3);
            }
            EXPECT_EQ(boss.integer(var::boss_attacked), c.kind == std::u16string(u"Brannock") ? 1 : 0);
            EXPECT_EQ(game::count(obj::OneShotEffect554), c.gone ? 0 : 1);
            EXPECT_EQ(game::global(glb::kill_count).integer(), 0);
            if (!c.gone) {
                const Self body = me[var::knockout_body].instance();
                EXPECT_EQ(body.object(), obj::OneShotEffect554);
                EXPECT_EQ(body.integer(builtin::sprite_index), spr::GuardPinned);
                // The pinned sprite's 4 frames are numbered 0 to 3, so 3 is the last, and speed 0
                // holds the body there.
                EXPECT_DOUBLE_EQ(body.real(builtin::image_index), 3);
                EXPECT_DOUBLE_EQ(body.real(builtin::image_speed), 0);
                EXPECT_DOUBLE_EQ(body.real(builtin::image_xscale), -1);
                EXPECT_DOUBLE_EQ(body.real(builtin::x), 320);
            }
            for (int32_t object : {obj::Guard, obj::OneShotEffect554, obj::BossCharacter})
                clearAll(object);
        }
    }));
}

// Alarm 1 of the message box is the countdown. A call starts it only when it is not running (-1)
// and no PoliceSniper is in the room yet.
TEST_F(PlayerRun, TheFirstShotStartsThePoliceCountdownOnce)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        const Self box = game::first(obj::MessageBox);
        ASSERT_TRUE(box);
        results()[var::police_response_time] = 30;
        box.alarm(1) = -1;
        game::police_countdown_start(player());
        // A response time of 30 comes out as an alarm of 900 steps.
        EXPECT_EQ(box.alarm(1).integer(), 900);
        // Any running value other than 900 would do: a second call that restarted the countdown
        // would put 900 back.
        box.alarm(1) = 400;
        game::police_countdown_start(player());
        EXPECT_EQ(box.alarm(1).integer(), 400);
        box.alarm(1) = -1;
        // With the police already there the alarm must stay off, even though it is not running.
        make(obj::PoliceSniper, 0, 0);
        game::police_countdown_start(player());
        EXPECT_EQ(box.alarm(1).integer(), -1);
        // The row a lower caller uses is this script.
        clearAll(obj::PoliceSniper);
        // Goes through the table of entries instead of calling by name; the same 900 shows that
        // the row leads to the same behaviour.
        game::entries().police_countdown_start(player());
        EXPECT_EQ(box.alarm(1).integer(), 900);
    }));
}

// A door (16 x 64 from its top-left corner) at x 400 standing on the floor, open to the left when
// asked; its open-left sprite is 215, the one it shows.
Self door(bool openLeft)
{
    const Self d = place(obj::Door, 400, kFloor - 64);
    d[var::spr_open_left] = game::sprite(openLeft ? spr::Sprite215 : spr::Sprite214);
    d[var::door_open] = 1;
    return d;
}

// Swings one door per case at whoever stands in it and checks the sound, the victim and the score.
// The cases' order matters: Doorbash and BrannockDoorbash are locked once, before the table, so
// the Enforcer's cases must come before the guard's, and the guard's before the boss's.
TEST_F(PlayerRun, ASwingingDoorStaggersAnEnforcerKnocksOutAGuardAndKnocksThePlayerDown)
{
    enum class Met
    {
        Nobody,
        Enforcer,
        Guard,
        Boss,
        Player,
        LockedPlayer,
    };
    struct Case
    {
        const char* name;
        Met met;
        bool openLeft;
        // Picks the sound when nobody is met: 0 gives DoorHitClosed, 1 gives DoorHitOpen.
        int doorOpen;
        double guardScale;
        std::vector<std::string> sounds;
        double hspeed;   // the Enforcer's
        int32_t sprite;  // the Enforcer's or the body's
        // Set by the swing and not by the guard's own facing: both victims face right (1), but a
        // swing to the right leaves the body at -1 and one to the left at 1.
        double bodyScale;
    };
    // Both Enforcers face left, so the two rows differ only in the swing: to the left he is pushed
    // at -5 with Sprite464, to the right at 5 with Sprite465.
    const Case cases[] = {
        {"nobody, closing", Met::Nobody, false, 0, 1, {play(snd::DoorHitClosed)}, 0, 0, 0},
        {"nobody, opening", Met::Nobody, false, 1, 1, {play(snd::DoorHitOpen)}, 0, 0, 0},
        {"Enforcer, swung left, facing left", Met::Enforcer, true, 1, -1, {play(snd::Punch4)}, -5, spr::Sprite464, 0},
        {"Enforcer, swung right, facing left", Met::Enforcer, false, 1, -1, {play(snd::Punch4)}, 5, spr::Sprite465, 0},
        {"guard, swung right", Met::Guard, false, 1, 1, {play(snd::DoorBashGuard)}, 0, spr::GuardPinned, -1},
        {"boss, swung left", Met::Boss, true, 1, 1, {play(snd::DoorBashGuard)}, 0, spr::GuardPinned, 1},
        {"player, swung right", Met::Player, false, 1, 1, {play(snd::DoorBashGuard)}, 0, 0, 0},
        {"player, swung left", Met::Player, true, 1, 1, {play(snd::DoorBashGuard)}, 0, 0, 0},
        {"player locked", Met::LockedPlayer, false, 1, 1, {}, 0, 0, 0},
    };
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        const Self me = player();
        lockAchievements({u"Doorbash", u"DoorbashSelf", u"BrannockDoorbash"});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            freshScore();
            const Self boss = make(obj::BossCharacter, 0, 0);
            boss[var::boss_attacked] = 0;
            const bool playerMet = c.met == Met::Player || c.met == Met::LockedPlayer;
            // The door covers x 400 to 415, so 408 is in its middle; 100 keeps the Player well
            // clear of the cases about others.
            me[builtin::x] = playerMet ? 408 : 100;
            me[builtin::y] = kFloor - 20;
            // Given a speed and a gravity so that the zeros checked later show the bash cleared
            // them.
            me[builtin::speed] = 3;
            me[builtin::gravity] = 0.3;
            game::global(glb::player_state) = u"None";
            game::global(glb::controls_locked) = c.met == Met::LockedPlayer;
            Self guard;
            if (c.met == Met::Enforcer || c.met == Met::Guard || c.met == Met::Boss) {
                const char16_t* kind = c.met == Met::Enforcer ? u"Enforcer" : c.met == Met::Boss ? u"Brannock" : u"Pro";
                guard = character(obj::Guard, 408, kind);
                guard[builtin::image_xscale] = c.guardScale;
            }
            const Self d = door(c.openLeft);
            // Replaces the open state the helper gave the door, for the case where it closes.
            d[var::door_open] = c.doorOpen;
            // Drops the sounds of earlier cases and of the setup, so the log holds only this bash.
            sounds.clear();
            game::door_bash(d, d);
            // The achievement's pop-up sounds too: only the door's sounds are looked at.
            std::vector<std::string> doorSounds;
            for (const std::string& sound : sounds)
                if (sound != play(snd::AchievementPopup))
                    doorSounds.push_back(sound);
            EXPECT_EQ(doorSounds, c.sounds);
            switch (c.met) {
            case Met::Enforcer:
                EXPECT_DOUBLE_EQ(guard.real(builtin::hspeed), c.hspeed);
                EXPECT_EQ(guard.integer(builtin::sprite_index), c.sprite);
                EXPECT_EQ(guard.text(var::state), u"Stagger");
                // Staggered, the Enforcer is off his feet but neither destroyed nor scored:
                // violence stays 0 and Doorbash stays locked.
                EXPECT_EQ(guard.integer(var::on_feet), 0);
                EXPECT_DOUBLE_EQ(results().real(var::violence), 0);
                EXPECT_FALSE(achieved(u"Doorbash"));
                break;
            case Met::Guard:
            case Met::Boss: {
                EXPECT_FALSE(gml::instance_exists(guard.handle()));
                const Self body = d[var::bashed_body].instance();
                EXPECT_EQ(body.integer(builtin::sprite_index), c.sprite);
                EXPECT_DOUBLE_EQ(body.real(builtin::image_xscale), c.bodyScale);
                // A bash adds the violence of a knock-out, 0.05, but leaves the knock-out count at
                // 0.
                EXPECT_DOUBLE_EQ(results().real(var::violence), 0.05);
                EXPECT_EQ(game::global(glb::knockout_count).integer(), 0);
                EXPECT_TRUE(achieved(u"Doorbash"));
                EXPECT_EQ(achieved(u"BrannockDoorbash"), c.met == Met::Boss);
                EXPECT_EQ(boss.integer(var::boss_attacked), c.met == Met::Boss ? 1 : 0);
                break;
            }
            case Met::Player:
                EXPECT_TRUE(achieved(u"DoorbashSelf"));
                EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerKnockedByDoor);
                // He is set 15 pixels outside the door's box on the side it swung to: 385 to the
                // left, 430 to the right.
                EXPECT_DOUBLE_EQ(me.real(builtin::x), c.openLeft ? 400 - 15 : 415 + 15);
                // His box's bottom is matched to the door's, which moves him down from the y 580
                // he was given.
                EXPECT_DOUBLE_EQ(me.real(builtin::bbox_bottom), d.real(builtin::bbox_bottom));
                EXPECT_EQ(game::global(glb::player_state).text(), u"Unconscious");
                EXPECT_DOUBLE_EQ(me.real(builtin::speed), 0);
                EXPECT_DOUBLE_EQ(me.real(builtin::gravity), 0);
                // The bash sets this alarm on the door, not on the Player; with the controls
                // locked it stays at -1.
                EXPECT_EQ(d.alarm(1).integer(), 120);
                break;
            case Met::LockedPlayer:
                EXPECT_DOUBLE_EQ(me.real(builtin::x), 408);
                EXPECT_EQ(game::global(glb::player_state).text(), u"None");
                EXPECT_EQ(d.alarm(1).integer(), -1);
                break;
            case Met::Nobody:
                break;
            }
            // Locked again after every case, so that the second Player case has to earn it anew.
            gml::steam_clear_achievement(text(u"DoorbashSelf"));
            game::global(glb::controls_locked) = 0;
            for (int32_t object : {obj::Guard, obj::OneShotEffect554, obj::BossCharacter, obj::Door})
                clearAll(object);
        }
    }));
}

// In the boss's room the boss's door reaches the player at its top-left corner, boxes apart.
TEST_F(PlayerRun, InTheBossRoomTheBossDoorReachesThePlayerAtItsCorner)
{
    // A bare room with just the Player in it, added before the run so that the game can go there.
    Vellmark::DataKit::Room bossRoom{.m_index = rm::ActThree2, .m_width = 1280, .m_height = 960, .m_speed = 60};
    bossRoom.m_instances = {{.m_id = 187001, .m_object = obj::Player, .m_x = 640, .m_y = 400}};
    addRooms({bossRoom});
    struct Case
    {
        const char* name;
        bool bossDoor;
        // Taken away from the door's x 400, while dy is added to its y 300: the first case puts
        // the Player at (386, 286), the second at (385, 300).
        double dx;
        double dy;
        bool hit;
    };
    // The first two cases lie on either side of the limit, one pixel of x apart. The third is
    // nearer than both, at (395, 295), and must still miss because the door is not the boss's.
    const Case cases[] = {
        {"the boss's door, 14 pixels off", true, 14, -14, true},
        {"the boss's door, 15 pixels off", true, 15, 0, false},
        {"another door", false, 5, -5, false},
    };
    ASSERT_TRUE(run(4, [&](int frame) {
        if (frame == 1)
            goToRoom(rm::ActThree2);
        // The room asked for at frame 1 has been entered by frame 3; the assertion below makes
        // sure of it before anything is placed.
        if (frame != 3)
            return;
        ASSERT_EQ(BuiltinGlobals::room.to_int(), rm::ActThree2);
        const Self me = player();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Self d = place(obj::Door, 400, 300);
            const Self boss = make(obj::BossCharacter, 0, 0);
            // The boss names his door by its id; -1 names none, which makes the same door an
            // ordinary one.
            boss[var::boss_door] = c.bossDoor ? d.id() : -1;
            // A state other than Unconscious, with the controls free, so that a hit shows as a
            // change and a miss cannot be put down to the lock.
            game::global(glb::player_state) = u"Down";
            game::global(glb::controls_locked) = 0;
            me[builtin::sprite_index] = game::sprite(spr::PlayerStand);
            // Above the door's top-left corner: the boxes do not meet.
            me[builtin::x] = 400 - c.dx;
            me[builtin::y] = 300 + c.dy;
            game::door_bash(d, d);
            EXPECT_EQ(game::global(glb::player_state).text(), c.hit ? u"Unconscious" : u"Down");
            EXPECT_EQ(d.alarm(1).integer(), c.hit ? 120 : -1);
            for (int32_t object : {obj::BossCharacter, obj::Door})
                clearAll(object);
        }
    }));
}

// The boss is not destroyed but stopped and hidden, while a BossGunman made on the same spot plays
// the drawing of the gun, facing the same way.
TEST_F(PlayerRun, TheBossDrawsItsGunInItsPlace)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        const Self boss = make(obj::BossCharacter, 250, 599);
        // Moving and facing left beforehand, so that the stop and the copied facing can be told
        // from a new object's defaults.
        boss[builtin::hspeed] = 2;
        boss[builtin::image_xscale] = -1;
        game::boss_draw_gun(boss, 120);
        EXPECT_DOUBLE_EQ(boss.real(builtin::hspeed), 0);
        EXPECT_EQ(boss.integer(builtin::visible), 0);
        // The number passed to the call becomes the hidden boss's alarm 3, unchanged.
        EXPECT_EQ(boss.alarm(3).integer(), 120);
        const Self gunman = game::first(obj::BossGunman);
        ASSERT_TRUE(gunman);
        EXPECT_DOUBLE_EQ(gunman.real(builtin::x), 250);
        EXPECT_DOUBLE_EQ(gunman.real(builtin::y), 599);
        EXPECT_EQ(gunman.integer(builtin::sprite_index), spr::Sprite781);
        EXPECT_DOUBLE_EQ(gunman.real(builtin::image_speed), 0.3);
        EXPECT_DOUBLE_EQ(gunman.real(builtin::image_index), 0);
        EXPECT_DOUBLE_EQ(gunman.real(builtin::image_xscale), -1);
        // An alarm of 1 runs out at the gunman's next step.
        EXPECT_EQ(gunman.alarm(0).integer(), 1);
    }));
}

} // namespace
