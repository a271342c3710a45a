#pragma once

namespace Vudad {

// The number of worker threads the job pool starts with; 1 until set. Set it before the engine starts.
void setWorkerThreadCount(unsigned count);
unsigned getWorkerThreadCount();

} // namespace Vudad
