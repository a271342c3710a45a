// Guard shooting in room "sight": the hit chance and the order of its draws, hits and misses, the
// dry fire of a linked gun, the remote shot a gun fires through a link and the gun fixing after it;
// the newest autosave before a shot.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "game/player/player.h"
#include "gml/maths.h"
#include "gml/steam_statistics.h"
#include "tests/game/guards/sight_room.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using ShotRun = vtest::SightRoom;

constexpr double kGuardX = 300;

// A SightBlocker wall over the floor (y 300 to 399) at x.
Self wall(double x)
{
    return vtest::SightRoom::blocker(x, 300, 16, 100);
}

bool achieved(const char16_t* name)
{
    return gml::steam_get_achievement(Value::from_cstring(name)).to_int() == 1;
}

TEST_F(ShotRun, TheHitChanceFallsWithDistanceAndWithAFallingPlayer)
{
    struct Case
    {
        double dx;
        double vspeed;
        double chance;
    };
    const Case cases[] = {{300, 0, 85}, {100, 0, 91.09375}, {0, 0, 95}, {300, 4, 65}, {-100, 0, 91.09375}};
    ASSERT_TRUE(runInSight(1, [&](int) {
        for (const Case& c : cases) {
            const Self me = playerAt(kGuardX + c.dx);
            me[builtin::vspeed] = c.vspeed;
            const Self guard = guardAt(kGuardX);
            const double accuracy = guard.real(var::accuracy);
            game::guard_shoot_player(guard);
            EXPECT_DOUBLE_EQ(accuracy - guard.real(var::moving_target_penalty) + guard.real(var::closeness_bonus),
                             c.chance)
                << c.dx << " " << c.vspeed;
            clearAll(obj::Guard);
        }
    }));
}

// The second draw, made only after the first passes, turns a hit into a miss when it is 20 or
// below and VODIVARUDO is owned.
TEST_F(ShotRun, VodivarudoTurnsAHitIntoAMissOnASecondDrawOfTwentyOrBelow)
{
    struct Draws
    {
        int skipped;
        double first;
        double second;
    };
    std::vector<Draws> low, high;
    ASSERT_TRUE(runInSight(1, [&](int) {
        for (int skipped = 0; skipped < 40 && (low.empty() || high.empty()); ++skipped) {
            resetRandom();
            for (int i = 0; i < skipped; ++i)
                gml::random(100);
            const double first = gml::random(100), second = gml::random(100);
            (second <= 20 ? low : high).push_back({skipped, first, second});
        }
        ASSERT_FALSE(low.empty());
        ASSERT_FALSE(high.empty());
        game::global(glb::vodivarudo_owned) = 1;
        for (const Draws& draws : {low.front(), high.front()}) {
            playerAt(kGuardX + 200);
            const Self guard = guardAt(kGuardX);
            guard[var::accuracy] = 1000;
            resetRandom();
            for (int i = 0; i < draws.skipped; ++i)
                gml::random(100);
            game::guard_shoot_player(guard);
            EXPECT_EQ(game::count(obj::PlayerBody), draws.second > 20 ? 1 : 0) << draws.second;
            clearAll(obj::Guard);
        }
        // A first draw that fails is the only one made.
        const Draws draws = high.front();
        playerAt(kGuardX + 200);
        const Self guard = guardAt(kGuardX);
        guard[var::accuracy] = -100;
        resetRandom();
        for (int i = 0; i < draws.skipped; ++i)
            gml::random(100);
        game::guard_shoot_player(guard);
        EXPECT_EQ(gml::random(100), draws.second);
    }));
}

TEST_F(ShotRun, AMissWaitsSixtyStepsAndSharpensTheAim)
{
    ASSERT_TRUE(runInSight(1, [&](int) {
        const Self me = playerAt(kGuardX + 200);
        // Falling fast: the penalty outweighs any accuracy below 100.
        me[builtin::vspeed] = 20;
        const Self guard = guardAt(kGuardX);
        for (double accuracy : {90.0, 95.0, 100.0}) {
            sounds.clear();
            game::guard_shoot_player(guard);
            EXPECT_EQ(guard.real(var::accuracy), accuracy);
            EXPECT_EQ(guard.alarm(game::guard_alarm::Reasoning).integer(), 60);
            EXPECT_EQ(sounds, (std::vector<std::string>{"play 10"}));
            EXPECT_EQ(guard.integer(builtin::sprite_index), spr::GuardAim);
            EXPECT_EQ(guard.real(builtin::image_index), 1);
        }
        EXPECT_EQ(game::count(obj::PlayerBody), 0);
    }));
}

