/*
 * Covers how an effect picks a variant, how a variant finds its pass records and parameter
 * definitions, and how it creates materials in a cluster. Context switches append words to a key,
 * and the index of the equal stored key is the variant's index, or -1. Pass lookup tries a table
 * indexed by the pass type's number and falls back to searching the records, after a material may
 * have remapped the type. The pass types are globals, so the fixture that numbers them has to undo
 * this after each test.
 */
#include "engine/rendering/effect.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/rendering/context_switch.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/parameter_buffer.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "tests/support/log_capture.h"

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

// Writes one fixed word, whatever the draw.
class FixedSwitch final : public PContextSwitch
{
public:
    // The switch is registered under a test name; the word it will append to each key is fixed
    // here.
    explicit FixedSwitch(uint32_t word) : PContextSwitch("FIXED_TEST_SWITCH", false), m_word(word) {}
    // Advancing the cursor, which is passed by reference, is what makes the key one word longer.
    // The references and pointers to the draw's state are ignored, so the tests can pass null for
    // the mesh instance and the parameter context.
    PResult computeValue(const PEffect&, const PMeshInstance*, const PSceneContext&, uint32_t*& cursor,
                         PMeshSegmentContext&, const PParameterContext*) override
    {
        *cursor++ = m_word;
        return Result::Ok;
    }

    // Public so that a test can hand its address to compare() as a key of one word.
    uint32_t m_word;
};

// Replaces the effect's stored keys, keeping the order given. Callers list them sorted, shorter
// keys first and then word by word. A failed ASSERT here leaves this helper but not the calling
// test.
void setKeys(PEffect& effect, std::initializer_list<std::vector<uint32_t>> keys)
{
    ASSERT_EQ(effect.m_contextVariantSwitches.resize(uint32_t(keys.size())), Result::Ok);
    uint32_t i = 0;
    for (const std::vector<uint32_t>& key : keys) {
        PSharray<uint32_t>& stored = effect.m_contextVariantSwitches.m_els[i++].m_packedSwitches;
        ASSERT_EQ(stored.resize(uint32_t(key.size())), Result::Ok);
        for (uint32_t w = 0; w < key.size(); ++w)
            stored.getStorage()[w] = key[w];
    }
}

// Installs the switches in the given order, which is also the order of their words in the key, and
// looks the key up. The effect keeps the raw pointers afterwards, until the next call replaces
// them.
int32_t findWith(PEffect& effect, std::initializer_list<PContextSwitch*> switches)
{
    effect.m_contextSwitches.resize(uint32_t(switches.size()));
    uint32_t i = 0;
    for (PContextSwitch* contextSwitch : switches)
        effect.m_contextSwitches.m_els[i++] = contextSwitch;
    PSceneContext scene;
    PMeshSegmentContext segment;
    return effect.findContextVariant(nullptr, scene, segment, nullptr);
}

} // namespace

TEST(Effect, KeysSortShorterFirstThenWordByWordAndOnlyEqualKeysAreFound)
{
    PEffect effect;
    FixedSwitch seven(7);
    EXPECT_EQ(findWith(effect, {&seven}), -1); // no stored keys: no switch is asked

    setKeys(effect, {{5}, {1, 0}});
    // Against the one-word key [7], [5] has the same length and a smaller word, hence -1. The next
    // key, [1, 0], ranks higher because it is longer, although its first word is smaller than 7.
    EXPECT_EQ(effect.m_contextVariantSwitches.m_els[0].compare(&seven.m_word, 1), -1);
    EXPECT_EQ(effect.m_contextVariantSwitches.m_els[1].compare(&seven.m_word, 1), 1);
    EXPECT_EQ(findWith(effect, {&seven}), -1);

    FixedSwitch one(1);
    FixedSwitch zero(0);
    EXPECT_EQ(findWith(effect, {&one, nullptr, &zero}), 1); // a null switch adds no words
    EXPECT_EQ(findWith(effect, {&one}), -1); // [1] is no stored key though [1, 0] begins with it

    setKeys(effect, {{0}, {1}});
    // The same switch that failed against [1, 0] now matches, since [1] itself is stored at index
    // 1.
    EXPECT_EQ(findWith(effect, {&one}), 1);
    // One stored key of zero words; without switches the built key has zero words as well, so the
    // two are equal at index 0.
    setKeys(effect, {{}});
    EXPECT_EQ(findWith(effect, {}), 0); // the empty key is the one stored
}

TEST(Effect, TheKeyOfManySwitchesIsBuiltOffTheStackToo)
{
    PEffect effect;
    // Held by pointer so that the addresses stored in the effect stay valid while this vector
    // grows.
    std::vector<std::unique_ptr<FixedSwitch>> switches;
    std::vector<uint32_t> key;
    effect.m_contextSwitches.resize(100);
    for (uint32_t i = 0; i < 100; ++i) {
        switches.push_back(std::make_unique<FixedSwitch>(i));
        effect.m_contextSwitches.m_els[i] = switches.back().get();
        key.push_back(i);
    }
    // The key [0, 1, ... 99] is longer than [3] and therefore sorts second, which makes 1 the
    // expected index.
    setKeys(effect, {{3}, key});
    PSceneContext scene;
    PMeshSegmentContext segment;
    EXPECT_EQ(effect.findContextVariant(nullptr, scene, segment, nullptr), 1);
}

