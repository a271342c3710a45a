/*
 * Collects device input into the states the game reads, and owns the input actions. Bindings point
 * at records inside the mouse and pads, while the mapper holds just pointers to the devices. In
 * each idle pass updateInputState takes over mouse values from the bindings; once a frame
 * latchInputState merges device changes with what scripts wrote into the query states. The key and
 * button tests read those query states, but stick axes come straight from their bindings.
 * terminate must run before the devices are deleted.
 */
#include "engine/framework/input_mapper.h"

#include "engine/core/reflection.h"
#include "engine/framework/input_action.h"
#include "engine/framework/input_classes.h"
#include "engine/framework/input_device_keyboard.h"
#include "engine/framework/input_device_mouse.h"
#include "engine/framework/input_device_pad.h"
#include "engine/platform/thread.h"

namespace Vudad::PFramework {

namespace {

// Values of the mouse records, in record order.
constexpr uint32_t kMouseSemantics[PInputMapper::MouseBindingCount] = {
    InputValue::FirstAxis, InputValue::FirstAxis + 1, InputValue::MouseLeft, InputValue::MouseMiddle,
    InputValue::MouseRight};
// Values of the pad's stick records: XAxis_0, YAxis_0, XAxis_1, YAxis_1.
constexpr uint32_t kStickSemantics[PInputDevicePad::StickCount] = {1, 2, 4, 5};

PInputDevicePad* findPad(uint32_t n)
{
    return static_cast<PInputDevicePad*>(findInputDevice(InputDevicePad, n));
}

// A device state that changed since the last latch becomes the query state.
void latch(const PInputDevice& device, uint32_t firstValue, uint32_t count, uint8_t* query, uint8_t* latched)
{
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t state = device.getButtonState(firstValue + i);
        // Comparing with the last latch, not with the query state, lets a script's value last: if
        // a script sets 1 while the device stays at 0, the query remains 1. A later press and
        // release of the real button brings it back to 0.
        if (state != latched[i])
            query[i] = state;
        latched[i] = state;
    }
}

// The query state of an input of the device in a slot; false for an empty slot or a value
// outside first..last.
template <typename Device, size_t SlotCount>
bool isQueryDown(Device* const (&slots)[SlotCount], uint32_t slot, uint32_t value, uint32_t first,
                 uint32_t last)
{
    if (slot >= SlotCount || !slots[slot] || value < first || value > last)
        return false;
    return slots[slot]->m_queryState[value - first] != 0;
}

void unbindFrom(const PInputDevice* device, PInputBinding* records, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        // Records never bound, or bound to another device, are left alone.
        if (records[i].m_device == device)
            records[i].unbind();
    }
}

} // namespace

PInputMapper::~PInputMapper()
{
    releaseActions();
}

PInputMapper& PInputMapper::operator=(const PInputMapper& other)
{
    // Without this test, assigning a mapper to itself would delete the actions before they are
    // copied.
    if (this == &other)
        return *this;
    releaseActions();
    for (uint32_t i = 0; i < other.m_inputActions.getCount(); ++i) {
        const PInputAction* action = other.m_inputActions.m_els[i];
        PInputAction* copy = action ? action->clone() : nullptr;
        // An action that cannot be cloned is left out, while a null entry is copied as null.
        if (action && !copy)
            continue;
        // Ownership passes to the mapper only when the append succeeds; otherwise the copy must be
        // deleted here.
        if (addAction(copy) != Result::Ok)
            delete copy;
    }
    m_arraySize = other.m_arraySize;
    for (uint32_t i = 0; i < MouseBindingCount; ++i)
        m_mouseBindings[i] = other.m_mouseBindings[i];
    for (uint32_t i = 0; i < kPadSlotCount; ++i)
        m_pads[i] = other.m_pads[i];
    for (uint32_t i = 0; i < kKeyboardSlotCount; ++i)
        m_keyboards[i] = other.m_keyboards[i];
    m_mouse = other.m_mouse;
    m_mouseLeft = other.m_mouseLeft;
    m_mouseRight = other.m_mouseRight;
    m_mouseMiddle = other.m_mouseMiddle;
    m_cursorMode = other.m_cursorMode;
    m_mouseX = other.m_mouseX;
    m_mouseY = other.m_mouseY;
    m_mouseMoveX = other.m_mouseMoveX;
    m_mouseMoveY = other.m_mouseMoveY;
    m_mouseQuery = other.m_mouseQuery;
    m_mouseLatched = other.m_mouseLatched;
    m_mouseWrites = other.m_mouseWrites;
    m_devicesIgnored = other.m_devicesIgnored;
    return *this;
}

void PInputMapper::releaseActions()
{
    for (uint32_t i = 0; i < m_inputActions.getCount(); ++i)
        delete m_inputActions.m_els[i];
    // The array must be emptied along with the deletion, or a later release would delete the same
    // actions again.
    m_inputActions.reset();
}

