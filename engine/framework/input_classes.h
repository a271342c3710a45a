/*
 * Declares the descriptors of the input classes and fixes, as a type, the order in which they are
 * registered. The includes bring in the full class definitions, so code that walks the list can
 * use their members. The declarations and the list name the same classes and have to be kept in
 * step, while registerInputClasses is the one entry point for the registration itself.
 */
#pragma once

#include "engine/core/class_descriptor.h"
#include "engine/framework/input_action.h"
#include "engine/framework/input_mapper.h"
#include "engine/framework/input_source.h"

// These lines stand outside the namespace, so each class is named in full. Their order is not the
// registration order: the action comes second here but last in PInputClasses.
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputMapper)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputAction)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSource)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceKey)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceJoypadButton)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceJoypadAxis)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceMouseButton)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceMouseDeltaX)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceMouseDeltaY)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceTouchRotate)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceTouchPinch)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceTouchTwoFingerDragX)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceTouchTwoFingerDragY)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceTouchDragX)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceTouchDragY)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceMotionQuatX)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceMotionQuatY)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceMotionQuatZ)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceMotionQuatW)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceMotionAngularVelocityX)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceMotionAngularVelocityY)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceMotionAngularVelocityZ)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceMotionLinearAccelerationX)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceMotionLinearAccelerationY)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PFramework::PInputSourceMotionLinearAccelerationZ)

namespace Vudad::PFramework {

// An empty type that carries its classes only as template arguments, so naming it creates none of
// them. A function template that takes a PInputClassList<T...> deduces the pack and can expand it
// from left to right: for PInputClassList<PInputMapper, PInputSource>, T is the mapper and then
// the source. Nothing here rejects a duplicate; a class written twice appears twice in the pack.
template <typename... T> struct PInputClassList
{
};

// The input classes in the order the framework registers them: the mapper, the sources, the
// action.
using PInputClasses =
    PInputClassList<PInputMapper, PInputSource, PInputSourceKey, PInputSourceJoypadButton,
                    PInputSourceJoypadAxis, PInputSourceMouseButton, PInputSourceMouseDeltaX,
                    PInputSourceMouseDeltaY, PInputSourceTouchRotate, PInputSourceTouchPinch,
                    PInputSourceTouchTwoFingerDragX, PInputSourceTouchTwoFingerDragY, PInputSourceTouchDragX,
                    PInputSourceTouchDragY, PInputSourceMotionQuatX, PInputSourceMotionQuatY,
                    PInputSourceMotionQuatZ, PInputSourceMotionQuatW, PInputSourceMotionAngularVelocityX,
                    PInputSourceMotionAngularVelocityY, PInputSourceMotionAngularVelocityZ,
                    PInputSourceMotionLinearAccelerationX, PInputSourceMotionLinearAccelerationY,
                    PInputSourceMotionLinearAccelerationZ, PInputAction>;

// Registers the input classes (members, methods, namespace) in the order the framework's class
// registration runs them: the mapper, the sources, the action. Their descriptors must have
// been built. Repeating it changes nothing.
void registerInputClasses();

} // namespace Vudad::PFramework
