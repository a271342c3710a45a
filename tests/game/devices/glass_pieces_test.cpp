// Windows, glass ceilings and shards made high in room "wiring", away from its floor: the forms
// turning into each other at the break speed (6), the editor, the OpeningSequence's endless swap
// and shattering, staggering guards, and shards.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "gml/steam_statistics.h"
#include "tests/game/devices/devices_run.h"
#include "tools/data_kit/data_source.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::alive;
using vtest::DevicesRun;

// The tests that need a threshold write this value into the game's globals themselves, and the
// cases sit just beside it: 5.9 falls short, 6 is exactly at it and 6.1 is above.
constexpr double kBreakSpeed = 6;
// paneAtPlace compares positions with these two exactly, so a pane whose replacement moved even
// slightly would count as missing.
constexpr double kPaneX = 600;
constexpr double kPaneY = 100;

// Both clearGlass and paneAtPlace walk this list. A pane kind left out of it would survive from
// one case into the next and would be reported as shattered (-1) when it still stands.
constexpr int32_t kPanes[] = {obj::Window,          obj::Window123,           obj::BreakableWindow,
                              obj::BreakableWindow122, obj::GlassCeiling,      obj::GlassCeiling397,
                              obj::GlassCeiling437,    obj::GlassCeilingBreaker, obj::GlassCeilingPiece,
                              obj::GlassCeilingPiece438};

// The panes tested on the Player's vertical speed.
constexpr int32_t kCeilingPanes[] = {obj::GlassCeiling,        obj::GlassCeiling397,   obj::GlassCeiling437,
                                     obj::GlassCeilingBreaker, obj::GlassCeilingPiece, obj::GlassCeilingPiece438};

void clearAll(int32_t object)
{
    game::with(object, [](Self instance) { gml::instance_destroy(instance.instance(), nullptr); });
}

// Run before each case so that what is counted afterwards belongs to that case alone. Shards and
// sound events go too, because the tests take a count above zero as the sign of a shattered pane.
void clearGlass()
{
    for (int32_t pane : kPanes)
        clearAll(pane);
    clearAll(obj::GlassShard);
    clearAll(obj::SoundEvent);
}

// The one pane at the panes' place, or -1.
int32_t paneAtPlace()
{
    int32_t found = -1;
    // When several panes stand at the place, the kind latest in kPanes wins, so this alone does
    // not prove there is just one.
    for (int32_t pane : kPanes)
        game::with(pane, [&](Self each) {
            if (each.real(builtin::x) == kPaneX && each.real(builtin::y) == kPaneY)
                found = each.object();
        });
    return found;
}

// Runs a collision handler directly, so the two instances need not overlap and no frame has to
// pass. The handler is looked up by the object named in the event, which may differ from the other
// instance's own kind: a Guard is passed for CharacterParent further down. The assertion leaves
// only this helper when no handler exists; the calling test goes on.
void collide(Self self, Self other, int32_t with)
{
    const EventFunction function = gml::objectEvent(self.object(), EventType::Collision, with);
    ASSERT_NE(function, nullptr) << self.object() << " meets " << with;
    function(self.instance(), other.instance());
}

// How a case drives its pane. The first four call the game's check functions with an explicit
// replacement object, while the last two run the pane's own collision or step event, so the pane
// itself decides what it turns into.
enum class Check
{
    WindowBreak,
    WindowRestore,
    CeilingBreak,
    CeilingRestore,
    TouchedByPlayer,
    Step,
};

