// The Guard and its kinds made in room "patrol" of the guards area (640 x 480, the floor's top at
// y 400 over x 0-479 with a wall at x 96-111, a second floor at x 560-639 under the Player): their
// creates, and their step actions called on guards placed for each case.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "tests/game/player/player_run.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
// The player's run harness over the guards area's data.
using GuardsRun = vtest::PlayerRun;

constexpr double kStanding = 399; // the feet on the row above the floor's top
constexpr double kNoAlarm = -1;

Self place(int32_t object, double x, double y)
{
    return Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[object]));
}

std::u16string text(Self instance, int32_t variable)
{
    return instance.text(variable);
}

// A guard standing at x in the given state, speed and facing, alarm 4 as given.
Self standing(double x, const char16_t* state, double hspeed, double facing, double alarm4 = kNoAlarm)
{
    const Self guard = place(obj::Guard, x, kStanding);
    guard[var::state] = state;
    guard[builtin::hspeed] = hspeed;
    guard[builtin::image_xscale] = facing;
    guard.alarm(game::guard_alarm::BackToPatrol) = alarm4;
    return guard;
}

TEST_F(GuardsRun, EachKindIsMadeWithItsValuesItsGunAndOneHotspot)
{
    struct Case
    {
        int32_t object;
        const char16_t* kind;
        int32_t shown; // sprite_index after the create
        int32_t stand;
        int32_t body;
        double walkFramePx;
        double facing;
        const char16_t* text;
    };
    const char16_t* guardText = u"A guard. Shoots on sight, but can be pounced on from above or behind.";
    const char16_t* enforcerText = u"An Enforcer. Can't be pinned down, but a strong jump will stagger him.";
    const char16_t* proText = u"A Professional. Can see in the dark, and shoots even with a gun pointed at him.";
    // 6, 166 and 169 keep the sprite of their object record (13, 456, 415).
    const Case cases[] = {
        {obj::Guard, u"Guard", spr::GuardStand, spr::GuardStand, obj::GuardBody, 3, 1, guardText},
        {obj::GuardFacingLeft, u"Guard", spr::GuardStand, spr::GuardStand, obj::GuardBody, 3, -1, guardText},
        {obj::ProGuard, u"Pro", spr::ProWalk, spr::ProStand, obj::GuardBodyPro, 3, 1, proText},
        {obj::ProGuard167, u"Pro", spr::ProStand, spr::ProStand, obj::GuardBodyPro, 3, -1, proText},
        {obj::EnforcerGuard, u"Enforcer", spr::EnforcerWalk, spr::EnforcerStand, obj::GuardBodyEnforcer, 5, 1,
         enforcerText},
        {obj::EnforcerGuard290, u"Enforcer", spr::EnforcerStand, spr::EnforcerStand, obj::GuardBodyEnforcer, 5, -1,
         enforcerText},
    };
    ASSERT_TRUE(run(1, [&](int) {
        double x = 140;
        for (const Case& c : cases) {
            const int32_t hotspots = game::count(obj::DescriptionHotspot);
            const Self guard = place(c.object, x += 40, 300);
            ASSERT_TRUE(guard) << c.object;
            EXPECT_EQ(text(guard, var::kind), c.kind) << c.object;
            EXPECT_EQ(guard.integer(builtin::sprite_index), c.shown) << c.object;
            EXPECT_EQ(guard.integer(var::spr_stand), c.stand) << c.object;
            EXPECT_EQ(guard.integer(var::shot_effect_object), c.body) << c.object;
            EXPECT_EQ(guard.integer(var::knockout_effect_object), c.body) << c.object;
            EXPECT_EQ(guard.real(var::walk_frame_px), c.walkFramePx) << c.object;
            EXPECT_EQ(guard.real(builtin::image_xscale), c.facing) << c.object;
            EXPECT_EQ(guard.alarm(game::guard_alarm::Reasoning).integer(), 5) << c.object;
            EXPECT_EQ(guard.alarm(game::guard_alarm::Countdown).integer(), 5) << c.object;
            // Taken before the drop onto the floor.
            EXPECT_EQ(guard.real(var::floor_y), 300) << c.object;
            EXPECT_EQ(guard.real(var::target_y), 300) << c.object;
            EXPECT_EQ(guard.real(var::target_x), x) << c.object;
            EXPECT_EQ(guard.real(builtin::y), kStanding) << c.object;
            EXPECT_EQ(text(guard, var::state), u"Guarding");
            EXPECT_EQ(guard.real(var::stall_x), -1);
            EXPECT_EQ(guard.real(var::max_speed), 4);
            EXPECT_EQ(guard.real(var::resume_patrol_delay), 300);
            EXPECT_EQ(text(guard, var::gun_state), u"Uncocked");
            EXPECT_EQ(text(guard, var::target_kind), u"None");
            EXPECT_EQ(guard[var::followed_sound].kind(), game::GMLVarKind::None);
            const Self gun = guard[var::gun].instance();
            ASSERT_TRUE(gun) << c.object;
            EXPECT_EQ(gun.object(), obj::GuardGun);
            EXPECT_EQ(gun.integer(var::gun_owner), guard.id());
            // The kind's text replaced the Guard's in the one hotspot the create made.
            EXPECT_EQ(game::count(obj::DescriptionHotspot), hotspots + 1) << c.object;
            const Self hotspot = guard[var::hotspot].instance();
            ASSERT_TRUE(hotspot) << c.object;
            EXPECT_EQ(text(hotspot, var::description_text), c.text) << c.object;
            EXPECT_EQ(hotspot.integer(var::owner), guard.id());
            EXPECT_EQ(hotspot.real(var::remembered_bbox_bottom), kStanding);
        }
        // In the editor: no gun, no hotspot, left in mid-air; the kinds leave the text alone.
        game::global(glb::editor_mode) = 1;
        const int32_t hotspots = game::count(obj::DescriptionHotspot);
        const int32_t guns = game::count(obj::GuardGun);
        for (int32_t object : {obj::Guard, obj::EnforcerGuard290, obj::ProGuard167}) {
            const Self guard = place(object, 250, 200);
            EXPECT_EQ(guard[var::gun].kind(), game::GMLVarKind::None) << object;
            EXPECT_EQ(guard.real(builtin::y), 200) << object;
        }
        EXPECT_EQ(game::count(obj::DescriptionHotspot), hotspots);
        EXPECT_EQ(game::count(obj::GuardGun), guns);
        game::global(glb::editor_mode) = 0;
        // Over nothing: dropped no further than the runtime's bound, the room's diagonal.
        const Self falling = place(obj::Guard, 520, 100);
        EXPECT_GT(falling.real(builtin::y), 100);
        EXPECT_LE(falling.real(builtin::y), 100 + std::hypot(640.0, 480.0));
    }));
}