// A hit on a floor drops the body in its shot-down pose, the bottom edge kept; in the air the body
// falls, pushed away from the guard; a guard the Player pinned is let go, unless dead.
TEST_F(ShotRun, AHitKnocksThePlayerDownByWhereItStood)
{
    struct Case
    {
        const char* name;
        double guardX;
        double guardFacing;
        double playerFacing;
        const char16_t* playerState;
        int32_t sprite;
    };
    const Case cases[] = {
        {"from behind, left", 200, 1, 1, u"Down", spr::Sprite206},
        {"from the front, left", 200, 1, -1, u"Down", spr::Sprite205},
        {"from behind, right", 500, -1, -1, u"Down", spr::Sprite206},
        {"from the front, right", 500, -1, 1, u"Down", spr::Sprite205},
        {"in the air", 200, 1, 1, u"None", spr::Sprite204},
    };
    ASSERT_TRUE(runInSight(1, [&](int) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Self me = playerAt(kGuardX + 100);
            me[var::facing] = c.playerFacing;
            me[builtin::hspeed] = 2;
            game::global(glb::player_state) = c.playerState;
            const Self guard = guardAt(c.guardX, c.guardFacing);
            guard[var::accuracy] = 1000;
            game::guard_shoot_player(guard);
            EXPECT_EQ(game::global(glb::controls_locked).integer(), 1);
            EXPECT_EQ(guard.alarm(game::guard_alarm::Reasoning).integer(), 180);
            ASSERT_EQ(game::count(obj::PlayerBody), 1);
            const Self body = game::first(obj::PlayerBody);
            EXPECT_EQ(body.integer(builtin::sprite_index), c.sprite);
            if (c.sprite == spr::Sprite204) {
                EXPECT_EQ(body.real(builtin::gravity), 0.3);
                EXPECT_EQ(body.real(builtin::image_xscale), -c.guardFacing);
                EXPECT_EQ(body.real(builtin::image_speed), 0);
                EXPECT_EQ(body.real(builtin::hspeed), 1 + c.guardFacing);
            } else {
                EXPECT_EQ(body.real(builtin::bbox_bottom), kStanding);
                EXPECT_EQ(body.real(builtin::image_xscale), c.playerFacing);
                EXPECT_EQ(body.real(builtin::image_speed), 0.5);
                EXPECT_EQ(body.real(builtin::hspeed), 0);
                EXPECT_EQ(body.real(builtin::vspeed), 0);
                EXPECT_EQ(body.real(builtin::gravity), 0);
            }
            clearAll(obj::Guard);
        }
        for (const char16_t* state : {u"Pinned", u"Dead"}) {
            playerAt(kGuardX + 100);
            game::global(glb::player_state) = u"Pinned";
            const Self pinned = guardAt(kGuardX + 100);
            pinned[var::state] = state;
            pinned[builtin::visible] = 0;
            game::global(glb::pinned_guard) = pinned;
            const Self guard = guardAt(kGuardX - 100);
            guard[var::accuracy] = 1000;
            game::guard_shoot_player(guard);
            EXPECT_EQ(pinned.real(builtin::visible), 1);
            EXPECT_EQ(pinned.text(var::state), state == std::u16string(u"Dead") ? u"Dead" : u"Panic");
            EXPECT_EQ(pinned.alarm(game::guard_alarm::PanicTurn).integer(), 150);
            EXPECT_EQ(pinned.alarm(game::guard_alarm::Cocked).integer(), 60);
            clearAll(obj::Guard);
        }
    }));
}

