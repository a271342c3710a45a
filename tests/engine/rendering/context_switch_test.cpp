#include "engine/rendering/context_switch.h"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/rendering/effect.h"
#include "engine/rendering/light.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/renderer.h"
#include "tests/engine/rendering/render_test_support.h"

using namespace Vudad;
using namespace Vudad::PRendering;

TEST(ContextSwitch, ASecondSwitchOfATakenNameStaysOutAndCountsNothing)
{
    const uint32_t before = PContextSwitch::getTotalKeyWords();
    {
        PContextSwitchLights lights;
        EXPECT_EQ(PContextSwitch::find("NUM_LIGHTS"), &lights);
        EXPECT_EQ(lights.m_keyWords, 3u);
        EXPECT_EQ(lights.m_value, 1);
        EXPECT_EQ(lights.m_dynamic, 0);
        EXPECT_EQ(PContextSwitch::getTotalKeyWords(), before + 3);
        {
            PContextSwitchLights duplicate;
            EXPECT_EQ(duplicate.m_keyWords, 0u);
            EXPECT_EQ(PContextSwitch::getFirst(), &lights);
            EXPECT_EQ(PContextSwitch::getTotalKeyWords(), before + 3);
        }
        EXPECT_EQ(PContextSwitch::find("NUM_LIGHTS"), &lights);
        EXPECT_EQ(PContextSwitch::getTotalKeyWords(), before + 3);
        EXPECT_EQ(PContextSwitch::find("num_lights"), nullptr); // names compare exactly
    }
    EXPECT_EQ(PContextSwitch::find("NUM_LIGHTS"), nullptr);
    EXPECT_EQ(PContextSwitch::getTotalKeyWords(), before);
}

TEST(ContextSwitch, RemovingFromTheListKeepsTheKeyWordsUntilTheSwitchIsGone)
{
    const uint32_t before = PContextSwitch::getTotalKeyWords();
    {
        PContextSwitchLODBlend blend;
        PContextSwitchInstancing instancing;
        PContextSwitch::removeFromList(&blend);
        PContextSwitch::removeFromList(&blend); // absent: nothing
        EXPECT_EQ(PContextSwitch::find("LOD_BLEND"), nullptr);
        EXPECT_EQ(PContextSwitch::getFirst(), &instancing);
        EXPECT_EQ(instancing.getNext(), nullptr);
        EXPECT_EQ(PContextSwitch::getTotalKeyWords(), before + 2);
    }
    EXPECT_EQ(PContextSwitch::getTotalKeyWords(), before);
}

namespace {

// An effect over the built-in light and shadow caster types, which the fixture lists.
class ContextSwitchValues : public testing::Test
{
protected:
    void SetUp() override
    {
        vtest::prepareShadowCasters();
        effect.m_supportedLightMask = g_lightTypePoint.m_mask | g_lightTypeSpot.m_mask;
        effect.m_supportedShadowCasterMask = g_shadowCasterTypePCF.m_mask;
        effect.m_maxLightCount = 4;
    }
    PLight* addLight(PLightType& type, PShadowCasterType* shadow = nullptr)
    {
        PLight& light = lights.emplace_back();
        light.m_lightType = &type;
        if (shadow) {
            PShadowCaster& caster = casters.emplace_back();
            caster.m_shadowCasterType = shadow;
            light.m_shadowCaster = &caster;
        }
        return &light;
    }
    // The key words NUM_LIGHTS writes for the lights added so far.
    std::vector<uint32_t> lightKey()
    {
        std::vector<PLight*> pointers;
        for (PLight& light : lights)
            pointers.push_back(&light);
        scene.m_lights.setExternalStorage(pointers.data(), int(pointers.size()));
        uint32_t words[8] = {};
        uint32_t* cursor = words;
        EXPECT_EQ(numLights.computeValue(effect, nullptr, scene, cursor, segment, nullptr), Result::Ok);
        scene.m_lights.reset();
        return std::vector<uint32_t>(words, cursor);
    }
    std::vector<std::string> definesOf(PContextSwitch& contextSwitch, std::vector<uint32_t> key)
    {
        PArray<PString> defines;
        const uint32_t* cursor = key.data();
        EXPECT_EQ(contextSwitch.getDefines(cursor, defines), Result::Ok);
        EXPECT_EQ(cursor, key.data() + key.size());
        std::vector<std::string> texts;
        for (uint32_t i = 0; i < defines.getCount(); ++i)
            texts.emplace_back(defines.m_els[i].c_str());
        return texts;
    }
    static std::vector<std::vector<uint32_t>> valuesOf(PSwitchValues& values)
    {
        std::vector<std::vector<uint32_t>> list;
        for (uint32_t i = 0; i < values.getCount(); ++i)
            list.emplace_back(values.m_els[i].m_els, values.m_els[i].m_els + values.m_els[i].getCount());
        return list;
    }

