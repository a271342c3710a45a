#pragma once

#include <cstddef>
#include <cstdint>

namespace Vudad::PFramework {
enum class PScriptSource;
}

// What the harnesses over scripts and input logs share: the whole engine and one started
// application over a small offscreen window, in a fresh temporary working folder. Linking it
// defines LLVMFuzzerInitialize, which starts them.
namespace Vudad::Tools {

// Writes the input to a file of the working folder, with '/' and '\' turned into '_' so that
// every file name in it stays in that folder (the file layer reads '\' as '/'); attaches the
// script (its text, or a file name); runs the application's step until it fails or the steps
// are done; then makes the application ready for the next input: no script, no playback
// events, no quit, real time, frame 0, an empty working folder.
void runScriptOverInput(const uint8_t* data, size_t size, const char* fileName, const char* script,
                        PFramework::PScriptSource kind, int steps);

} // namespace Vudad::Tools