// Shot on the floor (its top at y 400), whatever pose and frame he was in, the Player lies on it:
// his body's lowest row, its box's bottom, on the row above the floor. Shot clinging to a wall or
// hanging under a ceiling, his body falls and lies on the floor under him. Each pose is entered as
// the game enters it: its sprite set at his origin, or his box's bottom kept where it stood (the
// slide after a landing has its origin at its middle, 19 rows above his feet).
TEST_F(ShotRun, AShotPlayerLiesOnTheFloorUnderHimWhateverHisPose)
{
    enum class Entered
    {
        AtOrigin,
        BottomKept,
        OnWall,     // clinging to a wall on his right, his feet 40 rows over the floor
        UnderCeiling, // hanging under a ceiling whose underside is 100 rows over the floor
    };
    struct Case
    {
        const char* pose;
        const char16_t* state;
        int32_t sprite;
        double frame;
        Entered entered;
    };
    const Case cases[] = {
        {"standing", u"Down", spr::PlayerStand, 0, Entered::AtOrigin},
        {"running", u"Down", spr::PlayerRun, 5, Entered::BottomKept},
        {"landing, frame 0", u"Down", spr::PlayerLanding, 0, Entered::BottomKept},
        {"landing, frame 3", u"Down", spr::PlayerLanding, 3, Entered::BottomKept},
        {"sliding on after a landing", u"Down", spr::PlayerSlide, 0, Entered::BottomKept},
        {"getting up", u"Down", spr::PlayerKnockedByDoor, 4, Entered::AtOrigin},
        {"drawing the gun", u"Down", spr::PlayerDrawGun, 3, Entered::BottomKept},
        {"walking while aiming", u"Down", spr::PlayerAimWalk, 2, Entered::BottomKept},
        {"hacking a terminal", u"Down", spr::LaptopHacking, 6, Entered::AtOrigin},
        {"pinning a guard", u"Pinned", spr::Sprite201, 1, Entered::AtOrigin},
        {"punching a pinned guard", u"Pinned", spr::PlayerPunch, 2, Entered::AtOrigin},
        {"leaving a lift", u"Down", spr::ElevatorExit, 3, Entered::AtOrigin},
        {"on a wall", u"Right", spr::PlayerWall, 1, Entered::OnWall},
        {"under a ceiling", u"Up", spr::PlayerCeiling, 1, Entered::UnderCeiling},
    };
    constexpr double kFloorRow = kStanding, kX = kGuardX + 100, kWallFeet = kStanding - 40;
    constexpr double kCeilingUnderside = kStanding + 1 - 100, kCeilingDepth = 16;
    constexpr int kFramesEach = 60;
    Self surface; // the wall or the ceiling a case adds
    ASSERT_TRUE(runInSight(int(std::size(cases)) * kFramesEach, [&](int n) {
        const Case& c = cases[(n - 1) / kFramesEach];
        SCOPED_TRACE(c.pose);
        if ((n - 1) % kFramesEach == 0) {
            const Self me = playerAt(kX);
            me[builtin::sprite_index] = game::sprite(spr::PlayerStand);
            me[builtin::image_index] = 0;
            me[builtin::image_xscale] = 1;
            me[var::facing] = 1;
            if (c.entered == Entered::BottomKept)
                game::save_bbox_bottom(me);
            me[builtin::sprite_index] = game::sprite(c.sprite);
            me[builtin::image_index] = c.frame;
            if (c.entered == Entered::BottomKept)
                game::restore_bbox_bottom(me);
            if (c.entered == Entered::OnWall) {
                me[builtin::y] = kWallFeet - (me.real(builtin::bbox_bottom) - me.real(builtin::y));
                surface = blocker(me.real(builtin::bbox_right) + 1, kWallFeet - 100, 16, 100);
            }
            if (c.entered == Entered::UnderCeiling) {
                me[builtin::y] = kCeilingUnderside;
                surface = blocker(kX - 64, kCeilingUnderside - kCeilingDepth, 128, kCeilingDepth);
            }
            game::global(glb::player_state) = c.state;
            const Self guard = guardAt(kGuardX);
            guard[var::accuracy] = 1000;
            game::guard_shoot_player(guard);
            ASSERT_EQ(game::count(obj::PlayerBody), 1);
            return;
        }
        if (n % kFramesEach != 0)
            return;
        // By the case's last frame the body lies still, its lowest drawn row on the floor.
        const Self body = game::first(obj::PlayerBody);
        ASSERT_TRUE(body);
        const auto& picture = spriteRecord(body.integer(builtin::sprite_index));
        EXPECT_EQ(body.real(builtin::y) - picture.m_yOrigin + picture.m_height - 1, kFloorRow);
        EXPECT_EQ(body.real(builtin::bbox_bottom), kFloorRow);
        EXPECT_EQ(body.real(builtin::vspeed), 0);
        EXPECT_EQ(body.real(builtin::gravity), 0);
        EXPECT_GT(picture.m_width, picture.m_height) << "lies down in sprite " << picture.m_index;
        clearAll(obj::Guard);
        clearAll(obj::PlayerBody);
        if (surface)
            gml::instance_destroy(surface.instance(), surface.instance());
        surface = Self();
    }));
}

