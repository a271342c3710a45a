/*
 * Checks the global list of scene render pass types: the order of its entries, what happens to a
 * name that is already taken, and how resolving an unknown name adds a type. Each test starts with
 * the two engine types listed and must leave the list without them, since the list outlives the
 * fixture.
 */
#include "engine/core/log.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

// Follows the list from its head. New entries go in at the head, so the names come out in reverse
// order of registration.
std::vector<std::string> listedNames()
{
    std::vector<std::string> names;
    for (PSceneRenderPassType* type = PSceneRenderPassType::getFirst(); type; type = type->getNext())
        names.emplace_back(type->m_name);
    return names;
}

// The engine's two pass types listed as the start-up table lists them; nothing else.
class SceneRenderPassType : public testing::Test
{
protected:
    void SetUp() override { registerEngineSceneRenderPassTypes(); }
    void TearDown() override
    {
        // Types created by name during a test are released here; the two engine types are static
        // objects and are only unlinked.
        PSceneRenderPassType::releaseDynamicEntries();
        for (PSceneRenderPassType* type : {&g_sceneRenderPassTypeOpaque, &g_sceneRenderPassTypeNull})
            PSceneRenderPassType::removeFromList(type);
    }
};

} // namespace

TEST_F(SceneRenderPassType, TheEnginesTypesAreConstantRecordsListedOpaqueFirst)
{
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"NULL", "Opaque"}));
    for (PSceneRenderPassType* type : {&g_sceneRenderPassTypeOpaque, &g_sceneRenderPassTypeNull}) {
        EXPECT_EQ(type->m_dynamic, 0);
        EXPECT_EQ(type->m_index, -1);
    }
    EXPECT_EQ(sizeof(PSceneRenderPassType), 24u); // two 8-byte pointers, the flag and the index
    EXPECT_EQ(PSceneRenderPassType::find("Opaque"), &g_sceneRenderPassTypeOpaque);
    // Names are compared with regard to case.
    EXPECT_EQ(PSceneRenderPassType::find("opaque"), nullptr);
}

TEST_F(SceneRenderPassType, AStaticTypeOfATakenNameStaysOutAndItsEndChangesNothing)
{
    {
        PSceneRenderPassType twin("Opaque", false);
        EXPECT_FALSE(PSceneRenderPassType::registerEntry(&twin));
        // The refused twin was not linked, so its destruction at the end of this block must leave
        // the listed type of the same name in place.
        EXPECT_EQ(twin.m_next, nullptr);
        EXPECT_EQ(PSceneRenderPassType::find("Opaque"), &g_sceneRenderPassTypeOpaque);
    }
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"NULL", "Opaque"}));
}

TEST_F(SceneRenderPassType, TheDescriptorCreatesTypesForUnknownNamesButNotForOverlongOnes)
{
    vtest::LogCapture log;
    PType* type = getType<PSceneRenderPassType>();
    ASSERT_NE(type->getNamedSemanticView(), nullptr);
    EXPECT_STREQ(type->m_name, "PSceneRenderPassType");
    EXPECT_EQ(type->getSize(), 24u);

    void* slot = nullptr;
    // The size counts the terminator: seven letters and the zero make 8, and the 64 letters
    // further down make 65.
    ASSERT_EQ(type->resolveReference(&slot, "Shimmer", 8, nullptr), Result::Ok);
    auto* created = static_cast<PSceneRenderPassType*>(slot);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->m_dynamic, 1);
    EXPECT_EQ(created->m_index, -1);
    EXPECT_EQ(PSceneRenderPassType::getFirst(), created);
    // Creating the type logs one line, so the refusal below brings the second.
    EXPECT_EQ(log.lines.size(), 1u);

    const std::string longName(64, 'x');
    // Any non-null value will do here; it shows that the failing call clears the slot itself.
    slot = &slot;
    EXPECT_EQ(type->resolveReference(&slot, longName.c_str(), 65, nullptr), Result::NotFound);
    EXPECT_EQ(slot, nullptr);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines.back().first, MessageError);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Shimmer", "NULL", "Opaque"}));
}
