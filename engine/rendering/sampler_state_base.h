#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/platform/result.h"

// The platform-independent part of a sampler state: filters, wrap modes, level range and bias,
// anisotropy and depth comparison. Editable until the back end creates its sampler object, frozen
// from then until that object goes.
namespace Vudad::PRendering {

namespace SamplerFlags {
enum : uint32_t
{
    Compare = 0x40, // depth comparison
    Created = 0x80, // the back end's sampler object exists; set and cleared only by it
};
} // namespace SamplerFlags

class alignas(4) PSamplerStateBase : public PBase
{
public:
    // 0 nearest, 1 linear, 2 to 5 the mipmapped kinds (nearest or linear within and between
    // levels); magnification takes only 0 and 1.
    enum PSamplerStateFilterFormatType : uint32_t
    {
        FilterNearest = 0,
        FilterLinear = 1,
        FilterNearestMipmapNearest = 2,
        FilterLinearMipmapNearest = 3,
        FilterNearestMipmapLinear = 4,
        FilterLinearMipmapLinear = 5,
        FilterCount = 6,
    };
    // 0 clamp, 1 repeat, 2 clamp to edge, 3 clamp to border, 4 mirrored repeat.
    enum PSamplerStateWrapFormatType : uint32_t
    {
        WrapClamp = 0,
        WrapRepeat = 1,
        WrapClampToEdge = 2,
        WrapClampToBorder = 3,
        WrapMirroredRepeat = 4,
        WrapCount = 5,
    };

    // Each Result::Ok after its change; Result::SetOnce on a frozen state and
    // Result::InvalidArgument for a value outside its table, the state unchanged.
    PResult setMinFilter(PSamplerStateFilterFormatType filter);
    PResult setMagFilter(PSamplerStateFilterFormatType filter);
    PResult setWrapS(PSamplerStateWrapFormatType wrap);
    PResult setWrapT(PSamplerStateWrapFormatType wrap);
    PResult setWrapR(PSamplerStateWrapFormatType wrap);
    PResult setLodBias(float bias);
    PResult setMaxAnisotropy(float anisotropy);
    PResult setBorderColor(uint32_t color);
    PResult setBaseLevel(uint32_t level);
    PResult setMaxLevel(uint32_t level);
    PResult setEnableCompare(bool enable);

    bool isFrozen() const { return m_flags & SamplerFlags::Created; }
    // Every filter and wrap byte lies in its table (loaded data may hold any byte).
    bool hasValidSettings() const;

    uint8_t m_minFilter = FilterLinearMipmapLinear;
    uint8_t m_magFilter = FilterLinear;
    uint8_t m_wrapS = WrapRepeat;
    uint8_t m_wrapT = WrapRepeat;
    uint8_t m_wrapR = WrapRepeat;
    float m_lodBias = 0.0f; // stored; the GL side always applies 0
    float m_maxAnisotropy = 1.0f;
    uint32_t m_borderColor = 0; // stored; the GL side keeps GL's border colour
    uint32_t m_baseLevel = 0;
    uint32_t m_maxLevel = 1024;
    uint32_t m_flags = 0; // SamplerFlags

private:
    template <typename T> PResult set(T& field, T value);
    // A table index below limit.
    PResult setIndex(uint8_t& field, uint32_t value, uint32_t limit);
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PSamplerStateBase)
