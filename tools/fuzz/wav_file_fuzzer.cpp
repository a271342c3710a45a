// libFuzzer over the WAV reader: any input is a sound file on disk. With VUDAD_FUZZ_SEEDS=<folder>
// set, the first run writes seed files made by the data kit into that folder.
#include "app/sound/wav_file.h"
#include "assets/file_reader.h"
#include "tools/data_kit/sound_files.h"
#include "tools/fuzz/data_fuzz_support.h"

namespace {

namespace kit = Vellmark::DataKit;

void writeSeeds(const char* folder)
{
    const struct
    {
        const char* name;
        kit::WavOptions options;
    } seeds[] = {
        {"mono8", {.m_channels = 1, .m_bitsPerSample = 8}},
        {"stereo16_long_extra",
         {.m_channels = 2, .m_longFormat = true, .m_extraChunkId = "LIST", .m_extraChunk = {1, 2, 3}}},
        {"deep24", {.m_bitsPerSample = 24}},
    };
    for (const auto& seed : seeds) {
        kit::Bytes bytes;
        kit::writeWav(kit::sineSamples(seed.options.m_channels, seed.options.m_sampleRate, 441.0, 16), seed.options,
                      bytes, {.m_forge = true});
        DataFuzz::writeSeed(folder, seed.name, bytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DataFuzz::start(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = DataFuzz::workFolder() + "/sound.wav";
    DataFuzz::writeBytes(path, data, size);
    FileReader reader;
    if (reader.Open(path.c_str(), nullptr, Vudad::Platform::FileKind::Sound))
        return 0;
    shell::WavFile wav;
    if (wav.Read(reader, "sound.wav") == Vudad::Result::Ok && wav.GetDataSize()) {
        // Every byte handed on as samples lies inside the file.
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < wav.GetDataSize(); ++i)
            sum = sum + wav.GetData()[i];
    }
    return 0;
}
