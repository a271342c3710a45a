/*
 * Checks the mapper that turns polled device state into the values a game queries, on fake
 * hardware whose keys, buttons and cursor the tests set by hand. Typically a test starts the
 * devices, binds them to the mapper and runs frames. Scripts and playback write key and button
 * states into the same query states that the devices feed, and several tests settle which side
 * wins. Key ids start at 27 and pad button ids at 11, so key 28 and button 12 are both index 1 of
 * their query states.
 */
#include <gtest/gtest.h>

#include "engine/framework/input_action.h"
#include "engine/framework/input_device_keyboard.h"
#include "engine/framework/input_device_mouse.h"
#include "engine/framework/input_device_pad.h"
#include "engine/framework/input_mapper.h"
#include "engine/framework/input_source.h"
#include "engine/framework/window.h"
#include "tests/engine/framework/fake_input_backend.h"

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

// A mapper over the fake devices, polled and updated as the main loop and the step do.
class InputMapperTest : public vtest::FakeInputTest
{
protected:
    void frame()
    {
        // A failed ASSERT leaves only frame(), not the test that called it.
        ASSERT_EQ(pollInputDevices(), 0u);
        mapper.updateInputState();
        mapper.latchInputState();
    }
    PInputDeviceKeyboard* keyboard() const { return mapper.m_keyboards[0]; }

    PInputMapper mapper;
};

PInputKeySemantic* key(const char* name)
{
    return findInputSemantic<PInputKeySemantic>(name);
}

} // namespace

TEST_F(InputMapperTest, BeforeBindingEveryQueryIsEmpty)
{
    hardware.addKeyboard();
    hardware.addPad(1, true);
    startDevices();
    // The devices are running, but the mapper is not bound to them yet, so the queries have to
    // cope with empty slots.
    EXPECT_FALSE(mapper.isKeyDown(27, 0));
    EXPECT_EQ(mapper.getPadAxis(0, 0), 0.0f);
    EXPECT_EQ(mapper.m_mouse, nullptr);
    EXPECT_EQ(mapper.m_cursorMode, 1);
}

TEST_F(InputMapperTest, BindingTakesTheFirstMouseThePadsAndTheKeyboards)
{
    hardware.addMouse();
    hardware.addKeyboard();
    hardware.addPad(1, false);
    hardware.addKeyboard().instance.instance.data1 = 77;
    startDevices();
    mapper.bindDevices();
    auto* mouse = static_cast<PInputDeviceMouse*>(findInputDevice(InputDeviceMouse, 0));
    ASSERT_EQ(mapper.m_mouse, mouse);
    EXPECT_EQ(mouse->m_cursorMode, 1);
    const uint32_t semantics[] = {1, 2, 11, 12, 13};
    for (uint32_t i = 0; i < PInputMapper::MouseBindingCount; ++i) {
        EXPECT_EQ(mapper.m_mouseBindings[i], &mouse->m_records[i]);
        EXPECT_EQ(mapper.m_mouseBindings[i]->m_semantic, semantics[i]);
        EXPECT_EQ(mapper.m_mouseBindings[i]->m_device, mouse);
    }
    PInputDevicePad* pad = mapper.m_pads[0];
    ASSERT_NE(pad, nullptr);
    const uint32_t sticks[] = {1, 2, 4, 5};
    for (uint32_t i = 0; i < PInputDevicePad::StickCount; ++i)
        EXPECT_EQ(pad->m_stickBindings[i]->m_semantic, sticks[i]);
    EXPECT_NE(mapper.m_keyboards[1], nullptr);
    EXPECT_EQ(mapper.m_keyboards[2], nullptr);

    // Terminating unbinds the devices without destroying them, which is why mouse and pad can
    // still be read through the pointers taken earlier.
    mapper.terminate();
    EXPECT_FALSE(mouse->m_records[0].isBound());
    EXPECT_FALSE(pad->m_stickRecords[3].isBound());
    EXPECT_EQ(mapper.m_mouseBindings[0], nullptr);
    EXPECT_EQ(mapper.m_pads[0], nullptr);
    EXPECT_EQ(mapper.m_keyboards[0], nullptr);
    mapper.terminate(); // a second termination finds nothing left
}

