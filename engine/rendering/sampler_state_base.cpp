/*
 * Implements the checked setters of a sampler's settings and describes the class to the reflection
 * and script system. The setters go through set or setIndex, which refuse changes once the state
 * is frozen; setIndex also limits the range. The script value adapters carry the two enumerations
 * as 32-bit unsigned numbers and must be specialised before the class description at the end uses
 * the setters' argument types.
 */
#include "engine/rendering/sampler_state_base.h"

#include "engine/core/basic_types.h"
#include "engine/core/reflection.h"

namespace Vudad::PRendering {

// Checks only the frozen state: the value is stored as given, so LOD bias, anisotropy and levels
// get no range check here.
template <typename T> PResult PSamplerStateBase::set(T& field, T value)
{
    if (isFrozen())
        return Result::SetOnce;
    field = value;
    return Result::Ok;
}

// The limit is exclusive and is compared at 32 bits, before narrowing to a byte; otherwise 256
// would be stored as 0 and pass as a valid setting. A frozen state is reported first, even for a
// bad value.
PResult PSamplerStateBase::setIndex(uint8_t& field, uint32_t value, uint32_t limit)
{
    if (isFrozen())
        return Result::SetOnce;
    if (value >= limit)
        return Result::InvalidArgument;
    field = static_cast<uint8_t>(value);
    return Result::Ok;
}

PResult PSamplerStateBase::setMinFilter(PSamplerStateFilterFormatType filter)
{
    return setIndex(m_minFilter, filter, FilterCount);
}

PResult PSamplerStateBase::setMagFilter(PSamplerStateFilterFormatType filter)
{
    // Magnification accepts values only up to FilterLinear, while setMinFilter takes the whole
    // range below FilterCount.
    return setIndex(m_magFilter, filter, FilterLinear + 1);
}

PResult PSamplerStateBase::setWrapS(PSamplerStateWrapFormatType wrap)
{
    return setIndex(m_wrapS, wrap, WrapCount);
}

PResult PSamplerStateBase::setWrapT(PSamplerStateWrapFormatType wrap)
{
    return setIndex(m_wrapT, wrap, WrapCount);
}

PResult PSamplerStateBase::setWrapR(PSamplerStateWrapFormatType wrap)
{
    return setIndex(m_wrapR, wrap, WrapCount);
}

PResult PSamplerStateBase::setLodBias(float bias)
{
    return set(m_lodBias, bias);
}

PResult PSamplerStateBase::setMaxAnisotropy(float anisotropy)
{
    return set(m_maxAnisotropy, anisotropy);
}

PResult PSamplerStateBase::setBorderColor(uint32_t color)
{
    return set(m_borderColor, color);
}

PResult PSamplerStateBase::setBaseLevel(uint32_t level)
{
    return set(m_baseLevel, level);
}

PResult PSamplerStateBase::setMaxLevel(uint32_t level)
{
    return set(m_maxLevel, level);
}

PResult PSamplerStateBase::setEnableCompare(bool enable)
{
    // Only the Compare bit changes and the other flags are carried over. The widening to uint32_t
    // makes the complement cover all 32 bits. On a frozen state, set discards the result.
    const uint32_t flags = enable ? m_flags | SamplerFlags::Compare : m_flags & ~uint32_t{SamplerFlags::Compare};
    return set(m_flags, flags);
}

// Tests the stored bytes themselves, independent of how they were written; the numeric settings
// and flags are not examined.
bool PSamplerStateBase::hasValidSettings() const
{
    return m_minFilter < FilterCount && m_magFilter < FilterCount && m_wrapS < WrapCount && m_wrapT < WrapCount &&
           m_wrapR < WrapCount;
}

namespace {

// The script argument types of the filter and wrap setters: 32-bit unsigned numbers under their
// own names, built on first use.
template <typename E> PType* enumerationType();

template <> PType* enumerationType<PSamplerStateBase::PSamplerStateFilterFormatType>()
{
    // A function-local static is built once, even with concurrent first calls, and keeps its
    // address, so every call returns the same type object. An enumeration without its own
    // specialisation does not build.
    static PTypeDefault<PUInt32> type("Vudad::PRendering::PSamplerStateBase::PSamplerStateFilterFormatType",
                                      sizeof(PUInt32), alignof(PUInt32));
    return &type;
}

template <> PType* enumerationType<PSamplerStateBase::PSamplerStateWrapFormatType>()
{
    static PTypeDefault<PUInt32> type("Vudad::PRendering::PSamplerStateBase::PSamplerStateWrapFormatType",
                                      sizeof(PUInt32), alignof(PUInt32));
    return &type;
}

} // namespace

} // namespace Vudad::PRendering

