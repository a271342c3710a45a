#pragma once

#include <array>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/named_semantic.h"
#include "engine/core/vectormath.h"
#include "engine/rendering/sampler_state_base.h"

namespace Vudad {
class PWorldMatrix;
}

// Lights, their types, and the shadow casters that lights use.
namespace Vudad::PRendering {

// A kind of light ("PointLight" ...). Effects list the kinds they support by mask; a draw's key
// stores a kind by its index. Registered from the start-up table; 32 bytes natively.
class PLightType final : public PNamedSemanticIndexed<PLightType>
{
public:
    constexpr PLightType(const char* name, uint32_t index) : PNamedSemanticIndexed(name, index) {}
    virtual ~PLightType() = default;
};

// A shadow technique; index 0 ("NoShadow") means no shadow in a key. 32 bytes natively.
class PShadowCasterType final : public PNamedSemanticIndexed<PShadowCasterType>
{
public:
    constexpr PShadowCasterType(const char* name, uint32_t index) : PNamedSemanticIndexed(name, index) {}
    virtual ~PShadowCasterType() = default;
};

extern PLightType g_lightTypePoint;
extern PLightType g_lightTypeDirectional;
extern PLightType g_lightTypeAmbient;
extern PLightType g_lightTypeSpot;

extern PShadowCasterType g_shadowCasterTypeNone;
extern PShadowCasterType g_shadowCasterTypePCF;
extern PShadowCasterType g_shadowCasterTypeCascaded;
extern PShadowCasterType g_shadowCasterTypeCombinedCascaded;

// Start-up table steps: the four built-in kinds of each, in index order.
void registerLightTypes();
void registerShadowCasterTypes();

// Only a spot light casts a PCF shadow map, only a directional light cascades.
bool isShadowCompatible(const PLightType* light, const PShadowCasterType* shadow);

class PLight;

class PShadowCaster : public PBase
{
public:
    class alignas(4) PShadowSplit : public PBase
    {
    public:
        using Matrix4 = Vectormath::Scalar::Aos::Matrix4;

        Matrix4 m_shadowTransform;
        Matrix4 m_secondTransform;
        Matrix4 m_arrayTransform; // when every split goes to a shader as one array
        float m_nearDistance = 0.0f;
        float m_farPlane = 10.0f;
        float m_depthNear = 0.0f;
        float m_depthFar = 10.0f;
        std::array<uint32_t, 4> m_trailing{}; // carried with the split, never read
    };

    // Room for the back end's sampler state, whose base sits at its start.
    static constexpr uint32_t kSamplerStorageSize = 64;

    // The sampler reads shadow maps linearly, clamped to the edge, comparing depths.
    PShadowCaster();
    // Every field; the copy's sampler takes the settings but no GL object of its own yet.
    PShadowCaster(const PShadowCaster& other);
    PShadowCaster& operator=(const PShadowCaster& other);
    // Releases the sampler's GL part.
    ~PShadowCaster();

    PSamplerStateBase& getSamplerState() { return *reinterpret_cast<PSamplerStateBase*>(m_samplerState); }
    const PSamplerStateBase& getSamplerState() const
    {
        return *reinterpret_cast<const PSamplerStateBase*>(m_samplerState);
    }

    PLight* m_light = nullptr;
    PShadowCasterType* m_shadowCasterType = &g_shadowCasterTypeNone;
    PArray<PShadowSplit> m_splits;
    std::array<uint32_t, 4> m_unreflected{}; // carried with the caster, never read
    float m_zbias = 1e-05f;

private:
    // The back end's PSamplerState, built and destroyed through its class descriptor: this layer
    // lies below the back end and knows only the state's base.
    alignas(8) unsigned char m_samplerState[kSamplerStorageSize];
};

class PLight : public PBase
{
public:
    using Vector4 = Vectormath::Scalar::Aos::Vector4;

    PWorldMatrix* getLocalToWorldMatrix() { return m_localToWorldMatrix; }
    void setColorRGBA(float r, float g, float b, float a) { m_color = Vector4(r, g, b, a); }
    void setInnerConeAngle(float angle) { m_innerConeAngle = angle; }
    void setOuterConeAngle(float angle) { m_outerConeAngle = angle; }
    void setConeAnglesFromFalloffAndPenumbra(float falloff, float penumbra);
    void setIntensity(float intensity) { m_intensity = intensity; }
    void setRange(float inner, float outer);
    // Falloff and penumbra from the vector's first two components; null changes nothing.
    void setConeAnglesFromFalloffAndPenumbraFromAnimation(Vector4* values);
    void setScatteringIntensity(float intensity) { m_scatteringIntensity = intensity; }
    void setLocalToWorldMatrix(PWorldMatrix* matrix) { m_localToWorldMatrix = matrix; }

    Vector4 m_color{0.5f, 0.5f, 0.5f, 1.0f};
    PWorldMatrix* m_localToWorldMatrix = nullptr;
    PShadowCaster* m_shadowCaster = nullptr;
    PLightType* m_lightType = &g_lightTypePoint;
    float m_innerConeAngle = 0.0f;
    float m_outerConeAngle = 0.39269909f; // pi / 8
    float m_intensity = 1.0f;
    float m_innerRange = 0.0f;
    float m_outerRange = 3.4028235e38f; // the largest finite float
    float m_scatteringIntensity = 0.0f;
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PRendering::PLightType)
VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Vudad::PRendering::PShadowCasterType)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PLight)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShadowCaster)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShadowCaster::PShadowSplit)
