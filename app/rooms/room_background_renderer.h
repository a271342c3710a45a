#pragma once

#include <cstdint>
#include <memory>

#include "app/drawing/shell_drawing.h"
#include "engine/core/cluster.h"

struct RoomBackground;
struct RoomRecord;

namespace Vudad::PRendering {
class VRAMAllocator;
}

namespace shell {

class AtlasManager;

// What the background slots draw with, installed from the application at Init.
struct RoomBackgroundContext
{
    Vudad::PRendering::PRenderer* m_renderer = nullptr; // for the quad's uploads
    ClusterManager* m_clusters = nullptr;
    AtlasManager* m_atlases = nullptr;
    Vudad::PRendering::VRAMAllocator* m_vram = nullptr;
    void (*m_ensureTargetApplied)() = nullptr;
};

// One room background slot of the room manager: follows the GML background globals of its slot
// and draws the current room's background of that slot before the instances, as one quad of
// the room's size on a tiled axis, scrolled by its speeds in pixels per frame. Set up at each
// room start, advanced once per frame, drawn once per drawn view. Main thread, except Init
// (loading thread).
class RoomBackgroundRenderer
{
public:
    RoomBackgroundRenderer();
    ~RoomBackgroundRenderer();
    RoomBackgroundRenderer(const RoomBackgroundRenderer&) = delete;
    RoomBackgroundRenderer& operator=(const RoomBackgroundRenderer&) = delete;

    // The material of "Shaders/Background.cgfx" in the renderer's own cluster, its parameters
    // and the quad's mesh.
    void Init(const RoomBackgroundContext& context);
    // Background slot of record, or no room when record is null. What the slot showed before is
    // hidden first (its atlas uses given back); a background visible at the start is shown.
    void Setup(const RoomRecord* record, int32_t slot);
    // Follows the slot's globals, showing or hiding on a change, and scrolls; once per frame.
    void Update();
    // Takes the atlas uses of the entry's background and builds its quad; a stretched
    // background takes one use and is not drawn.
    void Show();
    // Gives back exactly the uses Show took, then lets unused atlases go.
    void Hide();
    // Draws the quad built for the current entry, when visible.
    void Draw(Vudad::PRendering::PRenderer& renderer);

    int32_t GetSlot() const { return m_slot; }
    bool IsVisible() const { return m_visible != 0; }
    bool IsBuilt() const { return m_built; }
    float GetUOffset() const { return m_uOffset; }
    float GetVOffset() const { return m_vOffset; }
    float GetUMin() const { return m_uMin; }
    float GetUMax() const { return m_uMax; }
    float GetVMin() const { return m_vMin; }
    float GetVMax() const { return m_vMax; }
    // The quad's vertices as last built: x, y, u, v each.
    const float* GetQuad() const { return m_quad; }
    const Vudad::PGeometry::PMeshSegment* GetSegment() const { return m_segment; }
    Vudad::PRendering::PMaterial* GetMaterial() const { return m_mesh ? m_mesh->material() : nullptr; }

private:
    // The uses Show took: of which atlas, and how many.
    struct HeldUses
    {
        int32_t m_atlas = -1;
        int32_t m_count = 0;
    };

    void buildQuad(float width, float height, float uEnd, float vEnd);

    int32_t m_slot = -1;
    uint8_t m_visible = 0;
    Vudad::PCluster m_cluster;
    const RoomBackground* m_entry = nullptr;
    float m_uOffset = 0.0f;
    float m_vOffset = 0.0f;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_uMin = 0.0f;
    float m_uMax = 0.0f;
    float m_vMin = 0.0f;
    float m_vMax = 0.0f;
    float m_pixelWidth = 0.0f;
    float m_pixelHeight = 0.0f;
    std::unique_ptr<ShellMesh> m_mesh; // the material, its set and the mesh instance; made by Init
    Vudad::PGeometry::PMeshSegment* m_segment = nullptr;       // in m_cluster
    Vudad::PRendering::PSamplerState* m_sampler = nullptr;     // in m_cluster
    const Vudad::PRendering::PShaderParameterDefinition* m_uvOffsetParameter = nullptr;
    const Vudad::PRendering::PShaderParameterDefinition* m_uvBoundsParameter = nullptr;
    const Vudad::PRendering::PShaderParameterDefinition* m_tilingParameter = nullptr;
    const Vudad::PRendering::PShaderParameterDefinition* m_xyOffsetParameter = nullptr;
    const Vudad::PRendering::PShaderParameterDefinition* m_textureParameter = nullptr;
    int32_t m_roomWidth = 0;
    int32_t m_roomHeight = 0;

    RoomBackgroundContext m_context;
    HeldUses m_held;
    bool m_built = false;           // the quad and texture are those of the current entry
    bool m_bufferRequested = false; // the quad's vertex buffer is asked for once
    float m_quad[16] = {};
};

} // namespace shell
