// The Guard's draw, recorded through the draw observer, on guards placed in room "patrol" of the
// guards area: the guard, its Dedazirav mark and its gun's place and drawing.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "app/drawing/drawing_builtins.h"
#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "gml/globals.h"
#include "tests/game/player/player_run.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
using GuardsRun = vtest::PlayerRun;

// One pixel above the floor's top at y 400. The gun's expected y is counted from here.
constexpr double kStanding = 399;
constexpr int32_t kWhite = 0xFFFFFF, kBlack = 0;

struct Drawn
{
    int32_t index;
    double x, y, xscale;
    int32_t blend;
};

// The recorder's bookkeeping: test code, not the game's state.
std::vector<Drawn> g_drawn;

// Only sprite calls are kept, so other kinds of drawing can't shift the positions the cases index,
// such as drawn[0] for the guard.
void observe(const shell::DrawCall& call)
{
    if (call.kind == shell::DrawCall::Kind::Sprite)
        g_drawn.push_back({call.index, call.x1, call.y1, call.xscale, call.blend});
}

// The sprites one draw of the guard drew.
std::vector<Drawn> drawOf(Self guard)
{
    // The list is emptied first and the observer is installed only around this one Draw event, so
    // neither an earlier case nor the room's own drawing gets into the result. The caller receives
    // a copy, which the next call's clear leaves alone.
    g_drawn.clear();
    shell::installDrawObserver(&observe);
    GuardsRun::runEvent(guard, EventType::Draw, 0);
    shell::installDrawObserver(nullptr);
    return g_drawn;
}

int drawnOf(const std::vector<Drawn>& drawn, int32_t sprite)
{
    int n = 0;
    for (const Drawn& d : drawn)
        n += d.index == sprite;
    return n;
}

void viewMode(double mode)
{
    game::setEach(obj::MenuController, var::view_mode, mode);
}

// The reasoning alarm is switched off so that it can't change the guard's state or sprite before
// the draw.
Self guardAt(int32_t object, double x, double facing)
{
    const Self guard = Self::of(gml::instance_create(x, kStanding, gml::ObjectPointerTable[object]));
    guard[builtin::image_xscale] = facing;
    guard.alarm(game::guard_alarm::Reasoning) = -1;
    return guard;
}

} // namespace

class GuardDraw : public GuardsRun
{
protected:
    // The body runs on frame 2 alone. A failed ASSERT inside it leaves only the body's lambda,
    // which skips the remaining cases.
    bool once(const std::function<void()>& body)
    {
        return run(2, [&](int frame) {
            if (frame == 2)
                body();
        });
    }
};

TEST_F(GuardDraw, WithTheUpgradeTheGunGoesToTheHandOrHipByPoseAndKind)
{
    ASSERT_TRUE(once([] {
        game::global(glb::dezedavi_owned) = 1;
        viewMode(2);
        struct Case
        {
            const char* name;
            int32_t object;
            // The id of a guard variable, not a sprite: guard[c.pose] reads the guard's own sprite
            // for that pose, so one id serves several kinds of guard.
            int32_t pose; // spr_walk, spr_aim or spr_stand
            double facing;
            // The gun's place relative to the guard, and its drawing angle. A walking Enforcer at
            // (300, 399) with dy -12 and offset 18 has its gun at (318, 387). Left is not a plain
            // mirror of right: a standing guard's offset is -1 facing right but 0 facing left.
            double dy, offset, angle;
        };
        const Case cases[] = {
            {"Enforcer walking right", obj::EnforcerGuard, var::spr_walk, 1, -12, 18, 0},
            {"Enforcer standing right", obj::EnforcerGuard, var::spr_stand, 1, 8, -1, -90},
            {"Pro aiming left", obj::ProGuard, var::spr_aim, -1, -6, -12, 0},
            {"plain walking left", obj::Guard, var::spr_walk, -1, -8, -12, 0},
            {"plain standing right", obj::Guard, var::spr_stand, 1, 12, -1, -90},
            {"plain standing left", obj::Guard, var::spr_stand, -1, 12, 0, 90},
        };
        for (const Case& c : cases) {
            const Self guard = guardAt(c.object, 300, c.facing);
            // The state stays as created; the sprite alone tells the draw which pose the guard is
            // in.
            guard[builtin::sprite_index] = guard[c.pose];
            const std::vector<Drawn> drawn = drawOf(guard);
            const Self gun = guard[var::gun].instance();
            EXPECT_EQ(gun.real(builtin::image_xscale), c.facing) << c.name;
            EXPECT_EQ(gun.real(var::draw_dy), c.dy) << c.name;
            EXPECT_EQ(gun.real(var::offset_x), c.offset) << c.name;
            EXPECT_EQ(gun.real(var::draw_angle), c.angle) << c.name;
            EXPECT_EQ(gun.real(builtin::x), 300 + c.offset) << c.name;
            EXPECT_EQ(gun.real(builtin::y), kStanding + c.dy) << c.name;
            // The guard in the view's colour first, its mark, then the gun as a device.
            ASSERT_GE(drawn.size(), 3u) << c.name;
            EXPECT_EQ(drawn[0].index, guard.integer(c.pose)) << c.name;
            EXPECT_EQ(drawn[0].blend, kBlack) << c.name;
            EXPECT_EQ(drawn[1].index, spr::Sprite404) << c.name;
            EXPECT_EQ(drawn[1].xscale, c.facing) << c.name;
            // Counted rather than indexed, because the gun's sprite may come anywhere after the
            // mark.
            EXPECT_EQ(drawnOf(drawn, spr::Sprite481), 1) << c.name;
            gml::instance_destroy(guard.instance(), guard.instance());
        }
    }));
}

