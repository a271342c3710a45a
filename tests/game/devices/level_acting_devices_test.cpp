// Power sockets, the Zevizovore prompt, silent alarms and trapdoors made in room "wiring" on its
// floor (its top at y 400), right of its devices; messages go to the MessageBox by the stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "tests/game/devices/devices_run.h"
#include "tests/game/player/stand_ins.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
using vtest::DevicesRun;

// Each test steps a room through run, whose callback gets the frame number: at kReady it makes the
// devices, and after a request is set, later frames read what came of it. Results show in the
// devices' variables, in the count and place of ShockEffect, in the recorded sounds, the
// MessageBox and the gadget globals. The box and the globals outlast a single device, so the cases
// that judge by them first put them in a known state. Handles used in several frames are declared
// outside the callback.
constexpr double kFloorY = 399;
// Where a piece drawn from its foot has its origin: the floor's top, under its picture.
constexpr double kGroundLine = kFloorY + 1;
constexpr double kSocketX = 620;
// A hundred pixels right of the socket, so the x of a shock alone tells which of the two it
// struck.
constexpr double kDoorX = 720;
constexpr double kCost = 0.75;
constexpr char16_t kTooLow[] = u"Zevizovore not triggered, gadget power too low.";

Self messageBox()
{
    return game::first(obj::MessageBox);
}

// With an empty text, alarm 0 stopped at -1 and style 0, a message found later must have been
// written after this call.
void setMessage(const char16_t* text)
{
    game::with(obj::MessageBox, [&](Self box) {
        box[var::message_text] = text;
        box.alarm(0) = -1;
        box[var::message_style] = 0;
    });
}

// The Zevizovore's globals: owned (1) or not (-1), the charge, the capacity; the cost is 0.75.
void gadget(double owned, double charge, double capacity = 1)
{
    game::global(glb::zevizovore_owned) = owned;
    game::global(glb::gadget_charge) = charge;
    game::global(glb::charge_capacity) = capacity;
    game::global(glb::zevizovore_cost) = kCost;
}

// Compares whole entries, so sound 18 is not counted for an entry such as "play 180".
int heard(const std::vector<std::string>& sounds, int32_t sound)
{
    return int(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(sound)));
}

struct SocketCase
{
    const char* name;
    bool linked;
    double owned;
    double charge;
    bool shockAtDoor;   // else at the socket, when any
    bool shock;
    bool doorOpened;
    double chargeAfter;
    const char16_t* message;
};

// Without a link the socket shocks its own place and leaves the charge alone. With a link and the
// gadget owned, a charge of at least the cost is spent and the shock moves to the door: 1 leaves
// 0.25, and 0.75 leaves 0, so a charge equal to the cost is enough. At 0.5 nothing is spent, the
// link opens the door as usual and the message appears, but there is no shock at all.
const SocketCase kSocketCases[] = {
    {"no link", false, 1, 1, false, true, false, 1, u""},
    {"linked, no Zevizovore", true, -1, 1, false, true, true, 1, u""},
    {"linked, Zevizovore, charge 1", true, 1, 1, true, true, false, 0.25, u""},
    {"linked, Zevizovore, charge 0.75", true, 1, kCost, true, true, false, 0, u""},
    {"linked, Zevizovore, charge 0.5", true, 1, 0.5, false, false, true, 0.5, kTooLow},
};

class PowerSocketCases : public DevicesRun, public ::testing::WithParamInterface<SocketCase>
{
};

