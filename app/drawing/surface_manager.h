#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/drawing/shell_drawing.h"
#include "engine/core/cluster.h"
#include "engine/extras/camera.h"
#include "gml/payloads.h"

namespace Vudad::PRendering {
class PRenderTarget;
struct PRenderTargetBinding;
} // namespace Vudad::PRendering

namespace shell {

class Application;

// One GML surface: an RGBA8 texture and the render target drawing into it. A released surface
// (countdown 2 or 1) stays usable until its countdown runs out.
struct SurfaceSlot
{
    uint8_t m_free = 1;
    int32_t m_countdown = 0;
    Vudad::PRendering::PTexture2D* m_texture = nullptr; // in the manager's cluster
    std::unique_ptr<Vudad::PRendering::PRenderTarget> m_target;
    std::unique_ptr<Vudad::PRendering::PRenderTargetBinding> m_binding;
};

// A texture drawn as a scaled, tinted quad: the rectangle in engine coordinates (y upwards, x, y
// its top-left corner), the part of the texture, the blend colour (four floats).
struct TexturedQuad
{
    Vudad::PRendering::PTexture2D* m_texture;
    float m_x, m_y, m_width, m_height;
    float m_u, m_v, m_du, m_dv;
    const float* m_color;
};

// The GML surfaces: up to 32 off-screen targets, switched into and out of, recycled by exact
// size; and the textured quad that composes the frame and the room transitions. While a surface
// is the target, the scene is seen through this camera: GML pixels (0, 0) to (width, height).
// Main thread. The runtime's surface values reach it as their surface slots.
class SurfaceManager : public Vudad::PCameraOrthographic, public gml::ISurfaceSlots
{
public:
    static constexpr int32_t kSlotCount = 32;
    static constexpr uint32_t kSegmentCount = 128;

    explicit SurfaceManager(Application& application);
    ~SurfaceManager() override;
    SurfaceManager(const SurfaceManager&) = delete;
    SurfaceManager& operator=(const SurfaceManager&) = delete;

    // A surface of exactly that size, cleared: a released one taken back ("Reusing surface ..."),
    // else the lowest free slot (after one extra tick when none is). -1, with a line and nothing
    // made, when no slot is left or a side is below 1 or above the device's largest texture.
    int32_t AcquireSurface(int32_t width, int32_t height) override;
    // An in-use surface is released with countdown 2.
    void ReleaseSurface(int32_t index) override;
    // 0 x 0 for a slot not in use.
    void GetSurfaceSize(int32_t index, int32_t& width, int32_t& height) override;
    // The device's largest texture side.
    int32_t MaxSurfaceSide() override;
    // Draws into the surface from now on; nothing while another surface is the target, or for an
    // index outside 0..31 or of a free slot.
    void SetTarget(int32_t index);
    void ResetTarget(); // back to the target before; nothing when no surface is the target
    // A surface still the target when a frame's update ends stays the target of the next frame's
    // drawing, as GML keeps it: at the end it is taken off (the frame composes on its own
    // target), at the next frame's drawing it is set again, unless it was reset meanwhile.
    void CarryTargetOver();
    void TakeCarriedTarget();
    // Each frame: counts the released surfaces down, freeing those that run out.
    void Tick();
    void ResetDrawIndex() { m_drawIndex = 0; }
    void ClearSurface(int32_t index);
    void DrawTexturedQuad(const TexturedQuad& quad);
    // Loads the effect of the quads unless loaded: with the first quad, or where the first quad
    // of a composed frame would have been, on the main thread in a game frame (at construction
    // the loading thread may be loading clusters, and the cluster manager has no lock).
    void LoadMaterial();

    // The slot in use, or null (outside 0..31, free).
    const SurfaceSlot* GetSurfaceSlot(int32_t index) const;
    Vudad::PRendering::PTexture2D* GetSurfaceTexture(int32_t index) const;
    int32_t GetSurfaceWidth(int32_t index) const;
    int32_t GetSurfaceHeight(int32_t index) const;
    int32_t GetCurrentSurface() const { return m_currentSurface; }
    uint32_t GetDrawIndex() const { return m_drawIndex; }

private:
    void freeSlot(SurfaceSlot& slot);
    void prepareSegment(uint32_t index);

    Application& m_application;
    std::array<SurfaceSlot, kSlotCount> m_slots;
    Vudad::PCluster m_cluster;
    Vudad::PWorldMatrix m_transform;
    Vudad::PGeometry::PMeshSegment* m_segments = nullptr; // kSegmentCount, in m_cluster
    std::vector<uint8_t> m_segmentBuffersRequested;
    ShellMesh m_mesh; // in m_cluster
    bool m_materialLoaded = false;
    Vudad::PRendering::PSamplerState* m_sampler = nullptr; // in m_cluster, its GL object made on first use
    uint32_t m_drawIndex = 0;
    bool m_segmentWrapLogged = false;
    int32_t m_currentSurface = -1;
    int32_t m_carriedSurface = -1;
};

} // namespace shell
