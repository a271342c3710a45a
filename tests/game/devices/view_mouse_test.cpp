// Linking with the mouse in the Dedazirav view, as the player does it: the texts the hovered
// device shows, a drop across circuits with the Didudevora and its cost, the U key's undo, a
// drag that outlives a forced close of the view, and the use key, which the pointer resting on a
// device does not take from the device the Player stands at.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "engine/framework/input_injection.h"
#include "gml/globals.h"
#include "tests/game/devices/devices_run.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::DevicesRun;

constexpr uint32_t kLeftButton = 11;
constexpr uint32_t kKeyU = 47;
constexpr uint32_t kKeyW = 49;

// What message_box_show was asked to show, with the colour the MessageBox held then.
struct Message
{
    std::u16string text;
    int steps;
    int priority;
    int64_t colour;
};

std::vector<Message>& messages()
{
    static std::vector<Message> shown;
    return shown;
}

void recordMessage(const Value& text, const Value& steps, const Value& priority)
{
    const game::Var colour = game::first(obj::MessageBox)[var::message_color];
    messages().push_back({text.as_string(), steps.to_int(), priority.to_int(),
                          colour.kind() == game::GMLVarKind::None ? -1 : int64_t(colour.integer())});
}

void installRecorder()
{
    game::Entries table = game::entries();
    table.message_box_show = recordMessage;
    game::installEntries(table);
    messages().clear();
}

int64_t boxColour(int32_t box)
{
    return game::first(box).integer(var::circuit_colour);
}

void view(int mode)
{
    game::first(obj::MenuController)[var::view_mode] = mode;
}

double mouseX()
{
    return gml::BuiltinGlobals::mouse_x.to_real();
}

double mouseY()
{
    return gml::BuiltinGlobals::mouse_y.to_real();
}

// The window is scaled to the view: two injected points give the map from room to window
// pixels, so the mouse can then be put on a device.
class MouseMap
{
public:
    // Frames 1 to 4 of a run: call with each frame.
    void calibrate(int frame)
    {
        if (frame == 1)
            Vudad::PFramework::injectMouseMove(kFirst, kFirst);
        if (frame == 3) {
            m_x0 = mouseX();
            m_y0 = mouseY();
            Vudad::PFramework::injectMouseMove(kSecond, kSecond);
        }
        if (frame == 5) {
            m_scaleX = (mouseX() - m_x0) / (kSecond - kFirst);
            m_scaleY = (mouseY() - m_y0) / (kSecond - kFirst);
        }
    }
    static constexpr int kReady = 6;

    // A drag along y from one x to another: pressed 2 frames after start, moved at 6, let go
    // at 10.
    void drag(int frame, int start, double fromX, double toX, double y) const
    {
        if (frame == start)
            moveTo(fromX, y);
        if (frame == start + 2)
            Vudad::PFramework::injectMouseButton(kLeftButton, true);
        if (frame == start + 6)
            moveTo(toX, y);
        if (frame == start + 10)
            Vudad::PFramework::injectMouseButton(kLeftButton, false);
    }

    void moveTo(double x, double y) const
    {
        Vudad::PFramework::injectMouseMove(int(kFirst + (x - m_x0) / m_scaleX + 0.5),
                                           int(kFirst + (y - m_y0) / m_scaleY + 0.5));
    }

private:
    static constexpr int kFirst = 100;
    static constexpr int kSecond = 300;
    double m_x0 = 0, m_y0 = 0, m_scaleX = 1, m_scaleY = 1;
};

// What was shown since the last look.
class MessageLog
{
public:
    std::vector<Message> since()
    {
        std::vector<Message> fresh(messages().begin() + long(m_seen), messages().end());
        m_seen = messages().size();
        return fresh;
    }

private:
    size_t m_seen = 0;
};

