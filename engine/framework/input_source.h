#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/base.h"
#include "engine/framework/input_semantics.h"

namespace Vudad {
class PClassDescriptor;
}

namespace Vudad::PFramework {

// Reads one kind of input from one device slot and turns it into a signed value (the input
// mapper evaluates it). m_typeSemantic names the kind; m_id is the keyboard slot (0 to 6), pad
// slot (0 to 17) or touch or motion device it reads.
class PInputSource : public PBase
{
public:
    // Sources live on the engine heap; null when it is exhausted.
    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; } // built in place by reflection
    static void operator delete(void* block);

    virtual ~PInputSource() = default;
    // A new source of the same kind and settings; null when memory runs out.
    virtual PInputSource* clone() const = 0;

    PClassDescriptor* m_classDescriptor; // of the concrete kind
    PInputTypeSemantic* m_typeSemantic;
    uint32_t m_id;
    bool m_invert;
    float m_scale;

protected:
    PInputSource(PClassDescriptor* descriptor, PInputType type, uint32_t id, bool invert, float scale);
    PInputSource(const PInputSource&) = default;
    PInputSource& operator=(const PInputSource&) = default;
};

// Value fields hold the values of the records beside them; a null record counts as Empty (0).

// +1 while the positive key is down, -1 while the negative one is (it wins over the positive).
class PInputSourceKey final : public PInputSource
{
public:
    PInputSourceKey(uint32_t keyboardSlot, PInputKeySemantic* positive, PInputKeySemantic* negative,
                    bool invert = false, float scale = 1.0f);
    PInputSource* clone() const override;

    uint32_t m_positiveKey;
    uint32_t m_negativeKey;
    PInputKeySemantic* m_positiveKeySemantic;
    PInputKeySemantic* m_negativeKeySemantic;
};

// The same with two pad buttons.
class PInputSourceJoypadButton final : public PInputSource
{
public:
    PInputSourceJoypadButton(uint32_t padSlot, PInputJoypadButtonSemantic* positive,
                             PInputJoypadButtonSemantic* negative, bool invert = false, float scale = 1.0f);
    PInputSource* clone() const override;

    uint32_t m_positiveButton;
    uint32_t m_negativeButton;
    PInputJoypadButtonSemantic* m_positiveButtonSemantic;
    PInputJoypadButtonSemantic* m_negativeButtonSemantic;
};

// A stick axis of a pad, Y turned to grow upward.
class PInputSourceJoypadAxis final : public PInputSource
{
public:
    PInputSourceJoypadAxis(uint32_t padSlot, PInputAxisSemantic* axis, bool invert = false,
                           float scale = 1.0f);
    PInputSource* clone() const override;

    uint32_t m_axis;
    PInputAxisSemantic* m_joypadAxisSemantic;
};

// 1 while the mouse button is down; inverting has no effect.
class PInputSourceMouseButton final : public PInputSource
{
public:
    explicit PInputSourceMouseButton(PInputMouseButtonSemantic* button, bool invert = false,
                                     float scale = 1.0f);
    PInputSource* clone() const override;

    uint32_t m_button;
    PInputMouseButtonSemantic* m_mouseButtonSemantic;
};

// The mouse movement of the last update along one axis, while the modifier button (if any) is
// down. The modifier key is kept but not consulted.
template <PInputType Axis> class PInputSourceMouseDelta final : public PInputSource
{
public:
    PInputSourceMouseDelta(PInputMouseButtonSemantic* modifierButton, PInputKeySemantic* modifierKey,
                           bool invert = false, float scale = 1.0f);
    PInputSource* clone() const override;

    uint32_t m_modifierButton;
    uint32_t m_modifierKey;
    PInputMouseButtonSemantic* m_modifierButtonSemantic;
    PInputKeySemantic* m_modifierKeySemantic;
};

using PInputSourceMouseDeltaX = PInputSourceMouseDelta<PInputType::MouseDeltaX>;
using PInputSourceMouseDeltaY = PInputSourceMouseDelta<PInputType::MouseDeltaY>;

// Touch gestures and motion sensors: slot 0, not inverted, scale 1 when made. This platform has
// no such device, so they read 0.
template <PInputType Kind> class PInputSourceSensor final : public PInputSource
{
public:
    PInputSourceSensor();
    PInputSource* clone() const override;
};

using PInputSourceTouchDragX = PInputSourceSensor<PInputType::TouchDragX>;
using PInputSourceTouchDragY = PInputSourceSensor<PInputType::TouchDragY>;
using PInputSourceTouchTwoFingerDragX = PInputSourceSensor<PInputType::TouchTwoFingerDragX>;
using PInputSourceTouchTwoFingerDragY = PInputSourceSensor<PInputType::TouchTwoFingerDragY>;
using PInputSourceTouchPinch = PInputSourceSensor<PInputType::TouchPinch>;
using PInputSourceTouchRotate = PInputSourceSensor<PInputType::TouchRotate>;
using PInputSourceMotionQuatX = PInputSourceSensor<PInputType::MotionQuatX>;
using PInputSourceMotionQuatY = PInputSourceSensor<PInputType::MotionQuatY>;
using PInputSourceMotionQuatZ = PInputSourceSensor<PInputType::MotionQuatZ>;
using PInputSourceMotionQuatW = PInputSourceSensor<PInputType::MotionQuatW>;
using PInputSourceMotionAngularVelocityX = PInputSourceSensor<PInputType::MotionAngularVelocityX>;
using PInputSourceMotionAngularVelocityY = PInputSourceSensor<PInputType::MotionAngularVelocityY>;
using PInputSourceMotionAngularVelocityZ = PInputSourceSensor<PInputType::MotionAngularVelocityZ>;
using PInputSourceMotionLinearAccelerationX = PInputSourceSensor<PInputType::MotionLinearAccelerationX>;
using PInputSourceMotionLinearAccelerationY = PInputSourceSensor<PInputType::MotionLinearAccelerationY>;
using PInputSourceMotionLinearAccelerationZ = PInputSourceSensor<PInputType::MotionLinearAccelerationZ>;

} // namespace Vudad::PFramework
