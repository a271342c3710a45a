/*
 * Defines the kinds of light and shadow caster as global records, decides which of them may be
 * combined, and implements the cone and range setters of lights and the copying of shadow casters.
 * A kind is identified by the address of its record, so code compares pointers, not names. A
 * shadow caster holds its sampler as raw bytes and builds, copies and destroys it through the
 * class descriptor of the back end, so that descriptor must be in place before the first caster is
 * constructed.
 */
#include "engine/rendering/light.h"

#include "engine/core/maths_reflection.h"
#include "engine/core/reflection.h"
#include "engine/rendering/extras_interface.h"
#include "engine/rendering/utility_rendering.h"

namespace Vudad::PRendering {

// Constant records, so class default images built before the lists exist can point at them.
constinit PLightType g_lightTypePoint{"PointLight", 0};
constinit PLightType g_lightTypeDirectional{"DirectionalLight", 1};
constinit PLightType g_lightTypeAmbient{"AmbientLight", 2};
constinit PLightType g_lightTypeSpot{"SpotLight", 3};

constinit PShadowCasterType g_shadowCasterTypeNone{"NoShadow", 0};
constinit PShadowCasterType g_shadowCasterTypePCF{"PCFShadowMap", 1};
constinit PShadowCasterType g_shadowCasterTypeCascaded{"CascadedShadowMap", 2};
constinit PShadowCasterType g_shadowCasterTypeCombinedCascaded{"CombinedCascadedShadowMap", 3};

void registerLightTypes()
{
    for (PLightType* type : {&g_lightTypePoint, &g_lightTypeDirectional, &g_lightTypeAmbient, &g_lightTypeSpot})
        PLightType::registerEntry(type);
}

void registerShadowCasterTypes()
{
    for (PShadowCasterType* type : {&g_shadowCasterTypeNone, &g_shadowCasterTypePCF, &g_shadowCasterTypeCascaded,
                                    &g_shadowCasterTypeCombinedCascaded})
        PShadowCasterType::registerEntry(type);
}

// Compares record addresses, so a copy of a record would match nothing. PCF shadows go with spot
// lights and both cascaded kinds with directional lights; for example, a spot light with
// CascadedShadowMap gives false. NoShadow, a null shadow type, and point or ambient lights with
// any shadow type give false too.
bool isShadowCompatible(const PLightType* light, const PShadowCasterType* shadow)
{
    if (shadow == &g_shadowCasterTypePCF)
        return light == &g_lightTypeSpot;
    if (shadow == &g_shadowCasterTypeCascaded || shadow == &g_shadowCasterTypeCombinedCascaded)
        return light == &g_lightTypeDirectional;
    return false;
}

namespace {

PClassDescriptor& samplerClass()
{
    return *backEndClasses().samplerState;
}

// A fresh back-end sampler state with the given base settings, never with a GL object.
void constructSampler(unsigned char* storage, const PSamplerStateBase* settings)
{
    samplerClass().constructInPlace(storage);
    auto& sampler = *reinterpret_cast<PSamplerStateBase*>(storage);
    if (!settings)
        return;
    // Remembers the fresh object's own Created bit, because the assignment below overwrites all
    // the flags. If the source has the bit set and the new object has it clear, the result has the
    // source's other flags with Created clear, so the copy does not claim the source's GL object.
    const uint32_t created = sampler.m_flags & SamplerFlags::Created;
    // Assigns through the base type, so what the back-end class adds keeps its freshly constructed
    // values.
    sampler = *settings;
    sampler.m_flags = (sampler.m_flags & ~SamplerFlags::Created) | created;
}

} // namespace

// Starts with linear filtering, clamped edges and depth comparison. The sampler has to be
// constructed in its storage before the setters may touch it.
PShadowCaster::PShadowCaster()
{
    constructSampler(m_samplerState, nullptr);
    PSamplerStateBase& sampler = getSamplerState();
    sampler.setMinFilter(PSamplerStateBase::FilterLinear);
    sampler.setMagFilter(PSamplerStateBase::FilterLinear);
    sampler.setWrapS(PSamplerStateBase::WrapClampToEdge);
    sampler.setWrapT(PSamplerStateBase::WrapClampToEdge);
    sampler.setEnableCompare(true);
}

PShadowCaster::PShadowCaster(const PShadowCaster& other)
    : PBase(other), m_light(other.m_light), m_shadowCasterType(other.m_shadowCasterType), m_splits(other.m_splits),
      m_unreflected(other.m_unreflected), m_zbias(other.m_zbias)
{
    // The storage is plain bytes, so no member initialiser copies the sampler; it is built here
    // from the other caster's settings.
    constructSampler(m_samplerState, &other.getSamplerState());
}

PShadowCaster& PShadowCaster::operator=(const PShadowCaster& other)
{
    // Without this test, self-assignment would destroy the sampler and then read its settings.
    if (this == &other)
        return *this;
    m_light = other.m_light;
    m_shadowCasterType = other.m_shadowCasterType;
    m_splits = other.m_splits;
    m_unreflected = other.m_unreflected;
    m_zbias = other.m_zbias;
    // The old sampler is destroyed before a new one is built in the same bytes, so the storage
    // holds one live object at a time and the old back-end state is not carried over.
    samplerClass().destructInPlace(samplerClass().handleOf(m_samplerState));
    constructSampler(m_samplerState, &other.getSamplerState());
    return *this;
}

PShadowCaster::~PShadowCaster()
{
    // The compiler sees only bytes here, so the sampler's destructor has to be run by hand.
    samplerClass().destructInPlace(samplerClass().handleOf(m_samplerState));
}

// Halves both full angles and puts the penumbra outside the falloff cone when positive, inside it
// when negative, which keeps inner at or below outer. Falloff 40 with penumbra 10 gives inner 20
// and outer 25; with penumbra -10 it gives inner 15 and outer 20.
void PLight::setConeAnglesFromFalloffAndPenumbra(float falloff, float penumbra)
{
    const float f = falloff * 0.5f;
    const float p = penumbra * 0.5f;
    if (p > 0.0f) {
        m_innerConeAngle = f;
        m_outerConeAngle = f + p;
    } else { // also for a penumbra that is not a number
        m_innerConeAngle = f + p;
        m_outerConeAngle = f;
    }
}

// Stores both values as given; unlike the cone setter, it does not order them.
void PLight::setRange(float inner, float outer)
{
    m_innerRange = inner;
    m_outerRange = outer;
}

// Takes falloff from x and penumbra from y; a null pointer leaves the angles as they were.
void PLight::setConeAnglesFromFalloffAndPenumbraFromAnimation(Vector4* values)
{
    if (values)
        setConeAnglesFromFalloffAndPenumbra(values->getX(), values->getY());
}

static_assert(sizeof(PLightType) == 32 && sizeof(PShadowCasterType) == 32);

} // namespace Vudad::PRendering

