/*
 * Builds and copies the input sources, the objects that tie a device slot to the keys, buttons or
 * axes to be read from it. Each concrete constructor passes its own class descriptor and kind to
 * the PInputSource constructor, then stores its record pointers, if it has any, together with the
 * numbers read from them. Allocation goes through the class's own operator new, so running out of
 * memory shows as a null result from new and from clone. The macro blocks at the end describe the
 * classes to the reflection system.
 */
#include "engine/framework/input_source.h"

#include "engine/core/memory.h"
#include "engine/core/reflection.h"
#include "engine/framework/input_classes.h"

namespace Vudad::PFramework {

namespace {

// A null record gives None (0), the same number as the Empty record, so both mean "nothing bound"
// to code that looks at the number. Key_A gives 27.
template <typename T> uint32_t valueOf(const T* record)
{
    return record ? record->m_value : InputValue::None;
}

} // namespace

// Because this is noexcept, a new expression tests the result and skips the constructor when it is
// null. Without it the compiler may assume a valid block and construct into a null address.
void* PInputSource::operator new(size_t size) noexcept
{
    return engineNew(size);
}

// Has to stay the counterpart of engineNew above. All sources inherit it, and the virtual
// destructor lets a delete through a PInputSource pointer destroy the concrete object first.
void PInputSource::operator delete(void* block)
{
    engineDelete(block);
}

// The kind is kept as the address of its record in the static type table, which is what
// getInputTypeOf compares. The id is stored as given, so keeping it within the device's slot range
// is up to the caller.
PInputSource::PInputSource(PClassDescriptor* descriptor, PInputType type, uint32_t id, bool invert,
                           float scale)
    : m_classDescriptor(descriptor), m_typeSemantic(getInputTypeSemantic(type)), m_id(id), m_invert(invert),
      m_scale(scale)
{
}

// The numbers are taken from the records once, here: Key_D and Key_A give 30 and 27. Assigning
// another record to m_positiveKeySemantic later leaves m_positiveKey as it was, so the two have to
// be changed together.
PInputSourceKey::PInputSourceKey(uint32_t keyboardSlot, PInputKeySemantic* positive,
                                 PInputKeySemantic* negative, bool invert, float scale)
    : PInputSource(getClassDescriptor<PInputSourceKey>(), PInputType::Key, keyboardSlot, invert, scale),
      m_positiveKey(valueOf(positive)), m_negativeKey(valueOf(negative)), m_positiveKeySemantic(positive),
      m_negativeKeySemantic(negative)
{
}

// The implicit copy constructor carries over the descriptor, kind, slot, invert flag and scale
// along with the keys. Record pointers are copied and the records stay shared, which keeps
// comparison by address working. The caller owns the new source.
PInputSource* PInputSourceKey::clone() const
{
    return new PInputSourceKey(*this);
}

// Alternative names merge here: Button_A and Button_Cross both store 12 in m_positiveButton, while
// m_positiveButtonSemantic still tells which name was chosen.
PInputSourceJoypadButton::PInputSourceJoypadButton(uint32_t padSlot, PInputJoypadButtonSemantic* positive,
                                                   PInputJoypadButtonSemantic* negative, bool invert,
                                                   float scale)
    : PInputSource(getClassDescriptor<PInputSourceJoypadButton>(), PInputType::JoypadButton, padSlot, invert,
                   scale),
      m_positiveButton(valueOf(positive)), m_negativeButton(valueOf(negative)),
      m_positiveButtonSemantic(positive), m_negativeButtonSemantic(negative)
{
}

PInputSource* PInputSourceJoypadButton::clone() const
{
    return new PInputSourceJoypadButton(*this);
}

// A null axis is stored as 0, which lies below FirstAxis (1) and so names no axis; XAxis_1 is
// stored as 4.
PInputSourceJoypadAxis::PInputSourceJoypadAxis(uint32_t padSlot, PInputAxisSemantic* axis, bool invert,
                                               float scale)
    : PInputSource(getClassDescriptor<PInputSourceJoypadAxis>(), PInputType::JoypadAxis, padSlot, invert,
                   scale),
      m_axis(valueOf(axis)), m_joypadAxisSemantic(axis)
{
}

PInputSource* PInputSourceJoypadAxis::clone() const
{
    return new PInputSourceJoypadAxis(*this);
}

// There is no slot parameter, so the id is fixed at 0. Button_LeftMB is stored as 11, the number
// Button_X has on a pad; m_typeSemantic is what keeps the two apart.
PInputSourceMouseButton::PInputSourceMouseButton(PInputMouseButtonSemantic* button, bool invert, float scale)
    : PInputSource(getClassDescriptor<PInputSourceMouseButton>(), PInputType::MouseButton, 0, invert, scale),
      m_button(valueOf(button)), m_mouseButtonSemantic(button)
{
}

PInputSource* PInputSourceMouseButton::clone() const
{
    return new PInputSourceMouseButton(*this);
}

// One definition serves both directions. Axis goes to the base as the kind, and the bare class
// name given to getClassDescriptor means the current instantiation, so X and Y each ask for their
// own descriptor. A null modifier button is stored as 0, which stands for no modifier.
template <PInputType Axis>
PInputSourceMouseDelta<Axis>::PInputSourceMouseDelta(PInputMouseButtonSemantic* modifierButton,
                                                     PInputKeySemantic* modifierKey, bool invert, float scale)
    : PInputSource(getClassDescriptor<PInputSourceMouseDelta>(), Axis, 0, invert, scale),
      m_modifierButton(valueOf(modifierButton)), m_modifierKey(valueOf(modifierKey)),
      m_modifierButtonSemantic(modifierButton), m_modifierKeySemantic(modifierKey)
{
}

template <PInputType Axis> PInputSource* PInputSourceMouseDelta<Axis>::clone() const
{
    return new PInputSourceMouseDelta(*this);
}

// The member definitions live in this source file, so other files link to these instantiations.
// They must come after the definitions, since only members already defined are instantiated.
template class PInputSourceMouseDelta<PInputType::MouseDeltaX>;
template class PInputSourceMouseDelta<PInputType::MouseDeltaY>;

// Taking no arguments is what lets the sensor classes be registered as Concrete below.
template <PInputType Kind>
PInputSourceSensor<Kind>::PInputSourceSensor()
    : PInputSource(getClassDescriptor<PInputSourceSensor>(), Kind, 0, false, 1.0f)
{
}

// Copies this object instead of making a default one, because the slot, invert flag and scale are
// public and may have changed since construction.
template <PInputType Kind> PInputSource* PInputSourceSensor<Kind>::clone() const
{
    return new PInputSourceSensor(*this);
}

// One line for each kind from TouchDragX to the end of PInputType, sixteen in all. A new sensor
// kind also needs its enum value, a type record at the same position, an alias in the header and a
// reflection entry.
template class PInputSourceSensor<PInputType::TouchDragX>;
template class PInputSourceSensor<PInputType::TouchDragY>;
template class PInputSourceSensor<PInputType::TouchTwoFingerDragX>;
template class PInputSourceSensor<PInputType::TouchTwoFingerDragY>;
template class PInputSourceSensor<PInputType::TouchPinch>;
template class PInputSourceSensor<PInputType::TouchRotate>;
template class PInputSourceSensor<PInputType::MotionQuatX>;
template class PInputSourceSensor<PInputType::MotionQuatY>;
template class PInputSourceSensor<PInputType::MotionQuatZ>;
template class PInputSourceSensor<PInputType::MotionQuatW>;
template class PInputSourceSensor<PInputType::MotionAngularVelocityX>;
template class PInputSourceSensor<PInputType::MotionAngularVelocityY>;
template class PInputSourceSensor<PInputType::MotionAngularVelocityZ>;
template class PInputSourceSensor<PInputType::MotionLinearAccelerationX>;
template class PInputSourceSensor<PInputType::MotionLinearAccelerationY>;
template class PInputSourceSensor<PInputType::MotionLinearAccelerationZ>;

} // namespace Vudad::PFramework

