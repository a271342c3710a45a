#pragma once

#include <string>

namespace Vudad::PRendering {

// "GPU: <vendor> <renderer>\\nGL: <version>" from the current OpenGL context, read under the
// render-context lock; empty when any of the three strings is missing.
std::string readGPUInformation();

} // namespace Vudad::PRendering
