#pragma once

#include "engine/platform/result.h"

namespace Vudad {

// Brings the whole engine up once per process: core classes, modules, OpenGL classes, clock,
// job pool, basic types, the global namespace and the class numbering. 0 when the engine runs
// (also when it already ran), else the first failing step's code; a failed start leaves what
// it did in place and the engine not running. The static engine objects must exist
// (constructStaticEngineObjects). Main thread only.
PResult initializeEngine();
// Stops a running engine; nothing otherwise. Also registered to run at exit.
void terminateEngine();
bool isEngineRunning();

} // namespace Vudad