// Members shared by all sources are listed here, and the concrete classes name this one as their
// base and add their own. m_classDescriptor and the numbers such as m_positiveKey are not listed;
// the record pointers are what reflection sees.
VUDAD_CLASS_BEGIN(Vudad::PFramework::PInputSource, Vudad::PBase, Abstract)
VUDAD_MEMBER(m_typeSemantic, 0)
VUDAD_MEMBER(m_id, 0)
VUDAD_MEMBER(m_invert, 0)
VUDAD_MEMBER(m_scale, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PFramework::PInputSourceKey, Vudad::PFramework::PInputSource,
                  WithoutDefaultConstructor)
VUDAD_MEMBER(m_positiveKeySemantic, 0)
VUDAD_MEMBER(m_negativeKeySemantic, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PFramework::PInputSourceJoypadButton, Vudad::PFramework::PInputSource,
                  WithoutDefaultConstructor)
VUDAD_MEMBER(m_positiveButtonSemantic, 0)
VUDAD_MEMBER(m_negativeButtonSemantic, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PFramework::PInputSourceJoypadAxis, Vudad::PFramework::PInputSource,
                  WithoutDefaultConstructor)
VUDAD_MEMBER(m_joypadAxisSemantic, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PFramework::PInputSourceMouseButton, Vudad::PFramework::PInputSource,
                  WithoutDefaultConstructor)
