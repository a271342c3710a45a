#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"
#include "tools/fuzz/value_reader_input.h"

// The value reader's fuzz corpus: its seeds and every input the fuzzer ever found at fault.
TEST(ValueReaderCorpus, EveryInputLoadsOrFailsCleanly)
{
    vtest::LogCapture quiet;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VELLMARK_CORPUS_DIR "/value_reader")) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(FuzzValueReader::runInput(bytes.data(), bytes.size())) << entry.path();
        ++inputs;
    }
    EXPECT_GE(inputs, 10);
}