namespace {

// A variant with records of the engine's pass types and of one more, unnumbered.
class PassLookup : public testing::Test
{
protected:
    // Two records share the opaque type so that a result tells which way it was found: the search
    // stops at record 0, while a table may point to record 1. The game type gets no number here
    // and so cannot use the table.
    void SetUp() override
    {
        ASSERT_EQ(variant.m_sceneRenderPasses.resize(3), Result::Ok);
        variant.m_sceneRenderPasses.m_els[0].m_passType = &g_sceneRenderPassTypeOpaque;
        variant.m_sceneRenderPasses.m_els[1].m_passType = &g_sceneRenderPassTypeOpaque;
        variant.m_sceneRenderPasses.m_els[2].m_passType = &game;
        g_sceneRenderPassTypeOpaque.m_index = 0;
        g_sceneRenderPassTypeNull.m_index = 1;
    }
    // Puts the global pass types back to unnumbered, or later tests in the same process would see
    // these indexes.
    void TearDown() override
    {
        g_sceneRenderPassTypeOpaque.m_index = -1;
        g_sceneRenderPassTypeNull.m_index = -1;
    }
    PSceneRenderPass* record(uint32_t i) { return &variant.m_sceneRenderPasses.m_els[i]; }

    PEffect effect;
    // Built from the effect's address, so the effect must be declared first; it is then also
    // destroyed after the variant.
    PEffectVariant variant{&effect};
    PSceneRenderPassType game{"GameTestPass", false};
};

} // namespace

TEST_F(PassLookup, TheTableGivesItsEntryAndEverythingElseSearchesTheRecords)
{
    // A fresh record refers to the null pass type object, not to a null pointer, so the two are
    // looked up as different things below.
    EXPECT_EQ(PSceneRenderPass().m_passType, &g_sceneRenderPassTypeNull);
    // Empty table: the first record of the type.
    EXPECT_EQ(variant.getSceneRenderPass(&g_sceneRenderPassTypeOpaque), record(0));
    EXPECT_EQ(variant.getSceneRenderPass(&game), record(2)); // index -1
    EXPECT_EQ(variant.getSceneRenderPass(&g_sceneRenderPassTypeNull), nullptr);
    EXPECT_EQ(variant.getSceneRenderPass(nullptr), nullptr);

    // The entry points to the second opaque record on purpose: the search would return record 0,
    // so record 1 proves that the table was used. The table has one entry, so index 0 is inside it
    // and index 1 is not.
    PSceneRenderPass* table[1] = {record(1)};
    variant.m_sceneRenderPassLookup.setExternalStorage(table, 1);
    EXPECT_EQ(variant.getSceneRenderPass(&g_sceneRenderPassTypeOpaque), record(1));
    g_sceneRenderPassTypeNull.m_index = 1; // at the table's end: searched
    variant.m_sceneRenderPasses.m_els[1].m_passType = &g_sceneRenderPassTypeNull;
    EXPECT_EQ(variant.getSceneRenderPass(&g_sceneRenderPassTypeNull), record(1));
    table[0] = nullptr; // a null entry: searched
    EXPECT_EQ(variant.getSceneRenderPass(&g_sceneRenderPassTypeOpaque), record(0));
}

TEST_F(PassLookup, AMaterialDrawsItsRemappedPassWhenTheCurrentOneIsItsSource)
{
    PMaterial material(&variant, nullptr);
    // A new material has a null source and target. The opaque type differs from that source and
    // comes back unchanged.
    EXPECT_EQ(material.remapPassType(&g_sceneRenderPassTypeOpaque), &g_sceneRenderPassTypeOpaque);
    EXPECT_EQ(material.remapPassType(nullptr), nullptr); // both null: the target, null too
    material.m_remapFrom = &g_sceneRenderPassTypeOpaque;
    material.m_remapTo = &game;
    EXPECT_EQ(variant.getSceneRenderPass(material.remapPassType(&g_sceneRenderPassTypeOpaque)), record(2));
    // The game type is not the source, so it passes through unmapped and reaches the same record
    // as the remapped opaque type.
    EXPECT_EQ(variant.getSceneRenderPass(material.remapPassType(&game)), record(2));
    EXPECT_EQ(material.remapPassType(&g_sceneRenderPassTypeNull), &g_sceneRenderPassTypeNull);
    material.m_remapFrom = nullptr;
    // A null current type is compared like any other, so a null source matches it and yields the
    // target.
    EXPECT_EQ(material.remapPassType(nullptr), &game);
}