// A gun linked to another device only triggers it: on its next step the gun sets that device off
// and jams. No sound, roll, alarm or aim change. A link to its own circuit box is no link, and a
// Sniper always fires for real.
TEST_F(ShotRun, ALinkedGunDryFiresIntoItsLinkedDevice)
{
    Self guard, device;
    ASSERT_TRUE(runInSight(2, [&](int n) {
        if (n == 1) {
            playerAt(kGuardX + 200);
            guard = guardAt(kGuardX);
            // Any instance can be a link's target; a marker has no step to use the request up.
            device = place(obj::LastSeenMarker, 50, 300);
            const Self gun = guard[var::gun].instance();
            gun[var::link_target] = device;
            sounds.clear();
            game::guard_shoot_player(guard);
            EXPECT_EQ(guard.real(var::dry_fire), 1);
            EXPECT_EQ(gun.real(var::activate_request), 1);
            EXPECT_TRUE(sounds.empty());
            EXPECT_EQ(guard.real(var::accuracy), 85);
            EXPECT_EQ(guard.alarm(game::guard_alarm::Reasoning).integer(), -1);
            EXPECT_EQ(game::count(obj::PlayerBody), 0);

            for (const char16_t* kind : {u"Guard", u"Sniper"}) {
                const Self other = guardAt(kGuardX - 100);
                other[var::kind] = kind;
                other[var::accuracy] = -100;
                const Self otherGun = other[var::gun].instance();
                if (kind == std::u16string(u"Guard")) {
                    otherGun[var::circuit_box] = game::object(obj::CircuitBox);
                    otherGun[var::link_target] = game::object(obj::CircuitBox);
                } else {
                    otherGun[var::link_target] = device;
                }
                sounds.clear();
                game::guard_shoot_player(other);
                EXPECT_EQ(other.real(var::dry_fire), 0) << std::string(kind, kind + 5);
                EXPECT_EQ(sounds, (std::vector<std::string>{"play 10"}));
                gml::instance_destroy(other.instance(), other.instance());
            }
            sounds.clear();
            return;
        }
        EXPECT_EQ(device.real(var::activate_request), 1);
        EXPECT_EQ(guard.text(var::state), u"Fixing Gun");
        EXPECT_EQ(guard.integer(builtin::sprite_index), spr::GuardFixGun);
        EXPECT_TRUE(sounds.empty());
    }));
}

// Set off through a link, an unlinked gun makes its guard fire toward the room edge it faces: the
// first character on the line dies as its shot body, the windows on it break, the detectors and a
// commentary character react; then the gun jams, both links used up.
TEST_F(ShotRun, AGunSetOffThroughALinkFiresARemoteShotAndJams)
{
    Self shooter, victim, source, detector, relay, commentary;
    ASSERT_TRUE(runInSight(2, [&](int n) {
        if (n == 1) {
            // The line finds characters in the order they were made: the Player stands behind.
            playerAt(20);
            game::global(glb::kill_count) = 0;
            shooter = guardAt(100);
            victim = guardAt(kGuardX, -1);
            source = place(obj::LastSeenMarker, 50, 300);
            detector = place(obj::SoundDetector, 600, 100);
            // The detector acts on the shot's request in its own step: what it passes on shows it.
            relay = place(obj::LastSeenMarker, 60, 300);
            detector[var::link_target] = relay;
            commentary = place(obj::CommentaryCharacter, 200, kStanding);
            commentary[var::spr_pinned] = game::sprite(7);
            place(obj::Window, 250, 340);
            const Self gun = shooter[var::gun].instance();
            gun[var::link_source] = source;
            source[var::link_target] = gun;
            gun[var::activate_request] = 1;
            sounds.clear();
            return;
        }
        EXPECT_EQ(sounds.front(), "play 10");
        EXPECT_FALSE(gml::instance_exists(victim.handle()));
        EXPECT_EQ(game::global(glb::kill_count).integer(), 1);
        const Self body = game::first(obj::GuardBody);
        ASSERT_TRUE(body);
        EXPECT_EQ(body.real(builtin::x), kGuardX);
        EXPECT_EQ(body.real(builtin::image_xscale), -1);
        EXPECT_EQ(body.integer(builtin::sprite_index), spr::GuardShotFront);
        EXPECT_TRUE(achieved(u"Dezedavi"));
        EXPECT_EQ(shooter.real(var::shot_target_x), kGuardX);
        EXPECT_EQ(shooter.real(var::remote_fire), 0);
        EXPECT_EQ(game::count(obj::Window), 0);
        EXPECT_EQ(relay.real(var::activate_request), 1);
        EXPECT_EQ(commentary.integer(builtin::sprite_index), 7);
        // Jammed: both links used up, the guard fixing the gun in the pose after a remote shot for
        // its 32 frames at 0.2 a step.
        const Self gun = shooter[var::gun].instance();
        EXPECT_EQ(gun.real(var::activate_request), 0);
        EXPECT_TRUE(game::equal(gun[var::link_target].value(), gun[var::circuit_box].value()));
        EXPECT_EQ(source[var::link_target].kind(), game::GMLVarKind::None);
        EXPECT_EQ(shooter.text(var::state), u"Fixing Gun");
        EXPECT_EQ(shooter.integer(builtin::sprite_index), spr::GuardFixGunAlt);
        EXPECT_EQ(shooter.alarm(game::guard_alarm::Reasoning).real(), 160);
        EXPECT_EQ(shooter.alarm(game::guard_alarm::LookAbout).real(), 160);
        // A second shot while alarm 10 runs is refused, sound and all.
        sounds.clear();
        game::guard_fire_shot(shooter, 640, kStanding);
        EXPECT_TRUE(sounds.empty());
    }));
}

