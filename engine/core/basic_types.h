#pragma once

#include <cstdint>

#include "engine/core/type.h"

namespace Vudad {

using PChar = char; // signed on this platform
using PUInt8 = uint8_t;
using PInt16 = int16_t;
using PUInt16 = uint16_t;
using PInt32 = int32_t;
using PUInt32 = uint32_t;
using PUInt64 = uint64_t;
using PInt64 = int64_t;

// A 128-bit word, low half first.
struct alignas(16) PQWord
{
    uint64_t m_low = 0;
    uint64_t m_high = 0;
};
using PUInt128 = PQWord;

// PResult is a PUInt32 to the compiler; this tag names its own type "Vudad::PResult",
// the result type of script methods that return a code.
struct PResultTypeTag;

// A basic type: no members, no parent, byte swap and script conversion by T.
template <typename T>
class PTypeDefault final : public PType
{
public:
    PTypeDefault(const char* name, uint32_t size, uint32_t alignment) : PType(name, size, alignment) {}

    bool swapEndianness(void* object, bool direction) override;
    void getValueFromScriptContext(lua_State* state, void* destination) override;
    void putValueToScriptContext(lua_State* state, const void* source) override;
};

// The basic types, built on first call.
template <> PType* getType<bool>();
template <> PType* getType<PChar>();
template <> PType* getType<PUInt8>();
template <> PType* getType<PInt16>();
template <> PType* getType<PUInt16>();
template <> PType* getType<PInt32>();
template <> PType* getType<PUInt32>();
template <> PType* getType<PUInt64>();
template <> PType* getType<PInt64>();
template <> PType* getType<float>();
template <> PType* getType<double>();
template <> PType* getType<PUInt128>();
template <> PType* getType<PResultTypeTag>(); // not entered into the type registry

// Script conversions of the basic types, shared by the types' own slots and the script
// callers. Reading pops the value.
template <typename T>
T readBasicFromScript(lua_State* state);
template <typename T>
void pushBasicToScript(lua_State* state, T value);

} // namespace Vudad