TEST_P(PowerSocketCases, ShocksItsOwnPlaceOrWithTheZevizovoreTheLinkedDevice)
{
    const SocketCase& c = GetParam();
    Self socket, door;
    ASSERT_TRUE(run(kReady + 4, [&](int frame) {
        if (frame != kReady && frame != kReady + 3)
            return;
        if (frame == kReady) {
            vtest::installStandIns();
            setMessage(u"");
            gadget(c.owned, c.charge);
            socket = make(obj::PowerSocket, kSocketX, kGroundLine);
            door = closedDoor(kDoorX, kGroundLine);
            if (c.linked)
                socket[var::link_target] = door.handle();
            // The request is only a flag; the socket acts on it as the room steps, which is why
            // the results are read three frames later.
            socket[var::activate_request] = 1;
            return;
        }
        EXPECT_EQ(game::count(obj::ShockEffect), c.shock ? 1 : 0) << c.name;
        if (const Self shock = game::first(obj::ShockEffect)) {
            EXPECT_EQ(shock.real(builtin::x), c.shockAtDoor ? kDoorX : kSocketX) << c.name;
            EXPECT_EQ(shock.real(builtin::y), kGroundLine) << c.name;
        }
        // The door opens when the activation is passed along the link; a shock sent to the door
        // takes the place of that.
        EXPECT_EQ(door.real(var::door_open), c.doorOpened ? 1 : 0) << c.name;
        EXPECT_DOUBLE_EQ(game::global(glb::gadget_charge).real(), c.chargeAfter) << c.name;
        EXPECT_EQ(messageBox().text(var::message_text), c.message) << c.name;
        if (*c.message) {
            // The message sets alarm 0 to 90, and two steps have been counted off by this frame,
            // leaving 88.
            EXPECT_EQ(messageBox().alarm(0).integer(), 90 - 2);
            EXPECT_EQ(messageBox().real(var::message_style), 2);
        }
        EXPECT_EQ(socket.real(var::activate_request), 0);
    }));
}

INSTANTIATE_TEST_SUITE_P(Links, PowerSocketCases, ::testing::ValuesIn(kSocketCases));

struct PromptCase
{
    const char* name;
    double charge;
    double capacity;
    bool cut; // the incoming link holds the circuit box's object, as the loop guard leaves it
    bool shock;
    const char16_t* message;
};

// The percentage is the cost over the capacity: 0.75 / 1 gives 75, and 0.75 / 2 gives 37.5, shown
// as 38. A capacity of -1 gives 75 again, as 1 would, and not -75. The cut link has charge enough,
// yet it neither shocks nor says anything.
const PromptCase kPromptCases[] = {
    {"enough charge", 1, 1, false, true, u""},
    {"too little", 0.5, 1, false, false, u"A Zevizovore needs 75% of your gadget charge."},
    {"a capacity of 2", 0.5, 2, false, false, u"A Zevizovore needs 38% of your gadget charge."},
    {"no gadget's capacity", 0.5, -1, false, false, u"A Zevizovore needs 75% of your gadget charge."},
    {"a cut link", 1, 1, true, false, u""},
};

class ZevizovorePromptCases : public DevicesRun, public ::testing::WithParamInterface<PromptCase>
{
};

// The prompt follows the Player; the shock lands where the firing device stands. A cut link is
// left as the loop guard leaves it: the prompt's ends hold the circuit box's object and nothing
// links to it (a live link to it would have its incoming end repaired).
TEST_P(ZevizovorePromptCases, ShocksTheFiringDeviceOrSaysHowMuchChargeItNeeds)
{
    const PromptCase& c = GetParam();
    Self prompt, device;
    ASSERT_TRUE(run(kReady + 5, [&](int frame) {
        if (frame == kReady) {
            vtest::installStandIns();
            setMessage(u"");
            gadget(1, c.charge, c.capacity);
            prompt = make(obj::ZevizovoreChargePrompt, 300, 300);
            device = make(obj::PowerSocket, kSocketX, kGroundLine);
        }
        // The ends are joined a frame after both instances are made, and the request comes last,
        // once the circuit is as the case wants it.
        if (frame == kReady + 1) {
            if (c.cut) {
                prompt[var::circuit_box] = game::object(obj::CircuitBox);
                prompt[var::link_source] = prompt[var::circuit_box].value();
            } else {
                device[var::link_target] = prompt.handle();
                prompt[var::link_source] = device.handle();
            }
            prompt[var::activate_request] = 1;
        }
        if (frame != kReady + 4)
            return;
        const Self player = game::first(obj::Player);
        EXPECT_EQ(prompt.real(builtin::x), player.real(builtin::x));
        EXPECT_EQ(prompt.real(builtin::y), player.real(builtin::y) + 6);
        EXPECT_EQ(game::count(obj::ShockEffect), c.shock ? 1 : 0) << c.name;
        if (const Self shock = game::first(obj::ShockEffect)) {
            EXPECT_EQ(shock.real(builtin::x), kSocketX);
            EXPECT_EQ(shock.real(builtin::y), kGroundLine);
        }
        // A shock spends the cost, 1 - 0.75 = 0.25; in the other cases the charge stays as it was,
        // the cut link's full 1 included.
        EXPECT_DOUBLE_EQ(game::global(glb::gadget_charge).real(), c.shock ? 1 - kCost : c.charge) << c.name;
        EXPECT_EQ(messageBox().text(var::message_text), c.message) << c.name;
        if (*c.message) {
            EXPECT_EQ(messageBox().alarm(0).integer(), 60 - 2);
        }
        EXPECT_EQ(prompt.real(var::activate_request), 0);
    }));
}

