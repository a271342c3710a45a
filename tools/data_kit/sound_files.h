#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/data_kit/byte_emitter.h"

namespace Vellmark::DataKit {

// Generated sound: interleaved signed 16-bit samples, frame after frame.
std::vector<int16_t> silenceSamples(uint16_t channels, uint32_t frames);
// A sine of the frequency at the amplitude (0 to 1 of full scale), the same in every channel.
std::vector<int16_t> sineSamples(uint16_t channels, uint32_t sampleRate, double frequency, uint32_t frames,
                                 double amplitude = 0.5);

struct WavOptions
{
    uint16_t m_channels = 1;
    uint16_t m_bitsPerSample = 16; // 8 writes unsigned bytes (sample / 256 + 128)
    uint32_t m_sampleRate = 22050;
    // For the reader's skip rules: an 18-byte "fmt " chunk (two zero bytes more), and a chunk
    // of this identifier and these bytes between "fmt " and "data" (with its pad byte when odd-sized).
    bool m_longFormat = false;
    std::string m_extraChunkId{};
    Bytes m_extraChunk{};
};

// RIFF/WAVE with a PCM "fmt " chunk and a "data" chunk: 44 bytes of headers, then the samples.
// Refused (Result::InvalidArgument): a sample count that is not a whole number of frames, an
// extra chunk identifier that is not 4 bytes; unless forging, other than 8 or 16 bits or 1 or 2
// channels (forged headers carry them as given, over 16-bit samples).
PResult writeWav(const std::vector<int16_t>& samples, const WavOptions& options, Bytes& file,
                 const WriteOptions& forging = {});

struct OggOptions
{
    uint16_t m_channels = 1;
    uint32_t m_sampleRate = 22050;
    float m_quality = 0.3f; // libvorbisenc's VBR quality, -0.1 to 1
};

// Ogg Vorbis through libvorbisenc, in one logical stream with a fixed serial number, so equal
// input gives equal bytes; a decoder gives back exactly as many frames as given.
// Result::InvalidArgument for a sample count that is not a whole number of frames or a setting
// the encoder refuses.
PResult writeOggVorbis(const std::vector<int16_t>& samples, const OggOptions& options, Bytes& file);

} // namespace Vellmark::DataKit
