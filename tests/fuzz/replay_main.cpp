// Replays a fuzz target's corpus in the ordinary sanitizer build: every file in the folder
// given, in name order, goes through the target once. Any fault stops the program.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Targets over SDL and Mesa define it to turn leak checking off: those leak at exit.
extern "C" __attribute__((weak, noinline)) bool vudadFuzzDetectLeaks()
{
    return true;
}

// An allocation that large can only be sized by the input: a fault, as libFuzzer's malloc limit
// makes it.
extern "C" const char* __asan_default_options()
{
    return vudadFuzzDetectLeaks() ? "max_allocation_size_mb=1024" : "max_allocation_size_mb=1024:detect_leaks=0";
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    // libFuzzer's -fork and -jobs start the program again by argv[0], from whatever working folder
    // the target chose: there it must still name this program.
    std::error_code error;
    if (!std::filesystem::equivalent(argv[0], "/proc/self/exe", error)) {
        std::fprintf(stderr, "%s no longer names this program from the target's working folder: libFuzzer's -fork "
                             "could not start a job\n",
                     argv[0]);
        return 1;
    }
    std::vector<std::filesystem::path> inputs;
    for (const auto& item : std::filesystem::directory_iterator(argv[1])) {
        if (item.is_regular_file())
            inputs.push_back(item.path());
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs in %s\n", argv[1]);
        return 1;
    }
    for (const auto& input : inputs) {
        std::ifstream file(input, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