std::string narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// Hover texts: the hovered device's link, or during a drag what a drop there would make.
TEST_F(DevicesRun, TheHoveredDeviceAndADragShowWhatTheyWillActivateInTheirCircuitsColour)
{
    MouseMap mouse;
    MessageLog log;
    constexpr double kX = 200, kY = 150, kApart = 120;
    struct Check
    {
        int frame;
        const char* what;
        double x, y;          // where the mouse goes next, from the switch
        std::u16string text;  // the last text shown in the two frames before, empty for none
        int steps, priority;
    };
    const std::vector<Check> checks = {
        {10, "over the linked switch", kApart, 0, u"This lightswitch will activate a light", 60, 90},
        {14, "over the unlinked light", kApart, 60, u"This light will activate nothing", 60, 90},
        {18, "hovered, over 20 px from its companion", 0, 0, u"", 0, 0},
        {28, "dragging from the switch over the light", 0, 0, u"This lightswitch will activate a light", 60, 90},
        {32, "dragging back over the switch", 3 * kApart, 0, u"This lightswitch will activate nothing", 60, 90},
        {36, "dragging over circuit 1 while the box's colour is not white", 3 * kApart, 0, u"", 0, 0},
        {40, "dragging over circuit 1 while the box's colour is white", 3 * kApart, 0,
         u"This lightswitch will activate...", 60, 2},
    };
    size_t next = 0;
    ASSERT_TRUE(run(42, [&](int frame) {
        mouse.calibrate(frame);
        if (frame == 1) {
            installRecorder();
            const Self lightSwitch = make(obj::LightSwitch, kX, kY);
            const Self light = make(obj::Light, kX + kApart, kY);
            // On circuit 1 alone: its placer stands there before its first draw.
            make(obj::CircuitPlacer113, kX + 3 * kApart, kY);
            make(obj::Light, kX + 3 * kApart, kY);
            lightSwitch[var::link_target] = light.id();
            view(2);
        }
        if (frame == MouseMap::kReady)
            mouse.moveTo(kX, kY);
        if (frame == 20)
            Vudad::PFramework::injectMouseButton(kLeftButton, true);
        if (frame == 24)
            mouse.moveTo(kX + kApart, kY);
        if (frame == 38)
            game::setEach(obj::MessageBox, var::message_color, gml::GMLColourConstants::c_white);
        // Only the texts of the last two frames count: the mouse moves a frame or two late.
        if (next < checks.size() && frame == checks[next].frame - 2)
            log.since();
        if (next >= checks.size() || frame != checks[next].frame)
            return;
        const Check& check = checks[next++];
        const std::vector<Message> shown = log.since();
        if (check.text.empty()) {
            EXPECT_TRUE(shown.empty()) << check.what << ": " << narrow(shown.back().text);
        } else if (shown.empty()) {
            ADD_FAILURE() << check.what << ": nothing shown";
        } else {
            const Message& last = shown.back();
            EXPECT_EQ(narrow(last.text), narrow(check.text)) << check.what;
            EXPECT_EQ(last.steps, check.steps) << check.what;
            EXPECT_EQ(last.priority, check.priority) << check.what;
            EXPECT_EQ(last.colour, boxColour(obj::CircuitBox)) << check.what;
        }
        mouse.moveTo(kX + check.x, kY + check.y);
    }));
    EXPECT_EQ(next, checks.size());
}

size_t count(const std::vector<std::string>& sounds, const std::string& line)
{
    return size_t(std::count(sounds.begin(), sounds.end(), line));
}

const std::string kDragLoop = "loop " + std::to_string(snd::LinkDragLoop);
const std::string kDragStop = "stop " + std::to_string(snd::LinkDragLoop);
// The drag's end stops its loop, and the Player's release of the left button stops it too.
constexpr size_t kStopsAtARelease = 2;

