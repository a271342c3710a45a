#pragma once

#include "tools/bench/bench_common.h"

namespace bench {

// The SDL side of the sprite throughput: SDL's own renderer ("opengl", batching on) draws the
// phase's sprites as the shell does, frame after frame, and writes the results. 0 on success.
int runSdlRendererSide(const PhaseParameters& parameters);

} // namespace bench
