/*
 * Reports a failed assertion on stderr and ends the process.
 */
#include "engine/platform/assertion.h"

#include "engine/platform/debugger.h"

#include <cstdio>
#include <cstdlib>

namespace Vudad::Platform {

void assertionFailed(const char* condition, const char* message, const char* file, int line)
{
    if (message)
        std::fprintf(stderr, "Assertion failed: %s (%s) at %s:%d\n", condition, message, file, line);
    else
        std::fprintf(stderr, "Assertion failed: %s at %s:%d\n", condition, file, line);
    std::fflush(stderr);
    // The stop comes before the abort, so the debugger still sees the failing call on the stack.
    if (isDebuggerAttached())
        breakIntoDebugger();
    std::abort();
}

} // namespace Vudad::Platform
