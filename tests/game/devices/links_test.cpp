// Device links on test devices made in room "wiring": requests travelling along links in step
// order, the loop guard, the undo record, the incoming-link repair and what counts as a link.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "gml/steam_statistics.h"
#include "tests/game/devices/devices_run.h"

namespace {

using game::Self;
using game::Value;
using game::Var;
namespace builtin = gml::builtin;
using vtest::DevicesRun;

constexpr double kAbove = 100;

Self device(double x)
{
    return Self::of(gml::instance_create(x, kAbove, game::object(obj::TestDevice).as_object()));
}

void link(Self from, Self to)
{
    from[var::link_target] = to.id();
}

int played(const std::vector<std::string>& sounds, int32_t sound)
{
    return int(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(sound)));
}

TEST_F(DevicesRun, ARequestRunsAlongTheLinksAsFarAsTheStepOrderAllowsInOneFrame)
{
    Self a, b, c;
    Self late, middle;
    ASSERT_TRUE(run(4, [&](int frame) {
        if (frame == 1) {
            // Made in the order A, B, C: they step in that order.
            a = device(300), b = device(340), c = device(380);
            link(a, b), link(b, c);
            a[var::activate_request] = 1;
        }
        if (frame == 2) {
            for (Self d : {a, b, c})
                EXPECT_EQ(d.real(var::activate_request), 0);
            EXPECT_EQ(game::global(glb::last_activator_x).real(), 340); // B passed it on last
            EXPECT_EQ(c.real(var::loop_guard), 5);
            // Made in the order A, C, B: C acts a frame later, and its request is counted.
            a = device(500), late = device(540), middle = device(580);
            link(a, middle), link(middle, late);
            a[var::activate_request] = 1;
        }
        if (frame == 3) {
            EXPECT_EQ(middle.real(var::activate_request), 0);
            EXPECT_EQ(late.real(var::activate_request), 1);
        }
        if (frame == 4) {
            EXPECT_EQ(late.real(var::activate_request), 0);
            EXPECT_EQ(late.real(var::loop_guard), 4);
            EXPECT_EQ(late.alarm(9).real(), 4); // set to 5 at the draw, counted down once since
        }
    }));
}

TEST_F(DevicesRun, TheLoopGuardCutsACycleOfTwoInItsFifthFrameAndNeverSeparateActivations)
{
    Self a, b, single;
    int cutFrame = 0;
    ASSERT_TRUE(run(45, [&](int frame) {
        if (frame == 1) {
            a = device(300), b = device(340);
            link(a, b), link(b, a);
            a[var::activate_request] = 1;
            single = device(500);
            link(single, a); // never activated
        }
        if (frame > 1 && cutFrame == 0) {
            // A is the one counted: B's request reaches it after its step. Both its links are cut;
            // B, still linking to it, gives it its incoming link back at B's own draw.
            if (a[var::link_target].kind() == game::GMLVarKind::Object) {
                cutFrame = frame;
                EXPECT_TRUE(Value::compare_equal(a[var::link_target].value(), a[var::circuit_box].value()));
                EXPECT_EQ(a[var::link_source].instance(), b);
                EXPECT_EQ(a.real(var::loop_guard), 5);
                EXPECT_EQ(b[var::link_target].instance(), a);
            }
        }
        // Five activations of one device, six steps apart.
        if (frame >= 10 && frame <= 34 && (frame - 10) % 6 == 0)
            single[var::activate_request] = 1;
        if (frame == 45) {
            EXPECT_EQ(gml::steam_get_achievement(Value::from_cstring(u"DedaziravLoop")).to_real(), 1);
            EXPECT_EQ(single[var::link_target].integer(), a.id());
            EXPECT_EQ(single.real(var::loop_guard), 5);
        }
    }));
    EXPECT_EQ(cutFrame, 6); // requests counted at the draws of frames 2 to 6
    EXPECT_EQ(played(sounds, snd::LinkLost), 1);
}

