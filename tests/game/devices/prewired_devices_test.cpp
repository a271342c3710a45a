// The hand scanner and the link transmitter and receiver made in room "wiring" on its floor (its
// top at y 400), right of its devices: the links they make themselves and how they pass an
// activation on, to doors whose opening shows it arrived.
#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "tests/game/devices/devices_run.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
using vtest::DevicesRun;

constexpr double kFloorY = 399;

TEST_F(DevicesRun, AHandScannerWithoutADoorInTheLevelHasNoLink)
{
    Self scanner;
    ASSERT_TRUE(run(4, [&](int frame) {
        if (frame == 1) {
            scanner = make(obj::HandScanner, 600, 380);
        }
        if (frame == 3) {
            EXPECT_EQ(scanner[var::link_target].kind(), game::GMLVarKind::None);
        }
    }));
}

// Both scanners beside one door link to it; the door names the first as its opener. Used twice
// within 30 steps, a scanner opens its door once, 30 steps after the second use.
TEST_F(DevicesRun, HandScannersLinkToTheNearestDoorAndPassOn30StepsAfterTheLastUse)
{
    Self first, second, door;
    int opened = 0;
    ASSERT_TRUE(run(60, [&](int frame) {
        if (frame == 1) {
            door = closedDoor(700, kFloorY);
            first = make(obj::HandScanner, 670, 380);
            second = make(obj::HandScanner, 730, 380);
            EXPECT_EQ(first[var::hotspot].instance().text(var::description_text),
                      u"A handprint scanner. Only the guards can use it.");
        }
        if (frame == 3) {
            EXPECT_EQ(first.real(var::link_target), door.id());
            EXPECT_EQ(second.real(var::link_target), door.id());
            EXPECT_EQ(door.real(var::link_source), first.id());
            first[var::activate_request] = 1;
        }
        if (frame == 4) {
            EXPECT_EQ(first.real(builtin::image_speed), 0.2);
            EXPECT_EQ(first.alarm(1).integer(), 30);
        }
        if (frame == 13) {
            first[var::activate_request] = 1;
        }
        if (frame == 40) {
            // The scan, started again at frame 14, stops on its last frame.
            EXPECT_EQ(first.real(builtin::image_index), first.real(builtin::image_number) - 1);
            EXPECT_EQ(first.real(builtin::image_speed), 0);
        }
        if (!opened && door.real(var::door_open) == 1) {
            opened = frame;
        }
    }));
    // Asked after frame 13, it acts in frame 14's step; its alarm runs out 30 steps later.
    EXPECT_EQ(opened, 44);
    EXPECT_EQ(first.real(builtin::image_index), 0);
}

// Transmitters link to the nearest receiver and a receiver names the nearest transmitter; an
// activation is handed on directly, leaving the undo record and the activator's place alone.
TEST_F(DevicesRun, LinkTransmittersFindTheirReceiverAndHandOnWithoutBookkeeping)
{
    Self receiver, nearT, farT, lateReceiver, door;
    ASSERT_TRUE(run(6, [&](int frame) {
        if (frame == 1) {
            receiver = make(obj::LinkReceiver, 700, 300);
            nearT = make(obj::LinkTransmitter, 650, 300);
            farT = make(obj::LinkTransmitter, 500, 300);
            EXPECT_EQ(nearT.real(var::link_target), receiver.id());
            EXPECT_EQ(farT.real(var::link_target), receiver.id());
            lateReceiver = make(obj::LinkReceiver, 560, 200);
            EXPECT_EQ(lateReceiver.real(var::link_source), farT.id());
            door = closedDoor(800, kFloorY);
            receiver[var::link_target] = door.id();
            game::global(glb::link_undo_device) = 12345;
            game::global(glb::last_activator_x) = 1;
            farT[var::activate_request] = 1;
        }
        if (frame == 4) {
            EXPECT_EQ(door.real(var::door_open), 1);
            EXPECT_EQ(game::global(glb::link_undo_device).real(), 12345);
            EXPECT_EQ(game::global(glb::last_activator_x).real(), 1);
            EXPECT_EQ(farT.real(var::activate_request), 0);
            EXPECT_EQ(receiver.real(var::activate_request), 0);
        }
    }));
}

} // namespace
