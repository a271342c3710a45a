#include "engine/framework/application_viewport.h"

#include "engine/framework/application.h"

namespace Vudad::PFramework {

PApplicationViewport::PApplicationViewport(PApplication* application)
    : m_sceneContext(application ? &application->getSceneContext() : nullptr),
      m_renderer(application ? &application->getRenderer() : nullptr)
{
    if (application) {
        m_width = application->getOptions().m_width;
        m_height = application->getOptions().m_height;
    }
}

PResult PApplicationViewport::render()
{
    PApplication* application = PApplication::getApplication();
    if (!application || !m_renderer)
        return Result::NotInitialized;
    const int windowHeight = application->getOptions().m_height;
    return m_renderer->setViewport(m_x, windowHeight - m_y - m_height, m_width, m_height);
}

PResult PApplicationViewport::fit(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    PResult cleared = Result::Ok;
    if (m_aspectRatio != 1.0f) {
        // The bars around the fitted rectangle must not keep old pixels.
        cleared = m_renderer ? m_renderer->setClearColor(0.75f, 0.85f, 0.95f, 1.0f) : Result::NotInitialized;
        if (cleared == Result::Ok)
            cleared = m_renderer->beginScene(PRendering::ClearColor | PRendering::ClearDepth);
        if (cleared == Result::Ok)
            cleared = m_renderer->endScene();
        if (cleared == Result::Ok) {
            // In double, as the float ratio widened: 800 / (16/9 as float) must truncate to 449.
            const double aspect = m_aspectRatio;
            const uint32_t fitHeight = static_cast<uint32_t>(width / aspect);
            const uint32_t fitWidth = static_cast<uint32_t>(height * aspect);
            if (fitHeight < height) {
                y += static_cast<uint32_t>((height - fitHeight) * 0.5);
                height = fitHeight;
            } else {
                x += static_cast<uint32_t>((width - fitWidth) * 0.5);
                width = fitWidth;
            }
        }
    }
    if (cleared == Result::Ok) {
        m_x = static_cast<int>(x);
        m_y = static_cast<int>(y);
        m_width = static_cast<int>(width);
        m_height = static_cast<int>(height);
    }
    const PResult resizedResult = resized();
    return cleared != Result::Ok ? cleared : resizedResult;
}

} // namespace Vudad::PFramework
