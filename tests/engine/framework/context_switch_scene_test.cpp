// The context switches that read the scene extras (camera, level of detail) through what the
// extras hand to rendering.
#include <gtest/gtest.h>

#include "engine/extras/camera.h"
#include "engine/extras/lod_group.h"
#include "engine/extras/rendering_extras.h"
#include "engine/rendering/context_switch.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/renderer.h"

#include <cmath>

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

// Each test computes one switch value from the same small set of objects. gtest builds a new
// fixture object per test, so changes to these members do not carry over.
class SceneSwitches : public testing::Test
{
protected:
    // Must run before a value is computed, as the switches get at the camera and the level of
    // detail through this interface.
    void SetUp() override { setExtrasInterface(getRenderingExtras()); }

    // Checks that the switch succeeds and moves the cursor on by exactly one word, then returns
    // that word. Leaving drawState out stands for a draw without camera information.
    uint32_t valueOf(PContextSwitch& contextSwitch, const PParameterContext* drawState = nullptr)
    {
        // Starts at a value no test expects, so a switch that writes nothing is noticed.
        uint32_t word = 0xDEAD;
        uint32_t* cursor = &word;
        EXPECT_EQ(contextSwitch.computeValue(effect, &instance, scene, cursor, segment, drawState), Result::Ok);
        EXPECT_EQ(cursor, &word + 1);
        return word;
    }

    PEffect effect;
    PMeshInstance instance{nullptr};
    PSceneContext scene;
    PMeshSegmentContext segment;
};

} // namespace

TEST_F(SceneSwitches, AnOrthographicCameraHasAtLeastAHundredthInTheLastProjectionElement)
{
    PContextSwitchShaderOrthoCamera ortho;
    PCamera camera;
    PParameterContext draw;
    draw.m_camera = &camera;
    EXPECT_EQ(valueOf(ortho), 0u);       // no draw state
    EXPECT_EQ(valueOf(ortho, &draw), 1u); // the identity's 1.0
    // 0.01f itself still counts and 0.00999f does not. NaN gives 1, so the comparison has to be
    // "not less than 0.01", which NaN passes, rather than "at least 0.01", which it fails.
    for (auto [w, expected] : {std::pair{0.01f, 1u}, {0.0f, 0u}, {0.00999f, 0u}, {NAN, 1u}}) {
        camera.m_projectionMatrix.m_elements[15] = w;
        EXPECT_EQ(valueOf(ortho, &draw), expected) << w;
    }
}

TEST_F(SceneSwitches, TheShaderLevelIsTheGroupsCappedByTheEffectsLevels)
{
    PContextSwitchShaderLODLevel level;
    PLOD::PLODGroup group;
    PLOD::PLODLevel lodLevel;
    group.m_shaderLODLevel = 7;
    // With 3 levels the highest index is 2, so a group level of 7 is capped to 2 while 1 passes
    // through. With 0 levels the result must be 0 and not a wrapped 0 - 1.
    effect.m_numSupportedShaderLODLevels = 3;
    EXPECT_EQ(valueOf(level), 0u); // no level of detail
    instance.m_lodLevel = &lodLevel;
    EXPECT_EQ(valueOf(level), 0u); // a level without a group
    lodLevel.m_lodGroup = &group;
    EXPECT_EQ(valueOf(level), 2u);
    group.m_shaderLODLevel = 1;
    EXPECT_EQ(valueOf(level), 1u);
    effect.m_numSupportedShaderLODLevels = 0;
    EXPECT_EQ(valueOf(level), 0u);
}

TEST_F(SceneSwitches, ALevelBlendsWhileItsWeightIsBetweenTheEnds)
{
    PContextSwitchLODBlend blend;
    PLOD::PLODLevel lodLevel;
    instance.m_lodLevel = &lodLevel;
    EXPECT_EQ(valueOf(blend), 0u); // no dither texture in the scene
    // Only a non-null pointer is needed here; the switch must not read through it, as no texture
    // lies behind it.
    scene.m_ditherNoiseTexture = reinterpret_cast<PTexture2D*>(&lodLevel);
    // Both ends, 0 and 1, count as not blending. NaN equals neither end and gives 1.
    for (auto [weight, expected] : {std::pair{1.0f, 0u}, {0.0f, 0u}, {0.5f, 1u}, {NAN, 1u}}) {
        lodLevel.m_levelStates.getStorage()[0].m_blendWeight = weight;
        EXPECT_EQ(valueOf(blend), expected) << weight;
    }
    scene.m_lodBlendEntryIndex = 1; // the level has one entry: not blending
    EXPECT_EQ(valueOf(blend), 0u);
    instance.m_lodLevel = nullptr;
    // Back to a valid entry, so that the missing level alone accounts for the 0.
    scene.m_lodBlendEntryIndex = 0;
    EXPECT_EQ(valueOf(blend), 0u);
}