TEST_F(GuardDraw, TheMarkSkipsLyingGuardsAndTheGunNeedsTheUpgradeAndALivingGuard)
{
    ASSERT_TRUE(once([] {
        struct Case
        {
            const char* name;
            const char16_t* state;
            double view;
            double upgrade;
            bool editing;
            int marks;
            // Kept apart from guns because the gun can be placed without being drawn, as for a
            // dead guard or in the normal view.
            bool gunMoved;
            int guns; // 481 drawn
            int32_t blend;
        };
        // Each row differs from the first in one input, so a changed result points to that input.
        const Case cases[] = {
            {"standing, view", u"Guarding", 2, 1, false, 1, true, 1, kBlack},
            {"stunned, view", u"Stunned", 2, 1, false, 1, true, 1, kBlack},
            {"pinned, view", u"Pinned", 2, 1, false, 1, true, 1, kBlack},
            {"unconscious, view", u"Unconscious", 2, 1, false, 0, true, 1, kBlack},
            {"dead, view", u"Dead", 2, 1, false, 0, true, 0, kBlack},
            {"no upgrade", u"Guarding", 2, 0, false, 1, false, 0, kBlack},
            {"normal view", u"Guarding", 1, 1, false, 0, true, 0, kWhite},
            {"editor", u"Guarding", 2, 1, true, 0, false, 0, kWhite},
        };
        for (const Case& c : cases) {
            viewMode(c.view);
            game::global(glb::dezedavi_owned) = c.upgrade;
            const Self guard = guardAt(obj::Guard, 300, 1);
            guard[var::state] = c.state;
            const Self gun = guard[var::gun].instance();
            // A marker for "not moved": a draw that places the gun puts it at 300 - 1 = 299, the
            // offset of a guard standing facing right; otherwise it stays at 0.
            gun[builtin::x] = 0;
            // Set only around the draw, so the guard and its gun are created and destroyed outside
            // the editor mode.
            game::global(glb::editor_mode) = c.editing ? 1 : 0;
            const std::vector<Drawn> drawn = drawOf(guard);
            game::global(glb::editor_mode) = 0;
            ASSERT_FALSE(drawn.empty()) << c.name;
            // The standing sprite holds even for the dead and unconscious rows, since they change
            // only the state. The missing mark thus follows from the state, not the sprite.
            EXPECT_EQ(drawn[0].index, spr::GuardStand) << c.name;
            EXPECT_EQ(drawn[0].blend, c.blend) << c.name;
            EXPECT_EQ(drawnOf(drawn, spr::Sprite404), c.marks) << c.name;
            EXPECT_EQ(gun.real(builtin::x), c.gunMoved ? 299 : 0) << c.name;
            EXPECT_EQ(drawnOf(drawn, spr::Sprite481), c.guns) << c.name;
            if (c.editing) {
                EXPECT_EQ(drawn.size(), 1u) << c.name;
            }
            gml::instance_destroy(guard.instance(), guard.instance());
        }
    }));
}
