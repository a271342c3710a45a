#include <gtest/gtest.h>

#include "engine/framework/application.h"
#include "engine/framework/application_viewport.h"

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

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
        if (m_renderer)
            rendered = m_renderer->getViewport();
        return result;
    }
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
    const Case cases[] = {
        {2.0f, {0, 0, 800, 800}, {0, 200, 800, 400}},
        {2.0f, {0, 0, 1600, 400}, {400, 0, 800, 400}},
        {16.0f / 9.0f, {0, 0, 800, 800}, {0, 175, 800, 449}},
        {1.0f, {3, 4, 50, 70}, {3, 4, 50, 70}},
    };
    PApplication app;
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
    CountingViewport viewport(&app);
    EXPECT_EQ(viewport.getWidth(), 720);
    EXPECT_EQ(viewport.getHeight(), 480);
    EXPECT_EQ(viewport.getAspectRatio(), 1.0f);
    ASSERT_EQ(viewport.fit(10, 20, 100, 50), 0u);
    ASSERT_EQ(viewport.render(), 0u);
    EXPECT_EQ(viewport.rendered.m_x, 10);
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
