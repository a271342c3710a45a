/*
 * Turns the present state of keys, pads and mouse into one signed number per named action.
 * getActionValue finds the action, evaluateAction picks the strongest of its sources, and
 * evaluateSource chooses by source type how the device is read, then applies the source's scale.
 * These methods are const and only read what the mapper and its devices hold. A missing action,
 * source or pad reads as 0, the same as an input at rest.
 */
#include <cmath>

#include "engine/framework/input_action.h"
#include "engine/framework/input_device_keyboard.h"
#include "engine/framework/input_device_pad.h"
#include "engine/framework/input_mapper.h"
#include "engine/framework/input_source.h"

namespace Vudad::PFramework {

namespace {

// A movement of 20 with sign 1 comes out as 1.0, before the source's scale.
constexpr double kMouseDeltaScale = 0.05;

float stickValue(const PInputDevicePad& pad, uint32_t stick)
{
    // A stick without a binding reads as centred.
    const PInputBinding* binding = pad.m_stickBindings[stick];
    return binding ? binding->m_value : 0.0f;
}

} // namespace

float PInputMapper::getActionValue(const char* name) const
{
    for (uint32_t i = 0; i < m_inputActions.getCount(); ++i) {
        const PInputAction* action = m_inputActions.m_els[i];
        // The first match ends the search, so a second action of the same name is not evaluated
        // here.
        if (action && action->m_name == name)
            return evaluateAction(action);
    }
    return 0.0f;
}

// The source furthest from zero wins; of two equally far, the earlier.
float PInputMapper::evaluateAction(const PInputAction* action) const
{
    if (!action)
        return 0.0f;
    float result = 0.0f;
    for (uint32_t i = 0; i < action->m_inputSources.getCount(); ++i) {
        const PInputSource* source = action->m_inputSources.m_els[i];
        const float value = source ? evaluateSource(source) : 0.0f;
        // The values compared already carry each source's scale. For 0.5, -0.8 and 0.8 the result
        // is -0.8: the strict comparison keeps the earlier of the equal pair.
        if (std::fabs(result) < std::fabs(value))
            result = value;
    }
    return result;
}

// +sign while the positive input is down, -sign while the negative one is (it wins).
float PInputMapper::evaluatePair(uint32_t slot, uint32_t positive, uint32_t negative, float sign,
                                 bool keys) const
{
    auto isDown = [&](uint32_t value) {
        return keys ? isKeyDown(value, slot) : isPadButtonDown(value, slot);
    };
    float value = 0.0f;
    if (isDown(positive))
        value = sign;
    // For an inverted source sign is -1, so the negative input gives +1.
    if (isDown(negative))
        value = -sign;
    return value;
}

bool PInputMapper::isMouseButtonDown(uint32_t button) const
{
    // The order must follow the InputValue button values, since the index is the distance from
    // MouseLeft. The range test runs first, so other values never index the array.
    const uint8_t levels[] = {m_mouseLeft, m_mouseMiddle, m_mouseRight};
    return button >= InputValue::MouseLeft && button <= InputValue::MouseRight &&
           levels[button - InputValue::MouseLeft];
}

// The movement while the modifier button (if any) is down.
float PInputMapper::mouseDelta(uint32_t modifierButton, int32_t movement, float sign) const
{
    if (modifierButton != InputValue::None && !isMouseButtonDown(modifierButton))
        return 0.0f;
    return static_cast<float>(sign * movement * kMouseDeltaScale);
}

float PInputMapper::evaluateSource(const PInputSource* source) const
{
    const float sign = source->m_invert ? -1.0f : 1.0f;
    float value = 0.0f;
    switch (getInputTypeOf(source->m_typeSemantic)) {
    case PInputType::Key: {
        const auto* key = static_cast<const PInputSourceKey*>(source);
        value = evaluatePair(key->m_id, key->m_positiveKey, key->m_negativeKey, sign, true);
        break;
    }
    case PInputType::JoypadButton: {
        const auto* button = static_cast<const PInputSourceJoypadButton*>(source);
        value = evaluatePair(button->m_id, button->m_positiveButton, button->m_negativeButton, sign, false);
        break;
    }
    case PInputType::JoypadAxis: {
        const auto* axis = static_cast<const PInputSourceJoypadAxis*>(source);
        // The slot is tested before it indexes m_pads; a slot out of range or empty leaves the
        // value 0.
        const PInputDevicePad* pad = axis->m_id < kPadSlotCount ? m_pads[axis->m_id] : nullptr;
        if (!pad)
            break;
        // Pushing a stick up gives a positive value.
        switch (axis->m_axis) {
        case 1:
            value = sign * stickValue(*pad, PInputDevicePad::StickLeftX);
            break;
        case 2:
            value = -sign * stickValue(*pad, PInputDevicePad::StickLeftY);
            break;
        case 4:
            value = sign * stickValue(*pad, PInputDevicePad::StickRightX);
            break;
        case 5:
            value = -sign * stickValue(*pad, PInputDevicePad::StickRightY);
            break;
        default:
            break;
        }
        break;
    }
    // A button gives 1 or 0 whatever m_invert says; only m_scale can change its sign.
    case PInputType::MouseButton:
        value =
            isMouseButtonDown(static_cast<const PInputSourceMouseButton*>(source)->m_button) ? 1.0f : 0.0f;
        break;
    case PInputType::MouseDeltaX:
        value = mouseDelta(static_cast<const PInputSourceMouseDeltaX*>(source)->m_modifierButton,
                           m_mouseMoveX, sign);
        break;
    case PInputType::MouseDeltaY:
        value = mouseDelta(static_cast<const PInputSourceMouseDeltaY*>(source)->m_modifierButton,
                           m_mouseMoveY, sign);
        break;
    default:
        // Touch and motion sources: no such device exists on this platform.
        break;
    }
    // A scale above 1 can take the result outside -1..1.
    return source->m_scale * value;
}

} // namespace Vudad::PFramework
