#pragma once

#include <cstdint>

namespace Vudad::PRendering {
class PTexture2D;
}

namespace shell {

class SurfaceManager;

// The effect between two rooms: the old room's image and the new room's in two surfaces, drawn
// one step a frame into the window. Kind 21 fades the old image out and the new one in; any
// other kind shows the cleared window for the transition's steps.
class TransitionRenderer
{
public:
    static constexpr int32_t kFade = 21;

    explicit TransitionRenderer(SurfaceManager* surfaces) : m_surfaces(surfaces) {}
    ~TransitionRenderer() { ReleaseImages(); }
    TransitionRenderer(const TransitionRenderer&) = delete;
    TransitionRenderer& operator=(const TransitionRenderer&) = delete;

    void Start(int32_t kind, int32_t stepCount);
    bool IsActive() const { return m_active != 0; }
    bool HasNewImage() const { return m_newImage >= 0; }
    // Each copies the whole texture into a surface of its size.
    void CaptureOldImage(Vudad::PRendering::PTexture2D* texture);
    void CaptureNewImage(Vudad::PRendering::PTexture2D* texture);
    void SetDestination(float x, float y, float width, float height);
    // Draws one step; true when that was the last (the images are given back, the kind is 0).
    bool Step();
    void ReleaseImages();

    // The alpha of a fade's step: 1 at the start, 0 at the middle, 1 again at the end.
    static float FadeAlpha(int32_t step, int32_t stepCount);

    int32_t GetStep() const { return m_step; }
    int32_t GetKind() const { return m_kind; }

private:
    int32_t capture(Vudad::PRendering::PTexture2D* texture);

    SurfaceManager* m_surfaces;
    int32_t m_step = 0;
    int32_t m_stepCount = 0;
    int32_t m_kind = 0;
    uint8_t m_active = 0;
    int32_t m_newImage = -1;
    int32_t m_oldImage = -1;
    float m_destination[4] = {};
};

} // namespace shell
