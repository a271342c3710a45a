// Guard landings, slides off a ledge after a pin and glass broken on the way, in room "patrol" of
// the guards area (a floor's top at y 400 over x 0-479 and another at x 560-639).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "gml/steam_statistics.h"
#include "tests/game/player/player_run.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using GuardsRun = vtest::PlayerRun;

Self place(int32_t object, double x, double y)
{
    return Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[object]));
}

// A guard dropped in mid-air, its box's bottom 10 pixels above the floor at x 300.
Self falling(double vspeed)
{
    const Self guard = place(obj::Guard, 300, 399);
    guard[builtin::y] = 389;
    guard[var::state] = u"Falling";
    guard[builtin::sprite_index] = guard[var::spr_fall];
    guard[builtin::gravity] = 0.3;
    guard[builtin::hspeed] = 1;
    guard[builtin::vspeed] = vspeed;
    return guard;
}

TEST_F(GuardsRun, TheLandingSpeedDecidesBetweenDeathKnockOutStunAndNothing)
{
    struct Case
    {
        double vspeed;
        const char16_t* state;
        bool gone; // knocked out: replaced by its body
        bool loud;
        double stunTimer;
    };
    const Case cases[] = {
        {10.1, u"Dead", false, true, 0}, {10, u"Unconscious", true, true, 0},
        {2.1, u"Unconscious", true, true, 0}, {2, u"Stunned", false, false, 60},
        {1, u"Stunned", false, false, 60}, {0.5, u"Falling", false, false, 0},
    };
    ASSERT_TRUE(run(1, [&](int) {
        for (const Case& c : cases) {
            // An idle guard 100 pixels away facing away hears a loud landing and turns.
            const Self listener = place(obj::Guard, 400, 399);
            listener[var::state] = u"Guarding";
            listener[builtin::image_xscale] = 1;
            const Self guard = falling(c.vspeed);
            sounds.clear();
            const int32_t bodyKind = guard.integer(var::knockout_effect_object);
            const int32_t bodies = game::count(bodyKind);
            game::guard_land(guard);
            EXPECT_EQ(sounds, c.loud ? std::vector<std::string>{"play 2"} : std::vector<std::string>{}) << c.vspeed;
            EXPECT_EQ(listener.real(builtin::image_xscale), c.loud ? -1 : 1) << c.vspeed;
            EXPECT_EQ(gml::instance_exists(guard.handle()), !c.gone) << c.vspeed;
            EXPECT_EQ(game::count(bodyKind), bodies + (c.gone ? 1 : 0)) << c.vspeed;
            gml::instance_destroy(listener.instance(), listener.instance());
            if (c.gone)
                continue;
            EXPECT_EQ(guard.text(var::state), c.state) << c.vspeed;
            EXPECT_EQ(guard.integer(builtin::sprite_index), spr::GuardPinned) << c.vspeed;
            EXPECT_EQ(guard.real(builtin::bbox_bottom), 399) << c.vspeed;
            for (int32_t speed : {builtin::hspeed, builtin::vspeed, builtin::gravity})
                EXPECT_EQ(guard.real(speed), 0) << c.vspeed;
            EXPECT_EQ(guard.real(var::fatal_fall), c.loud ? 1 : 0) << c.vspeed;
            EXPECT_EQ(guard.real(var::stun_timer), c.stunTimer) << c.vspeed;
            gml::instance_destroy(guard.instance(), guard.instance());
        }

        // A fall already fatal kills whatever the speed.
        const Self doomed = falling(0.5);
        doomed[var::fatal_fall] = 1;
        game::guard_land(doomed);
        EXPECT_EQ(doomed.text(var::state), u"Dead");

        // Still inside a solid with no speed: it stays where it is.
        const Self buried = place(obj::Guard, 200, 399);
        buried[builtin::y] = 410;
        buried[builtin::vspeed] = 0;
        buried[builtin::hspeed] = 0;
        const double x = buried.real(builtin::x), bottom = buried.real(builtin::bbox_bottom);
        game::guard_land(buried);
        EXPECT_EQ(buried.real(builtin::x), x);
        EXPECT_EQ(buried.real(builtin::bbox_bottom), bottom);
    }));
}

