#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/rendering/render_device.h"
#include "engine/rendering/renderer.h"

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

std::vector<std::string> g_deviceCalls;

const PRenderDeviceHooks kRecordingDevice = {
    [](int x, int y, int width, int height) -> PResult {
        g_deviceCalls.push_back("viewport " + std::to_string(x) + " " + std::to_string(y) + " " +
                                std::to_string(width) + " " + std::to_string(height));
        return Result::Ok;
    },
    [](uint32_t flags, const float color[4]) -> PResult {
        g_deviceCalls.push_back("clear " + std::to_string(flags) + " " + std::to_string(color[1]));
        return Result::Ok;
    },
    []() -> PResult {
        g_deviceCalls.push_back("present");
        return Result::Ok;
    },
};

struct RendererTest : ::testing::Test
{
    void SetUp() override
    {
        g_deviceCalls.clear();
        setRenderDeviceHooks(&kRecordingDevice);
    }
    void TearDown() override { setRenderDeviceHooks(nullptr); }

    PRenderFrameParameters parameters;
    PRenderer renderer{&parameters};
};

} // namespace

TEST_F(RendererTest, CommandsReachTheDeviceInOrder)
{
    char memory[64];
    EXPECT_EQ(renderer.initialize(memory, 32, 32), 0u);
    EXPECT_EQ(renderer.setViewport(1, 2, 30, 40), 0u);
    EXPECT_EQ(renderer.getViewport().m_width, 30);
    EXPECT_EQ(renderer.setClearColor(0.0f, 0.5f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(renderer.beginScene(ClearColor | ClearDepth), 0u);
    EXPECT_EQ(renderer.endScene(), 0u);
    EXPECT_EQ(renderer.present(), 0u);
    EXPECT_EQ(renderer.submit(), 0u);
    EXPECT_EQ(g_deviceCalls, (std::vector<std::string>{"viewport 1 2 30 40", "clear 3 0.500000", "present"}));
    EXPECT_EQ(renderer.getPresentedFrameCount(), 1u);
    EXPECT_EQ(renderer.getFrameParameters(), &parameters);
}

TEST_F(RendererTest, ScenesNestNeverAndPresentWaitsForTheirEnd)
{
    EXPECT_EQ(renderer.endScene(), 22u);
    EXPECT_EQ(renderer.beginScene(0), 0u);
    EXPECT_EQ(renderer.beginScene(ClearColor), 22u);
    EXPECT_EQ(renderer.present(), 22u);
    EXPECT_EQ(renderer.endScene(), 0u);
    EXPECT_EQ(renderer.present(), 0u);
    EXPECT_EQ(g_deviceCalls, (std::vector<std::string>{"present"}));
}

TEST_F(RendererTest, WithoutADeviceOnlyTheStateChanges)
{
    setRenderDeviceHooks(nullptr);
    EXPECT_EQ(renderer.initialize(nullptr, 0, 0), 1u);
    EXPECT_EQ(renderer.setViewport(0, 0, 8, 8), 0u);
    EXPECT_EQ(renderer.beginScene(ClearColor), 0u);
    EXPECT_EQ(renderer.endScene(), 0u);
    EXPECT_EQ(renderer.present(), 0u);
    EXPECT_TRUE(g_deviceCalls.empty());
    EXPECT_EQ(renderer.getViewport().m_height, 8);
}