// Each case starts from cleared glass, makes one pane, gives the Player a speed, triggers one
// check and then looks at what stands at the place. Turning happens at the break speed or above it
// in either direction, while shattering on touch needs more than the break speed: 6 leaves the
// glass standing, 6.1 breaks it.
TEST_F(DevicesRun, EachPaneTurnsAtTheBreakSpeedAndShattersOnlyAboveIt)
{
    struct Case
    {
        const char* what;
        int32_t pane;
        Check check;
        double speed;      // the Player's hspeed for windows, vspeed for ceilings
        bool editing;
        int32_t after;     // the pane at the place afterwards; -1 shattered
    };
    const Case cases[] = {
        {"window at the speed", obj::Window, Check::WindowBreak, kBreakSpeed, false, obj::BreakableWindow},
        {"window below it", obj::Window, Check::WindowBreak, 5.9, false, obj::Window},
        {"window moving left", obj::Window, Check::WindowBreak, -kBreakSpeed, false, obj::BreakableWindow},
        {"window 123's own glass", obj::Window123, Check::Step, kBreakSpeed, false, obj::BreakableWindow122},
        {"glass at the speed stays", obj::BreakableWindow, Check::WindowRestore, kBreakSpeed, false,
         obj::BreakableWindow},
        {"glass below it restores", obj::BreakableWindow, Check::WindowRestore, 5.9, false, obj::Window},
        {"glass 122 restores its own", obj::BreakableWindow122, Check::Step, 5.9, false, obj::Window123},
        {"glass touched at the speed", obj::BreakableWindow, Check::TouchedByPlayer, kBreakSpeed, false,
         obj::BreakableWindow},
        {"glass touched above it", obj::BreakableWindow, Check::TouchedByPlayer, 6.1, false, -1},
        {"glass touched slowly", obj::BreakableWindow122, Check::TouchedByPlayer, 5.9, false, obj::Window123},
        {"ceiling at the speed", obj::GlassCeiling, Check::CeilingBreak, kBreakSpeed, false,
         obj::GlassCeilingBreaker},
        {"ceiling falling onto", obj::GlassCeiling, Check::CeilingBreak, -kBreakSpeed, false,
         obj::GlassCeilingBreaker},
        {"ceiling below it", obj::GlassCeiling, Check::CeilingBreak, 5.9, false, obj::GlassCeiling},
        {"ceiling 397 steps", obj::GlassCeiling397, Check::Step, kBreakSpeed, false, obj::GlassCeilingPiece},
        {"ceiling 437 steps", obj::GlassCeiling437, Check::Step, kBreakSpeed, false, obj::GlassCeilingPiece438},
        {"piece at the speed stays", obj::GlassCeilingBreaker, Check::CeilingRestore, kBreakSpeed, false,
         obj::GlassCeilingBreaker},
        {"piece 398 restores", obj::GlassCeilingPiece, Check::Step, 5.9, false, obj::GlassCeiling397},
        {"piece 438 restores", obj::GlassCeilingPiece438, Check::Step, 5.9, false, obj::GlassCeiling437},
        {"piece touched above it", obj::GlassCeilingPiece, Check::TouchedByPlayer, 6.1, false, -1},
        {"piece touched at it", obj::GlassCeilingPiece438, Check::TouchedByPlayer, kBreakSpeed, false,
         obj::GlassCeilingPiece438},
        {"editing: window", obj::Window, Check::WindowBreak, kBreakSpeed, true, obj::Window},
        {"editing: glass", obj::BreakableWindow, Check::WindowRestore, 5.9, true, obj::BreakableWindow},
        {"editing: ceiling", obj::GlassCeiling, Check::CeilingBreak, kBreakSpeed, true, obj::GlassCeiling},
        {"editing: a placed piece still restores", obj::GlassCeilingBreaker, Check::CeilingRestore, 5.9, true,
         obj::GlassCeiling},
    };
    ASSERT_TRUE(runWhenReady([&] {
        const Self me = player();
        game::global(glb::window_break_speed) = kBreakSpeed;
        game::global(glb::glass_break_vspeed) = kBreakSpeed;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            clearGlass();
            // Set before the pane is made, so that its creation and the check both run under the
            // same mode.
            game::global(glb::editor_mode) = c.editing ? 1 : 0;
            const Self pane = make(c.pane, kPaneX, kPaneY);
            // Picks the axis the speed goes to. The other axis is set to zero, so a check reading
            // the wrong one would see a still Player and fail the cases at the break speed.
            const bool ceiling = std::find(std::begin(kCeilingPanes), std::end(kCeilingPanes), c.pane) !=
                                 std::end(kCeilingPanes);
            me[builtin::hspeed] = ceiling ? 0 : c.speed;
            me[builtin::vspeed] = ceiling ? c.speed : 0;
            switch (c.check) {
            case Check::WindowBreak:
                // The pane stands in for both instances, and the last argument names the form it
                // should turn into.
                game::window_break_check(pane, pane, game::object(obj::BreakableWindow));
                break;
            case Check::WindowRestore:
                game::window_restore_check(pane, pane, game::object(obj::Window));
                break;
            case Check::CeilingBreak:
                game::glass_ceiling_break_check(pane, pane, game::object(obj::GlassCeilingBreaker));
                break;
            case Check::CeilingRestore:
                game::glass_ceiling_restore_check(pane, pane, game::object(obj::GlassCeiling));
                break;
            case Check::TouchedByPlayer:
                collide(pane, me, obj::Player);
                break;
            case Check::Step:
                runEvent(pane, EventType::Step, EventSub::NormalStep);
                break;
            }
            EXPECT_EQ(paneAtPlace(), c.after);
            // A pane turns by being replaced, not by changing its kind in place, so the old
            // instance may live on only when the expected kind is the one it was made as.
            EXPECT_EQ(alive(pane), c.after == c.pane);
            EXPECT_EQ(game::count(obj::GlassShard) > 0, c.after == -1);
        }
        // The last case leaves editing on, so the mode is put back here.
        game::global(glb::editor_mode) = 0;
    }));
}

