// Guard reasoning in room "sight": what a guard standing at (300, 399) facing right makes of the
// Player, what it does on first sight, while aimed at, when the Player slips out of sight in front
// of it or behind it, and when he goes through a stairwell.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "gml/maths.h"
#include "tests/game/guards/sight_room.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
using SightRun = vtest::SightRoom;

constexpr double kGuardX = 300;
constexpr char16_t kEyes[] = u"Eyes on hostile";

std::u16string stateOf(Self guard)
{
    return guard.text(var::state);
}


TEST_F(SightRun, TheConeTheLightAndTheLinesDecideWhetherTheGuardSeesThePlayer)
{
    enum class Between
    {
        Nothing,
        BlockerOnTheUpperLine, // a pixel only the line from (x, y - 1) passes through
        BlockingFloor,         // a floor that blocks sight under both, its top just below the feet
        BlockerAtTheOrigin,    // a pixel at the guard's own origin
        OtherGuard,
        FlyingDoor,
    };
    struct Case
    {
        const char* name;
        double dx;
        double dy;
        const char16_t* kind;
        bool dark; // the Player unlit in a dark zone
        Between between;
        bool seen;
    };
    const Case cases[] = {
        {"in front", 200, 0, u"Guard", false, Between::Nothing, true},
        {"behind", -200, 0, u"Guard", false, Between::Nothing, false},
        {"level in x", 0, 0, u"Guard", false, Between::Nothing, false},
        {"on the diagonal", 150, -150, u"Guard", false, Between::Nothing, false},
        {"just inside the range", 511, 0, u"Guard", false, Between::Nothing, true},
        {"at the range", 512, 0, u"Guard", false, Between::Nothing, false},
        {"dark, 49 away", 49, 0, u"Guard", true, Between::Nothing, true},
        {"dark, 50 away", 50, 0, u"Guard", true, Between::Nothing, false},
        {"dark, a Pro 300 away", 300, 0, u"Pro", true, Between::Nothing, true},
        {"a blocker on the upper line", 200, 0, u"Guard", false, Between::BlockerOnTheUpperLine, false},
        {"on a floor that blocks sight", 200, 0, u"Guard", false, Between::BlockingFloor, true},
        {"inside a blocker", 200, 0, u"Guard", false, Between::BlockerAtTheOrigin, false},
        {"another guard, plain", 200, 0, u"Guard", false, Between::OtherGuard, false},
        {"another guard, a Pro", 200, 0, u"Pro", false, Between::OtherGuard, true},
        {"another guard, a Sniper", 200, 0, u"Sniper", false, Between::OtherGuard, true},
        {"a flying door, a Pro", 200, 0, u"Pro", false, Between::FlyingDoor, false},
        {"a Sniper far off", 700, -300, u"Sniper", false, Between::Nothing, true},
    };
    ASSERT_TRUE(runInSight(1, [&](int) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Self me = playerAt(kGuardX + c.dx, kStanding + c.dy);
            const Self guard = guardAt(kGuardX);
            guard[var::kind] = c.kind;
            // A Sniper would fire at once; a cocked gun is not what this table looks at.
            guard[var::hold_fire] = 1;
            guard.alarm(game::guard_alarm::SwitchWait) = 5;
            if (c.dark) {
                me[var::light_level] = 0;
                place(obj::LightingZone, me.real(builtin::x) - 32, me.real(builtin::y) - 32);
            }
            switch (c.between) {
            case Between::Nothing:
                break;
            case Between::BlockerOnTheUpperLine:
                blocker(kGuardX + 20, kStanding - 1, 1, 1);
                break;
            case Between::BlockingFloor:
                blocker(kGuardX - 100, kStanding + 1, 500, 16);
                break;
            case Between::BlockerAtTheOrigin:
                blocker(kGuardX, kStanding, 1, 1);
                break;
            case Between::OtherGuard:
                guardAt(kGuardX + 100);
                break;
            case Between::FlyingDoor:
                place(obj::ScriptedDoorScene, kGuardX + 100, kStanding + 1);
                break;
            }
            game::guard_reason(guard);
            EXPECT_EQ(stateOf(guard), c.seen ? kEyes : u"Guarding");
            for (int32_t object : {obj::Guard, obj::LightingZone, obj::LevelGeometry, obj::ScriptedDoorScene})
                clearAll(object);
        }
    }));
}

