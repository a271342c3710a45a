/*
 * Evaluates input sources and actions through a mapper and checks the number that comes out. The
 * fixture attaches a fake keyboard and a controller, starts the devices and binds them to the
 * mapper. Most tests then write the device or mouse state directly, while the stick test goes
 * through a poll. A source turns its state into a signed value with inversion and scale, and an
 * action picks one value among its sources. Copying and lookup of actions are covered at the end.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/framework/input_action.h"
#include "engine/framework/input_device_keyboard.h"
#include "engine/framework/input_device_pad.h"
#include "engine/framework/input_mapper.h"
#include "engine/framework/input_source.h"
#include "tests/engine/framework/fake_input_backend.h"

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

template <typename T> T* semantic(const char* name)
{
    // A misspelt name fails the test with that name in the message, but the null is still returned
    // and the test goes on.
    T* record = findInputSemantic<T>(name);
    EXPECT_NE(record, nullptr) << name;
    return record;
}

PInputKeySemantic* key(const char* name)
{
    return semantic<PInputKeySemantic>(name);
}

PInputMouseButtonSemantic* mouseButton(const char* name)
{
    return semantic<PInputMouseButtonSemantic>(name);
}

// Actions evaluated over one keyboard and one controller whose query states the test sets.
class InputActions : public vtest::FakeInputTest
{
protected:
    void SetUp() override
    {
        // The order matters: devices are created from the hardware known when they start, and the
        // mapper can only bind devices that exist.
        hardware.addKeyboard();
        hardware.addPad(1, true);
        startDevices();
        mapper.bindDevices();
    }

    // The query state starts at the first key value, 27, so press(30) sets index 3. The buttons
    // below start at 11, so pressButton(13) sets index 2.
    void press(uint32_t keyValue) { mapper.m_keyboards[0]->m_queryState[keyValue - 27] = 1; }
    void pressButton(uint32_t buttonValue) { mapper.m_pads[0]->m_queryState[buttonValue - 11] = 1; }

    // An action of the sources, owned by the mapper.
    PInputAction* action(const char* name, std::initializer_list<PInputSource*> sources)
    {
        auto* result = new PInputAction(name);
        for (PInputSource* source : sources)
            EXPECT_EQ(result->addSource(source), 0u);
        // From here on the mapper owns the action, and the pointer returned is only borrowed.
        EXPECT_EQ(mapper.addAction(result), 0u);
        return result;
    }

    PInputMapper mapper;
};

} // namespace

TEST_F(InputActions, TheSourceFurthestFromZeroWinsAndTheEarlierOnATie)
{
    EXPECT_EQ(mapper.evaluateAction(nullptr), 0.0f);
    EXPECT_EQ(mapper.evaluateAction(action("Empty", {})), 0.0f);

    press(27); // A
    press(28); // B
    // A on the negative side gives -1 and B on the positive side gives 1. Both are equally far
    // from zero, so the first source listed decides.
    PInputAction* tie = action("Tie", {new PInputSourceKey(0, nullptr, key("Key_A")),
                                       new PInputSourceKey(0, key("Key_B"), nullptr)});
    EXPECT_EQ(mapper.evaluateAction(tie), -1.0f);
    // The values are 0.5 and -0.75. The second wins by its distance from zero and keeps its sign,
    // though it is the smaller number.
    PInputAction* larger = action("Larger", {new PInputSourceKey(0, key("Key_A"), nullptr, false, 0.5f),
                                             new PInputSourceKey(0, nullptr, key("Key_B"), false, 0.75f)});
    EXPECT_EQ(mapper.evaluateAction(larger), -0.75f);
    PInputAction* withNull = action("Null", {nullptr, new PInputSourceKey(0, key("Key_A"), nullptr)});
    EXPECT_EQ(mapper.evaluateAction(withNull), 1.0f);
}

TEST_F(InputActions, KeyAndButtonPairsLetTheNegativeSideWin)
{
    press(27);
    // One key on both sides would give 1 and -1 at once, and the negative side is the one that
    // counts.
    PInputSourceKey same(0, key("Key_A"), key("Key_A"));
    EXPECT_EQ(mapper.evaluateSource(&same), -1.0f);
    // The held key gives 1, inverting makes it -1 and the scale of 2 makes it -2. The "Empty" key
    // on the other side never counts as down.
    PInputSourceKey inverted(0, key("Key_A"), key("Empty"), true, 2.0f);
    EXPECT_EQ(mapper.evaluateSource(&inverted), -2.0f);
    // The fixture has a single keyboard, in slot 0, so slots 7 and 1 read as zero although A is
    // held.
    PInputSourceKey otherSlot(7, key("Key_A"), nullptr);
    EXPECT_EQ(mapper.evaluateSource(&otherSlot), 0.0f);
    PInputSourceKey emptySlot(1, key("Key_A"), nullptr);
    EXPECT_EQ(mapper.evaluateSource(&emptySlot), 0.0f);

    pressButton(13);
    PInputSourceJoypadButton button(0, semantic<PInputJoypadButtonSemantic>("Button_B"),
                                    semantic<PInputJoypadButtonSemantic>("Button_Start"));
    EXPECT_EQ(mapper.evaluateSource(&button), 1.0f);
    pressButton(20);
    EXPECT_EQ(mapper.evaluateSource(&button), -1.0f);
    PInputSourceJoypadButton noPad(18, semantic<PInputJoypadButtonSemantic>("Button_B"), nullptr);
    EXPECT_EQ(mapper.evaluateSource(&noPad), 0.0f);
}

TEST_F(InputActions, StickAxesGrowUpward)
{
    Platform::ControllerReading reading{};
    // The device divides by 128, so 12800 becomes 100 and 25600 becomes 200, and the axis value is
    // that over 255. The device counts Y downward, and the source turns it round so that pushing
    // up is positive.
    reading.thumbLX = 12800;
    reading.thumbLY = 25600; // pushed up
    hardware.setController(0, reading);
    ASSERT_EQ(pollInputDevices(), 0u);
    struct Case
    {
        const char* axis;
        bool invert;
        float expected;
    };
    // The first entry spells out Case to give the list its element type, and the others convert to
    // it.
    for (const Case& c : {Case{"XAxis_0", false, 100 / 255.0f},
                          {"XAxis_0", true, -100 / 255.0f},
                          {"YAxis_0", false, 200 / 255.0f},
                          {"XAxis_1", false, 0.0f},
                          {"ZAxis_0", false, 0.0f}}) {
        PInputSourceJoypadAxis source(0, semantic<PInputAxisSemantic>(c.axis), c.invert);
        EXPECT_FLOAT_EQ(mapper.evaluateSource(&source), c.expected) << c.axis << c.invert;
    }
}

TEST_F(InputActions, MouseButtonsAndMovement)
{
    // The fixture attaches no mouse, so the mapper's own mouse fields are set instead.
    mapper.m_mouseLeft = 1;
    PInputSourceMouseButton left(mouseButton("Button_LeftMB"), true, 3.0f);
    EXPECT_EQ(mapper.evaluateSource(&left), 3.0f); // inverting has no effect
    PInputSourceMouseButton right(mouseButton("Button_RightMB"));
    EXPECT_EQ(mapper.evaluateSource(&right), 0.0f);
    PInputSourceMouseButton none(mouseButton("Empty"));
    EXPECT_EQ(mapper.evaluateSource(&none), 0.0f);

    mapper.m_mouseMoveX = 20;
    mapper.m_mouseMoveY = -40;
    // With "Empty" as the mouse button the movement counts without anything held, and the
    // unpressed Key_A does not block it: 2 * 20 * 0.05 is 2.
    PInputSourceMouseDeltaX free(mouseButton("Empty"), key("Key_A"), false, 2.0f);
    EXPECT_FLOAT_EQ(mapper.evaluateSource(&free), 2.0f * 20 * 0.05f);
    // This source needs the middle button, so it stays at 0 until that is down. Then -40 * 0.05 is
    // -2, and inverting gives 2.
    PInputSourceMouseDeltaY dragY(mouseButton("Button_MiddleMB"), nullptr, true);
    EXPECT_EQ(mapper.evaluateSource(&dragY), 0.0f);
    mapper.m_mouseMiddle = 1;
    EXPECT_FLOAT_EQ(mapper.evaluateSource(&dragY), 2.0f);
}

TEST_F(InputActions, TouchAndMotionSourcesReadZero)
{
    PInputSourceTouchRotate rotate;
    EXPECT_EQ(rotate.m_id, 0u);
    EXPECT_FALSE(rotate.m_invert);
    EXPECT_EQ(rotate.m_scale, 1.0f);
    EXPECT_STREQ(rotate.m_typeSemantic->m_name, "TouchRotate");
    EXPECT_EQ(mapper.evaluateSource(&rotate), 0.0f);
    PInputSourceMotionLinearAccelerationZ motion;
    EXPECT_STREQ(motion.m_typeSemantic->m_name, "MotionLinearAccelerationZ");
    EXPECT_EQ(mapper.evaluateSource(&motion), 0.0f);

    motion.m_id = 3;
    motion.m_scale = 0.25f;
    // The copy is made through the base class and belongs to the caller. It shares the type
    // semantic but carries its own id and scale.
    std::unique_ptr<PInputSource> copy(motion.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_typeSemantic, motion.m_typeSemantic);
    EXPECT_EQ(copy->m_id, 3u);
    EXPECT_EQ(copy->m_scale, 0.25f);
}

TEST_F(InputActions, ActionsAreFoundByTheirExactName)
{
    press(30); // D
    action("Right", {new PInputSourceKey(0, key("Key_D"), key("Key_A"))});
    // A second action of the same name is accepted, but lookup stops at the first. This one would
    // give 0, as A is not held.
    action("Right", {new PInputSourceKey(0, key("Key_A"), nullptr)});
    EXPECT_EQ(mapper.getActionValue("Right"), 1.0f);
    EXPECT_EQ(mapper.getActionValue("right"), 0.0f);
    EXPECT_EQ(mapper.getActionValue("Left"), 0.0f);
}

TEST_F(InputActions, SourcesOfAnActionAreReachableByIndex)
{
    // The null source keeps its place in the list, so the count is 2 and index 1 is a valid entry
    // that holds nothing.
    PInputAction* jump = action("Jump", {new PInputSourceKey(0, key("Key_Space"), nullptr), nullptr});
    EXPECT_EQ(jump->getInputAt(0), jump->m_inputSources.m_els[0]);
    EXPECT_EQ(jump->getInputAt(1), nullptr);
    EXPECT_EQ(jump->getInputAt(2), nullptr);
    EXPECT_EQ(jump->getInputType(1), nullptr);
    EXPECT_EQ(jump->getInputType(9), nullptr);

    // The copy is deep: its source is a new object with the same key, and the null entry stays in
    // place.
    std::unique_ptr<PInputAction> copy(jump->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->m_name.c_str(), "Jump");
    ASSERT_EQ(copy->m_inputSources.getCount(), 2u);
    auto* source = static_cast<PInputSourceKey*>(copy->m_inputSources.m_els[0]);
    EXPECT_NE(source, jump->m_inputSources.m_els[0]);
    EXPECT_EQ(source->m_positiveKey, 79u);
    EXPECT_EQ(source->m_positiveKeySemantic, key("Key_Space"));
    EXPECT_EQ(copy->m_inputSources.m_els[1], nullptr);

    // The mapper owned the action, so jump is not used after this, while the copy has sources of
    // its own.
    mapper.terminate();
    EXPECT_EQ(mapper.m_inputActions.getCount(), 0u);
}
