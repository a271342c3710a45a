#pragma once

#include <cstdint>

namespace Vudad::Platform {

// The number of processors this process may run on (its affinity, so a container's limit counts);
// never below 1.
uint32_t processorCount();

} // namespace Vudad::Platform