// The descriptors below leave out the caster's sampler storage and m_unreflected, so code working
// through the listed members sees neither.
VUDAD_DEFINE_NAMED_SEMANTIC_TYPE(Vudad::PRendering::PLightType, PNamedSemanticDescriptorForType, "PLightType")
VUDAD_DEFINE_NAMED_SEMANTIC_TYPE(Vudad::PRendering::PShadowCasterType, PNamedSemanticDescriptorForType,
                                 "PShadowCasterType")

VUDAD_CLASS_BEGIN(Vudad::PRendering::PLight, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_color, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_localToWorldMatrix, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_shadowCaster, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_lightType, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_innerConeAngle, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_outerConeAngle, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_intensity, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_innerRange, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_outerRange, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_scatteringIntensity, Vudad::MemberFlags::Attribute10)
    VUDAD_EXTRAS_METHOD("getLocalToWorldMatrix", lightGetLocalToWorldMatrix)
    VUDAD_METHOD("setColorRGBA", &Class::setColorRGBA)
    VUDAD_METHOD("setInnerConeAngle", &Class::setInnerConeAngle)
    VUDAD_METHOD("setOuterConeAngle", &Class::setOuterConeAngle)
    VUDAD_METHOD("setConeAnglesFromFalloffAndPenumbra", &Class::setConeAnglesFromFalloffAndPenumbra)
    VUDAD_METHOD("setIntensity", &Class::setIntensity)
    VUDAD_METHOD("setRange", &Class::setRange)
    VUDAD_METHOD("setConeAnglesFromFalloffAndPenumbraFromAnimation",
                 &Class::setConeAnglesFromFalloffAndPenumbraFromAnimation)
    VUDAD_METHOD("setScatteringIntensity", &Class::setScatteringIntensity)
    VUDAD_EXTRAS_METHOD("setLocalToWorldMatrix", lightSetLocalToWorldMatrix)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShadowCaster, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_splits, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_shadowCasterType, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_zbias, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_light, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShadowCaster::PShadowSplit, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_farPlane, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()
