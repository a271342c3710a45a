#include "engine/platform/processors.h"

#include <sched.h>
#include <unistd.h>

namespace Vudad::Platform {

uint32_t processorCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    long count = sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                       : sysconf(_SC_NPROCESSORS_ONLN);
    return count > 1 ? static_cast<uint32_t>(count) : 1;
}

} // namespace Vudad::Platform
