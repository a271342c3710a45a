#pragma once

#include "engine/rendering/extras_interface.h"

namespace Vudad {

// The extras' side of what rendering reads of them: the world-matrix class and the camera and
// level-of-detail values of the context switches.
PRendering::PExtrasInterface getRenderingExtras();

} // namespace Vudad
