/*
 * Checks level-of-detail groups without drawing anything: default values, the named metric and
 * blend entries, switching a group on and off, its world matrix, and copying. The fixture wires
 * two levels to two mesh instances, one with bounds and one without, and leaves a null slot ahead
 * of the first. The tests then change the group or its instances and look at the pointers and
 * state words that result. One test also drives the group from a Lua script.
 */
#include "engine/extras/camera.h"
#include "engine/extras/lod_group.h"
#include "engine/rendering/mesh_instance.h"
#include "tests/engine/extras/extras_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Vudad;
using namespace Vudad::PLOD;
using Vudad::PRendering::PMeshInstance;
using Vudad::PRendering::PMeshInstanceBounds;

namespace {

// The script state and the setGlobal() helper come from the base class.
class LODGroups : public ExtrasTest::StartedScripts
{
protected:
    // Two levels: the first with a null pointer and an instance with bounds, the second with an
    // instance without bounds.
    void SetUp() override
    {
        ASSERT_EQ(group.m_levels.resize(2), Result::Ok);
        // Instance and bounds point at each other. The bounds' pointer back is what disabling a
        // group clears, so the tests watch it.
        near.m_bounds = &bounds;
        bounds.m_meshInstance = &near;
        ASSERT_EQ(group.m_levels.m_els[0].m_meshInstances.resize(2), Result::Ok);
        // Slot 0 keeps the null left by the resize, so code that walks the instances has to step
        // over it.
        group.m_levels.m_els[0].m_meshInstances.getStorage()[1] = &near;
        ASSERT_EQ(group.m_levels.m_els[1].m_meshInstances.resize(1), Result::Ok);
        group.m_levels.m_els[1].m_meshInstances.getStorage()[0] = &far;
    }
    // Reads the first state of each level, in level order. A level starts out with one state, so
    // index 0 exists.
    std::vector<uint32_t> stateWords() const
    {
        std::vector<uint32_t> words;
        for (uint32_t i = 0; i < group.m_levels.getCount(); ++i)
            words.push_back(group.m_levels.m_els[i].m_levelStates.getStorage()[0].m_state);
        return words;
    }

    // The group holds plain pointers to these instances. It is declared last and so destroyed
    // first, while they still exist.
    PMeshInstance near{nullptr}, far{nullptr};
    PMeshInstanceBounds bounds;
    PLODGroup group;
};

// Collects the names by following the entries' own links, so the result also shows the order of
// the list, which the tests compare.
template <typename T>
std::vector<std::string> names()
{
    std::vector<std::string> list;
    for (T* entry = T::getFirst(); entry; entry = entry->getNext())
        list.push_back(entry->getName());
    return list;
}

} // namespace

TEST_F(LODGroups, ANewGroupAndLevelHoldTheirDefaults)
{
    PLODGroup fresh;
    for (int i = 0; i < 3; ++i) {
        // The largest float as minimum and its negative as maximum make an inverted, empty box:
        // the first point merged into it replaces both.
        EXPECT_EQ(fresh.m_minBounds[i], 3.4028235e38f);
        EXPECT_EQ(fresh.m_maxBounds[i], -3.4028235e38f);
    }
    EXPECT_EQ(fresh.m_blendRange, 1.0f);
    EXPECT_EQ(fresh.m_shaderLODLevelDistance, 1000.0f);
    EXPECT_STREQ(fresh.m_lodMetricType->getName(), "DistanceToBoundBox");
    EXPECT_STREQ(fresh.m_lodBlendType->getName(), "Time");
    EXPECT_EQ(fresh.m_levels.getCount(), 0u);
    EXPECT_TRUE(fresh.m_isEnabled);
    // With no levels there is no instance to take a matrix from, so the result is null.
    EXPECT_EQ(fresh.getLocalToWorldMatrix(), nullptr);

    PLODLevel level;
    EXPECT_EQ(level.m_minimumThreshold, 0.0f);
    EXPECT_EQ(level.m_maximumThreshold, 10000.0f);
    ASSERT_EQ(level.m_levelStates.getCount(), 1u);
    const PLODLevelState& state = level.m_levelStates.getStorage()[0];
    EXPECT_EQ(state.m_blendWeight, 1.0f);
    EXPECT_EQ(state.m_blendProgress, 0.0f);
    EXPECT_EQ(state.m_state, 4u);
}

