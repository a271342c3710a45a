#pragma once

// For the targets that work in a folder of their own. libFuzzer's -fork and -jobs modes start the
// program again by its argv[0] from the working folder of the process that starts them, which
// runs no input itself: once in a folder of the target's, a relative argv[0]
// ("build/fuzz/bin/x_fuzzer") names nothing there and every job ended at once (exit 127); and
// libFuzzer refuses an argv[0] that LLVMFuzzerInitialize changed. So a target enters its folder
// with its first input, never in LLVMFuzzerInitialize.
#include <filesystem>

namespace FuzzFolder {

// The first call of the process makes folder the working folder; later calls change nothing.
inline void enterOnce(const std::filesystem::path& folder)
{
    static const bool entered = (std::filesystem::current_path(folder), true);
    (void)entered;
}

} // namespace FuzzFolder