// Each case places a guard, sets it up, runs the movement once and reads what it left.
TEST_F(GuardsRun, TheMovementTurnsStopsAndDropsGuardsByTheirState)
{
    struct Case
    {
        const char* name;
        double x;
        const char16_t* state;
        double hspeed;
        double facing;
        double alarm4;
        double hspeedAfter;
        double facingAfter;
        const char16_t* stateAfter;
        double alarm4After;
    };
    const Case cases[] = {
        // The wall (x 96-111): facing left the box spans x - 7 to x + 8.
        {"a patroller turns at a wall one step ahead", 119, u"Patrol", -1, -1, kNoAlarm, 1, 1, u"Patrol", kNoAlarm},
        {"a step before it walks on", 120, u"Patrol", -1, -1, kNoAlarm, -1, -1, u"Patrol", kNoAlarm},
        {"a moving guard at a wall guards", 119, u"Moving", -1, -1, 50, 0, -1, u"Guarding", 50},
        {"a staggering one at a wall stops", 119, u"Stagger", -1, -1, kNoAlarm, 0, -1, u"Stagger", kNoAlarm},
        // The floor ends at x 479: a body width (15) ahead the box starts at x + 7.
        {"a patroller turns with no floor a body ahead", 473, u"Patrol", 1, 1, kNoAlarm, -1, -1, u"Patrol",
         kNoAlarm},
        {"a pixel before it walks on", 472, u"Patrol", 1, 1, kNoAlarm, 1, 1, u"Patrol", kNoAlarm},
        {"a moving guard at a ledge guards", 473, u"Moving", 1, 1, kNoAlarm, 0, 1, u"Guarding", 180},
        {"with alarm 4 running it walks on", 473, u"Moving", 1, 1, 50, 1, 1, u"Moving", 50},
        {"a staggering one at a ledge goes on", 473, u"Stagger", 3, 1, kNoAlarm, 3, 1, u"Stagger", kNoAlarm},
    };
    ASSERT_TRUE(run(1, [&](int) {
        for (const Case& c : cases) {
            const Self guard = standing(c.x, c.state, c.hspeed, c.facing, c.alarm4);
            game::guard_movement(guard);
            EXPECT_EQ(guard.real(builtin::hspeed), c.hspeedAfter) << c.name;
            EXPECT_EQ(guard.real(builtin::image_xscale), c.facingAfter) << c.name;
            EXPECT_EQ(text(guard, var::state), c.stateAfter) << c.name;
            EXPECT_EQ(guard.alarm(game::guard_alarm::BackToPatrol).real(), c.alarm4After) << c.name;
            EXPECT_EQ(guard.real(builtin::gravity), 0) << c.name;
        }

        // A staggering guard goes through windows but is never pushed out of a wall. Faster than
        // it walks, it shatters the WindowParent ones a step ahead; the others block it but stay.
        struct Pane
        {
            int32_t window;
            bool shattered;
        };
        double x = 150;
        for (const Pane& pane : {Pane{obj::Window, true}, Pane{obj::Window123, true},
                                 Pane{obj::BreakableWindow, false}, Pane{obj::BreakableWindow122, false}}) {
            const Self window = place(pane.window, x += 60, 336);
            const Self guard = standing(x - 10, u"Stagger", 6, 1);
            game::guard_movement(guard);
            EXPECT_EQ(guard.real(builtin::hspeed), 6) << pane.window;
            EXPECT_EQ(gml::instance_exists(window.handle()), !pane.shattered) << pane.window;
            EXPECT_EQ(guard.integer(var::blocking_solid), pane.shattered ? 0 : window.id()) << pane.window;
        }
        const Self stuck = standing(104, u"Stagger", 0, 1);
        game::guard_movement(stuck);
        EXPECT_EQ(stuck.real(builtin::x), 104);
        // Any other guard is pushed out: at x 100 its box (92-107) is clear of the wall 12 to the left.
        const Self unstuck = standing(100, u"Guarding", 0, 1);
        game::guard_movement(unstuck);
        EXPECT_EQ(unstuck.real(builtin::x), 88);

        // A pinned guard pushed into the wall stops the Player too.
        player()[builtin::hspeed] = 3;
        const Self pinned = standing(119, u"Pinned", -2, -1);
        game::guard_movement(pinned);
        EXPECT_EQ(pinned.real(builtin::hspeed), 0);
        EXPECT_EQ(player().real(builtin::hspeed), 0);

        // Glass underfoot is ground: a breakable piece (x 500-563, from y 200) under a guard at its
        // top. Not moving down, the guard leaves it whole.
        const Self underfoot = place(obj::GlassCeilingBreaker, 500, 200);
        const Self onGlass = place(obj::Guard, 508, 199);
        onGlass[builtin::y] = 199; // the pane is not solid: the create's drop went through it
        onGlass[builtin::vspeed] = 0;
        onGlass[builtin::gravity] = 0.3;
        game::guard_movement(onGlass);
        EXPECT_EQ(onGlass.real(builtin::gravity), 0);
        EXPECT_EQ(onGlass.real(builtin::vspeed), 0);
        EXPECT_EQ(text(onGlass, var::state), u"Guarding");
        EXPECT_TRUE(gml::instance_exists(underfoot.handle()));

        // Leaving its NoiseArea turns a patroller back.
        const Self area = game::first(obj::NoiseArea);
        const Self leaving = standing(250, u"Patrol", 1, 1);
        game::guard_movement(leaving);
        EXPECT_EQ(leaving.real(var::area_flag), 1);
        area[builtin::x] = 2000;
        game::guard_movement(leaving);
        EXPECT_EQ(leaving.real(builtin::hspeed), -1);
        EXPECT_EQ(leaving.real(builtin::image_xscale), -1);
        EXPECT_EQ(leaving.real(var::area_flag), 0);
        area[builtin::x] = 0;

        // No floor below (x 480-559 is open): the fall begins, the trailing edge kept.
        struct Fall
        {
            double hspeed;
            double xprevious;
            int32_t keptEdge;
        };
        for (const Fall& fall : {Fall{2, 519, builtin::bbox_left}, Fall{-2, 521, builtin::bbox_right}}) {
            const Self guard = standing(520, u"Patrol", fall.hspeed, 1);
            guard[builtin::y] = 300;
            guard[builtin::xprevious] = fall.xprevious;
            guard[builtin::sprite_index] = guard[var::spr_walk];
            const double edge = guard.real(fall.keptEdge);
            game::guard_movement(guard);
            EXPECT_EQ(guard.real(builtin::gravity), 0.3);
            EXPECT_EQ(guard.real(var::on_feet), 0);
            EXPECT_EQ(text(guard, var::state), u"Falling");
            EXPECT_EQ(guard.integer(builtin::sprite_index), spr::GuardFall);
            EXPECT_EQ(guard.real(fall.keptEdge), edge);
            EXPECT_EQ(guard.real(builtin::hspeed), fall.hspeed * 0.25);
        }
        // Within half its height of the floor (16 pixels), or already falling: no change of state.
        const Self low = standing(300, u"Guarding", 0, 1);
        low[builtin::y] = 390;
        game::guard_movement(low);
        EXPECT_EQ(text(low, var::state), u"Guarding");
        EXPECT_EQ(low.real(var::on_feet), 0);
        const Self already = standing(520, u"Patrol", 0, 1);
        already[builtin::y] = 300;
        already[builtin::sprite_index] = already[var::spr_fall];
        game::guard_movement(already);
        EXPECT_EQ(text(already, var::state), u"Patrol");

        // Falling onto a breakable glass piece (x 600-663 from y 100) breaks it a step ahead, as a
        // window with its one noise; the path then finds no pane left to shatter again. A solid
        // glass ceiling there (x 600-615) is no glass a step ahead: the path shatters it as a
        // ceiling, heard above and below.
        struct GlassFall
        {
            int32_t glass;
            int32_t noises;
        };
        for (const GlassFall& fall :
             {GlassFall{obj::GlassCeilingBreaker, 1}, GlassFall{obj::GlassCeiling, 2}}) {
            const Self pane = place(fall.glass, 600, 100);
            const int32_t noises = game::count(obj::SoundEvent);
            const Self falling = standing(520, u"Falling", 0, 1);
            falling[builtin::x] = 608;
            falling[builtin::y] = 90;
            falling[builtin::vspeed] = 15;
            game::guard_movement(falling);
            EXPECT_FALSE(gml::instance_exists(pane.handle())) << fall.glass;
            EXPECT_EQ(game::count(obj::SoundEvent), noises + fall.noises) << fall.glass;
            gml::instance_destroy(falling.instance(), nullptr);
        }
    }));
}

