#pragma once

namespace Vudad::PRendering {

// Render thread, after each presentation: fences the frame just presented and waits until the GPU
// has finished the frame before it, so that no more than two frames are ever queued. Nothing
// where the context has no fences.
void fenceFrameAndWaitForPrevious();

// With the context still current, as the device ends: the fence left goes, and the next context
// starts afresh.
void dropFrameFences();

} // namespace Vudad::PRendering
