// The Dedazirav view as a device draws it: the depth it keeps, the circuits it lists and the
// colour that says whether it can be reached.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "engine/framework/input_injection.h"
#include "gml/globals.h"
#include "tests/game/devices/devices_run.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
using vtest::DevicesRun;

bool white(Self device)
{
    return game::equal(device[var::symbol_colour].value(), gml::GMLColourConstants::c_white);
}

void view(int mode)
{
    game::first(obj::MenuController)[var::view_mode] = mode;
}

TEST_F(DevicesRun, InTheViewADeviceKeepsItsDepthListsItsCircuitsAndIsWhiteOnlyWhenReachable)
{
    Self open, secure, both;
    ASSERT_TRUE(run(6, [&](int frame) {
        if (frame == 1) {
            open = Self::of(gml::instance_create(300, 100, game::object(obj::TestDevice).as_object()));
            secure = Self::of(gml::instance_create(360, 100, game::object(obj::TestDevice).as_object()));
            both = Self::of(gml::instance_create(420, 100, game::object(obj::TestDevice).as_object()));
            open[builtin::depth] = 7;
            view(2);
        }
        if (frame == 2) {
            // Circuit 1's box is secure: a device on it alone is out of reach.
            secure[var::circuits][0] = 0;
            secure[var::circuits][1] = 1;
            both[var::circuits][3] = 1;
            both[var::circuits][4] = 1;
        }
        if (frame == 3) {
            EXPECT_EQ(open.real(builtin::depth), -3000);
            EXPECT_EQ(open.real(var::saved_depth), 7);
            EXPECT_EQ(open[var::circuit_list][0].integer(), 0);
            EXPECT_EQ(open[var::circuit_list][1].integer(), -1);
            EXPECT_EQ(open.real(var::circuit_count), 1);
            EXPECT_TRUE(white(open));
            EXPECT_EQ(secure[var::circuit_list][0].integer(), 1);
            EXPECT_FALSE(white(secure));
            EXPECT_EQ(both.real(var::circuit_count), 3);
            EXPECT_EQ(both[var::circuit_list][2].integer(), 4);
            EXPECT_EQ(both[var::circuit_list][3].integer(), -1);
            // A device on two or more circuits draws its rings itself.
            EXPECT_EQ(both[var::companion].instance().real(builtin::visible), 0);
        }
        if (frame == 4) {
            // Entering a second time keeps the depth it had before the first.
            EXPECT_EQ(open.real(var::saved_depth), 7);
            view(1);
        }
        if (frame == 5) {
            EXPECT_EQ(open.real(builtin::depth), 7);
        }
    }));
}

} // namespace

namespace {

// The mouse drags a link from A to B, then from B back onto B, which disconnects it (the
// window is scaled to the view, so the positions are only near the devices).
TEST_F(DevicesRun, AMouseDragLinksTheDeviceNearestThePressToTheOneNearestTheReleaseAndOntoItselfUnlinks)
{
    constexpr uint32_t kLeftButton = 11;
    Self a, b, c;
    ASSERT_TRUE(run(24, [&](int frame) {
        switch (frame) {
        case 1:
            a = Self::of(gml::instance_create(300, 100, game::object(obj::TestDevice).as_object()));
            b = Self::of(gml::instance_create(400, 100, game::object(obj::TestDevice).as_object()));
            c = Self::of(gml::instance_create(500, 100, game::object(obj::TestDevice).as_object()));
            b[var::link_target] = c.id();
            view(2);
            Vudad::PFramework::injectMouseMove(290, 140);
            break;
        case 3:
            Vudad::PFramework::injectMouseButton(kLeftButton, true);
            break;
        case 7:
            EXPECT_EQ(game::global(glb::dedazirav_drag_device).real(), a.id());
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "loop " + std::to_string(snd::LinkDragLoop)), 1);
            Vudad::PFramework::injectMouseMove(410, 90);
            break;
        case 9:
            Vudad::PFramework::injectMouseButton(kLeftButton, false);
            break;
        case 13:
            EXPECT_EQ(a.real(var::link_target), b.id());
            EXPECT_EQ(b.real(var::link_source), a.id());
            EXPECT_EQ(game::global(glb::dedazirav_drag_device).kind(), game::GMLVarKind::None);
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(snd::Sound22)), 1);
            // The drop stops the drag loop, and so does the Player's release of the left button.
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "stop " + std::to_string(snd::LinkDragLoop)), 2);
            EXPECT_EQ(game::global(glb::link_undo_device).real(), a.id());
            Vudad::PFramework::injectMouseButton(kLeftButton, true);
            break;
        case 17:
            EXPECT_EQ(game::global(glb::dedazirav_drag_device).real(), b.id());
            Vudad::PFramework::injectMouseButton(kLeftButton, false);
            break;
        case 21:
            EXPECT_EQ(b[var::link_target].integer(), b[var::circuit_box].integer());
            EXPECT_EQ(c[var::link_source].integer(), c[var::circuit_box].integer());
            EXPECT_EQ(game::global(glb::link_undo_previous).real(), c.id());
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(snd::LinkLost)), 1);
            break;
        default:
            break;
        }
    }));
}

} // namespace

namespace {

// A drag whose source is gone (a gun whose guard died) ends at the next release, and its sound
// with it.
TEST_F(DevicesRun, ADragWhoseSourceIsGoneEndsAtTheNextRelease)
{
    constexpr uint32_t kLeftButton = 11;
    Self a, gone;
    ASSERT_TRUE(run(10, [&](int frame) {
        switch (frame) {
        case 1:
            a = Self::of(gml::instance_create(300, 100, game::object(obj::TestDevice).as_object()));
            gone = Self::of(gml::instance_create(600, 100, game::object(obj::TestDevice).as_object()));
            // On secure circuit 1 alone: the press starts no drag of its own.
            a[var::circuits][0] = 0;
            a[var::circuits][1] = 1;
            view(2);
            Vudad::PFramework::injectMouseMove(290, 140);
            break;
        case 3:
            game::global(glb::dedazirav_drag_device) = gone.id();
            gml::instance_destroy(gone.instance(), nullptr);
            Vudad::PFramework::injectMouseButton(kLeftButton, true);
            break;
        case 5:
            Vudad::PFramework::injectMouseButton(kLeftButton, false);
            break;
        case 8:
            EXPECT_EQ(game::global(glb::dedazirav_drag_device).kind(), game::GMLVarKind::None);
            // The drag's end and the Player's release each stop the loop.
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "stop " + std::to_string(snd::LinkDragLoop)), 2);
            break;
        default:
            break;
        }
    }));
}

} // namespace