TEST_F(LODGroups, TheMetricAndBlendValuesAreListedAndFoundByExactName)
{
    EXPECT_EQ(names<PLODMetricType>(), (std::vector<std::string>{"ScreenSize", "DistanceToBoundBox", "DistanceToNode"}));
    EXPECT_EQ(names<PLODBlendType>(), (std::vector<std::string>{"Time", "Distance"}));
    // The result is compared by address: the lookup gives back the global entry itself.
    EXPECT_EQ(PLODMetricType::find("DistanceToNode"), &g_lodMetricDistanceToNode);
    EXPECT_EQ(PLODMetricType::find("distancetonode"), nullptr);
    EXPECT_EQ(PLODMetricType::find("screensize"), nullptr);
    // A virtual table, the name and the next entry: 24 bytes natively (12 with 4-byte words).
    EXPECT_EQ(sizeof(PLODMetricType), 24u);
    EXPECT_EQ(sizeof(PLODBlendType), 24u);
    EXPECT_EQ(PLODBlendType::find(nullptr), nullptr);
}

TEST_F(LODGroups, DisablingDetachesTheBoundsAndEnablingResetsOnlyTheStates)
{
    // The 7 is a marker. Enabling a group that is already enabled must leave it alone, whereas a
    // real change from disabled to enabled puts it back to 4.
    group.m_levels.m_els[1].m_levelStates.getStorage()[0].m_state = 7;
    group.setIsEnabled(true); // already enabled
    EXPECT_EQ(stateWords(), (std::vector<uint32_t>{4, 7}));

    group.setIsEnabled(false);
    EXPECT_FALSE(group.m_isEnabled);
    EXPECT_EQ(bounds.m_meshInstance, nullptr);
    // The pointer is put back by hand so that a second disable would be noticed if it did any
    // work.
    bounds.m_meshInstance = &near;
    group.setIsEnabled(false); // already disabled
    EXPECT_EQ(bounds.m_meshInstance, &near);

    bounds.m_meshInstance = nullptr;
    group.setIsEnabled(true);
    EXPECT_TRUE(group.m_isEnabled);
    EXPECT_EQ(stateWords(), (std::vector<uint32_t>{4, 4}));
    // Enabling does not attach the bounds again: the pointer cleared above stays null.
    EXPECT_EQ(bounds.m_meshInstance, nullptr);
}

TEST_F(LODGroups, TheWorldMatrixIsTheFirstInstancesEvenWhenItHasNone)
{
    PWorldMatrix farPlacement;
    far.m_localToWorldMatrix = &farPlacement;
    // The null slot is skipped, but an instance without a matrix ends the search, so the other
    // instance's matrix is not used in its place.
    EXPECT_EQ(group.getLocalToWorldMatrix(), nullptr); // near comes first and has none
    PWorldMatrix nearPlacement;
    near.m_localToWorldMatrix = &nearPlacement;
    EXPECT_EQ(group.getLocalToWorldMatrix(), &nearPlacement);
    // With both slots of the first level null, the search moves on to the second level.
    group.m_levels.m_els[0].m_meshInstances.getStorage()[1] = nullptr;
    EXPECT_EQ(group.getLocalToWorldMatrix(), &farPlacement);

    setGlobal("group", &group);
    // An empty string from run() means the script raised no error. The script works on this very
    // object, so its call to disable the group shows up in the C++ member below.
    ASSERT_EQ(lua.run("found = group:getLocalToWorldMatrix() ~= nil\n"
                      "group:setIsEnabled(false)\n"),
              "");
    lua_getglobal(lua.L, "found");
    EXPECT_TRUE(lua_toboolean(lua.L, -1));
    EXPECT_FALSE(group.m_isEnabled);
}

TEST_F(LODGroups, CopiesHoldLevelsAndInstanceListsOfTheirOwn)
{
    PLODGroup copy = group;
    ASSERT_EQ(copy.m_levels.getCount(), 2u);
    // The copy is deep for the arrays and shallow for the instances: the storage addresses differ,
    // while the entries name the same objects.
    EXPECT_NE(copy.m_levels.m_els, group.m_levels.m_els);
    const PSharray<PMeshInstance*>& instances = copy.m_levels.m_els[0].m_meshInstances;
    ASSERT_EQ(instances.getCount(), 2u);
    EXPECT_NE(instances.getStorage(), group.m_levels.m_els[0].m_meshInstances.getStorage());
    EXPECT_EQ(instances.getStorage()[1], &near);
    EXPECT_EQ(copy.m_levels.m_els[1].m_levelStates.getStorage()[0].m_state, 4u);

    // Resizing through the member keeps the first levels and makes the rest new.
    group.m_levels.m_els[0].m_minimumThreshold = 5;
    // Resizing may move the levels, so they are reached through the member again afterwards and
    // not through an older pointer.
    ASSERT_EQ(group.m_levels.resize(3), Result::Ok);
    EXPECT_EQ(group.m_levels.m_els[0].m_minimumThreshold, 5.0f);
    EXPECT_EQ(group.m_levels.m_els[2].m_maximumThreshold, 10000.0f);
}