// With the Didudevora a link may cross circuits when both first circuits are tapped: it costs
// the charge, says how to undo it, and the source's former target forgets it; U takes it back.
TEST_F(DevicesRun, ALinkAcrossCircuitsNeedsBothTappedCostsTheChargeAndUndoesWithU)
{
    MouseMap mouse;
    constexpr double kX = 200, kY = 150, kApart = 120;
    Self lightSwitch, former, remote;
    const auto drag = [&](int frame, int start) { mouse.drag(frame, start, kX, kX + 2 * kApart, kY); };
    ASSERT_TRUE(run(50, [&](int frame) {
        mouse.calibrate(frame);
        if (frame == 1) {
            installRecorder();
            game::global(glb::didudevora_owned) = 1;
            game::global(glb::cross_circuit_link_cost) = 1;
            game::global(glb::gadget_charge) = 1;
            lightSwitch = make(obj::LightSwitch, kX, kY);
            former = make(obj::Light, kX + kApart, kY);
            make(obj::CircuitPlacer113, kX + 2 * kApart, kY);
            remote = make(obj::Light, kX + 2 * kApart, kY);
            lightSwitch[var::link_target] = former.id();
            former[var::link_source] = lightSwitch.id();
            view(2);
        }
        drag(frame, MouseMap::kReady);
        if (frame == 20) {
            // Circuit 1's box is secure: the drop makes nothing and ends the drag.
            EXPECT_EQ(lightSwitch.real(var::link_target), former.id());
            EXPECT_EQ(game::global(glb::gadget_charge).real(), 1);
            EXPECT_EQ(game::global(glb::dedazirav_drag_device).kind(), game::GMLVarKind::None);
            EXPECT_EQ(count(sounds, kDragStop), kStopsAtARelease);
            EXPECT_TRUE(messages().empty() ||
                        narrow(messages().back().text) != "You can press U to undo the last connection, and its cost.");
            game::first(obj::CircuitBox110)[var::tapped] = 1;
            messages().clear();
        }
        drag(frame, 20);
        if (frame == 36) {
            EXPECT_EQ(lightSwitch.real(var::link_target), remote.id());
            EXPECT_EQ(remote.real(var::link_source), lightSwitch.id());
            EXPECT_EQ(former.integer(var::link_source), former.integer(var::circuit_box));
            EXPECT_EQ(game::global(glb::gadget_charge).real(), 0);
            EXPECT_EQ(game::global(glb::link_undo_device).real(), lightSwitch.id());
            EXPECT_EQ(game::global(glb::link_undo_previous).real(), former.id());
            EXPECT_EQ(game::global(glb::link_undo_cost).real(), 1);
            const auto undoText = std::find_if(messages().begin(), messages().end(), [](const Message& message) {
                return narrow(message.text) == "You can press U to undo the last connection, and its cost.";
            });
            ASSERT_NE(undoText, messages().end());
            EXPECT_EQ(undoText->steps, 300);
            EXPECT_EQ(undoText->priority, 3);
            press(kKeyU, true);
        }
        if (frame == 40)
            press(kKeyU, false);
        if (frame == 44) {
            EXPECT_EQ(lightSwitch.real(var::link_target), former.id());
            EXPECT_EQ(game::global(glb::gadget_charge).real(), 1);
        }
    }));
}

// Closing the view by force does not end a drag: its sound loops on, and a release in the view
// opened again makes the link.
TEST_F(DevicesRun, ADragOutlivesAForcedCloseOfTheViewAndEndsAtTheNextReleaseInIt)
{
    MouseMap mouse;
    constexpr double kX = 200, kY = 150, kApart = 120;
    Self lightSwitch, light;
    ASSERT_TRUE(run(30, [&](int frame) {
        mouse.calibrate(frame);
        if (frame == 1) {
            lightSwitch = make(obj::LightSwitch, kX, kY);
            light = make(obj::Light, kX + kApart, kY);
            view(2);
        }
        if (frame == MouseMap::kReady)
            mouse.moveTo(kX, kY);
        if (frame == 8)
            Vudad::PFramework::injectMouseButton(kLeftButton, true);
        if (frame == 12) {
            EXPECT_EQ(game::global(glb::dedazirav_drag_device).real(), lightSwitch.id());
            view(1);
        }
        if (frame == 16) {
            EXPECT_EQ(game::global(glb::dedazirav_drag_device).real(), lightSwitch.id());
            EXPECT_EQ(count(sounds, kDragStop), 0u);
            view(2);
            mouse.moveTo(kX + kApart, kY);
        }
        if (frame == 20)
            Vudad::PFramework::injectMouseButton(kLeftButton, false);
        if (frame == 24) {
            EXPECT_EQ(lightSwitch.real(var::link_target), light.id());
            EXPECT_EQ(count(sounds, kDragLoop), 1u);
            EXPECT_EQ(count(sounds, kDragStop), kStopsAtARelease);
        }
    }));
}

// A hovered door tells what opens it: its incoming link, not what it activates.
TEST_F(DevicesRun, AHoveredDoorNamesTheDeviceThatOpensIt)
{
    MouseMap mouse;
    MessageLog log;
    constexpr double kFloorY = 399, kOpened = 600, kUnopened = 760;
    std::vector<Message> opened, unopened;
    ASSERT_TRUE(run(22, [&](int frame) {
        mouse.calibrate(frame);
        if (frame == 1) {
            installRecorder();
            const Self lightSwitch = make(obj::LightSwitch, 500, 300);
            const Self door = closedDoor(kOpened, kFloorY);
            closedDoor(kUnopened, kFloorY);
            lightSwitch[var::link_target] = door.id();
            door[var::link_source] = lightSwitch.id();
            view(2);
        }
        if (frame == MouseMap::kReady)
            mouse.moveTo(kOpened, kFloorY - 8);
        if (frame == 12)
            log.since();
        if (frame == 14) {
            opened = log.since();
            mouse.moveTo(kUnopened, kFloorY - 8);
        }
        if (frame == 20)
            log.since();
        if (frame == 22)
            unopened = log.since();
    }));
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(narrow(opened.back().text), "This door will open when a lightswitch is activated.");
    EXPECT_EQ(opened.back().steps, 60);
    EXPECT_EQ(opened.back().priority, 90);
    ASSERT_FALSE(unopened.empty());
    EXPECT_EQ(narrow(unopened.back().text), "This door has no incoming connection, so nothing will open it.");
}

