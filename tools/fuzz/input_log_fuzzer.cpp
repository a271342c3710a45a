// libFuzzer over input logs: the input becomes a log file that a started application loads
// and plays back as "-input=" would, a few frames long, under the sanitizers.
#include <cstdint>

#include "engine/framework/application_script.h"
#include "tools/fuzz/fuzz_application.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The script the application builds for "-input=", with a short frame count.
    Vudad::Tools::runScriptOverInput(data, size, "input.log", "InputSource(input.log)\nFrames(6)\n",
                                     Vudad::PFramework::PScriptSource::Text, 10);
    return 0;
}