// First sight: the guard stops, counts the Player as a witness once, alerts the music and cocks
// its gun; alarm 1 cocks it 30 steps later (15 for a Pro), and the next pass shoots.
TEST_F(SightRun, AtFirstSightTheGuardStopsCountsAWitnessAndCocksItsGun)
{
    Self plain, pro;
    ASSERT_TRUE(runInSight(31, [&](int n) {
        if (n == 1) {
            if (game::count(obj::MusicController) == 0)
                place(obj::MusicController, 0, 0);
            const Self results = game::first(obj::MissionResults);
            ASSERT_TRUE(results);
            results[var::witness_count] = 0;
            playerAt(kGuardX + 200);
            plain = guardAt(kGuardX);
            plain[builtin::hspeed] = 1;
            pro = guardAt(kGuardX - 50);
            pro[var::kind] = u"Pro";
            sounds.clear();
            game::guard_reason(plain);
            EXPECT_EQ(stateOf(plain), kEyes);
            EXPECT_EQ(plain.real(builtin::hspeed), 0);
            EXPECT_EQ(plain.text(var::gun_state), u"Cocking");
            EXPECT_EQ(plain.integer(builtin::sprite_index), spr::GuardAim);
            EXPECT_EQ(plain.alarm(game::guard_alarm::Cocked).integer(), 30);
            EXPECT_EQ(plain.real(var::target_x), kGuardX + 200);
            EXPECT_EQ(plain.real(var::last_seen_y), kStanding);
            EXPECT_EQ(game::first(obj::MusicController).real(var::alert_raised), 1);
            EXPECT_EQ(sounds, (std::vector<std::string>{"play 11"}));
            // The Pro sees past the plain guard in its line and cocks in half the time.
            game::guard_reason(pro);
            EXPECT_EQ(pro.alarm(game::guard_alarm::Cocked).integer(), 15);
            // Seeing again counts no second witness and cocks nothing more.
            game::guard_reason(plain);
            EXPECT_EQ(results.real(var::witness_count), 2);
            EXPECT_EQ(sounds.size(), 2u);
        }
        // Armed after frame 1, the alarms run out 15 and 30 frames later.
        if (n == 15 || n == 16) {
            EXPECT_EQ(pro.text(var::gun_state), n == 15 ? u"Cocking" : u"Cocked");
        }
        if (n == 30) {
            EXPECT_EQ(plain.text(var::gun_state), u"Cocking");
        }
        if (n == 31) {
            EXPECT_EQ(plain.text(var::gun_state), u"Cocked");
            // Cocked, the next pass fires.
            plain[var::accuracy] = -100;
            sounds.clear();
            game::guard_reason(plain);
            EXPECT_EQ(sounds, (std::vector<std::string>{"play 10"}));
            EXPECT_EQ(plain.real(var::accuracy), -95);
        }
    }));
}

TEST_F(SightRun, ASniperFiresUncockedAndTheBossHoldsASlowPlayerWhileOrdered)
{
    ASSERT_TRUE(runInSight(1, [&](int) {
        playerAt(kGuardX + 200);
        const Self sniper = guardAt(kGuardX);
        sniper[var::kind] = u"Sniper";
        sniper[var::accuracy] = -100;
        sounds.clear();
        game::guard_reason(sniper);
        EXPECT_EQ(sniper.text(var::gun_state), u"Uncocked");
        EXPECT_EQ(sounds, (std::vector<std::string>{"play 10"}));
        clearAll(obj::Guard);

        const Self boss = place(obj::BossCharacter, 50, kStanding);
        boss[var::hold_fire_order] = 1;
        for (double speed : {1.5, 1.6}) {
            const Self me = playerAt(kGuardX + 200);
            me[builtin::hspeed] = speed;
            const Self gunman = guardAt(kGuardX);
            gunman[var::kind] = u"Brannock";
            gunman[var::gun_state] = u"Cocked";
            gunman[var::accuracy] = -100;
            sounds.clear();
            game::guard_reason(gunman);
            EXPECT_EQ(gunman.real(var::hold_fire), speed < 1.6 ? 1 : 0) << speed;
            EXPECT_EQ(sounds.size(), speed < 1.6 ? 0u : 1u) << speed;
            clearAll(obj::Guard);
        }
    }));
}

