#pragma once

#include <cstdint>

struct RoomRecord;

namespace Vudad::PRendering {
class PRenderer;
}

// One room background slot of the room manager: follows the GML background globals of its slot
// and draws the current room's background of that slot before the instances. Set up at each
// room start, advanced once per frame, drawn once per drawn view. Main thread, except Init
// (loading thread).
class RoomBackgroundRenderer
{
public:
    RoomBackgroundRenderer() = default;
    ~RoomBackgroundRenderer() = default;
    RoomBackgroundRenderer(const RoomBackgroundRenderer&) = delete;
    RoomBackgroundRenderer& operator=(const RoomBackgroundRenderer&) = delete;

    // Makes the renderer's material and quad; loading thread.
    void Init();
    // Background slot of record, or no room when record is null.
    void Setup(const RoomRecord* record, int32_t slot);
    // Follows the slot's globals and scrolls; once per frame.
    void Update();
    // Builds the quad and takes the atlas uses when the background becomes visible.
    void Show();
    // Gives the atlas uses back when it becomes hidden.
    void Hide();
    void Draw(Vudad::PRendering::PRenderer& renderer);

    int32_t slot = -1;
    uint8_t visible = 0;
};