// With an OpeningSequence and a still Player, a ceiling and its piece replace each other within
// one step, a new hotspot each time; 437 shatters while the sequence lies below it, and piece 212
// only on the step the sequence crosses it downwards.
TEST_F(DevicesRun, AnOpeningSequenceSwapsCeilingsEveryStepAndShattersThem)
{
    // Kept outside the callback because each frame is compared with the instances noted in the
    // frame before.
    Self ceiling, hotspot, opening;
    ASSERT_TRUE(run(kReady + 2, [&](int frame) {
        if (frame == kReady) {
            game::global(glb::glass_break_vspeed) = kBreakSpeed;
            opening = make(obj::OpeningSequence, kPaneX, kPaneY - 50);
            ceiling = make(obj::GlassCeiling, kPaneX, kPaneY);
            hotspot = ceiling[var::hotspot].instance();
        }
        // The same kind with a new id shows that the whole swap, ceiling to piece and back, took
        // place since the last frame. The old hotspot must be gone as well, or one would be left
        // behind on every step.
        if (frame == kReady + 1 || frame == kReady + 2) {
            EXPECT_EQ(game::count(obj::GlassCeiling), 1);
            EXPECT_EQ(game::count(obj::GlassCeilingBreaker), 0);
            const Self now = game::first(obj::GlassCeiling);
            EXPECT_NE(now.id(), ceiling.id());
            EXPECT_NE(now[var::hotspot].integer(), hotspot.id());
            EXPECT_FALSE(alive(hotspot));
            EXPECT_EQ(game::count(obj::GlassShard), 0);
            // Becomes the instance that the next frame's must differ from.
            ceiling = now;
            hotspot = now[var::hotspot].instance();
        }
        if (frame == kReady + 2) {
            clearGlass();
            // This ceiling is at y 0 and the sequence was made at y 50, so the sequence is below
            // it. The step both leaves the replacement piece and scatters shards.
            const Self below = make(obj::GlassCeiling437, kPaneX, kPaneY - 100);
            runEvent(below, EventType::Step, EventSub::NormalStep);
            EXPECT_EQ(game::count(obj::GlassCeilingPiece438), 1);
            EXPECT_GT(game::count(obj::GlassShard), 0);
            EXPECT_EQ(game::count(obj::SoundEvent), 2);
            struct Case
            {
                double before, after;
                bool shattered;
            };
            // With the piece at y 100, going from 90 to 100 or from 90 to 110 shatters it.
            // Starting at 100 does not, nor does going from 80 to 90: the sequence must start
            // strictly above the piece and end level with it or lower.
            for (const Case& c : {Case{kPaneY - 10, kPaneY, true}, Case{kPaneY - 10, kPaneY + 10, true},
                                  Case{kPaneY, kPaneY + 10, false}, Case{kPaneY - 20, kPaneY - 10, false}}) {
                SCOPED_TRACE(c.before);
                clearGlass();
                const Self piece = make(obj::GlassCeilingBreaker, kPaneX, kPaneY);
                // Both positions are written by hand because no frame passes inside this loop to
                // move the sequence.
                opening[builtin::yprevious] = c.before;
                opening[builtin::y] = c.after;
                runEvent(piece, EventType::Step, EventSub::NormalStep);
                EXPECT_EQ(game::count(obj::SoundEvent) > 0, c.shattered);
                EXPECT_EQ(piece.real(builtin::depth), -2560);
            }
        }
    }));
}