INSTANTIATE_TEST_SUITE_P(Charges, ZevizovorePromptCases, ::testing::ValuesIn(kPromptCases));

class SilentAlarmRun : public DevicesRun
{
protected:
    // The alarm made with the MessageBox's response time set (or left unset), the countdown idle.
    static Self silentAlarm(const game::Value& responseSteps)
    {
        // The response time must be set before the alarm is made: the description is read right
        // after creation and already holds the seconds worked out from it.
        const Self box = messageBox();
        box[var::police_response_steps] = responseSteps;
        box.alarm(1) = -1;
        return make(obj::SilentAlarm, kSocketX, kGroundLine);
    }
};

// Activated twice: flashing, then idle at once; the countdown started once and kept.
TEST_F(SilentAlarmRun, ASecondActivationStopsTheFlashingAndKeepsTheCountdown)
{
    Self alarm, door;
    ASSERT_TRUE(run(kReady + 8, [&](int frame) {
        if (frame == kReady) {
            alarm = silentAlarm(game::Value::from_int(1200));
            door = closedDoor(kDoorX, kGroundLine);
            alarm[var::link_target] = door.handle();
            EXPECT_EQ(alarm[var::hotspot].instance().text(var::description_text),
                      u"A silent alarm. When activated, police will arrive in 20 seconds.");
            alarm[var::activate_request] = 1;
        }
        if (frame == kReady + 1) {
            EXPECT_EQ(alarm.integer(builtin::sprite_index), spr::Sprite569);
            EXPECT_EQ(alarm.alarm(0).integer(), 180);
            // The alarm's own picture has changed by now, but its link reaches the door later:
            // still shut here, open two frames on.
            EXPECT_EQ(door.real(var::door_open), 0);
        }
        if (frame == kReady + 3) {
            EXPECT_EQ(door.real(var::door_open), 1);
            // Started from 1200, the countdown may have lost up to three steps by now; the bound
            // allows for that without fixing the exact step.
            EXPECT_GT(messageBox().alarm(1).integer(), 1200 - 4);
            alarm[var::activate_request] = 1;
        }
        if (frame == kReady + 4) {
            EXPECT_EQ(alarm.integer(builtin::sprite_index), spr::Sprite570);
            EXPECT_GT(messageBox().alarm(1).integer(), 1200 - 5);
        }
        if (frame == kReady + 6) {
            // The second activation also went down the link, and a door that is open closes when
            // activated.
            EXPECT_EQ(door.real(var::door_open), 0);
        }
    }));
}

struct CountdownCase
{
    const char* name;
    bool sniper;
    bool responseSet;
    const char16_t* description;
};

// There are two reasons here for no countdown: a PoliceSniper already in the room, or no response
// time set. The text takes no account of the sniper and still says 20 seconds; an unset time reads
// as 0.
const CountdownCase kCountdownCases[] = {
    {"the police already there", true, true, u"A silent alarm. When activated, police will arrive in 20 seconds."},
    {"no response time", false, false, u"A silent alarm. When activated, police will arrive in 0 seconds."},
};

