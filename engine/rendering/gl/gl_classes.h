#pragma once

#include "engine/platform/result.h"
#include "engine/rendering/utility_rendering.h"

namespace Vudad::PRendering {

// Registers the OpenGL back end's classes and its Cg compiler options; run by the engine
// start after the modules. Returns 0.
PResult registerGLClasses();

// The classes of this build that derive from OpenGL ones, for the rendering module.
PBackEndClasses glBackEndClasses();

} // namespace Vudad::PRendering