// A gun takes part in the view through its guard's draw; the guard's draw is the guards' own, so
// the scenario draws the gun here, in each frame after the steps, as its guard would.
void drawAsItsGuard(Self gun)
{
    game::device_draw_dedazirav(gun, game::sprite(spr::Sprite481));
}

// A gun held by a guard placed below it: a gun whose guard is gone removes itself in its step.
Self heldGun(double x, double y)
{
    constexpr double kBelow = 100;
    const Self gun = Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[obj::GuardGun]));
    gun[var::gun_owner] = Self::of(gml::instance_create(x, y + kBelow, gml::ObjectPointerTable[obj::Guard]));
    return gun;
}

// Linking to a gun needs the Dezedavi and costs its charge, which U gives back; without the
// charge the drop makes nothing; without the Dezedavi a gun starts no drag.
TEST_F(DevicesRun, ALinkToAGunNeedsTheDezedaviAndItsChargeAndUndoesWithU)
{
    MouseMap mouse;
    constexpr double kX = 200, kY = 150, kApart = 120;
    Self lightSwitch, gun;
    const auto drag = [&](int frame, int start, double fromX, double toX) {
        mouse.drag(frame, start, fromX, toX, kY);
    };
    const std::string undoText = "You can press U to undo the last connection, and its cost.";
    ASSERT_TRUE(run(66, [&](int frame) {
        mouse.calibrate(frame);
        if (frame == 1) {
            installRecorder();
            game::global(glb::dezedavi_owned) = 0;
            game::global(glb::dezedavi_cost) = 1;
            game::global(glb::gadget_charge) = 0.5;
            lightSwitch = make(obj::LightSwitch, kX, kY);
            gun = heldGun(kX + kApart, kY);
            view(2);
        }
        if (frame >= 1)
            drawAsItsGuard(gun);
        // Without the Dezedavi the gun starts no drag.
        drag(frame, MouseMap::kReady, kX + kApart, kX);
        if (frame == 20) {
            EXPECT_EQ(count(sounds, kDragLoop), 0u);
            EXPECT_EQ(lightSwitch[var::link_source].kind(), game::GMLVarKind::None);
            game::global(glb::dezedavi_owned) = 1;
        }
        // With it but half the cost: the drop onto the gun makes nothing and ends the drag.
        drag(frame, 20, kX, kX + kApart);
        if (frame == 34) {
            EXPECT_EQ(count(sounds, kDragLoop), 1u);
            // The first release, which started no drag, stopped the loop once (the Player's).
            EXPECT_EQ(count(sounds, kDragStop), 1u + kStopsAtARelease);
            EXPECT_NE(lightSwitch.real(var::link_target), gun.id());
            EXPECT_EQ(game::global(glb::gadget_charge).real(), 0.5);
            game::global(glb::gadget_charge) = 1;
            messages().clear();
        }
        // With the charge: linked, the charge spent, the undo text shown.
        drag(frame, 34, kX, kX + kApart);
        if (frame == 48) {
            EXPECT_EQ(lightSwitch.real(var::link_target), gun.id());
            EXPECT_EQ(gun.real(var::link_source), lightSwitch.id());
            EXPECT_EQ(game::global(glb::gadget_charge).real(), 0);
            EXPECT_EQ(game::global(glb::link_undo_cost).real(), 1);
            const auto shown = std::find_if(messages().begin(), messages().end(),
                                            [&](const Message& message) { return narrow(message.text) == undoText; });
            ASSERT_NE(shown, messages().end());
            EXPECT_EQ(shown->steps, 300);
            EXPECT_EQ(shown->priority, 3);
            press(kKeyU, true);
        }
        if (frame == 52)
            press(kKeyU, false);
        if (frame == 56) {
            EXPECT_EQ(game::global(glb::gadget_charge).real(), 1);
            EXPECT_NE(lightSwitch.real(var::link_target), gun.id());
        }
    }));
}

