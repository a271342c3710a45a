#pragma once

#include <cstdint>

#include "engine/core/named_semantic.h"
#include "engine/platform/result.h"

namespace Vudad::PFramework {

// One number space for every input: devices, the input state and the input sources all
// index by it. Mouse buttons share their numbers with the first three pad buttons.
namespace InputValue {
enum : uint32_t
{
    None = 0,
    FirstAxis = 1, // XAxis_0
    LastAxis = 10, // Gyro
    FirstPadButton = 11,
    LastPadButton = 26,
    PadButtonCount = 16,
    MouseLeft = 11,
    MouseMiddle = 12,
    MouseRight = 13,
    FirstKey = 27,      // Key_A
    LastNamedKey = 122, // Key_AccentGrave
    LastKey = 282,      // the keyboard keeps 256 keys; the ones above 122 have no name
    KeyCount = 256
};
} // namespace InputValue

// A named input with its number.
template <typename T> class PInputValueSemantic : public PNamedSemantic<T>
{
public:
    constexpr PInputValueSemantic(const char* name, uint32_t value) : PNamedSemantic<T>(name), m_value(value)
    {
    }

    uint32_t m_value;
};

class PInputKeySemantic final : public PInputValueSemantic<PInputKeySemantic>
{
public:
    using PInputValueSemantic::PInputValueSemantic;
};

class PInputJoypadButtonSemantic final : public PInputValueSemantic<PInputJoypadButtonSemantic>
{
public:
    using PInputValueSemantic::PInputValueSemantic;
};

class PInputAxisSemantic final : public PInputValueSemantic<PInputAxisSemantic>
{
public:
    using PInputValueSemantic::PInputValueSemantic;
};

class PInputMouseButtonSemantic final : public PInputValueSemantic<PInputMouseButtonSemantic>
{
public:
    using PInputValueSemantic::PInputValueSemantic;
};

// Names a kind of input source; sources are told apart by the address of their record.
class PInputTypeSemantic final : public PNamedSemantic<PInputTypeSemantic>
{
public:
    using PNamedSemantic::PNamedSemantic;
};

// The kinds of input source, in the order of their type records.
enum class PInputType : uint32_t
{
    Key,
    JoypadButton,
    JoypadAxis,
    MouseButton,
    MouseDeltaX,
    MouseDeltaY,
    TouchDragX,
    TouchDragY,
    TouchTwoFingerDragX,
    TouchTwoFingerDragY,
    TouchPinch,
    TouchRotate,
    MotionQuatX,
    MotionQuatY,
    MotionQuatZ,
    MotionQuatW,
    MotionAngularVelocityX,
    MotionAngularVelocityY,
    MotionAngularVelocityZ,
    MotionLinearAccelerationX,
    MotionLinearAccelerationY,
    MotionLinearAccelerationZ,
    Count
};

PInputTypeSemantic* getInputTypeSemantic(PInputType type);
// The kind a type record stands for; Count for any other pointer.
PInputType getInputTypeOf(const PInputTypeSemantic* record);

// Links every record into its class's list, in the explicit order of the record tables. Runs
// once; every operation below and each class's descriptor run it first.
void registerInputSemantics();

// The operations of each of the five record classes (T is one of them).
template <typename T> T* findInputSemantic(const char* name); // the first record of that exact name, or null
// The records in list order; the array keeps its storage when it already has the count.
// Result::OutOfMemory when new storage cannot be had, the array unchanged.
template <typename T> PResult listInputSemantics(PArray<T*, 4>& records);
template <typename T> T* getFirstInputSemantic(); // the head of the list; each record's getNext leads on

} // namespace Vudad::PFramework

// The records' types: reflected members that point to records are stored as their names.
VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PFramework::PInputKeySemantic)
VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PFramework::PInputJoypadButtonSemantic)
VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PFramework::PInputAxisSemantic)
VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PFramework::PInputMouseButtonSemantic)
VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PFramework::PInputTypeSemantic)