TEST_F(InputMapperTest, QueriesCheckTheirRanges)
{
    hardware.addKeyboard();
    hardware.addPad(1, true);
    startDevices();
    mapper.bindDevices();
    // With every entry set to down, a false below comes from a range or slot check and not from a
    // key that is up. Key ids run from 27 to 282, the last at index 255; pad buttons run from 11
    // to 26, the last at index 15.
    std::fill(std::begin(keyboard()->m_queryState), std::end(keyboard()->m_queryState), 1);
    std::fill(std::begin(mapper.m_pads[0]->m_queryState), std::end(mapper.m_pads[0]->m_queryState), 1);
    EXPECT_TRUE(mapper.isKeyDown(27, 0));
    EXPECT_TRUE(mapper.isKeyDown(282, 0));
    EXPECT_FALSE(mapper.isKeyDown(283, 0));
    EXPECT_FALSE(mapper.isKeyDown(26, 0));
    EXPECT_FALSE(mapper.isKeyDown(27, 7));
    EXPECT_FALSE(mapper.isKeyDown(27, 1));
    EXPECT_TRUE(mapper.isPadButtonDown(11, 0));
    EXPECT_TRUE(mapper.isPadButtonDown(26, 0));
    EXPECT_FALSE(mapper.isPadButtonDown(27, 0));
    EXPECT_FALSE(mapper.isPadButtonDown(10, 0));
    EXPECT_FALSE(mapper.isPadButtonDown(11, 18));

    Platform::ControllerReading reading{};
    // 12800 / 128 = 100, and this axis turns the sign round, giving -100 / 255. As axis 3 is now
    // non-zero, the zeros for slots 18 and -1 must come from the slot check.
    reading.thumbRY = 12800;
    hardware.setController(0, reading);
    frame();
    EXPECT_FLOAT_EQ(mapper.getPadAxis(3, 0), -100 / 255.0f);
    EXPECT_EQ(mapper.getPadAxis(4, 0), 0.0f);
    EXPECT_EQ(mapper.getPadAxis(-1, 0), 0.0f);
    EXPECT_EQ(mapper.getPadAxis(3, 18), 0.0f);
    EXPECT_EQ(mapper.getPadAxis(3, -1), 0.0f);
}

TEST_F(InputMapperTest, AScriptValuePersistsUntilTheDeviceChanges)
{
    hardware.addKeyboard();
    startDevices();
    mapper.bindDevices();
    // Latching changes a query state when the device's value differs from the latched one. This
    // written 1 therefore survives while the real key stays up, and ends once that key has gone
    // down and up: the latched value goes 0, 1, 0, and the last change stores 0.
    keyboard()->m_queryState[0] = 1; // written by a script: Key_A down
    frame();
    frame();
    EXPECT_TRUE(mapper.isKeyDown(27, 0));

    hardware.keys[0x1E] = 0x80; // the key goes down and up
    frame();
    EXPECT_TRUE(mapper.isKeyDown(27, 0));
    hardware.keys[0x1E] = 0;
    frame();
    EXPECT_FALSE(mapper.isKeyDown(27, 0));

    hardware.keys[0x2C] = 0x80; // Key_Z held, a script releases it
    frame();
    // Index 25 is Key_Z, 52 - 27. The device and the latched state both still say down, so no
    // change is seen and the written 0 stays.
    keyboard()->m_queryState[25] = 0;
    frame();
    EXPECT_FALSE(mapper.isKeyDown(52, 0));
    EXPECT_EQ(keyboard()->m_latchedState[25], 1);
}

// A run played back from its log: the pointer over the window, a key and a wheel reach nothing,
// what the log writes does.
TEST_F(InputMapperTest, IgnoredDevicesReachNoQueryStateWhileWrittenStatesDo)
{
    hardware.addKeyboard();
    hardware.addMouse();
    startDevices();
    mapper.bindDevices();
    mapper.ignoreDevices();
    hardware.keys[0x1E] = 0x80; // Key_A
    hardware.cursor.x = 512;
    hardware.cursor.y = 300;
    hardware.mouse.buttons[0] = 0x80;
    frame();
    EXPECT_FALSE(mapper.isKeyDown(27, 0));
    EXPECT_EQ(mapper.m_mouseQuery.m_x, 0);
    EXPECT_EQ(mapper.m_mouseQuery.m_y, 0);
    EXPECT_EQ(mapper.m_mouseQuery.m_buttons[0], 0);

    keyboard()->m_queryState[1] = 1; // Key_B, as playback writes it
    // Mouse writes wait here until the next latch brings them into m_mouseQuery.
    mapper.m_mouseWrites.m_moved = 1;
    mapper.m_mouseWrites.m_x = 40;
    mapper.m_mouseWrites.m_y = 30;
    mapper.m_mouseWrites.m_wheel = 2;
    hardware.keys[0x1E] = 0;
    frame();
    EXPECT_TRUE(mapper.isKeyDown(28, 0));
    EXPECT_EQ(mapper.m_mouseQuery.m_x, 40);
    EXPECT_EQ(mapper.m_mouseQuery.m_y, 30);
    EXPECT_EQ(mapper.m_mouseQuery.m_wheel, 2);
    // The position carries over from frame to frame, while the wheel is an amount for one frame
    // and falls back to 0.
    frame();
    EXPECT_TRUE(mapper.isKeyDown(28, 0)); // no device change takes it
    EXPECT_EQ(mapper.m_mouseQuery.m_x, 40);
    EXPECT_EQ(mapper.m_mouseQuery.m_wheel, 0);
}

TEST_F(InputMapperTest, PadButtonsLatchLikeKeys)
{
    hardware.addPad(1, true);
    startDevices();
    mapper.bindDevices();
    Platform::ControllerReading reading{};
    reading.buttons = Platform::ControllerButtonA;
    hardware.setController(0, reading);
    frame();
    EXPECT_TRUE(mapper.isPadButtonDown(12, 0));
    // Index 1 is button 12, the A button. The device still holds it, so there is no change to
    // latch and the written release wins.
    mapper.m_pads[0]->m_queryState[1] = 0;
    frame();
    EXPECT_FALSE(mapper.isPadButtonDown(12, 0));
}

