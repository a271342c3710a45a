/*
 * Holds pictures of two rooms in surfaces and plays a timed change between them. Start sets the
 * kind and length, the captures fill the two image slots, and each Step draws at most one image
 * into the destination rectangle before it advances. The last Step gives the surfaces back and
 * resets the state; an index of -1 marks an empty slot.
 */
#include "app/rooms/transition_renderer.h"

#include <cmath>

#include "app/drawing/surface_manager.h"
#include "engine/rendering/gl/texture_gl.h"

namespace shell {

namespace {

constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

} // namespace

void TransitionRenderer::Start(int32_t kind, int32_t stepCount)
{
    m_step = 0;
    m_stepCount = stepCount;
    m_kind = kind;
    m_active = 1;
}

int32_t TransitionRenderer::capture(Vudad::PRendering::PTexture2D* texture)
{
    const float width = static_cast<float>(texture->m_width);
    const float height = static_cast<float>(texture->m_height);
    const int32_t surface = m_surfaces->AcquireSurface(static_cast<int32_t>(texture->m_width),
                                                       static_cast<int32_t>(texture->m_height));
    if (surface < 0)
        return surface; // drawing now would land in the window
    m_surfaces->SetTarget(surface);
    m_surfaces->DrawTexturedQuad({texture, 0.0f, 0.0f, width, height, 0.0f, 0.0f, 1.0f, 1.0f, kWhite});
    m_surfaces->ResetTarget();
    return surface;
}

void TransitionRenderer::CaptureOldImage(Vudad::PRendering::PTexture2D* texture)
{
    m_oldImage = capture(texture);
}

void TransitionRenderer::CaptureNewImage(Vudad::PRendering::PTexture2D* texture)
{
    m_newImage = capture(texture);
}

void TransitionRenderer::SetDestination(float x, float y, float width, float height)
{
    m_destination[0] = x;
    m_destination[1] = y;
    m_destination[2] = width;
    m_destination[3] = height;
}

float TransitionRenderer::FadeAlpha(int32_t step, int32_t stepCount)
{
    // With 40 steps, step 0 gives 1, step 10 gives 0.5, step 20 gives 0 and step 39 gives 0.95. A
    // count of 0 would divide by zero, so Step checks for it first.
    return std::fabs(static_cast<float>(stepCount - 2 * step) / static_cast<float>(stepCount));
}

// The old image fades out over the first half, the new one in over the second.
bool TransitionRenderer::Step()
{
    if (m_active && m_kind == kFade && m_stepCount > 0) {
        const float t = FadeAlpha(m_step, m_stepCount);
        // The half is a float so that odd counts split cleanly: of 5 steps, 0 to 2 show the old
        // image and 3 and 4 the new.
        const int32_t image = m_step < m_stepCount * 0.5f ? m_oldImage : m_newImage;
        if (image >= 0) {
            const float colour[4] = {1.0f, 1.0f, 1.0f, t};
            m_surfaces->DrawTexturedQuad({m_surfaces->GetSurfaceTexture(image), m_destination[0], m_destination[1],
                                          m_destination[2], m_destination[3], 0.0f, 0.0f, 1.0f, 1.0f, colour});
        }
    }
    // Counts even when nothing was drawn, so other kinds last just as long; a count of 0 or 1 ends
    // on the first call.
    if (++m_step < m_stepCount)
        return false;
    ReleaseImages();
    m_step = 0;
    m_stepCount = 0;
    m_active = 0;
    m_kind = 0;
    return true;
}

void TransitionRenderer::ReleaseImages()
{
    for (int32_t* image : {&m_oldImage, &m_newImage}) {
        if (*image >= 0 && m_surfaces)
            m_surfaces->ReleaseSurface(*image);
        *image = -1;
    }
}

} // namespace shell
