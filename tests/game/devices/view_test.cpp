// The Dedazirav view as a device draws it: the depth it keeps, the circuits it lists and the
// colour that says whether it can be reached.
#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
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