TEST_F(InputMapperTest, TheCursorPositionAndMovementComeFromTheMouse)
{
    hardware.addMouse();
    startDevices();
    mapper.bindDevices();
    hardware.cursor.x = 30;
    hardware.cursor.y = 40;
    frame();
    EXPECT_EQ(mapper.m_mouseX, 30);
    EXPECT_EQ(mapper.m_mouseMoveX, 30); // the position starts at 0
    EXPECT_EQ(mapper.m_mouseMoveY, 40);
    // Movement is the new position less the last one: 25 - 30 = -5 across and 40 - 40 = 0 down.
    hardware.cursor.x = 25;
    frame();
    EXPECT_EQ(mapper.m_mouseX, 25);
    EXPECT_EQ(mapper.m_mouseMoveX, -5);
    EXPECT_EQ(mapper.m_mouseMoveY, 0);

    hardware.mouse.buttons[1] = 0x80; // right
    frame();
    frame();
    EXPECT_EQ(mapper.m_mouseRight, 1);
    EXPECT_EQ(mapper.m_mouseLeft, 0);
    EXPECT_EQ(mapper.m_mouseMiddle, 0);
}

TEST_F(InputMapperTest, InRelativeModeThePositionAddsUpTheMovement)
{
    hardware.addMouse();
    startDevices();
    mapper.m_cursorMode = 0;
    mapper.bindDevices();
    // The fake mouse reports 4 at each poll, and in this mode that is a distance: the position
    // goes 0, 4, 8 while the movement stays 4.
    hardware.mouse.x = 4;
    frame();
    frame();
    EXPECT_EQ(mapper.m_mouseX, 8);
    EXPECT_EQ(mapper.m_mouseMoveX, 4);
}

TEST_F(InputMapperTest, WithoutAMouseTheMouseValuesStayZero)
{
    hardware.addKeyboard();
    startDevices();
    mapper.bindDevices();
    frame();
    EXPECT_EQ(mapper.m_mouse, nullptr);
    EXPECT_EQ(mapper.m_mouseX, 0);
    EXPECT_EQ(mapper.m_mouseMoveY, 0);
    EXPECT_EQ(mapper.m_mouseLeft, 0);
}

TEST_F(InputMapperTest, APadPluggedInLaterGetsTheNextSlotAndKeepsIt)
{
    hardware.addPad(1, true);
    startDevices();
    mapper.bindDevices();
    hardware.addPad(2, true);
    // Asks for the devices to be enumerated again, so that the next frame finds the pad just
    // added.
    Vudad::PFramework::deviceReenumerationFlag() = 1;
    frame();
    ASSERT_NE(mapper.m_pads[1], nullptr);
    EXPECT_EQ(mapper.m_pads[1]->getInstanceGuid().data1, 2u);

    Platform::ControllerReading reading{};
    reading.thumbLX = 25600;
    hardware.setController(1, reading);
    frame();
    // Polling must still succeed with the pad gone; its slot keeps the last reading, 25600 / 128 =
    // 200.
    hardware.controllerConnected[1] = false; // unplugged: the last values stay
    frame();
    EXPECT_FLOAT_EQ(mapper.getPadAxis(0, 1), 200 / 255.0f);
}

TEST_F(InputMapperTest, ACopyHasActionsOfItsOwnAndSharesTheDevices)
{
    hardware.addKeyboard();
    startDevices();
    mapper.bindDevices();
    auto* action = new PInputAction("Jump");
    ASSERT_EQ(action->addSource(new PInputSourceKey(0, key("Key_Space"), nullptr)), 0u);
    ASSERT_EQ(mapper.addAction(action), 0u);
    ASSERT_EQ(mapper.addAction(nullptr), 0u);
    mapper.m_mouseX = 12;
    {
        // The copy is destroyed at the end of this block. It needs action objects of its own, or
        // the query after the block could reach actions destroyed along with it.
        PInputMapper copy;
        copy = mapper;
        ASSERT_EQ(copy.m_inputActions.getCount(), 2u);
        EXPECT_NE(copy.m_inputActions.m_els[0], action);
        EXPECT_STREQ(copy.m_inputActions.m_els[0]->m_name.c_str(), "Jump");
        EXPECT_EQ(copy.m_inputActions.m_els[1], nullptr);
        EXPECT_EQ(copy.m_keyboards[0], mapper.m_keyboards[0]);
        EXPECT_EQ(copy.m_mouseX, 12);
        // 79 - 27 = 52 is the index of Key_Space. No frame is needed, since an action's value
        // follows the query state directly.
        keyboard()->m_queryState[79 - 27] = 1;
        EXPECT_EQ(copy.getActionValue("Jump"), 1.0f);
    }
    EXPECT_EQ(mapper.getActionValue("Jump"), 1.0f); // the original's actions are untouched
}
