/*
 * Asks the kernel how many processors the process may use, and the processor itself, through
 * CPUID, for its brand text.
 */
#include "engine/platform/processors.h"

#include <cpuid.h>
#include <sched.h>

#include <cstring>
#include <unistd.h>

namespace Vudad::Platform {

uint32_t processorCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    long count = sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                       : sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 on failure, which ends up as 1 here too.
    return count > 1 ? static_cast<uint32_t>(count) : 1;
}

void processorBrand(char (&text)[49])
{
    std::memset(text, 0, sizeof(text));
    const unsigned highest = __get_cpuid_max(0x80000000u, nullptr);
    for (unsigned leaf = 0x80000002u; leaf <= 0x80000004u && leaf <= highest; ++leaf) {
        unsigned words[4];
        __cpuid(leaf, words[0], words[1], words[2], words[3]);
        // Each leaf yields 16 bytes: three fill 0 to 47, and byte 48 keeps its zero.
        std::memcpy(text + (leaf - 0x80000002u) * 16, words, sizeof(words));
    }
}

} // namespace Vudad::Platform