TEST_F(ShotRun, ARemoteShotEndsAtTheFirstBlockedPixel)
{
    ASSERT_TRUE(runInSight(1, [&](int) {
        playerAt(20);
        const Self shooter = guardAt(kGuardX);
        const Self beyond = guardAt(450, 1);
        wall(400);
        game::guard_fire_shot(shooter, 640, kStanding);
        EXPECT_DOUBLE_EQ(shooter.real(var::shot_target_x), 400);
        EXPECT_DOUBLE_EQ(shooter.real(var::shot_target_y), kStanding);
        EXPECT_TRUE(gml::instance_exists(beyond.handle()));
        EXPECT_EQ(game::count(obj::PlayerBody), 0);
        // Facing alike, the body shows the behind sprite; without the link's flag no "Dezedavi".
        clearAll(obj::LevelGeometry);
        shooter.alarm(game::guard_alarm::LookAbout) = -1;
        game::guard_fire_shot(shooter, 640, kStanding);
        EXPECT_FALSE(gml::instance_exists(beyond.handle()));
        EXPECT_EQ(game::first(obj::GuardBody).integer(builtin::sprite_index), spr::GuardShotBehind);
        EXPECT_FALSE(achieved(u"Dezedavi"));
    }));
}

// A remote shot that reaches the Player gives him the hit roll: a hit through a Player already
// down makes no second body; one through a dead guard left lying counts no second kill.
TEST_F(ShotRun, RemoteShotsThroughTheFallenCountOnce)
{
    ASSERT_TRUE(runInSight(1, [&](int) {
        playerAt(kGuardX + 200);
        const Self shooter = guardAt(kGuardX);
        shooter[var::accuracy] = 1000;
        for (int shot = 0; shot < 2; ++shot) {
            shooter.alarm(game::guard_alarm::LookAbout) = -1;
            game::guard_fire_shot(shooter, 640, kStanding);
            EXPECT_EQ(game::count(obj::PlayerBody), 1) << shot;
        }
        EXPECT_EQ(shooter.real(var::shot_target_x), kGuardX + 200);

        playerAt(20);
        game::global(glb::kill_count) = 0;
        const Self dead = guardAt(kGuardX + 100);
        dead[var::state] = u"Dead";
        shooter.alarm(game::guard_alarm::LookAbout) = -1;
        game::guard_fire_shot(shooter, 640, kStanding);
        EXPECT_EQ(shooter.real(var::shot_target_x), kGuardX + 100);
        EXPECT_EQ(game::global(glb::kill_count).integer(), 0);
    }));
}