TEST_F(GuardsRun, TheDedaziravViewLiftsGuardsAndAStalledGuardGoesBackOnPatrol)
{
    Self stalled;
    ASSERT_TRUE(run(40, [&](int frame) {
        if (frame == 1) {
            const Self menu = game::first(obj::MenuController);
            const Self guard = standing(250, u"Guarding", 0, 1);
            const double depth = guard.real(builtin::depth);
            menu[var::view_mode] = 2;
            menu[var::applied_view_mode] = 1;
            game::guard_dedazirav_depth(guard);
            EXPECT_EQ(guard.real(builtin::depth), -3501);
            EXPECT_EQ(guard.real(var::saved_depth), depth);
            menu[var::applied_view_mode] = 2;
            game::guard_dedazirav_depth(guard);
            EXPECT_EQ(guard.real(builtin::depth), -3501);
            menu[var::view_mode] = 1;
            game::guard_dedazirav_depth(guard);
            EXPECT_EQ(guard.real(builtin::depth), depth);
            menu[var::applied_view_mode] = 1;

            // Moved since it stalled: it keeps moving and forgets stall_x.
            const Self moved = standing(260, u"Moving", 0, 1);
            moved[var::stall_x] = 250;
            game::guard_back_to_patrol_alarm(moved, Self());
            EXPECT_EQ(text(moved, var::state), u"Moving");
            EXPECT_EQ(moved.real(var::stall_x), -1);

            stalled = standing(300, u"Moving", 0, -1);
            game::guard_stall_check(stalled);
            EXPECT_EQ(stalled.real(var::stall_x), 300);
            EXPECT_EQ(stalled.alarm(game::guard_alarm::BackToPatrol).integer(), 30);
        }
        if (frame == 29) {
            EXPECT_EQ(text(stalled, var::state), u"Moving");
        }
        if (frame == 31) {
            EXPECT_EQ(text(stalled, var::state), u"Patrol");
            EXPECT_EQ(stalled.real(builtin::hspeed), -1);
            EXPECT_EQ(stalled.real(var::stall_x), -1);
        }
    }));
}