TEST_F(GuardsRun, ALyingGuardSlidesOffTheSideThatStillHasFloorUnderIt)
{
    struct Case
    {
        const char* name;
        double x;
        double y;
        bool slides;
        int32_t keptEdge; // the box edge kept across the sprite change
        double xAfter;
    };
    const Case cases[] = {
        {"floor under its origin", 300, 399, false, builtin::bbox_left, 300},
        {"floor under its left side only", 485, 399, true, builtin::bbox_right, 477},
        {"floor under its right side only", 555, 399, true, builtin::bbox_left, 562},
        {"nothing under it", 520, 300, false, builtin::bbox_left, 520},
        {"glass under its origin", 508, 199, false, builtin::bbox_left, 508},
        {"glass under its left side only", 570, 199, false, builtin::bbox_left, 570},
    };
    ASSERT_TRUE(run(1, [&](int) {
        // A breakable glass piece (x 500-563 from y 200): glass that is no solid.
        place(obj::GlassCeilingBreaker, 500, 200);
        for (const Case& c : cases) {
            const Self guard = place(obj::Guard, c.x, 399);
            guard[builtin::y] = c.y;
            guard[var::state] = u"Pinned";
            guard[builtin::sprite_index] = guard[var::spr_pinned];
            const double shift = c.xAfter - c.x;
            const double edge = guard.real(c.keptEdge) + shift, bottom = guard.real(builtin::bbox_bottom);
            game::guard_fall_off_ledge(guard);
            EXPECT_EQ(guard.real(builtin::x), c.xAfter) << c.name;
            EXPECT_EQ(guard.text(var::state), c.slides ? u"Falling" : u"Pinned") << c.name;
            EXPECT_EQ(guard.integer(builtin::sprite_index), c.slides ? spr::GuardFall : spr::GuardPinned) << c.name;
            EXPECT_EQ(guard.real(builtin::gravity), c.slides ? 0.3 : 0) << c.name;
            EXPECT_EQ(guard.real(c.keptEdge), edge) << c.name;
            EXPECT_EQ(guard.real(builtin::bbox_bottom), bottom) << c.name;
            gml::instance_destroy(guard.instance(), guard.instance());
        }
    }));
}

TEST_F(GuardsRun, GlassAheadBreaksOnePieceACallGlassBeforeWindows)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Value enforcer = Value::from_cstring(u"Enforcer");
        // A pane and a window at the same spot, a guard next to them.
        const Self pane = place(obj::GlassCeilingBreaker, 200, 300);
        const Self window = place(obj::Window, 200, 300);
        const Self guard = place(obj::Guard, 150, 399);
        guard[var::state] = u"Guarding";
        game::guard_break_glass_at(guard, 208, 320);
        EXPECT_FALSE(gml::instance_exists(pane.handle()));
        EXPECT_TRUE(gml::instance_exists(window.handle()));
        EXPECT_EQ(guard.integer(var::glass_at_point), pane.id());
        EXPECT_EQ(gml::steam_get_achievement(enforcer).to_int(), 0);

        // Only a staggering guard earns "Enforcer" for the pane it goes through.
        guard[var::state] = u"Stagger";
        game::guard_break_glass_at(guard, 208, 320);
        EXPECT_FALSE(gml::instance_exists(window.handle()));
        EXPECT_EQ(gml::steam_get_achievement(enforcer).to_int(), 1);

        // Nothing there: nothing found, nothing broken.
        game::guard_break_glass_at(guard, 208, 320);
        EXPECT_FALSE(gml::instance_exists(guard[var::glass_at_point].value()));
    }));
}

} // namespace
