/*
 * Implements byte swapping and script conversion for the basic types and builds one static type
 * object for each. The virtual methods of PTypeDefault move raw bytes in and out of a local T and
 * leave the Lua work to readBasicFromScript and pushBasicToScript, which script callers can also
 * use directly. Integers of 64 and 128 bits keep only their low 32 bits, sign-extended, in both
 * directions.
 */
#include "engine/core/basic_types.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include <lua.h>

namespace Vudad {

namespace {

// Wide integers cross into scripts through 32 bits, as script integers were 32 bits wide.
int64_t lowWordSigned(uint64_t value)
{
    // 0x100000005 becomes 5 and 0xFFFFFFFF becomes -1.
    return int32_t(uint32_t(value));
}

} // namespace

// Takes the value on top of the stack. Lua's conversions give 0 for a value that is no number, so
// a wrong argument raises no error here.
template <typename T>
T readBasicFromScript(lua_State* state)
{
    T value;
    if constexpr (std::is_same_v<T, bool>) {
        value = lua_toboolean(state, -1) != 0;
    } else if constexpr (std::is_floating_point_v<T>) {
        value = T(lua_tonumberx(state, -1, nullptr));
    } else if constexpr (std::is_same_v<T, PQWord>) {
        // The sign fills the low half only: -1 gives a low half of all ones and a high half of 0.
        value.m_low = uint64_t(lowWordSigned(uint64_t(lua_tointegerx(state, -1, nullptr))));
        value.m_high = 0;
    } else if constexpr (sizeof(T) == 8) {
        value = T(lowWordSigned(uint64_t(lua_tointegerx(state, -1, nullptr))));
    } else {
        // Narrower types keep the low bits: 300 read as PUInt8 gives 44.
        value = T(lua_tointegerx(state, -1, nullptr));
    }
    // Index -2 becomes the new top, which pops exactly the value just read.
    lua_settop(state, -2);
    return value;
}

template <typename T>
void pushBasicToScript(lua_State* state, T value)
{
    // Branch order matters: bool and the floating types must be caught before the size test. A
    // PUInt32 of 0xFFFFFFFF is pushed as -1 and reads back as 0xFFFFFFFF; types under four bytes
    // fit and keep their value.
    if constexpr (std::is_same_v<T, bool>)
        lua_pushboolean(state, value);
    else if constexpr (std::is_floating_point_v<T>)
        lua_pushnumber(state, value);
    else if constexpr (std::is_same_v<T, PQWord>)
        lua_pushinteger(state, lua_Integer(lowWordSigned(value.m_low)));
    else if constexpr (sizeof(T) >= 4)
        lua_pushinteger(state, lua_Integer(lowWordSigned(uint64_t(value))));
    else
        lua_pushinteger(state, lua_Integer(value));
}

// Reversal is its own inverse, so the direction is ignored. For PUInt128 all 16 bytes turn round,
// which also exchanges the two halves.
template <typename T>
bool PTypeDefault<T>::swapEndianness(void* object, bool)
{
    auto* bytes = static_cast<unsigned char*>(object);
    std::reverse(bytes, bytes + sizeof(T));
    return true;
}

template <typename T>
void PTypeDefault<T>::getValueFromScriptContext(lua_State* state, void* destination)
{
    T value = readBasicFromScript<T>(state);
    // Copying bytes lets the destination have any alignment.
    std::memcpy(destination, &value, sizeof(T));
}

template <typename T>
void PTypeDefault<T>::putValueToScriptContext(lua_State* state, const void* source)
{
    T value;
    std::memcpy(&value, source, sizeof(T));
    pushBasicToScript<T>(state, value);
}

// The template bodies exist only in this source file, so each type is instantiated explicitly here
// for other files to link against.
#define VUDAD_BASIC_TYPE(T, name)                                                                                      \
    template class PTypeDefault<T>;                                                                                    \
    template T readBasicFromScript<T>(lua_State*);                                                                     \
    template void pushBasicToScript<T>(lua_State*, T);                                                                 \
    template <>                                                                                                        \
    PType* getType<T>()                                                                                                \
    {                                                                                                                  \
        static PTypeDefault<T> type(name, sizeof(T), alignof(T));                                                      \
        return &type;                                                                                                  \
    }

VUDAD_BASIC_TYPE(bool, "bool")
VUDAD_BASIC_TYPE(PChar, "PChar")
VUDAD_BASIC_TYPE(PUInt8, "PUInt8")
VUDAD_BASIC_TYPE(PInt16, "PInt16")
VUDAD_BASIC_TYPE(PUInt16, "PUInt16")
VUDAD_BASIC_TYPE(PInt32, "PInt32")
VUDAD_BASIC_TYPE(PUInt32, "PUInt32")
VUDAD_BASIC_TYPE(PUInt64, "PUInt64")
VUDAD_BASIC_TYPE(PInt64, "PInt64")
VUDAD_BASIC_TYPE(float, "float")
VUDAD_BASIC_TYPE(double, "double")
VUDAD_BASIC_TYPE(PUInt128, "PUInt128")

#undef VUDAD_BASIC_TYPE

template <>
PType* getType<PResultTypeTag>()
{
    // Converts like PUInt32 but is a separate object, so result codes can be told from plain
    // integers by type pointer.
    static PTypeDefault<PUInt32> type("Vudad::PResult", sizeof(PResult), alignof(PResult));
    return &type;
}

} // namespace Vudad