    vtest::ListedLightTypes listed;
    PContextSwitchLights numLights;
    PEffect effect;
    PSceneContext scene;
    PMeshSegmentContext segment;
    std::deque<PLight> lights;
    std::deque<PShadowCaster> casters;
};

uint32_t lightWord(uint32_t count, std::initializer_list<uint32_t> codes)
{
    uint32_t word = count;
    uint32_t shift = 4;
    for (uint32_t code : codes) {
        word |= code << shift;
        shift += 10;
    }
    return word;
}

} // namespace

TEST_F(ContextSwitchValues, LightsArePackedInCodeOrderAndRecordedInTheSegment)
{
    EXPECT_EQ(lightKey(), std::vector<uint32_t>{0}); // no light: the one word 0
    EXPECT_EQ(segment.m_lightCount, 0u);

    PLight* spot = addLight(g_lightTypeSpot, &g_shadowCasterTypePCF);
    addLight(g_lightTypeAmbient); // not supported: left out
    PLight* point = addLight(g_lightTypePoint, &g_shadowCasterTypeCascaded); // shadow not supported: code 0
    // Two lights take 24 bits, one word; code 0 before code 35.
    EXPECT_EQ(lightKey(), std::vector<uint32_t>{lightWord(2, {0, 1u << 5 | 3})});
    EXPECT_EQ(segment.m_lightCount, 2u);
    EXPECT_EQ(segment.m_lights[0], point);
    EXPECT_EQ(segment.m_lights[1], spot);
    EXPECT_EQ(definesOf(numLights, lightKey()),
              (std::vector<std::string>{"-DNUM_LIGHTS=2", "-DLIGHTTYPE_0=PointLight", "-DLIGHTTYPE_1=SpotLight",
                                        "-DSHADOWTYPE_1=PCFShadowMap"}));

    // Three lights take 34 bits: the third light's shadow bits cross into the second word.
    addLight(g_lightTypeSpot, &g_shadowCasterTypePCF);
    const uint32_t code = 1u << 5 | 3;
    EXPECT_EQ(lightKey(), (std::vector<uint32_t>{lightWord(3, {0, code, code}), code >> 8}));

    // With one light allowed the first supported light in list order is taken, unsorted.
    effect.m_maxLightCount = 1;
    EXPECT_EQ(lightKey(), std::vector<uint32_t>{lightWord(1, {code})});
    EXPECT_EQ(segment.m_lights[0], spot);
}

TEST_F(ContextSwitchValues, ALightCountAboveTheFourSlotsIsTakenAsFour)
{
    effect.m_maxLightCount = 9;
    for (int i = 0; i < 6; ++i)
        addLight(g_lightTypePoint);
    const std::vector<uint32_t> key = lightKey();
    EXPECT_EQ(key.size(), 2u);
    EXPECT_EQ(key[0] & 0xF, 4u);
    EXPECT_EQ(segment.m_lightCount, 4u);

    effect.m_supportedLightTypes.resize(1);
    effect.m_supportedLightTypes.m_els[0] = &g_lightTypePoint;
    PSwitchValues values;
    ASSERT_EQ(numLights.enumerateValues(effect, values), Result::Ok);
    EXPECT_EQ(values.getCount(), 5u); // one value per count 1 to 4, then [0]
}

