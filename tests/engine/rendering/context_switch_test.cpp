#include "engine/rendering/context_switch.h"

#include <gtest/gtest.h>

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
