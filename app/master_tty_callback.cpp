#include "app/master_tty_callback.h"

#include <cstdio>

namespace shell {

CMasterTTYCallback::CMasterTTYCallback()
{
    if (std::FILE* file = std::fopen(kLogFileName, "w"))
        std::fclose(file);
}

// No lock and no shared handle: the main thread and the loading thread each append their line
// with a file handle of their own.
void CMasterTTYCallback::print(int level, const char* text)
{
    if (std::FILE* file = std::fopen(kLogFileName, "a+")) {
        std::fputs(text, file);
        std::fclose(file);
    }
    Vudad::PTTYCallback::print(level, text);
}

} // namespace shell
