/*
 * Detects a tracer through the process status file and stops in it by raising SIGTRAP.
 */
#include "engine/platform/debugger.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Vudad::Platform {

bool isDebuggerAttached()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof(line), status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // For "TracerPid:" followed by a tab and 1234, strtol skips the tab and gives 1234; 0
            // means no tracer.
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return tracer != 0;
}

void breakIntoDebugger()
{
    std::raise(SIGTRAP);
}

} // namespace Vudad::Platform