namespace Vudad {

// Shared conversions for both enumerations. Numbers from a script are cast without a range check,
// so an out-of-range value travels as far as setIndex, which answers InvalidArgument. In a packed
// argument list the value takes an int64_t slot, which take reads before casting.
template <typename E> struct PSamplerEnumerationScriptValue
{
    using Stored = E;

    static PTypeTag tag() { return makeTypeTag(PRendering::enumerationType<E>(), false); }
    static E read(lua_State* state) { return E(readBasicFromScript<PUInt32>(state)); }
    static void push(lua_State* state, E value) { pushBasicToScript<PUInt32>(state, value); }
    static E take(const unsigned char** cursor) { return E(PReflection::takeSlot<int64_t>(cursor)); }
    static E forward(Stored value) { return value; }
    static void store(void* holder, E value) { PReflection::storeResult(holder, value); }
};

// The specialisation has to be visible before the method entries below need it, or the general
// PScriptValue would be chosen for the enumeration.
template <>
struct PScriptValue<PRendering::PSamplerStateBase::PSamplerStateFilterFormatType>
    : PSamplerEnumerationScriptValue<PRendering::PSamplerStateBase::PSamplerStateFilterFormatType>
{
};

template <>
struct PScriptValue<PRendering::PSamplerStateBase::PSamplerStateWrapFormatType>
    : PSamplerEnumerationScriptValue<PRendering::PSamplerStateBase::PSamplerStateWrapFormatType>
{
};

} // namespace Vudad

// Script calls by these names reach the same setters as C++ code, so the frozen and range checks
// apply to them too. A renamed member or setter must be changed here as well; the quoted names are
// what scripts use.
VUDAD_CLASS_BEGIN(Vudad::PRendering::PSamplerStateBase, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_minFilter, 0)
    VUDAD_MEMBER(m_magFilter, 0)
    VUDAD_MEMBER(m_wrapS, 0)
    VUDAD_MEMBER(m_wrapT, 0)
    VUDAD_MEMBER(m_wrapR, 0)
    VUDAD_MEMBER(m_lodBias, 0)
    VUDAD_MEMBER(m_maxAnisotropy, 0)
    VUDAD_MEMBER(m_borderColor, 0)
    VUDAD_MEMBER(m_baseLevel, 0)
    VUDAD_MEMBER(m_maxLevel, 0)
    VUDAD_MEMBER(m_flags, 0)
    VUDAD_METHOD("setMinFilter", &Class::setMinFilter)
    VUDAD_METHOD("setMagFilter", &Class::setMagFilter)
    VUDAD_METHOD("setWrapS", &Class::setWrapS)
    VUDAD_METHOD("setWrapT", &Class::setWrapT)
    VUDAD_METHOD("setWrapR", &Class::setWrapR)
    VUDAD_METHOD("setLodBias", &Class::setLodBias)
    VUDAD_METHOD("setMaxAnisotropy", &Class::setMaxAnisotropy)
    VUDAD_METHOD("setBorderColor", &Class::setBorderColor)
    VUDAD_METHOD("setBaseLevel", &Class::setBaseLevel)
    VUDAD_METHOD("setMaxLevel", &Class::setMaxLevel)
    VUDAD_METHOD("setEnableCompare", &Class::setEnableCompare)
VUDAD_CLASS_END()
