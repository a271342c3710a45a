// The pass numbering of engine start and the lookup tables loaded variants build from it. The
// numbering is final once a table has been built (a later numbering fails with
// Result::AlreadyExists) until the engine stops, so this is a program of its own with one test.
#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/framework/engine.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "tools/cluster_writer/cluster_writer.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

std::vector<PEffectVariant*> loadVariants(const std::vector<PEffectVariant*>& variants, PCluster& cluster)
{
    Tools::PClusterWriter writer;
    for (const PEffectVariant* variant : variants)
        writer.addList(*getClassDescriptor<PEffectVariant>(), variant, 1);
    std::vector<unsigned char> file;
    EXPECT_EQ(writer.write(file), Result::Ok);
    PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
    EXPECT_EQ(PSerialization::loadClusterFromStream(stream, cluster), Result::Ok);
    std::vector<PEffectVariant*> loaded;
    for (PInstanceList* list : cluster.getInstanceLists()) {
        if (list->m_class == getClassDescriptor<PEffectVariant>())
            loaded.push_back(static_cast<PEffectVariant*>(list->m_class->objectOf(list->m_firstObject)));
    }
    return loaded;
}

// The program's own pass types, listed before the engine's.
constinit PSceneRenderPassType g_programTypes[2] = {{"ZT_ProgramFirst", false}, {"ZT_ProgramSecond", false}};

void registerProgramTypes()
{
    for (PSceneRenderPassType& type : g_programTypes)
        PSceneRenderPassType::registerEntry(&type);
}

} // namespace

TEST(EffectVariantLookup, StartNumbersThePassTypesAndLoadedVariantsBuildTheirTablesFromIt)
{
    setProgramSceneRenderPassTypes(&registerProgramTypes);
    constructStaticEngineObjects();
    ASSERT_EQ(initializeEngine(), Result::Ok);
    // List order: "NULL", "Opaque", the text renderer's seven, then the program's, newest first.
    EXPECT_EQ(g_sceneRenderPassTypeNull.m_index, 0);
    EXPECT_EQ(g_sceneRenderPassTypeOpaque.m_index, 1);
    EXPECT_EQ(g_programTypes[1].m_index, 9);
    EXPECT_EQ(g_programTypes[0].m_index, 10);
    EXPECT_EQ(PEffectVariant::getSceneRenderPassTypeCount(), 11u);

    // Before any table is built, numbering again takes types listed since.
    PSceneRenderPassType* late = PSceneRenderPassType::FindOrCreateDynamic("ZT_Late");
    ASSERT_NE(late, nullptr);
    ASSERT_EQ(PEffectVariant::initializeSceneRenderPassLookup(), Result::Ok);
    EXPECT_EQ(late->m_index, 0);
    EXPECT_EQ(g_sceneRenderPassTypeOpaque.m_index, 2);
    const uint32_t count = PEffectVariant::getSceneRenderPassTypeCount();
    EXPECT_EQ(count, 12u);

    // Two records of "Opaque": the table keeps the last; an unnumbered type is searched.
    PEffectVariant variant(nullptr);
    ASSERT_EQ(variant.m_sceneRenderPasses.resize(4), Result::Ok);
    PSceneRenderPassType* unnumbered = PSceneRenderPassType::FindOrCreateDynamic("ZT_Unnumbered");
    PSceneRenderPassType* types[] = {&g_sceneRenderPassTypeOpaque, &g_sceneRenderPassTypeNull,
                                     &g_sceneRenderPassTypeOpaque, unnumbered};
    for (uint32_t i = 0; i < 4; ++i)
        variant.m_sceneRenderPasses.m_els[i].m_passType = types[i];
    PEffectVariant bare(nullptr); // no records: an all-null table
    {
        PCluster cluster;
        const std::vector<PEffectVariant*> loaded = loadVariants({&variant, &bare}, cluster);
        ASSERT_EQ(loaded.size(), 2u);
        const PEffectVariant& built = *loaded[0];
        PSceneRenderPass* records = built.m_sceneRenderPasses.m_els;
        EXPECT_EQ(built.m_sceneRenderPassLookup.m_count, count | kArrayNotOwned);
        EXPECT_EQ(built.m_sceneRenderPassLookup.m_els[2], &records[2]);
        EXPECT_EQ(built.getSceneRenderPass(&g_sceneRenderPassTypeOpaque), &records[2]);
        EXPECT_EQ(built.findSceneRenderPass(&g_sceneRenderPassTypeOpaque), &records[0]);
        EXPECT_EQ(built.getSceneRenderPass(&g_sceneRenderPassTypeNull), &records[1]);
        EXPECT_EQ(built.getSceneRenderPass(unnumbered), &records[3]);
        EXPECT_EQ(built.getSceneRenderPass(late), nullptr);
        EXPECT_EQ(loaded[1]->m_sceneRenderPassLookup.getCount(), count);
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(loaded[1]->m_sceneRenderPassLookup.m_els[i], nullptr);

        // Now the numbering is final.
        EXPECT_EQ(PEffectVariant::initializeSceneRenderPassLookup(), Result::AlreadyExists);
        EXPECT_EQ(g_sceneRenderPassTypeOpaque.m_index, 2);
    }
    terminateEngine();

    // The stop unloaded every variant: a start after it numbers the types again.
    ASSERT_EQ(initializeEngine(), Result::Ok);
    EXPECT_EQ(PEffectVariant::getSceneRenderPassTypeCount(), 11u);
    EXPECT_EQ(g_sceneRenderPassTypeOpaque.m_index, 1);
    terminateEngine();
}