namespace {

// A variant of two tweakable parameters and one untweakable one, over the classes a material
// is made of.
class MaterialCreation : public testing::Test
{
protected:
    // The descriptors are set up before any material is created. "UVOffset" stands in both lists
    // to test which one wins, and the third tweakable definition stays unnamed to test that an
    // empty or null name does not match it.
    void SetUp() override
    {
        constructClassDescriptor<PBase>();
        constructClassDescriptor<PParameterBufferBase>();
        constructClassDescriptor<PParameterBuffer>();
        constructClassDescriptor<PMaterial>();
        define(variant.m_tweakableShaderParameterDefinitions, {"UVOffset", "BlendColor", nullptr});
        define(variant.m_untweakableShaderParameterDefinitions, {"Tiling", "UVOffset"});
    }

    // Gives the definitions offsets 32, 48, 64 and so on, which start right after the 32-byte
    // buffer header. A null name leaves the definition's name as constructed.
    static void define(PArray<PShaderParameterDefinition>& definitions, std::initializer_list<const char*> names)
    {
        ASSERT_EQ(definitions.resize(uint32_t(names.size())), Result::Ok);
        uint32_t i = 0;
        for (const char* name : names) {
            if (name)
                definitions.m_els[i].m_name.assign(name);
            definitions.m_els[i].m_bufferLoc.m_offset = uint16_t(32 + 16 * i);
            ++i;
        }
    }

    // Counts by walking the cluster's lists; the cast to void keeps the unused loop variable from
    // raising a warning.
    static uint32_t listCount(const PCluster& cluster)
    {
        uint32_t count = 0;
        for (PInstanceList* list : cluster.getInstanceLists()) {
            (void)list;
            ++count;
        }
        return count;
    }

    PEffect effect;
    PEffectVariant variant{&effect};
};

} // namespace

// The buffer borrows the variant's definitions: the cluster's teardown frees none of them, and
// the variant frees them once after it (ASan).
TEST_F(MaterialCreation, TheBufferIsTheHeaderThenClearedValuesOrNothingBelowTheHeader)
{
    static_assert(sizeof(PParameterBuffer) == 32);
    struct Case
    {
        uint16_t size;
        bool made;
    };
    // Sizes 1 and 31 cannot hold the 32-byte header and are refused. Size 32 is a header without
    // values, and size 0 is accepted although it is below the header.
    for (const Case c : {Case{64, true}, Case{0, true}, Case{1, false}, Case{31, false}, Case{32, true}}) {
        SCOPED_TRACE(c.size);
        variant.m_tweakableParameterBufferSize = c.size;
        // Declared inside the loop, so each case starts with an empty cluster, and its teardown
        // runs while the variant still exists.
        PCluster cluster;
        vtest::LogCapture log;
        PMaterial* material = variant.createMaterial(cluster);
        if (!c.made) {
            EXPECT_EQ(material, nullptr);
            // A refused size must leave the cluster as it was, with no half-made material in it,
            // and log exactly one error.
            EXPECT_EQ(listCount(cluster), 0u);
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0].first, MessageError);
            continue;
        }
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(listCount(cluster), 2u);
        EXPECT_EQ(material->m_effectVariant, &variant);
        EXPECT_EQ(material->m_remapFrom, nullptr);
        EXPECT_EQ(material->m_remapTo, nullptr);
        const PParameterBuffer* buffer = material->m_parameterBuffer;
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->m_parameterBufferSize, c.size);
        EXPECT_EQ(buffer->m_effectVariant, &variant);
        EXPECT_EQ(buffer->m_tweakableShaderParameterDefinitions.m_els,
                  variant.m_tweakableShaderParameterDefinitions.m_els);
        // The raw count word carries the not-owned flag beside the count of 3, which keeps the
        // buffer from freeing the variant's definitions.
        EXPECT_EQ(buffer->m_tweakableShaderParameterDefinitions.m_count, 3u | kArrayNotOwned);
        // The values have no members of their own, so they are read as bytes behind the header.
        // For sizes 0 and 32 the loop has nothing to check.
        const auto* bytes = reinterpret_cast<const uint8_t*>(buffer);
        for (uint32_t i = 32; i < c.size; ++i)
            ASSERT_EQ(bytes[i], 0u) << i;
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST_F(MaterialCreation, ParametersAreFoundByTheirExactNameTweakableOnesFirst)
{
    PShaderParameterDefinition* tweakable = variant.m_tweakableShaderParameterDefinitions.m_els;
    PShaderParameterDefinition* untweakable = variant.m_untweakableShaderParameterDefinitions.m_els;
    // The lookup is case-sensitive and takes no prefixes. "UVOffset" must resolve to the tweakable
    // definition although the untweakable list holds the name too.
    const std::pair<const char*, PShaderParameterDefinition*> cases[] = {
        {"UVOffset", &tweakable[0]}, {"BlendColor", &tweakable[1]}, {"Tiling", &untweakable[0]},
        {"uvoffset", nullptr},       {"UVOffse", nullptr},          {"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& [name, found] : cases)
        EXPECT_EQ(variant.findParameterDefinition(name), found) << (name ? name : "null");
}
