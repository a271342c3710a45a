#pragma once

#include <cstdint>

#include "engine/core/result.h"

namespace Vudad::PRendering {

// Per-frame values the renderer reads; the application renews them every frame.
struct PRenderFrameParameters
{
    float m_totalElapsedTime = 0.0f;
};

struct PViewportRect
{
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
};

enum PClearFlags : uint32_t
{
    ClearColor = 1,
    ClearDepth = 2,
    ClearStencil = 8
};

// For now every command runs at once on the calling thread, through the installed device
// (render_device.h), so submitting and finishing have nothing left to do.
class PRendererBase
{
public:
    PResult submit();
    void release();
};

class PRenderer : public PRendererBase
{
public:
    explicit PRenderer(PRenderFrameParameters* frameParameters) : m_frameParameters(frameParameters) {}

    // The block must stay until release; its sizes are the command buffers' (main rounded down to 16).
    PResult initialize(void* memory, uint32_t mainSize, uint32_t secondSize);
    void finish();

    // 22 while a scene is open; counts the frame.
    PResult present();
    PResult setViewport(int x, int y, int width, int height);
    const PViewportRect& getViewport() const { return m_viewport; }
    PResult setClearColor(float red, float green, float blue, float alpha);
    PResult beginScene(uint32_t clearFlags); // 22 when a scene is already open
    PResult endScene();                      // 22 when none is open

    uint32_t getPresentedFrameCount() const { return m_presentedFrames; }
    const PRenderFrameParameters* getFrameParameters() const { return m_frameParameters; }

private:
    PRenderFrameParameters* m_frameParameters;
    PViewportRect m_viewport;
    float m_clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_sceneOpen = false;
    uint32_t m_presentedFrames = 0;
};

} // namespace Vudad::PRendering