TEST_F(ContextSwitchValues, LightCombinationsAreEnumeratedOncePerSetWithCompatibleShadowsOnly)
{
    effect.m_supportedLightTypes.resize(2);
    effect.m_supportedLightTypes.m_els[0] = &g_lightTypeSpot; // sorted by mask: point first
    effect.m_supportedLightTypes.m_els[1] = &g_lightTypePoint;
    effect.m_supportedShadowCasterTypes.resize(1);
    effect.m_supportedShadowCasterTypes.m_els[0] = &g_shadowCasterTypePCF;
    const uint32_t spotPCF = 1u << 5 | 3;

    effect.m_maxLightCount = 1;
    PSwitchValues values;
    ASSERT_EQ(numLights.enumerateValues(effect, values), Result::Ok);
    EXPECT_EQ(valuesOf(values), (std::vector<std::vector<uint32_t>>{
                                    {lightWord(1, {0})}, {lightWord(1, {3})}, {lightWord(1, {spotPCF})}, {0}}));

    // (point, spot) and (spot, point) give one value.
    effect.m_maxLightCount = 2;
    ASSERT_EQ(numLights.enumerateValues(effect, values), Result::Ok);
    const auto all = valuesOf(values);
    EXPECT_EQ(all.size(), 3u + 6u + 1u); // three singles, six unordered pairs of them, [0]
    EXPECT_EQ(std::count(all.begin(), all.end(), std::vector<uint32_t>{lightWord(2, {0, 3})}), 1);
}

TEST_F(ContextSwitchValues, PlainSwitchesTakeZeroAndOneAndDefineOnlyOne)
{
    PContextSwitchShaderOrthoCamera ortho;
    PSwitchValues values;
    ASSERT_EQ(ortho.enumerateValues(effect, values), Result::Ok);
    EXPECT_EQ(valuesOf(values), (std::vector<std::vector<uint32_t>>{{0}, {1}}));
    EXPECT_EQ(definesOf(ortho, {0}), std::vector<std::string>{});
    EXPECT_EQ(definesOf(ortho, {1}), std::vector<std::string>{"-DORTHO_CAMERA=1"});

    PContextSwitchShaderLODLevel level;
    ASSERT_EQ(level.enumerateValues(effect, values), Result::Ok); // no supported levels: no value
    EXPECT_EQ(values.getCount(), 0u);
    effect.m_numSupportedShaderLODLevels = 3;
    ASSERT_EQ(level.enumerateValues(effect, values), Result::Ok);
    EXPECT_EQ(valuesOf(values), (std::vector<std::vector<uint32_t>>{{0}, {1}, {2}}));
    EXPECT_EQ(definesOf(level, {2}), std::vector<std::string>{"-DSHADER_LOD_LEVEL=2"});

    // Without a level of detail, a draw state or a camera the scene-reading switches write 0.
    PContextSwitchInstancing instancing;
    PContextSwitch* zeroes[] = {&level, &instancing, &ortho};
    for (PContextSwitch* contextSwitch : zeroes) {
        uint32_t word = 7;
        uint32_t* cursor = &word;
        contextSwitch->computeValue(effect, nullptr, scene, cursor, segment, nullptr);
        EXPECT_EQ(word, 0u) << contextSwitch->m_name;
        EXPECT_EQ(cursor, &word + 1);
    }
    PParameterContext instanced;
    instanced.m_instanceSegment = reinterpret_cast<Vudad::PGeometry::PMeshSegment*>(&instanced);
    uint32_t word = 0;
    uint32_t* cursor = &word;
    instancing.computeValue(effect, nullptr, scene, cursor, segment, &instanced);
    EXPECT_EQ(word, 1u);
}