// Across circuits, a link to a gun costs both the crossing and the gun.
TEST_F(DevicesRun, ALinkAcrossCircuitsToAGunCostsTheCrossingAndTheGun)
{
    MouseMap mouse;
    constexpr double kX = 200, kY = 150, kApart = 120;
    Self lightSwitch, gun;
    ASSERT_TRUE(run(36, [&](int frame) {
        mouse.calibrate(frame);
        if (frame == 1) {
            game::global(glb::didudevora_owned) = 1;
            game::global(glb::dezedavi_owned) = 1;
            game::global(glb::cross_circuit_link_cost) = 1;
            game::global(glb::dezedavi_cost) = 1;
            game::global(glb::gadget_charge) = 1.5;
            game::first(obj::CircuitBox110)[var::tapped] = 1;
            lightSwitch = make(obj::LightSwitch, kX, kY);
            make(obj::CircuitPlacer113, kX + kApart, kY);
            gun = heldGun(kX + kApart, kY);
            view(2);
        }
        drawAsItsGuard(gun);
        mouse.drag(frame, MouseMap::kReady, kX, kX + kApart, kY);
        if (frame == 20) {
            EXPECT_NE(lightSwitch.real(var::link_target), gun.id());
            EXPECT_EQ(game::global(glb::gadget_charge).real(), 1.5);
            game::global(glb::gadget_charge) = 2;
        }
        mouse.drag(frame, 20, kX, kX + kApart, kY);
        if (frame == 34) {
            EXPECT_EQ(lightSwitch.real(var::link_target), gun.id());
            EXPECT_EQ(game::global(glb::gadget_charge).real(), 0);
            EXPECT_EQ(game::global(glb::link_undo_cost).real(), 2);
        }
    }));
}

// The pointer has no part in use: wherever it rests when the Dedazirav view is left (on another
// switch, on that switch's door, on circuit 0's box, on the used switch, on nothing), the up key
// uses the switch the Player stands at, and only it.
TEST_F(DevicesRun, TheUseKeyReachesTheSwitchAtThePlayerWhereverThePointerRests)
{
    MouseMap mouse;
    // The room's Player and circuit 0's box; the switches' middles stand 7 px over their feet.
    constexpr double kFloorY = 399, kPlayerX = 100, kBoxX = 40, kSwitchMiddle = kFloorY - 7;
    constexpr double kDecoyX = 300, kDecoyDoorX = 900, kDoorsX = 600, kDoorsApart = 50;
    struct Rest
    {
        const char* what;
        double x, y;
    };
    constexpr Rest kRests[] = {
        {"on another switch", kDecoyX, kSwitchMiddle},
        {"on that switch's door", kDecoyDoorX, kFloorY - 20},
        {"on circuit 0's box", kBoxX, kSwitchMiddle},
        {"on the used switch", kPlayerX, kSwitchMiddle},
        {"on nothing", 500, 200},
    };
    constexpr int kCaseFrames = 20;
    Self used, decoyDoor;
    std::vector<Self> doors;
    // The last case's last step is the run's last frame.
    ASSERT_TRUE(run(MouseMap::kReady + kCaseFrames * int(std::size(kRests)) - 1, [&](int frame) {
        mouse.calibrate(frame);
        if (frame == 1) {
            used = make(obj::LightSwitch, kPlayerX, kFloorY);
            const Self decoy = make(obj::LightSwitch, kDecoyX, kFloorY);
            decoyDoor = closedDoor(kDecoyDoorX, kFloorY);
            decoy[var::link_target] = decoyDoor.id();
            for (size_t i = 0; i < std::size(kRests); ++i)
                doors.push_back(closedDoor(kDoorsX + kDoorsApart * double(i), kFloorY));
        }
        if (frame < MouseMap::kReady)
            return;
        const int step = (frame - MouseMap::kReady) % kCaseFrames;
        const size_t index = size_t(frame - MouseMap::kReady) / kCaseFrames;
        const Rest& rest = kRests[index];
        if (step == 0) {
            view(2);
            mouse.moveTo(rest.x, rest.y);
        }
        if (step == 4)
            view(1);
        if (step == 6) {
            used[var::link_target] = doors[index].id();
            EXPECT_EQ(player().real(var::interaction_target), used.id()) << rest.what;
            press(kKeyW, true);
        }
        if (step == 8)
            press(kKeyW, false);
        if (step == kCaseFrames - 1) {
            EXPECT_EQ(doors[index].real(var::door_open), 1) << rest.what;
            EXPECT_EQ(decoyDoor.real(var::door_open), 0) << rest.what;
        }
    }));
}

} // namespace
