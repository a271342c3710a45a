/*
 * Checks the registries of light and shadow caster types and the settings of lights and shadow
 * casters. The types form linked lists of global entries that can be found by index or name,
 * either directly or through their semantic descriptors, and an entry that clashes with a listed
 * one is turned away. The remaining tests cover default values, the cone angle calculation, and
 * how a shadow caster is copied with its splits and its sampler state.
 */
#include "engine/rendering/light.h"

#include "tests/engine/rendering/render_test_support.h"

#include <array>
#include <bit>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

class LightTypes : public testing::Test
{
protected:
    vtest::ListedLightTypes listed;
};

// Follows the entries' own links from the newest to the oldest, so the result also shows the order
// of registration, reversed.
template <typename T>
std::vector<std::string> listedNames()
{
    std::vector<std::string> names;
    for (T* type = T::getFirst(); type; type = type->getNext())
        names.emplace_back(type->m_name);
    return names;
}

} // namespace

TEST_F(LightTypes, AreFoundByIndexAndExactNameAndListedNewestFirst)
{
    EXPECT_EQ(listedNames<PLightType>(),
              (std::vector<std::string>{"SpotLight", "AmbientLight", "DirectionalLight", "PointLight"}));
    EXPECT_EQ(listedNames<PShadowCasterType>(),
              (std::vector<std::string>{"CombinedCascadedShadowMap", "CascadedShadowMap", "PCFShadowMap", "NoShadow"}));
    EXPECT_EQ(PLightType::getByIndex(3), &g_lightTypeSpot);
    // The mask is the bit of the index: 1 << 3 = 8.
    EXPECT_EQ(g_lightTypeSpot.m_mask, 8u);
    // Index 4 is the first free one, 31 the last with a bit in a 32-bit mask, and 32 and above
    // have no bit; all of them give null.
    for (uint32_t index : {4u, 31u, 32u, 0xFFFFFFFFu})
        EXPECT_EQ(PLightType::getByIndex(index), nullptr) << index;
    EXPECT_STREQ(PShadowCasterType::getByIndex(0)->m_name, "NoShadow");
    EXPECT_STREQ(PShadowCasterType::getByIndex(3)->m_name, "CombinedCascadedShadowMap");
    EXPECT_EQ(PShadowCasterType::getByIndex(4), nullptr);
    EXPECT_EQ(PLightType::find("SpotLight"), &g_lightTypeSpot);
    // Case matters in names, and a null name finds nothing.
    EXPECT_EQ(PLightType::find("spotlight"), nullptr);
    EXPECT_EQ(PLightType::find(nullptr), nullptr);
    // Entries are {table, name, next, mask, index}: 32 bytes with native pointers (20 with 4-byte ones).
    EXPECT_EQ(sizeof(PLightType), 32u);
    EXPECT_EQ(sizeof(PShadowCasterType), 32u);
}

TEST_F(LightTypes, ATypeWhoseNameOrIndexIsTakenStaysOutAndLeavesTheBuiltInAlone)
{
    {
        // Each entry clashes in one way only: index 7 is free but the name is taken, while "Other"
        // is a new name on a taken index.
        PLightType sameName("PointLight", 7);
        PLightType sameIndex("Other", 0);
        for (PLightType* type : {&sameName, &sameIndex}) {
            EXPECT_FALSE(PLightType::registerEntry(type));
            // A refused entry gets no mask bit, so it cannot pass for the type that owns the
            // index.
            EXPECT_EQ(type->m_mask, 0u);
        }
    }
    // Looked up after the refused entries have gone out of scope; had either been linked in, the
    // list would now hold a dangling pointer.
    EXPECT_EQ(PLightType::getByIndex(0), &g_lightTypePoint);
    EXPECT_EQ(PLightType::find("PointLight"), &g_lightTypePoint);
}

TEST_F(LightTypes, TheDescriptorsFindByNameAndListEveryType)
{
    auto* lights = static_cast<PNamedSemanticDescriptorForType<PLightType>*>(getType<PLightType>());
    EXPECT_STREQ(lights->getName(), "PLightType");
    EXPECT_EQ(lights->findByName("AmbientLight"), &g_lightTypeAmbient);
    // Points at itself, so it starts out non-null and the lookup has to clear it on failure.
    void* found = &found;
    EXPECT_EQ(PLightType::findCallback(&found, "Nowhere", 8, nullptr), Result::NotFound);
    EXPECT_EQ(found, nullptr);

    // A borrowed array of four entries is replaced, since its count word differs.
    PLightType* borrowed[4] = {};
    PArray<PLightType*> all;
    all.setExternalStorage(borrowed, 4);
    ASSERT_EQ(lights->listAll(all), Result::Ok);
    EXPECT_NE(all.m_els, borrowed);
    // The array has the order of the list, with the newest first and the oldest last.
    EXPECT_EQ(all.m_els[0], &g_lightTypeSpot);
    EXPECT_EQ(all.m_els[3], &g_lightTypePoint);

    auto* shadows = static_cast<PNamedSemanticDescriptorForType<PShadowCasterType>*>(getType<PShadowCasterType>());
    EXPECT_STREQ(shadows->getName(), "PShadowCasterType");
    EXPECT_EQ(shadows->findByName("PCFShadowMap"), &g_shadowCasterTypePCF);
}

