#pragma once

#include "engine/rendering/gl/cg/cg.h"

namespace Vudad::PRendering {

// The last error the drain read; informative only, written by whichever thread drains.
extern CGerror g_cgLastError;

// Reads every pending Cg error; true when none was pending. Every Cg call whose failure matters
// is followed by this, and a pending error fails the operation.
bool drainCgErrors();

} // namespace Vudad::PRendering
