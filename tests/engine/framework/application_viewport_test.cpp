/*
 * Checks how a viewport fits an aspect ratio into a rectangle, how it hands that rectangle to the
 * renderer, and how the application registers itself for the process. The viewports are built over
 * a bare PApplication whose renderer gets its memory from RendererRings, so no window is opened.
 * The application must be built first and outlive both the rings and the viewports that refer to
 * it.
 */
#include <array>
#include <memory>

#include <gtest/gtest.h>

#include "engine/framework/application.h"
#include "engine/framework/application_viewport.h"

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

// Counts the resized() notifications and, after the base class has rendered, copies the renderer's
// viewport so that a test can see which rectangle was really set.
struct CountingViewport : PApplicationViewport
{
    using PApplicationViewport::PApplicationViewport;
    int resizedCount = 0;
    PRendering::PViewportRect rendered;
    PResult resized() override
    {
        ++resizedCount;
        return Result::Ok;
    }
    PResult render() override
    {
        const PResult result = PApplicationViewport::render();
        // Without an application there may be no renderer to ask; the result of the base class is
        // still passed on.
        if (m_renderer)
            rendered = m_renderer->getViewport();
        return result;
    }
};

// The application's renderer over rings of its own, as the framework's start-up gives it; nothing
// is submitted, so no render thread is needed.
struct RendererRings
{
    explicit RendererRings(PApplication& app) : renderer(app.getRenderer())
    {
        // The two sizes, 0x100000 and 0x80000, add up to exactly the 0x180000 bytes of memory.
        EXPECT_EQ(renderer.initialize(memory.data(), 0x100000, 0x80000), 0u);
    }
    // Runs before the memory member goes away, so the renderer lets go of the rings while they
    // still exist.
    ~RendererRings() { renderer.terminate(); }

    PRendering::PRenderer& renderer;
    alignas(16) std::array<uint8_t, 0x180000> memory;
};

} // namespace

TEST(ApplicationViewport, FitsTheAspectRatioByLetterboxOrPillarbox)
{
    struct Case
    {
        float aspect;
        uint32_t in[4];
        int out[4];
    };
    // At aspect 2 a width of 800 needs a height of 400, centred at (800 - 400) / 2 = 200. For 16:9
    // the float quotient is cut to 449 rather than 450, and (800 - 449) / 2 gives 175. An aspect
    // of 1 means no fitting: 50x70 stays as it is.
    const Case cases[] = {
        {2.0f, {0, 0, 800, 800}, {0, 200, 800, 400}},
        {2.0f, {0, 0, 1600, 400}, {400, 0, 800, 400}},
        {16.0f / 9.0f, {0, 0, 800, 800}, {0, 175, 800, 449}},
        {1.0f, {3, 4, 50, 70}, {3, 4, 50, 70}},
    };
    PApplication app;
    // On the heap, since the rings take 1.5 MB. Declared after app, so they are destroyed first.
    auto rings = std::make_unique<RendererRings>(app);
    for (const Case& c : cases) {
        CountingViewport viewport(&app);
        viewport.setAspectRatio(c.aspect);
        EXPECT_EQ(viewport.fit(c.in[0], c.in[1], c.in[2], c.in[3]), 0u);
        EXPECT_EQ(viewport.getX(), c.out[0]) << c.aspect;
        EXPECT_EQ(viewport.getY(), c.out[1]) << c.aspect;
        EXPECT_EQ(viewport.getWidth(), c.out[2]) << c.aspect;
        EXPECT_EQ(viewport.getHeight(), c.out[3]) << c.aspect;
        EXPECT_EQ(viewport.resizedCount, 1);
    }
}

TEST(ApplicationViewport, StartsAsTheWholeWindowAndRendersWithYUp)
{
    PApplication app;
    app.getOptions().m_width = 720;
    app.getOptions().m_height = 480;
    auto rings = std::make_unique<RendererRings>(app);
    CountingViewport viewport(&app);
    EXPECT_EQ(viewport.getWidth(), 720);
    EXPECT_EQ(viewport.getHeight(), 480);
    EXPECT_EQ(viewport.getAspectRatio(), 1.0f);
    ASSERT_EQ(viewport.fit(10, 20, 100, 50), 0u);
    ASSERT_EQ(viewport.render(), 0u);
    EXPECT_EQ(viewport.rendered.m_x, 10);
    // The viewport counts y from the top and the renderer from the bottom: 480 - 20 - 50 = 410.
    EXPECT_EQ(viewport.rendered.m_y, 410);
    EXPECT_EQ(viewport.rendered.m_width, 100);
    EXPECT_EQ(viewport.rendered.m_height, 50);
}

TEST(ApplicationViewport, RenderingWithoutAnApplicationFails)
{
    CountingViewport viewport(nullptr);
    EXPECT_EQ(viewport.render(), 21u);
}

TEST(Application, TheLastConstructedApplicationIsTheProcesssOne)
{
    // Holds only if every application made earlier in this process has already been destroyed.
    EXPECT_EQ(PApplication::getApplication(), nullptr);
    {
        PApplication app;
        EXPECT_EQ(PApplication::getApplication(), &app);
        EXPECT_STREQ(app.getApplicationName(), "VudadFrameworkApplication");
        EXPECT_EQ(app.getOptions().m_width, 1920);
        app.setWindowSize(640, 480);
        EXPECT_EQ(app.getOptions().m_width, 640);
        EXPECT_EQ(app.getOptions().m_height, 480);
    }
    EXPECT_EQ(PApplication::getApplication(), nullptr);
}