TEST_F(DevicesRun, TheUndoRecordIsForgottenWhenItsDevicesPassOrCountARequest)
{
    Self a, b, other;
    ASSERT_TRUE(run(5, [&](int frame) {
        auto record = [&](Self rewired, const Value& previous) {
            game::global(glb::link_undo_device) = rewired;
            game::global(glb::link_undo_previous) = previous;
            game::global(glb::link_undo_cost) = 1;
        };
        auto forgotten = [] {
            return game::global(glb::link_undo_device).kind() == game::GMLVarKind::None &&
                   game::global(glb::link_undo_previous).kind() == game::GMLVarKind::None &&
                   game::global(glb::link_undo_cost).real() == 0;
        };
        if (frame == 1) {
            a = device(300), b = device(340), other = device(380);
            link(a, b);
            record(other, b.handle()); // A passes on to the former target
            a[var::activate_request] = 1;
        }
        if (frame == 2) {
            EXPECT_TRUE(forgotten());
            record(other, Value::none()); // a request reaching the recorded device after its step
            b[var::activate_request] = 0;
            link(b, other);
        }
        if (frame == 3) {
            EXPECT_FALSE(forgotten());
        }
        if (frame == 3) {
            // The recorded device counts a request at its draw: forgotten there.
            game::global(glb::link_undo_device) = other;
            other[var::activate_request] = 1;
        }
        if (frame == 4) {
            EXPECT_TRUE(forgotten());
        }
        // The entry row the boot and the player's undo key reach.
        if (frame == 5) {
            record(a, b.handle());
            game::entries().link_undo_forget();
            EXPECT_TRUE(forgotten());
        }
    }));
}

TEST_F(DevicesRun, TheIncomingLinkIsRepairedOnlyWhenTheTargetKnowsNoLiveSource)
{
    Self a, emptySource, markerSource, liveSource, keeper;
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame == 1) {
            a = device(300);
            keeper = device(420);
            emptySource = device(340), markerSource = device(360), liveSource = device(380);
            link(a, emptySource);
            const Self second = device(440), third = device(460);
            link(second, markerSource);
            markerSource[var::link_source] = game::object(obj::CircuitBox);
            link(third, liveSource);
            liveSource[var::link_source] = keeper.id();
        }
        if (frame == 2) {
            EXPECT_EQ(emptySource[var::link_source].instance(), a);
            EXPECT_EQ(markerSource[var::link_source].instance(), game::nth(obj::TestDevice, 8));
            EXPECT_EQ(liveSource[var::link_source].instance(), keeper);
        }
    }));
}

TEST_F(DevicesRun, OnlyALiveInstanceOtherThanTheMarkerIsALinkAndAClearedLinkTapsNoBox)
{
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame == 1) {
            const Self a = device(300);
            const Self gone = device(340);
            const int32_t goneId = gone.id();
            gml::instance_destroy(gone.instance(), nullptr);
            game::JoinCircuits(a);
            struct Case
            {
                Value value;
                int32_t linked;
            };
            for (const Case& c : {Case{Value::none(), 0}, Case{a[var::circuit_box].value(), 0},
                                  Case{Value::from_int(goneId), 0}, Case{Value::from_cstring(u"100001"), 0},
                                  Case{Value::from_int(a.id()), 1}})
                EXPECT_EQ(game::is_linked_device(a, c.value), c.linked) << Var(c.value).integer();
        }
        if (frame == 2) {
            // A device on circuit 1 whose link was cleared holds circuit 1's box object; with the
            // Darodire owned its activation leaves that box secure.
            game::global(glb::darodire_owned) = 1;
            const Self cleared = device(500);
            gml::instance_create(500, kAbove, game::object(obj::CircuitPlacer113).as_object());
            game::JoinCircuits(cleared);
            ASSERT_EQ(cleared[var::circuit_box].integer(), obj::CircuitBox110);
            cleared[var::link_target] = cleared[var::circuit_box];
            cleared[var::activate_request] = 1;
            // A string link goes nowhere either.
            const Self texted = device(540);
            texted[var::link_target] = u"a light";
            texted[var::activate_request] = 1;
        }
        if (frame == 3) {
            EXPECT_EQ(game::first(obj::CircuitBox110).real(var::tapped), 0);
            EXPECT_EQ(game::first(obj::CircuitBox110).real(var::activate_request), 0);
        }
    }));
}

} // namespace
