/*
 * Holds the fixed tables that give inputs and source kinds their names, and answers lookups in
 * them. registerInputSemantics links the records into one list per class, once, and the find,
 * first and list operations and the type descriptors call it before they touch a list. The two
 * PInputType conversions skip that step, as they work on table positions and addresses alone. The
 * records have static storage, so the pointers handed out stay valid while the program runs and
 * are not the caller's to free.
 */
#include "engine/framework/input_semantics.h"

#include <iterator>

#include "engine/core/array.h"

namespace Vudad::PFramework {

namespace {

// The records of each class in their definition order. Registration pushes each at the head
// of its list, so every list runs the other way round.

constinit PInputKeySemantic g_keySemantics[] = {
    {"Empty", 0},
    {"Key_AccentGrave", 122},
    {"Key_Right_Alt", 121},
    {"Key_Right_Shift", 120},
    {"Key_Right_Control", 119},
    {"Key_Left_Alt", 118},
    {"Key_Left_Shift", 117},
    {"Key_Left_Control", 116},
    {"Key_Numpad_Period", 115},
    {"Key_Numpad_Enter", 114},
    {"Key_Numpad_Plus", 113},
    {"Key_Numpad_Minus", 112},
    {"Key_Numpad_Asterisk", 111},
    {"Key_Numpad_Slash", 110},
    {"Key_Numpad_0", 109},
    {"Key_Numpad_9", 108},
    {"Key_Numpad_8", 107},
    {"Key_Numpad_7", 106},
    {"Key_Numpad_6", 105},
    {"Key_Numpad_5", 104},
    {"Key_Numpad_4", 103},
    {"Key_Numpad_3", 102},
    {"Key_Numpad_2", 101},
    {"Key_Numpad_1", 100},
    {"Key_Delete", 99},
    {"Key_Insert", 98},
    {"Key_PageDown", 97},
    {"Key_PageUp", 96},
    {"Key_End", 95},
    {"Key_Home", 94},
    {"Key_Down", 93},
    {"Key_Up", 92},
    {"Key_Right", 91},
    {"Key_Left", 90},
    {"Key_Slash", 89},
    {"Key_Period", 88},
    {"Key_Comma", 87},
    {"Key_Apostrophe", 86},
    {"Key_Semicolon", 85},
    {"Key_Backslash", 84},
    {"Key_RightBracket", 83},
    {"Key_LeftBracket", 82},
    {"Key_Equals", 81},
    {"Key_Minus", 80},
    {"Key_Space", 79},
    {"Key_Tab", 78},
    {"Key_Backspace", 77},
    {"Key_Enter", 76},
    {"Key_F12", 75},
    {"Key_F11", 74},
    {"Key_F10", 73},
    {"Key_F9", 72},
    {"Key_F8", 71},
    {"Key_F7", 70},
    {"Key_F6", 69},
    {"Key_F5", 68},
    {"Key_F4", 67},
    {"Key_F3", 66},
    {"Key_F2", 65},
    {"Key_F1", 64},
    {"Key_Escape", 63},
    {"Key_0", 62},
    {"Key_9", 61},
    {"Key_8", 60},
    {"Key_7", 59},
    {"Key_6", 58},
    {"Key_5", 57},
    {"Key_4", 56},
    {"Key_3", 55},
    {"Key_2", 54},
    {"Key_1", 53},
    {"Key_Z", 52},
    {"Key_Y", 51},
    {"Key_X", 50},
    {"Key_W", 49},
    {"Key_V", 48},
    {"Key_U", 47},
    {"Key_T", 46},
    {"Key_S", 45},
    {"Key_R", 44},
    {"Key_Q", 43},
    {"Key_P", 42},
    {"Key_O", 41},
    {"Key_N", 40},
    {"Key_M", 39},
    {"Key_L", 38},
    {"Key_K", 37},
    {"Key_J", 36},
    {"Key_I", 35},
    {"Key_H", 34},
    {"Key_G", 33},
    {"Key_F", 32},
    {"Key_E", 31},
    {"Key_D", 30},
    {"Key_C", 29},
    {"Key_B", 28},
    {"Key_A", 27},
};

// Several names may stand for one button: Button_A, Button_Cross and Button_1 all carry 12. A
// number therefore cannot be turned back into one particular name. The numbered names follow 11 +
// n, from Button_0 at 11 (FirstPadButton) to Button_15 at 26 (LastPadButton).
constinit PInputJoypadButtonSemantic g_joypadButtonSemantics[] = {
    {"Empty", 0},          {"Button_Left", 26},     {"Button_15", 26},     {"Button_Down", 25},
    {"Button_14", 25},     {"Button_Right", 24},    {"Button_13", 24},     {"Button_Up", 23},
    {"Button_12", 23},     {"Button_RS", 22},       {"Button_R3", 22},     {"Button_11", 22},
    {"Button_LS", 21},     {"Button_L3", 21},       {"Button_10", 21},     {"Button_Start", 20},
    {"Button_9", 20},      {"Button_Back", 19},     {"Button_Select", 19}, {"Button_8", 19},
    {"Button_RT", 18},     {"Button_R2", 18},       {"Button_7", 18},      {"Button_LT", 17},
    {"Button_L2", 17},     {"Button_6", 17},        {"Button_RB", 16},     {"Button_R1", 16},
    {"Button_5", 16},      {"Button_LB", 15},       {"Button_L1", 15},     {"Button_4", 15},
    {"Button_Y", 14},      {"Button_Triangle", 14}, {"Button_3", 14},      {"Button_B", 13},
    {"Button_Circle", 13}, {"Button_2", 13},        {"Button_A", 12},      {"Button_Cross", 12},
    {"Button_1", 12},      {"Button_X", 11},        {"Button_Square", 11}, {"Button_0", 11},
};

// There is no Empty record here, unlike in the key and button tables; an unset axis is a null
// pointer, which the source constructor stores as 0. XAxis_n has the number 1 + 3n, so XAxis_1 is
// 4, with Y and Z right after it.
constinit PInputAxisSemantic g_axisSemantics[] = {
    {"XAxis_0", 1}, {"YAxis_0", 2}, {"ZAxis_0", 3}, {"XAxis_1", 4}, {"YAxis_1", 5},
    {"ZAxis_1", 6}, {"XAxis_2", 7}, {"YAxis_2", 8}, {"ZAxis_2", 9}, {"Gyro", 10},
};

// These numbers overlap the pad's: 11 is Button_LeftMB here and Button_X in the pad table. A
// number alone does not tell the device, so the kind of the source has to be known too.
constinit PInputMouseButtonSemantic g_mouseButtonSemantics[] = {
    {"Empty", 0},
    {"Button_RightMB", 13},
    {"Button_MiddleMB", 12},
    {"Button_LeftMB", 11},
};

// Position carries the meaning: the record at index i stands for the PInputType of value i.
// MouseDeltaX, for example, is value 4 and the fifth record, so a new kind must go to the same
// place in both lists.
constinit PInputTypeSemantic g_typeSemantics[] = {
    PInputTypeSemantic{"Key"},
    PInputTypeSemantic{"JoypadButton"},
    PInputTypeSemantic{"JoypadAxis"},
    PInputTypeSemantic{"MouseButton"},
    PInputTypeSemantic{"MouseDeltaX"},
    PInputTypeSemantic{"MouseDeltaY"},
    PInputTypeSemantic{"TouchDragX"},
    PInputTypeSemantic{"TouchDragY"},
    PInputTypeSemantic{"TouchTwoFingerDragX"},
    PInputTypeSemantic{"TouchTwoFingerDragY"},
    PInputTypeSemantic{"TouchPinch"},
    PInputTypeSemantic{"TouchRotate"},
    PInputTypeSemantic{"MotionQuatX"},
    PInputTypeSemantic{"MotionQuatY"},
    PInputTypeSemantic{"MotionQuatZ"},
    PInputTypeSemantic{"MotionQuatW"},
    PInputTypeSemantic{"MotionAngularVelocityX"},
    PInputTypeSemantic{"MotionAngularVelocityY"},
    PInputTypeSemantic{"MotionAngularVelocityZ"},
    PInputTypeSemantic{"MotionLinearAccelerationX"},
    PInputTypeSemantic{"MotionLinearAccelerationY"},
    PInputTypeSemantic{"MotionLinearAccelerationZ"},
};
// Catches a kind added to only one of the two lists. It compares the counts alone, so two swapped
// records would still compile and exchange their kinds.
static_assert(std::size(g_typeSemantics) == static_cast<size_t>(PInputType::Count));

template <typename T, size_t N> void registerRecords(T (&records)[N])
{
    // The loop variable must stay a reference: the record itself is linked into the list, and the
    // address of a copy would dangle after its iteration.
    for (T& record : records)
        T::registerEntry(&record);
}

} // namespace

void registerInputSemantics()
{
    // The initialiser of a local static runs once even if several threads arrive together; the
    // others wait until all five lists are complete. Nothing reached from the lambda may call this
    // function again, since re-entering the initialisation is undefined behaviour.
    static const bool registered = [] {
        // The last record of each table ends up at the head of its list: Key_A for the keys,
        // Button_0 for the pad, Gyro for the axes and Button_LeftMB for the mouse.
        registerRecords(g_keySemantics);
        registerRecords(g_joypadButtonSemantics);
        registerRecords(g_axisSemantics);
        registerRecords(g_mouseButtonSemantics);
        registerRecords(g_typeSemantics);
        return true;
    }();
    (void)registered;
}

// Needs no registration: the table is constant-initialised and its addresses are fixed, so a
// source can be constructed before the lists are linked.
PInputTypeSemantic* getInputTypeSemantic(PInputType type)
{
    const size_t index = static_cast<size_t>(type);
    // PInputType::Count is 22, one past the last index, and gives null, as does any larger value
    // cast to the enum.
    return index < std::size(g_typeSemantics) ? &g_typeSemantics[index] : nullptr;
}

// The inverse of getInputTypeSemantic, going by address and not by name: null gives Count, and so
// does a copy of a record even though its name matches.
PInputType getInputTypeOf(const PInputTypeSemantic* record)
{
    for (size_t index = 0; index < std::size(g_typeSemantics); ++index) {
        // Equality is defined for pointers into unrelated objects, while subtracting the table's
        // start from a foreign pointer is not, so the index is found by scanning.
        if (record == &g_typeSemantics[index])
            return static_cast<PInputType>(index);
    }
    return PInputType::Count;
}

template <typename T> T* findInputSemantic(const char* name)
{
    // Registration has to come first, or a search for an existing name such as "Key_A" could run
    // before that record is in the list.
    registerInputSemantics();
    return T::find(name);
}

template <typename T> T* getFirstInputSemantic()
{
    registerInputSemantics();
    return T::getFirst();
}

template <typename T> PResult listInputSemantics(PArray<T*, 4>& records)
{
    registerInputSemantics();
    // The result is passed on as it is; the caller must check it, because after a failure the
    // array still holds its earlier contents.
    return T::listAll(records);
}

// The three templates are defined only in this source file, so other files can link only to the
// instantiations made here. A new record class needs a line below and another in the list of type
// descriptors.
#define VUDAD_INPUT_SEMANTIC_OPERATIONS(T)                                                                   \
    template T* findInputSemantic<T>(const char*);                                                           \
    template T* getFirstInputSemantic<T>();                                                                  \
    template PResult listInputSemantics<T>(PArray<T*, 4>&);

VUDAD_INPUT_SEMANTIC_OPERATIONS(PInputKeySemantic)
VUDAD_INPUT_SEMANTIC_OPERATIONS(PInputJoypadButtonSemantic)
VUDAD_INPUT_SEMANTIC_OPERATIONS(PInputAxisSemantic)
VUDAD_INPUT_SEMANTIC_OPERATIONS(PInputMouseButtonSemantic)
VUDAD_INPUT_SEMANTIC_OPERATIONS(PInputTypeSemantic)

} // namespace Vudad::PFramework

// Each class's descriptor, built on first use, finds its records in complete lists.
#define VUDAD_INPUT_SEMANTIC_TYPE(T)                                                                         \
    template <>::Vudad::PType* Vudad::getType<Vudad::PFramework::T>()                                        \
    {                                                                                                        \
        PFramework::registerInputSemantics();                                                                \
        static PNamedSemanticDescriptorForType<PFramework::T> descriptor(#T);                                \
        return &descriptor;                                                                                  \
    }

// These stand outside the namespace block because a specialisation of Vudad::getType cannot be
// defined inside Vudad::PFramework. Each returns the same static descriptor on every call,
// constructed with the bare class name, such as "PInputKeySemantic".
VUDAD_INPUT_SEMANTIC_TYPE(PInputKeySemantic)
VUDAD_INPUT_SEMANTIC_TYPE(PInputJoypadButtonSemantic)
VUDAD_INPUT_SEMANTIC_TYPE(PInputAxisSemantic)
VUDAD_INPUT_SEMANTIC_TYPE(PInputMouseButtonSemantic)
VUDAD_INPUT_SEMANTIC_TYPE(PInputTypeSemantic)
