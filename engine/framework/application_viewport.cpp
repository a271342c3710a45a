#include "engine/framework/application_viewport.h"

#include "engine/core/reflection.h"
#include "engine/framework/application.h"
#include "engine/framework/application_classes.h"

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

namespace Vudad {

// A viewport built through its descriptor covers PApplication's default object. The image
// of an abstract class was never constructed, so it is no application to read from: unless
// a default object was set for the class, there is none.
template <>
struct PClassHooks<PFramework::PApplicationViewport>
{
    static bool construct(void* memory)
    {
        PClassDescriptor* applicationClass = getClassDescriptor<PFramework::PApplication>();
        PBase* application = applicationClass->isAbstract() ? applicationClass->m_defaultObjectOverride
                                                            : applicationClass->getDefaultObject();
        if (!application)
            return false;
        using PFramework::PApplication;
        if (memory)
            new (memory) PFramework::PApplicationViewport(PReflection::fromHandle<PApplication>(application));
        return true;
    }
};

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::PFramework::PApplicationViewport, Vudad::PBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()