class SilentAlarmCountdowns : public SilentAlarmRun, public ::testing::WithParamInterface<CountdownCase>
{
};

TEST_P(SilentAlarmCountdowns, FlashesButStartsNoCountdown)
{
    const CountdownCase& c = GetParam();
    Self alarm;
    ASSERT_TRUE(run(kReady + 3, [&](int frame) {
        if (frame == kReady) {
            if (c.sniper)
                make(obj::PoliceSniper, 900, kFloorY);
            alarm = silentAlarm(c.responseSet ? game::Value::from_int(1200) : game::Value::none());
            EXPECT_EQ(alarm[var::hotspot].instance().text(var::description_text), c.description) << c.name;
            alarm[var::activate_request] = 1;
        }
        if (frame == kReady + 2) {
            EXPECT_EQ(alarm.integer(builtin::sprite_index), spr::Sprite569) << c.name;
            EXPECT_EQ(messageBox().alarm(1).integer(), -1) << c.name;
        }
    }));
}

INSTANTIATE_TEST_SUITE_P(Police, SilentAlarmCountdowns, ::testing::ValuesIn(kCountdownCases));

// Opened (sound 18) and opened again 20 steps later: no second sound; closed (sound 19) 180
// steps after the second activation.
TEST_F(DevicesRun, ATrapdoorOpensAndClosesAgain180StepsAfterItsLastActivation)
{
    Self trapdoor, floor;
    int closed = 0;
    ASSERT_TRUE(run(kReady + 210, [&](int frame) {
        if (frame == kReady) {
            trapdoor = make(obj::Trapdoor, kSocketX, kFloorY);
            floor = trapdoor[var::trapdoor_floor].instance();
            EXPECT_TRUE(vtest::alive(floor));
            EXPECT_EQ(floor.object(), obj::TrapdoorFloor);
            EXPECT_EQ(trapdoor.integer(builtin::sprite_index), spr::Empty);
            EXPECT_EQ(trapdoor[var::hotspot].instance().text(var::description_text),
                      u"A trapdoor that opens briefly when activated.");
            sounds.clear();
            trapdoor[var::activate_request] = 1;
        }
        if (frame == kReady + 1) {
            EXPECT_FALSE(vtest::alive(floor));
            EXPECT_EQ(trapdoor.integer(builtin::sprite_index), spr::Sprite488);
            EXPECT_EQ(heard(sounds, snd::DoorHitOpen), 1);
        }
        if (frame == kReady + 20)
            trapdoor[var::activate_request] = 1;
        // The frame of creation is left out because the first floor still exists then. After the
        // opening has destroyed it, the variable names a live instance only once the trapdoor has
        // closed.
        if (!closed && gml::instance_exists(trapdoor[var::trapdoor_floor].value()) && frame > kReady)
            closed = frame;
    }));
    EXPECT_EQ(heard(sounds, snd::DoorHitOpen), 1);
    EXPECT_EQ(heard(sounds, snd::DoorHitClosed), 1);
    // The second request, set 20 frames after kReady, is acted on at 21, and the wait of 180 steps
    // starts anew there, giving 201. Counted from the first activation it would be 181.
    EXPECT_EQ(closed, kReady + 21 + 180);
}

TEST_F(DevicesRun, ATrapdoorMadeWhileALevelIsEditedMakesNoFloor)
{
    ASSERT_TRUE(run(kReady + 1, [&](int frame) {
        if (frame != kReady)
            return;
        // The mode must be set before the trapdoor is made, as the floor is made or left out on
        // creation.
        game::global(glb::editor_mode) = 1;
        const Self trapdoor = make(obj::Trapdoor, kSocketX, kFloorY);
        EXPECT_EQ(game::count(obj::TrapdoorFloor), 0);
        EXPECT_EQ(trapdoor[var::trapdoor_floor].kind(), game::GMLVarKind::None);
        // The editor shows the object's own picture: the closed trapdoor's draws nothing.
        EXPECT_NE(trapdoor.integer(builtin::sprite_index), spr::Empty);
        game::global(glb::editor_mode) = 0;
    }));
}

} // namespace