TEST(Light, DefaultsAndSetters)
{
    PLight light;
    EXPECT_EQ(light.m_lightType, &g_lightTypePoint);
    EXPECT_EQ(light.m_color.getX(), 0.5f);
    EXPECT_EQ(light.m_color.getW(), 1.0f);
    EXPECT_EQ(light.m_intensity, 1.0f);
    // Comparing bit patterns pins the exact float, with no tolerance and no rounded decimal.
    EXPECT_EQ(std::bit_cast<uint32_t>(light.m_outerConeAngle), 0x3EC90FDBu);
    EXPECT_EQ(std::bit_cast<uint32_t>(light.m_outerRange), 0x7F7FFFFFu);
    EXPECT_EQ(light.m_shadowCaster, nullptr);

    struct Case
    {
        float falloff, penumbra, inner, outer;
    };
    // The angles are halves of the full cone. A positive penumbra widens the outer one: 1 / 2 =
    // 0.5 and (1 + 0.5) / 2 = 0.75. A negative one narrows the inner: (1 - 0.5) / 2 = 0.25, with
    // the outer staying at 0.5.
    for (const Case& c : {Case{1.0f, 0.5f, 0.5f, 0.75f}, Case{1.0f, -0.5f, 0.25f, 0.5f}, Case{1.0f, 0.0f, 0.5f, 0.5f}}) {
        light.setConeAnglesFromFalloffAndPenumbra(c.falloff, c.penumbra);
        EXPECT_EQ(light.m_innerConeAngle, c.inner) << c.penumbra;
        EXPECT_EQ(light.m_outerConeAngle, c.outer) << c.penumbra;
    }
    light.setConeAnglesFromFalloffAndPenumbraFromAnimation(nullptr); // nothing
    // Still the inner angle of the last case above.
    EXPECT_EQ(light.m_innerConeAngle, 0.5f);
    // X is the falloff and Y the penumbra, so the outer angle becomes (2 + 1) / 2 = 1.5.
    PLight::Vector4 animated(2.0f, 1.0f, 0.0f, 0.0f);
    light.setConeAnglesFromFalloffAndPenumbraFromAnimation(&animated);
    EXPECT_EQ(light.m_innerConeAngle, 1.0f);
    EXPECT_EQ(light.m_outerConeAngle, 1.5f);
}

TEST(ShadowCaster, DefaultsAndGrownSplits)
{
    vtest::prepareShadowCasters();
    PShadowCaster caster;
    EXPECT_EQ(caster.m_shadowCasterType, &g_shadowCasterTypeNone);
    EXPECT_EQ(caster.m_splits.getCount(), 0u);
    EXPECT_EQ(caster.m_zbias, 1e-05f);
    ASSERT_EQ(caster.m_splits.resize(2), Result::Ok);
    // Elements added by a resize get the split's defaults, not zeroed memory.
    EXPECT_EQ(caster.m_splits.m_els[1].m_farPlane, 10.0f);
    EXPECT_EQ(caster.m_splits.m_els[1].m_depthFar, 10.0f);
    EXPECT_EQ(caster.m_splits.m_els[1].m_nearDistance, 0.0f);
    EXPECT_EQ(caster.m_splits.m_els[1].m_trailing, (std::array<uint32_t, 4>{}));
    // Native sizes: three matrices, four floats and the trailing block; the caster's block lies
    // between the splits and the bias.
    EXPECT_EQ(sizeof(PShadowCaster::PShadowSplit), 224u);
    // The block is four 4-byte words, so the bias follows it directly, 16 bytes on.
    EXPECT_EQ(reinterpret_cast<const char*>(&caster.m_zbias),
              reinterpret_cast<const char*>(&caster.m_unreflected) + 16);

    const PSamplerStateBase& sampler = caster.getSamplerState();
    EXPECT_EQ(sampler.m_minFilter, PSamplerStateBase::FilterLinear);
    EXPECT_EQ(sampler.m_magFilter, PSamplerStateBase::FilterLinear);
    EXPECT_EQ(sampler.m_wrapS, PSamplerStateBase::WrapClampToEdge);
    EXPECT_EQ(sampler.m_wrapT, PSamplerStateBase::WrapClampToEdge);
    EXPECT_EQ(sampler.m_wrapR, PSamplerStateBase::WrapRepeat);
    // The sampler compares depths, so a lookup gives the result of a shadow test and not the
    // stored depth.
    EXPECT_NE(sampler.m_flags & SamplerFlags::Compare, 0u);

    // A copy takes the settings and the splits but never the original's GL object.
    caster.m_zbias = 0.5f;
    caster.m_unreflected = {1, 2, 3, 4};
    caster.m_splits.m_els[1].m_trailing = {5, 6, 7, 8};
    // Pretends that the sampler has a GL object, so that a copy taking over the flag would show.
    caster.getSamplerState().m_flags |= SamplerFlags::Created;
    PShadowCaster copy(caster);
    // Cleared again before the caster is destroyed, since no GL object stands behind the flag.
    caster.getSamplerState().m_flags &= ~SamplerFlags::Created;
    EXPECT_EQ(copy.m_zbias, 0.5f);
    EXPECT_EQ(copy.m_unreflected, caster.m_unreflected);
    EXPECT_EQ(copy.m_splits.m_els[1].m_trailing, caster.m_splits.m_els[1].m_trailing);
    PShadowCaster assigned;
    assigned = caster;
    EXPECT_EQ(assigned.m_unreflected, caster.m_unreflected);
    EXPECT_EQ(copy.m_splits.getCount(), 2u);
    // The copy has its own split array, so the two casters neither share changes nor free the same
    // memory.
    EXPECT_NE(copy.m_splits.m_els, caster.m_splits.m_els);
    // Compare is the only flag left: the setting was copied and Created was not.
    EXPECT_EQ(copy.getSamplerState().m_flags, SamplerFlags::Compare);
    EXPECT_EQ(copy.getSamplerState().m_wrapS, PSamplerStateBase::WrapClampToEdge);
}
