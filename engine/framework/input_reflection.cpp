/*
 * Describes the input mapper, the input actions and the input sources to the reflection system and
 * offers one call that registers their members. The macro blocks name each class's base, say how
 * it can be constructed and list the members to expose. For the sources they list the pointers to
 * semantic records, not the numbers held beside them, so a binding is stored by name.
 * registerInputClasses then goes through the PInputClasses type list and has each class's
 * descriptor register its members.
 */
#include "engine/core/reflection.h"
#include "engine/framework/input_classes.h"

// The third argument follows from the constructors: PInputSource is Abstract because clone is pure
// virtual, the sources that take arguments are WithoutDefaultConstructor, and the sensor sources,
// whose constructor takes none, are Concrete. A change to a constructor's parameters has to be
// matched here.
VUDAD_CLASS_BEGIN(Vudad::PFramework::PInputMapper, Vudad::PBase, Concrete)
VUDAD_MEMBER(m_arraySize, 0)
VUDAD_MEMBER(m_inputActions, 0)
VUDAD_CLASS_END()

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

VUDAD_CLASS_BEGIN(Vudad::PFramework::PInputAction, Vudad::PBase, WithoutDefaultConstructor)
VUDAD_MEMBER(m_name, 0)
VUDAD_MEMBER(m_arraySize, 0)
VUDAD_MEMBER(m_inputSources, 0)
VUDAD_METHOD("getInputAt", &Class::getInputAt)
VUDAD_METHOD("getInputType", &Class::getInputType)
VUDAD_CLASS_END()

namespace Vudad::PFramework {

namespace {

// The unnamed parameter serves only to deduce T from the list. The comma fold calls
// registerMembers for one class at a time, left to right in list order; an empty list does
// nothing.
template <typename... T> void registerEach(PInputClassList<T...>)
{
    (getClassDescriptor<T>()->registerMembers(), ...);
}

} // namespace

// Has no run-once guard, unlike registerInputSemantics, so each call runs registerMembers again
// for every class in the list.
void registerInputClasses()
{
    registerEach(PInputClasses{});
}

} // namespace Vudad::PFramework