TEST_F(GuardsRun, AlarmFourLeavesLyingGuardsSnipersAndTheBossAlone)
{
    struct Case
    {
        const char16_t* state;
        const char16_t* kind;
        double onFeet;
        const char16_t* stateAfter;
    };
    const Case cases[] = {
        {u"Pinned", u"Guard", 1, u"Pinned"},           {u"Unconscious", u"Guard", 1, u"Unconscious"},
        {u"Dead", u"Guard", 1, u"Dead"},               {u"Guarding", u"Guard", 0, u"Guarding"},
        {u"Guarding", u"Sniper", 1, u"Guarding"},      {u"Guarding", u"Brannock", 1, u"Guarding"},
        {u"Guarding", u"Guard", 1, u"Patrol"},         {u"Moving", u"Guard", 1, u"Patrol"},
    };
    ASSERT_TRUE(run(1, [&](int) {
        for (const Case& c : cases) {
            const Self guard = standing(250, c.state, 0, -1);
            guard[var::kind] = c.kind;
            guard[var::on_feet] = c.onFeet;
            guard[var::gun_state] = u"Cocked";
            guard[var::stall_x] = 250;
            game::guard_back_to_patrol_alarm(guard, Self());
            const bool patrols = std::u16string(c.stateAfter) == u"Patrol";
            EXPECT_EQ(text(guard, var::state), c.stateAfter) << (&c - cases);
            EXPECT_EQ(guard.real(builtin::hspeed), patrols ? -1 : 0);
            EXPECT_EQ(text(guard, var::gun_state), patrols ? u"Uncocked" : u"Cocked");
            EXPECT_EQ(guard.real(var::stall_x), patrols ? -1 : 250);
        }
    }));
}

} // namespace
