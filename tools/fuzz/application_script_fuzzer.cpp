// libFuzzer over application scripts: the input is a script file that a started application
// runs for a bounded number of steps, as "-script=" would, under the sanitizers.
#include <cstdint>

#include "engine/framework/application_script.h"
#include "tools/fuzz/fuzz_application.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Vudad::Tools::runScriptOverInput(data, size, "run.txt", "run.txt", Vudad::PFramework::PScriptSource::File, 40);
    return 0;
}
