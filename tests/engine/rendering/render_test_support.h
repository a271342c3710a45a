#pragma once

#include <gtest/gtest.h>

#include "engine/core/memory.h"
#include "engine/core/render_context_lock.h"
#include "engine/core/namespace.h"
#include "engine/rendering/gl/gl_classes.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/light.h"
#include "engine/rendering/utility_rendering.h"
#include "engine/rendering/render_thread.h"
#include "engine/rendering/renderer.h"

namespace vtest {

// Shadow casters build their sampler state through the back end's class, which needs its
// descriptor and the back end's classes handed over.
inline void prepareShadowCasters()
{
    using namespace Vudad;
    using namespace Vudad::PRendering;
    for (auto construct : {&constructClassDescriptor<PBase>, &constructClassDescriptor<PClassDescriptor>,
                           &constructClassDescriptor<PNamespace>, &constructClassDescriptor<PSamplerStateBase>,
                           &constructClassDescriptor<PSamplerStateGL>, &constructClassDescriptor<PSamplerState>})
        construct();
    PUtilityRendering::setBackEndClasses(glBackEndClasses());
}

// The built-in light and shadow caster types, listed as the start-up table lists them while
// this lives.
struct ListedLightTypes
{
    ListedLightTypes()
    {
        Vudad::PRendering::registerLightTypes();
        Vudad::PRendering::registerShadowCasterTypes();
    }
    ~ListedLightTypes()
    {
        using namespace Vudad::PRendering;
        for (PLightType* type : {&g_lightTypePoint, &g_lightTypeDirectional, &g_lightTypeAmbient, &g_lightTypeSpot})
            PLightType::removeFromList(type);
        for (PShadowCasterType* type : {&g_shadowCasterTypeNone, &g_shadowCasterTypePCF, &g_shadowCasterTypeCascaded,
                                        &g_shadowCasterTypeCombinedCascaded})
            PShadowCasterType::removeFromList(type);
    }
};

// The render thread running without a graphics device (it then runs only callbacks and the frame
// signal), and a renderer over the framework's block: 1 MiB of data, 512 KiB of commands.
class RendererTest : public ::testing::Test
{
protected:
    static constexpr uint32_t kMemorySize = 0x180000;
    static constexpr uint32_t kDataBytes = 0x100000;
    static constexpr uint32_t kCommandBytes = 0x80000;

    void SetUp() override
    {
        ASSERT_EQ(Vudad::initializeRenderMutex(), 0u);
        ASSERT_EQ(Vudad::PRendering::PRenderThread::getInstance().initialize(), 0u);
        memory = static_cast<uint8_t*>(Vudad::engineAllocate(kMemorySize, 16));
        ASSERT_EQ(renderer.initialize(memory, kDataBytes, kCommandBytes), 0u);
    }
    void TearDown() override
    {
        Vudad::PRendering::PRenderThread::getInstance().terminate();
        renderer.terminate();
        Vudad::engineFree(memory);
    }

    Vudad::PRendering::PSceneContext sceneContext;
    Vudad::PRendering::PRenderer renderer{&sceneContext};
    uint8_t* memory = nullptr;
};

} // namespace vtest