PResult PInputMapper::addAction(PInputAction* action)
{
    return appendPointer(m_inputActions, action);
}

void PInputMapper::bindDevices()
{
    VUDAD_ASSERT_MAIN_THREAD();
    m_mouse = static_cast<PInputDeviceMouse*>(findInputDevice(InputDeviceMouse, 0));
    // Without a mouse the bindings are not set here, and the update steps skip null ones.
    if (m_mouse) {
        m_mouse->m_cursorMode = m_cursorMode;
        for (uint32_t i = 0; i < MouseBindingCount; ++i) {
            m_mouseBindings[i] = &m_mouse->m_records[i];
            m_mouse->bindInput(m_mouseBindings[i], kMouseSemantics[i]);
        }
    }
    bindPads();
    for (uint32_t n = 0; n < kKeyboardSlotCount; ++n)
        m_keyboards[n] = static_cast<PInputDeviceKeyboard*>(findInputDevice(InputDeviceKeyboard, n));
}

void PInputMapper::bindPads()
{
    VUDAD_ASSERT_MAIN_THREAD();
    for (uint32_t n = 0; n < kPadSlotCount; ++n) {
        PInputDevicePad* pad = findPad(n);
        // Pads are numbered without gaps in list order, so the first missing number ends the
        // search.
        if (!pad)
            return;
        // This runs in every idle pass; a slot already filled keeps its pad, and its sticks are
        // not bound again.
        if (m_pads[n])
            continue;
        m_pads[n] = pad;
        for (uint32_t stick = 0; stick < PInputDevicePad::StickCount; ++stick) {
            pad->m_stickBindings[stick] = &pad->m_stickRecords[stick];
            // The values skip each stick's Z: the right stick's X is stick 2, value 4, and reads
            // entry 3 of m_axes, where the polls put it.
            pad->bindInput(pad->m_stickBindings[stick], kStickSemantics[stick]);
        }
    }
}

void PInputMapper::updateMouseAxis(const PInputBinding* binding, int32_t& position, int32_t& movement) const
{
    if (!binding)
        return;
    const int32_t value = static_cast<int32_t>(binding->m_value);
    // In cursor mode the device reports a position: going from 100 to 130 gives movement 30.
    // Otherwise it reports a movement: 5 at position 100 gives position 105.
    if (m_cursorMode) {
        // Must be computed before the position is overwritten.
        movement = value - position;
        position = value;
    } else {
        position += value;
        movement = value;
    }
}

void PInputMapper::updateInputState()
{
    VUDAD_ASSERT_MAIN_THREAD();
    // Done even while devices are ignored, so a pad that arrives later still gets its slot.
    bindPads();
    if (m_devicesIgnored)
        return;
    updateMouseAxis(m_mouseBindings[MouseX], m_mouseX, m_mouseMoveX);
    updateMouseAxis(m_mouseBindings[MouseY], m_mouseY, m_mouseMoveY);
    // In the order of the binding records, left, middle, right; the member fields are declared in
    // another order. MouseLeft below is the record index, not the input value of the same name.
    uint8_t* levels[] = {&m_mouseLeft, &m_mouseMiddle, &m_mouseRight};
    for (uint32_t i = 0; i < 3; ++i) {
        if (const PInputBinding* binding = m_mouseBindings[MouseLeft + i])
            *levels[i] = binding->m_down ? 1 : 0;
    }
}

PMouseState PInputMapper::deviceMouseState() const
{
    if (m_devicesIgnored) {
        // Handing back the latched state means that no device change is seen, which leaves the
        // field to written values. The wheel is cleared because its steps are added at each latch
        // and would otherwise count again.
        PMouseState latched = m_mouseLatched;
        latched.m_wheel = 0;
        return latched;
    }
    PMouseState device;
    device.m_x = m_mouseX;
    device.m_y = m_mouseY;
    if (m_mouse) {
        for (uint32_t i = 0; i < PMouseState::kButtonCount; ++i)
            device.m_buttons[i] = m_mouse->getButtonState(InputValue::MouseLeft + i);
        device.m_wheel = m_mouse->getWheelSteps();
    }
    return device;
}