VUDAD_MEMBER(m_mouseButtonSemantic, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PFramework::PInputSourceMouseDeltaX, Vudad::PFramework::PInputSource,
                  WithoutDefaultConstructor)
VUDAD_MEMBER(m_modifierButtonSemantic, 0)
VUDAD_MEMBER(m_modifierKeySemantic, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PFramework::PInputSourceMouseDeltaY, Vudad::PFramework::PInputSource,
                  WithoutDefaultConstructor)
VUDAD_MEMBER(m_modifierButtonSemantic, 0)
VUDAD_MEMBER(m_modifierKeySemantic, 0)
VUDAD_CLASS_END()

// The touch and motion sources have no members of their own.
#define VUDAD_SENSOR_SOURCE(T)                                                                               \
    VUDAD_CLASS_BEGIN(Vudad::PFramework::T, Vudad::PFramework::PInputSource, Concrete)                       \
    VUDAD_CLASS_END()

VUDAD_SENSOR_SOURCE(PInputSourceTouchRotate)
VUDAD_SENSOR_SOURCE(PInputSourceTouchPinch)
VUDAD_SENSOR_SOURCE(PInputSourceTouchTwoFingerDragX)
VUDAD_SENSOR_SOURCE(PInputSourceTouchTwoFingerDragY)
VUDAD_SENSOR_SOURCE(PInputSourceTouchDragX)
VUDAD_SENSOR_SOURCE(PInputSourceTouchDragY)
VUDAD_SENSOR_SOURCE(PInputSourceMotionQuatX)
VUDAD_SENSOR_SOURCE(PInputSourceMotionQuatY)
VUDAD_SENSOR_SOURCE(PInputSourceMotionQuatZ)
VUDAD_SENSOR_SOURCE(PInputSourceMotionQuatW)
VUDAD_SENSOR_SOURCE(PInputSourceMotionAngularVelocityX)
VUDAD_SENSOR_SOURCE(PInputSourceMotionAngularVelocityY)
VUDAD_SENSOR_SOURCE(PInputSourceMotionAngularVelocityZ)
VUDAD_SENSOR_SOURCE(PInputSourceMotionLinearAccelerationX)
VUDAD_SENSOR_SOURCE(PInputSourceMotionLinearAccelerationY)
VUDAD_SENSOR_SOURCE(PInputSourceMotionLinearAccelerationZ)
