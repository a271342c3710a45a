#pragma once

#include <cstdint>

#include "engine/platform/result.h"

class FileReader;

namespace shell {

// The PCM samples of a RIFF/WAVE file held by a FileReader: the first "fmt " chunk, then the
// first "data" chunk after it. The samples stay in the reader's memory.
class WavFile
{
public:
    // Result::Ok for 8- or 16-bit PCM, mono or stereo, at a rate above 0. Otherwise, with one log
    // line naming the file: Result::InsufficientData when a chunk reaches past the end or no
    // "data" follows the "fmt "; Result::CorruptData for "data" before "fmt " or a "fmt " under
    // 16 bytes; Result::NotSupported for any other format.
    Vudad::PResult Read(FileReader& reader, const char* name);

    uint16_t GetChannels() const { return m_channels; }
    uint16_t GetBitsPerSample() const { return m_bitsPerSample; }
    uint32_t GetSampleRate() const { return m_sampleRate; }
    // Whole frames only: a last frame cut short is left out.
    const uint8_t* GetData() const { return m_data; }
    uint32_t GetDataSize() const { return m_dataSize; }

private:
    uint16_t m_formatTag = 0;
    uint16_t m_channels = 0;
    uint32_t m_sampleRate = 0;
    uint16_t m_bitsPerSample = 0;
    const uint8_t* m_data = nullptr;
    uint32_t m_dataSize = 0;
};

} // namespace shell
