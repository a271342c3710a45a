// libFuzzer over the music decoder's reader: any input is a music file on disk, decoded a few
// pieces deep, looping. With VUDAD_FUZZ_SEEDS=<folder> set, the first run writes seed files made
// by the data kit into that folder.
#include <vector>

#include "app/sound/memory_ogg_stream.h"
#include "tools/data_kit/sound_files.h"
#include "tools/fuzz/data_fuzz_support.h"

namespace {

namespace kit = Vellmark::DataKit;

constexpr uint32_t kPieceSize = 32768;

void writeSeeds(const char* folder)
{
    for (const uint16_t channels : {1, 2}) {
        kit::Bytes bytes;
        kit::writeOggVorbis(kit::sineSamples(channels, 22050, 441.0, 2000), {.m_channels = channels}, bytes);
        DataFuzz::writeSeed(folder, channels == 1 ? "mono" : "stereo", bytes);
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
    const std::string path = DataFuzz::workFolder() + "/music.ogg";
    DataFuzz::writeBytes(path, data, size);
    shell::MemoryOggStream stream(path.c_str());
    std::vector<uint8_t> piece(kPieceSize);
    for (int i = 0; i < 3 && stream.IsOpen(); ++i)
        stream.DecodePiece(piece.data(), kPieceSize, true);
    return 0;
}