TEST_F(DevicesRun, AStaggeringGuardShattersAWindowOrItsGlassAndIsAnEnforcer)
{
    ASSERT_TRUE(runWhenReady([&] {
        const Value enforcer = Value::from_cstring(u"Enforcer");
        // Cleared first so that the Patrol cases can prove they do not earn it. Nothing clears it
        // between cases, so the cases that shatter have to come last.
        gml::steam_clear_achievement(enforcer);
        const Self guard = make(obj::Guard, kPaneX, kPaneY);
        struct Case
        {
            int32_t pane;
            const char16_t* state;
            bool shattered;
        };
        for (const Case& c : {Case{obj::Window, u"Patrol", false}, Case{obj::BreakableWindow, u"Patrol", false},
                              Case{obj::Window123, u"Stagger", true}, Case{obj::BreakableWindow122, u"Stagger", true},
                              Case{obj::Window, u"Stagger", true}}) {
            SCOPED_TRACE(c.pane);
            clearGlass();
            guard[var::state] = c.state;
            // The speed is the same in all the cases, so only the guard's state can account for
            // the different results.
            guard[builtin::hspeed] = 3;
            const Self pane = make(c.pane, kPaneX, kPaneY);
            collide(pane, guard, obj::Guard);
            EXPECT_EQ(alive(pane), !c.shattered);
            EXPECT_EQ(game::count(obj::GlassShard) > 0, c.shattered);
            EXPECT_EQ(gml::steam_get_achievement(enforcer).to_int(), c.shattered ? 1 : 0);
        }
    }));
}

TEST_F(DevicesRun, AShardIsCarriedByARunnerAndGoneOnTheLevelGeometry)
{
    // Changed before the run starts, so that the shards made in it have a sprite; the frame count
    // checked below comes from it.
    changeData([](Vellmark::DataKit::DataSet& data) {
        for (Vellmark::DataKit::Object& object : data.m_objects)
            if (object.m_index == obj::GlassShard) {
                object.m_sprite = 124;
                object.m_collision = 1;
            }
    });
    ASSERT_TRUE(runWhenReady([&] {
        const Self guard = make(obj::Guard, kPaneX, kPaneY);
        guard[builtin::hspeed] = 4;
        std::vector<double> frames;
        // The starting frame may differ between shards, so twenty are sampled. The checks after
        // the loop accept whatever whole frame from 0 to 4 turns up and do not demand variety.
        for (int n = 0; n < 20; ++n) {
            const Self shard = make(obj::GlassShard, kPaneX, kPaneY);
            EXPECT_EQ(shard.real(builtin::gravity), game::global(glb::gravity_step).real());
            EXPECT_EQ(shard.real(builtin::image_speed), 0);
            frames.push_back(shard.real(builtin::image_index));
            EXPECT_EQ(shard.real(builtin::image_number), 5);
            shard[builtin::vspeed] = 2;
            collide(shard, guard, obj::CharacterParent);
            // The shard takes 0.7 of the guard's horizontal speed, 4 giving 2.8, and keeps 0.3 of
            // its own vertical speed, 2 giving 0.6.
            EXPECT_DOUBLE_EQ(shard.real(builtin::hspeed), 4 * 0.7);
            EXPECT_DOUBLE_EQ(shard.real(builtin::vspeed), 2 * 0.3);
            // Emptied so that the exact comparison below sees only the landing's sound.
            sounds.clear();
            // An empty instance is passed as the other one, so this handler has to work without
            // reading it.
            collide(shard, Self(), obj::LevelGeometry);
            EXPECT_FALSE(alive(shard));
            EXPECT_EQ(sounds, std::vector<std::string>{"play " + std::to_string(snd::GlassShardLand)});
        }
        for (double index : frames) {
            EXPECT_EQ(index, double(int(index)));
            EXPECT_GE(index, 0);
            EXPECT_LT(index, 5);
        }
    }));
}