// Alarm 10 ends the fixing: the guard turns and guards its place, patrolling again 90 steps on,
// unless it is down, dead, pinned or the boss.
TEST_F(ShotRun, AfterFixingTheGuardLooksAboutAndGuardsAgain)
{
    struct Case
    {
        const char16_t* state;
        const char16_t* kind;
        double onFeet;
        bool acts;
    };
    const Case cases[] = {
        {u"Fixing Gun", u"Guard", 1, true},   {u"Dead", u"Guard", 1, false},        {u"Pinned", u"Guard", 1, false},
        {u"Unconscious", u"Guard", 1, false}, {u"Fixing Gun", u"Guard", 0, false}, {u"Fixing Gun", u"Brannock", 1, false},
    };
    ASSERT_TRUE(runInSight(1, [&](int) {
        for (const Case& c : cases) {
            const Self guard = guardAt(kGuardX);
            guard[var::state] = c.state;
            guard[var::kind] = c.kind;
            guard[var::on_feet] = c.onFeet;
            guard[builtin::hspeed] = 1;
            guard[var::target_kind] = u"Sound";
            guard[var::target_x] = 500;
            guard[var::target_y] = 200;
            game::guard_look_about_alarm(guard, guard);
            const std::string name(c.state, c.state + 4);
            EXPECT_EQ(guard.real(builtin::image_xscale), c.acts ? -1 : 1) << name;
            EXPECT_EQ(guard.text(var::state), c.acts ? u"Guarding" : c.state) << name;
            if (c.acts) {
                EXPECT_EQ(guard.real(builtin::hspeed), 0);
                EXPECT_EQ(guard.text(var::target_kind), u"None");
                EXPECT_EQ(guard.real(var::target_x), kGuardX);
                EXPECT_EQ(guard.real(var::target_y), guard.real(var::floor_y));
                EXPECT_EQ(guard.alarm(game::guard_alarm::BackToPatrol).integer(), 90);
            }
            clearAll(obj::Guard);
        }
    }));
}

} // namespace

namespace {

// What the newest autosave held: the Player's place and state, whether his controls were on, and
// the guard's gun.
struct Autosaved
{
    double x = 0;
    std::u16string playerState;
    double controlsLocked = 0;
    std::u16string gun;
};

Autosaved& newestAutosave()
{
    static Autosaved newest;
    return newest;
}

// A guard that sees the Player draws and fires: no autosave is taken then, not even between his
// stepping into its sight and its next reasoning, when it has not yet drawn. The newest one before
// the shot holds the Player behind the guard's back with his controls, so whoever loads it after
// the death is unseen and can act (the newest autosave loaded him in a guard's sight, shot again
// within seconds). The Player steps in front at the end of a step whose next one autosaves while
// the guard reasons only in the one after. The autosave stands in for the story's, noting what a
// load of it would bring back (the area's test objects keep a save of this world from loading).
TEST_F(ShotRun, TheNewestAutosaveBeforeAShotHoldsAPlayerAbleToGetAway)
{
    constexpr int kSteps = 160, kAutosaveSteps = 6, kReasoningFrom = 20, kStepInAfter = 40;
    constexpr double kBehind = kGuardX - 150, kInFront = kGuardX + 150;
    int shotAt = 0, steppedInAt = 0;
    ASSERT_TRUE(runInSight(kSteps, [&](int n) {
        if (n == 1) {
            game::Entries table = game::entries();
            table.autosave_numbered = [](Self player) {
                newestAutosave() = {player.real(builtin::x), game::global(glb::player_state).text(),
                                    game::global(glb::controls_locked).real(),
                                    game::first(obj::Guard).text(var::gun_state)};
            };
            game::installEntries(table);
            newestAutosave() = {};
            const Self me = playerAt(kBehind);
            me[var::restart_saved] = 1;
            me[var::autosave_interval] = kAutosaveSteps * game::global(glb::step_time).real();
            me.alarm(game::player_alarm::Autosave) = 1;
            game::global(glb::editor_mode) = 0;
            const Self guard = guardAt(kGuardX);
            guard[var::accuracy] = 1000;
            guard.alarm(game::guard_alarm::Reasoning) = kReasoningFrom;
            return;
        }
        const Self me = game::first(obj::Player);
        if (steppedInAt == 0 && n >= kStepInAfter && me.alarm(game::player_alarm::Autosave).integer() == 1 &&
            game::first(obj::Guard).alarm(game::guard_alarm::Reasoning).integer() == 2) {
            steppedInAt = n;
            me[builtin::x] = kInFront;
        }
        if (shotAt == 0 && game::count(obj::PlayerBody) > 0) {
            shotAt = n;
            const Autosaved& newest = newestAutosave();
            EXPECT_EQ(newest.x, kBehind);
            EXPECT_EQ(newest.playerState, u"Down");
            EXPECT_EQ(newest.controlsLocked, 0);
            EXPECT_EQ(newest.gun, game::gun_state::Uncocked);
        }
    }));
    EXPECT_NE(steppedInAt, 0) << "no step autosaved before the guard's reasoning";
    EXPECT_NE(shotAt, 0) << "the guard never fired";
}

} // namespace