// Aimed at, a plain guard backs off 0.7 pixel within 60 pixels and holds its fire beyond 50;
// alarm 7 keeps the hold for 17 steps after the last aim.
TEST_F(SightRun, AimedAtAPlainGuardBacksOffAndHoldsFire)
{
    struct Case
    {
        double dx;
        double x;
        double holdFire;
        bool fires;
    };
    // The last guard stays for the hold's end.
    const Case cases[] = {{55, kGuardX - 0.7, 1, false}, {50, kGuardX - 0.7, 0, true}, {-55, kGuardX + 0.7, 1, false},
                          {60, kGuardX, 1, false}};
    Self held;
    ASSERT_TRUE(runInSight(18, [&](int n) {
        if (n == 1) {
            for (const Case& c : cases) {
                playerAt(kGuardX + c.dx);
                const Self guard = guardAt(kGuardX, c.dx > 0 ? 1 : -1);
                guard[var::gun_state] = u"Cocked";
                guard[var::accuracy] = -100;
                guard[var::aimed_at] = 1;
                sounds.clear();
                game::guard_reason(guard);
                EXPECT_DOUBLE_EQ(guard.real(builtin::x), c.x) << c.dx;
                EXPECT_EQ(guard.real(var::hold_fire), c.holdFire) << c.dx;
                EXPECT_EQ(sounds.size(), c.fires ? 1u : 0u) << c.dx;
                // A step back shows the walking pose (firing shows the aiming one).
                if (c.x != kGuardX && !c.fires) {
                    EXPECT_EQ(guard.integer(builtin::sprite_index), spr::GuardWalk) << c.dx;
                }
                EXPECT_EQ(guard.alarm(game::guard_alarm::SwitchWait).integer(), 17) << c.dx;
                EXPECT_EQ(guard.real(var::aimed_at), 0) << c.dx;
                if (c.dx == 60)
                    held = guard;
                else
                    gml::instance_destroy(guard.instance(), guard.instance());
            }
            return;
        }
        // Not aimed at any more: the hold lasts while alarm 7 runs.
        game::guard_reason(held);
        EXPECT_EQ(held.real(var::hold_fire), n < 18 ? 1 : 0) << n;
    }));
}

// Sight lost in front: the guard goes to the place it last saw the Player and marks it.
TEST_F(SightRun, SightLostInFrontSendsTheGuardToThePlaceLastSeen)
{
    ASSERT_TRUE(runInSight(1, [&](int) {
        const Self me = playerAt(kGuardX + 200);
        const Self guard = guardAt(kGuardX);
        game::guard_reason(guard);
        ASSERT_EQ(stateOf(guard), kEyes);
        me[builtin::x] = kGuardX + 250;
        blocker(kGuardX + 100, 300, 16, 100);
        game::guard_reason(guard);
        EXPECT_EQ(stateOf(guard), u"Moving");
        EXPECT_EQ(guard.text(var::target_kind), u"Sound");
        EXPECT_EQ(guard.real(var::target_x), kGuardX + 200);
        const Self marker = game::first(obj::LastSeenMarker);
        ASSERT_TRUE(marker);
        EXPECT_EQ(marker.real(builtin::x), kGuardX + 200);
        EXPECT_EQ(marker.real(builtin::y), kStanding);
        // A Sniper keeps its watch.
        const Self sniper = guardAt(kGuardX - 20);
        sniper[var::kind] = u"Sniper";
        sniper[var::state] = kEyes;
        game::guard_reason(sniper);
        EXPECT_EQ(stateOf(sniper), kEyes);
    }));
}

// A Player lost in a stairwell: up or down one of its links, and let go when he is just coming out
// of its door.
TEST_F(SightRun, APlayerLostInAStairwellIsFollowedAlongItsLinks)
{
    constexpr double kUpperFloor = 270, kLowerFloor = 530, kTrials = 24;
    struct Case
    {
        const char* name;
        bool up;
        bool down;
        std::set<double> targets; // the target floors seen over the trials
    };
    const Case cases[] = {
        {"both links", true, true, {kUpperFloor, kLowerFloor}},
        {"the lower only", false, true, {kLowerFloor}},
        {"the upper only", true, false, {kUpperFloor, kStanding}},
    };
    ASSERT_TRUE(runInSight(1, [&](int) {
        resetRandom();
        // Stairwells stand with their origin on their floor's top, under their picture.
        const Self stairwell = place(obj::Stairwell, kGuardX + 150, kStanding + 1);
        const Self upper = place(obj::Stairwell, kGuardX + 150, kUpperFloor);
        const Self lower = place(obj::Stairwell, kGuardX + 150, kLowerFloor);
        upper[var::floor_y] = kUpperFloor;
        lower[var::floor_y] = kLowerFloor;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            stairwell[var::stairwell_up] = c.up ? game::Value(upper.handle()) : game::Value::none();
            stairwell[var::stairwell_down] = c.down ? game::Value(lower.handle()) : game::Value::none();
            std::set<double> targets;
            for (int trial = 0; trial < kTrials; ++trial) {
                const Self me = playerAt(kGuardX + 150);
                me[var::in_stairwell] = 1;
                me[builtin::visible] = 0;
                const Self guard = guardAt(kGuardX);
                guard[var::state] = kEyes;
                guard[var::target_x] = kGuardX + 150;
                guard[var::last_seen_y] = kStanding;
                // The door shuts the Player off: the lines pass through a blocker.
                blocker(kGuardX + 100, 300, 16, 100);
                game::guard_reason(guard);
                EXPECT_EQ(stateOf(guard), u"Moving");
                targets.insert(guard.real(var::target_y));
                clearAll(obj::Guard);
                clearAll(obj::LevelGeometry);
            }
            EXPECT_EQ(targets, c.targets);
        }
        // Coming out of the stairwell's door: the guard gives up and guards its own floor.
        const Self exit = place(obj::StairwellArrival, kGuardX + 150, kStanding);
        const Self me = playerAt(kGuardX + 150);
        me[var::in_stairwell] = 1;
        exit[builtin::sprite_index] = me[var::spr_stair_exit];
        const Self guard = guardAt(kGuardX);
        guard[var::state] = kEyes;
        guard[builtin::hspeed] = 2;
        blocker(kGuardX + 100, 300, 16, 100);
        game::guard_reason(guard);
        EXPECT_EQ(stateOf(guard), u"Guarding");
        EXPECT_EQ(guard.real(var::target_y), guard.real(var::floor_y));
        EXPECT_EQ(guard.real(builtin::hspeed), 0);
    }));
}

