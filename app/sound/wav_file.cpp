/*
 * Finds the PCM samples of a RIFF file in one forward walk over its chunks and records their
 * format, place and length. The walk ends at the first "data" chunk that follows a "fmt " chunk,
 * and the format is judged after it, so that a refusal can print the numbers found. The samples
 * are not copied: the pointer leads into the reader's memory, which must outlive their use.
 */
#include "app/sound/wav_file.h"

#include <cstring>

#include "assets/file_reader.h"
#include "engine/core/log.h"

using namespace Vudad;

namespace shell {

namespace {

constexpr uint32_t kFormatChunkSize = 16;
constexpr uint16_t kFormatPcm = 1;

// Hands the given result back, so that a caller logs and returns in one statement.
PResult refuse(PResult result, const char* name, const char* reason)
{
    printMessage(MessageWarning, "WavFile: %s: %s; the sound is not loaded\n", name, reason);
    return result;
}

} // namespace

PResult WavFile::Read(FileReader& reader, const char* name)
{
    *this = {};
    uint8_t riff[12];
    if (reader.Read(riff, sizeof(riff)) != sizeof(riff))
        return refuse(Result::InsufficientData, name, "the file ends inside its RIFF header");

    bool haveFormat = false;
    for (;;) {
        struct
        {
            char id[4];
            uint32_t size;
        } chunk;
        static_assert(sizeof(chunk) == 8);
        if (reader.Read(&chunk, sizeof(chunk)) != sizeof(chunk))
            return refuse(Result::InsufficientData, name,
                          haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk");
        // What remains after the 8-byte chunk header. Comparing the size with it, instead of
        // adding the size to the position, cannot overflow for a huge size.
        const uint32_t left = uint32_t(reader.GetSize() - reader.GetPosition());
        if (chunk.size > left)
            return refuse(Result::InsufficientData, name, "a chunk reaches past the end of the file");
        // A second "fmt " chunk fails this test and is skipped like an unknown one.
        if (!haveFormat && std::memcmp(chunk.id, "fmt ", 4) == 0) {
            if (chunk.size < kFormatChunkSize)
                return refuse(Result::CorruptData, name, "its \"fmt \" chunk is under 16 bytes");
            uint8_t format[kFormatChunkSize];
            reader.Read(format, sizeof(format));
            std::memcpy(&m_formatTag, format, 2);
            std::memcpy(&m_channels, format + 2, 2);
            std::memcpy(&m_sampleRate, format + 4, 4);
            std::memcpy(&m_bitsPerSample, format + 14, 2);
            // A longer chunk, say 18 bytes, leaves 2 to skip, so the next header is read from the
            // right place.
            reader.Skip(chunk.size - kFormatChunkSize);
            haveFormat = true;
        } else if (std::memcmp(chunk.id, "data", 4) == 0) {
            if (!haveFormat)
                return refuse(Result::CorruptData, name,
                              "its \"data\" chunk comes before the \"fmt \" chunk");
            m_data = reader.GetData() + reader.GetPosition();
            m_dataSize = chunk.size;
            break;
        } else {
            reader.Skip(chunk.size);
        }
        // RIFF keeps chunks on even offsets: an odd-sized one is followed by a pad byte.
        if (chunk.size & 1)
            reader.Skip(1);
    }

    if (m_formatTag != kFormatPcm || (m_bitsPerSample != 8 && m_bitsPerSample != 16) ||
        (m_channels != 1 && m_channels != 2) || m_sampleRate == 0) {
        printMessage(
            MessageWarning,
            "WavFile: %s: format %u, %u channels, %u bits at %u Hz is not 8- or 16-bit PCM in one or two "
            "channels; the sound is not loaded\n",
            name, m_formatTag, m_channels, m_bitsPerSample, m_sampleRate);
        *this = {};
        return Result::NotSupported;
    }
    // Not zero after the checks above: the smallest is 1 * 8 / 8 = 1. For 16-bit stereo it is 4,
    // so 1003 bytes are cut to 1000.
    const uint32_t frameSize = m_channels * m_bitsPerSample / 8u;
    m_dataSize -= m_dataSize % frameSize;
    return Result::Ok;
}

} // namespace shell
