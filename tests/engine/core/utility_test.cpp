/*
 * Checks the list that PUtility objects form simply by existing: construction links a module in by
 * priority, destruction takes it out, and getFirst with next walks it. The list is shared by the
 * whole process, so the expected contents hold only while no other module is alive.
 */
#include "engine/core/utility.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace Vudad;

namespace {

std::vector<std::string> listedModules()
{
    std::vector<std::string> names;
    for (PUtility* module = PUtility::getFirst(); module; module = module->next)
        names.push_back(module->name);
    return names;
}

} // namespace

TEST(Utility, ModulesOfEqualPriorityAreListedNewestFirstAndLowerPrioritiesLead)
{
    {
        // Declarators are constructed from left to right, so Text is the oldest and ends up last.
        PUtility text("Text", 255), sprite("Sprite", 255), scene("Scene", 255),
            serialization("Serialization", 255), geometry("Geometry", 255), rendering("Rendering", 255),
            lod("LOD", 255), dynamicGeometry("DynamicGeometry", 255), scripting("Scripting", 255);
        const std::vector<std::string> expected = {"Scripting", "DynamicGeometry", "LOD",
                                                   "Rendering", "Geometry",        "Serialization",
                                                   "Scene",     "Sprite",          "Text"};
        EXPECT_EQ(listedModules(), expected);
        EXPECT_EQ(scripting.initialize(), Result::Ok);
        EXPECT_EQ(scripting.terminate(), Result::Ok);

        // 10 goes ahead of all the 255s; 100 then lands between them, at index 1.
        PUtility urgent("Urgent", 10);
        EXPECT_EQ(listedModules().front(), "Urgent");
        PUtility middle("Middle", 100);
        EXPECT_EQ(listedModules()[1], "Middle");
        EXPECT_EQ(listedModules().back(), "Text");
    }
    EXPECT_EQ(PUtility::getFirst(), nullptr);
}

TEST(Utility, ADestroyedModuleLeavesTheListWhereverItIs)
{
    PUtility first("First", 255);
    // The optional lets the middle module go before its neighbours, which plain locals, destroyed
    // in reverse order, would not allow.
    std::optional<PUtility> middle(std::in_place, "Middle", 255);
    PUtility last("Last", 255);
    const std::vector<std::string> all = {"Last", "Middle", "First"};
    EXPECT_EQ(listedModules(), all);
    middle.reset();
    const std::vector<std::string> rest = {"Last", "First"};
    EXPECT_EQ(listedModules(), rest);
}