// With the Player behind it, a guard that had him turns about while it still makes him out, else
// panics; a Sniper never panics.
TEST_F(SightRun, APlayerBehindIsTurnedToOrPanickedAbout)
{
    struct Case
    {
        const char* name;
        const char16_t* kind;
        bool dark;
        double facingAfter;
        const char16_t* stateAfter;
    };
    const Case cases[] = {
        {"in sight", u"Guard", false, -1, kEyes},
        {"unseen in the dark", u"Guard", true, 1, u"Panic"},
        {"a Sniper, unseen", u"Sniper", true, 1, kEyes},
    };
    ASSERT_TRUE(runInSight(1, [&](int) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Self me = playerAt(kGuardX - 200);
            if (c.dark) {
                me[var::light_level] = 0;
                place(obj::LightingZone, kGuardX - 232, kStanding - 32);
            }
            const Self guard = guardAt(kGuardX);
            guard[var::kind] = c.kind;
            guard[var::state] = kEyes;
            guard[var::hold_fire] = 1;
            guard.alarm(game::guard_alarm::SwitchWait) = 5;
            game::guard_reason(guard);
            EXPECT_EQ(guard.real(builtin::image_xscale), c.facingAfter);
            EXPECT_EQ(stateOf(guard), c.stateAfter);
            clearAll(obj::Guard);
            clearAll(obj::LightingZone);
        }
    }));
}

// Out of the guards' notice, a Player who slips into a stairwell is still followed by a guard that
// had him in sight, to the floor area 130 pixels above or below, by way of route_x.
TEST_F(SightRun, AnUnnoticedPlayerInAStairwellIsFollowedToAFloorAboveOrBelow)
{
    ASSERT_TRUE(runInSight(1, [&](int) {
        place(obj::NoiseArea, 0, 270);
        place(obj::NoiseArea, 0, 530);
        std::set<double> floors;
        for (int trial = 0; trial < 16; ++trial) {
            const Self me = playerAt(kGuardX + 150);
            me[var::in_stairwell] = 1;
            const Self guard = guardAt(kGuardX);
            guard[var::state] = kEyes;
            guard[var::route_x] = 450;
            game::guard_follow_into_stairwell(guard);
            EXPECT_EQ(stateOf(guard), u"Moving");
            EXPECT_EQ(guard.real(var::target_x), 450);
            floors.insert(guard.real(var::target_y));
            // Not in a stairwell, or not onto him: nothing.
            const Self idle = guardAt(kGuardX - 50);
            game::guard_follow_into_stairwell(idle);
            EXPECT_EQ(stateOf(idle), u"Guarding");
            clearAll(obj::Guard);
        }
        EXPECT_EQ(floors, (std::set<double>{270, 530}));

        // The alarm-0 pass does so whenever the Player is out of the guards' notice.
        const Self me = playerAt(kGuardX + 150);
        me[var::in_stairwell] = 1;
        game::global(glb::player_present) = 0;
        const Self guard = guardAt(kGuardX);
        guard[var::state] = kEyes;
        guard[var::route_x] = 450;
        runEvent(guard, EventType::Alarm, game::guard_alarm::Reasoning);
        EXPECT_EQ(stateOf(guard), u"Moving");
        EXPECT_NE(guard.real(var::target_y), guard.real(var::floor_y));
        game::global(glb::player_present) = 1;
    }));
}

} // namespace
