#pragma once

#include "engine/core/result.h"

namespace Vudad::PRendering {

// Registers the OpenGL back end's classes and its Cg compiler options; run by the engine
// start after the modules. Returns 0.
PResult registerGLClasses();

} // namespace Vudad::PRendering