PMouseState PInputMapper::nextMouseQuery() const
{
    const PMouseState device = deviceMouseState();
    PMouseState next = m_mouseQuery;
    // A move on either axis takes both coordinates from the device, so the cursor never mixes a
    // device X with a written Y.
    if (device.m_x != m_mouseLatched.m_x || device.m_y != m_mouseLatched.m_y) {
        next.m_x = device.m_x;
        next.m_y = device.m_y;
    } else if (m_mouseWrites.m_moved) {
        next.m_x = m_mouseWrites.m_x;
        next.m_y = m_mouseWrites.m_y;
    }
    for (uint32_t i = 0; i < PMouseState::kButtonCount; ++i) {
        // Device changes win over written levels, and with neither the previous query level stays.
        // A written 0 is a real release, which is why -1 stands for "not written".
        if (device.m_buttons[i] != m_mouseLatched.m_buttons[i])
            next.m_buttons[i] = device.m_buttons[i];
        else if (m_mouseWrites.m_buttons[i] >= 0)
            next.m_buttons[i] = static_cast<uint8_t>(m_mouseWrites.m_buttons[i]);
    }
    // The wheel holds steps, not a level: 1 from the device and 2 written give 3, and nothing
    // carries over from the previous query.
    next.m_wheel = device.m_wheel + m_mouseWrites.m_wheel;
    return next;
}

void PInputMapper::latchInputState()
{
    VUDAD_ASSERT_MAIN_THREAD();
    // The order matters: the new query state is worked out against the old latched state and the
    // pending writes, so both may be replaced only afterwards.
    m_mouseQuery = nextMouseQuery();
    m_mouseLatched = deviceMouseState();
    m_mouseWrites = {};
    // Key and pad button queries then keep whatever scripts and playback last wrote.
    if (m_devicesIgnored)
        return;
    for (PInputDeviceKeyboard* keyboard : m_keyboards) {
        if (keyboard)
            latch(*keyboard, InputValue::FirstKey, InputValue::KeyCount, keyboard->m_queryState,
                  keyboard->m_latchedState);
    }
    for (PInputDevicePad* pad : m_pads) {
        if (pad)
            latch(*pad, InputValue::FirstPadButton, InputValue::PadButtonCount, pad->m_queryState,
                  pad->m_latchedState);
    }
}

void PInputMapper::terminate()
{
    VUDAD_ASSERT_MAIN_THREAD();
    releaseActions();
    if (m_mouse) {
        // Needs the mouse pointer to find the records, so the pointer is cleared only afterwards.
        unbindFrom(m_mouse, m_mouse->m_records, MouseBindingCount);
        for (PInputBinding*& binding : m_mouseBindings)
            binding = nullptr;
    }
    m_mouse = nullptr;
    // The devices are deleted next: no slot may outlive them.
    for (PInputDevicePad*& pad : m_pads) {
        if (pad)
            unbindFrom(pad, pad->m_stickRecords, PInputDevicePad::StickCount);
        pad = nullptr;
    }
    for (PInputDeviceKeyboard*& keyboard : m_keyboards)
        keyboard = nullptr;
    // Clearing the query, latched and written states together keeps the next latch from seeing a
    // change against old values.
    m_mouseQuery = {};
    m_mouseLatched = {};
    m_mouseWrites = {};
}

bool PInputMapper::isKeyDown(uint32_t keyValue, uint32_t keyboardSlot) const
{
    // Reads the state from the last latch, so the answer changes within a frame only if something
    // writes the query state.
    return isQueryDown(m_keyboards, keyboardSlot, keyValue, InputValue::FirstKey, InputValue::LastKey);
}

bool PInputMapper::isPadButtonDown(uint32_t buttonValue, uint32_t padSlot) const
{
    return isQueryDown(m_pads, padSlot, buttonValue, InputValue::FirstPadButton, InputValue::LastPadButton);
}

float PInputMapper::getPadAxis(int axis, int padSlot) const
{
    // The signed slot is checked for negative values before it is used as an index.
    if (padSlot < 0 || padSlot >= static_cast<int>(kPadSlotCount) || !m_pads[padSlot])
        return 0.0f;
    if (axis < 0 || axis >= static_cast<int>(PInputDevicePad::StickCount))
        return 0.0f;
    const PInputBinding* binding = m_pads[padSlot]->m_stickBindings[axis];
    // Sticks have no latch, so this is the binding's current value; ignoring the devices therefore
    // has to be handled here, by returning 0.
    return binding && !m_devicesIgnored ? binding->m_value : 0.0f;
}

namespace {

// The argument carries just the type list; the fold registers the classes one after another, in
// list order.
template <typename... T> void registerEach(PInputClassList<T...>)
{
    (getClassDescriptor<T>()->registerMembers(), ...);
}

} // namespace

void registerInputClasses()
{
    registerEach(PInputClasses{});
}

} // namespace Vudad::PFramework

// Device slots, bindings and mouse states are not listed; bindDevices, bindPads and the per-frame
// updates fill them at run time.
VUDAD_CLASS_BEGIN(Vudad::PFramework::PInputMapper, Vudad::PBase, Concrete)
VUDAD_MEMBER(m_arraySize, 0)
VUDAD_MEMBER(m_inputActions, 0)
VUDAD_CLASS_END()
