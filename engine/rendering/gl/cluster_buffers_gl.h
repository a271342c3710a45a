#pragma once

namespace Vudad::PRendering {

struct PClusterBufferHooks;

// How loading clusters stream their GPU data into this device: the shared index and vertex
// buffers, texture levels through a pixel-unpack buffer, sampler states. The device installs
// them when it starts and removes them when it terminates.
const PClusterBufferHooks& glClusterBufferHooks();

} // namespace Vudad::PRendering
