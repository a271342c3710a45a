#pragma once

#include <cstdint>

#include "engine/platform/result.h"

namespace Vudad::PRendering {
class PRenderer;
struct PSceneContext;
}

namespace Vudad::PFramework {

class PApplication;

// A rectangle of the window, in window coordinates with y downward, rendered by its own operation.
class PApplicationViewport
{
public:
    // Covers the application's window; null: an empty rectangle that renders nothing.
    explicit PApplicationViewport(PApplication* application);
    virtual ~PApplicationViewport() = default;

    virtual PResult terminate() { return Result::Ok; }
    virtual PResult render(); // Result::NotInitialized without an application
    virtual PResult resized() { return Result::Ok; }

    // Stores the rectangle, fitted to the aspect ratio unless that is exactly 1: the window is
    // cleared once and the rectangle is letterboxed or pillarboxed. resized runs in every case.
    PResult fit(uint32_t x, uint32_t y, uint32_t width, uint32_t height);

    void setAspectRatio(float aspectRatio) { m_aspectRatio = aspectRatio; }
    float getAspectRatio() const { return m_aspectRatio; }
    int getX() const { return m_x; }
    int getY() const { return m_y; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

protected:
    PRendering::PSceneContext* m_sceneContext;
    PRendering::PRenderer* m_renderer;
    float m_aspectRatio = 1.0f;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
};

} // namespace Vudad::PFramework
