// A program whose Application lives in static storage and is made before every other static of
// the program, as a program's own may be depending on how it is linked: it must end cleanly at
// exit, after the shell's own statics are gone.
#include "app/application.h"

namespace {

shell::Application g_application __attribute__((init_priority(101)));

} // namespace

// SDL keeps allocations until exit that are not ours to free.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

int main()
{
    return 0;
}