// The Player dropped onto each glass ceiling, 20 pixels above it from rest, lands on it as on a
// floor; thrown down at it faster than the break speed he crashes through it and lands on the
// room's floor below.
TEST_F(DevicesRun, EachGlassCeilingHoldsAFallingPlayerUnlessHeComesFasterThanTheBreakSpeed)
{
    struct Case
    {
        int32_t ceiling;
        double above;  // from the Player's feet to the ceiling's top
        double vspeed; // the Player's at the start
        bool holds;
    };
    const Case cases[] = {
        {obj::GlassCeiling, 20, 0, true},      {obj::GlassCeiling397, 20, 0, true},
        {obj::GlassCeiling437, 20, 0, true},   {obj::GlassCeiling, 30, 7, false},
        {obj::GlassCeiling397, 30, 7, false},  {obj::GlassCeiling437, 30, 7, false},
    };
    constexpr double kCeilingX = 880, kCeilingY = 300, kFloorTop = 400;
    // Long enough for the longest fall: from 30 pixels above the ceiling to the floor is 130
    // pixels, which takes 19 frames at 7 a frame even without speeding up.
    constexpr int kFramesPerCase = 22;
    // With six cases this is 132 frames after kReady, so the last case is checked on the run's
    // final frame.
    const int end = kReady + kFramesPerCase * int(std::size(cases));
    Self ceiling;
    ASSERT_TRUE(run(end, [&](int frame) {
        // Acts only on every 22nd frame, where it first checks the case that has just ended and
        // then sets up the next; the frames between let the Player fall.
        if (frame < kReady || (frame - kReady) % kFramesPerCase != 0)
            return;
        const Self me = player();
        const int n = (frame - kReady) / kFramesPerCase;
        if (n > 0) {
            const Case& c = cases[size_t(n - 1)];
            SCOPED_TRACE(n - 1);
            EXPECT_EQ(alive(ceiling), c.holds);
            EXPECT_EQ(game::count(c.ceiling), c.holds ? 1 : 0);
            // Standing on a surface puts the bottom of the box one pixel above its top: 299 on the
            // ceiling, 399 on the floor.
            EXPECT_EQ(me.real(builtin::bbox_bottom), c.holds ? kCeilingY - 1 : kFloorTop - 1);
            EXPECT_EQ(me.real(builtin::vspeed), 0);
        }
        // The final frame only checks; no case is left to set up.
        if (n == int(std::size(cases)))
            return;
        const Case& c = cases[size_t(n)];
        clearGlass();
        ceiling = make(c.ceiling, kCeilingX, kCeilingY);
        game::global(glb::player_state) = u"None";
        // Centred over the ceiling, so that the Player does not slip past its edge.
        me[builtin::x] = (ceiling.real(builtin::bbox_left) + ceiling.real(builtin::bbox_right)) / 2;
        // Moves the origin by the distance the feet have to go, whatever the offset between the
        // two. For 20 above, the bottom of the box ends at 300 - 20 - 1 = 279.
        me[builtin::y] = me.real(builtin::y) + kCeilingY - c.above - 1 - me.real(builtin::bbox_bottom);
        // Speeds and gravity are all written again, so that a drop does not depend on how the
        // previous one ended.
        me[builtin::hspeed] = 0;
        me[builtin::vspeed] = c.vspeed;
        me[builtin::gravity] = game::global(glb::gravity_step);
    }));
}

} // namespace
