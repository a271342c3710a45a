#pragma once

#include "engine/core/mutex.h"

namespace Vudad::PRendering {

// The lock of the OpenGL buffer pool. The rendering module initialises it at engine start and
// terminates it at engine stop.
PMutex& getGLBufferPoolLock();
PResult initializeGLBufferPoolLock(); // PMutex::initialize's code
PResult terminateGLBufferPoolLock();

} // namespace Vudad::PRendering
