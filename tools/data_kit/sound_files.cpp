/*
 * Makes silent or sine test samples and encodes interleaved 16-bit samples as WAV or Ogg Vorbis
 * bytes in memory. Both writers first check that the samples form whole frames, then build into a
 * local buffer and move it to the caller's bytes as the last step, so a refused call leaves those
 * bytes as they were. WAV sizes are worked out before the first byte goes out. Ogg data flows from
 * float buffers through blocks and packets into pages, with the helpers draining the encoder after
 * each chunk.
 */
#include "tools/data_kit/sound_files.h"

#include <cmath>
#include <numbers>

#include <vorbis/vorbisenc.h>

namespace Vellmark::DataKit {

namespace {

using Vudad::Result::Ok;

// The zero test comes first because the remainder would otherwise divide by zero. No samples at
// all pass as zero frames; 7 samples in 2 channels are refused.
PResult checkFrames(size_t samples, uint16_t channels, const char* what)
{
    if (channels == 0 || samples % channels != 0)
        return refuse(Vudad::Result::InvalidArgument, what, "%zu samples make no whole number of %u-channel frames",
                      samples, unsigned(channels));
    return Ok;
}

void appendPages(Bytes& file, ogg_stream_state& stream, bool flush)
{
    ogg_page page;
    // Pageout gives a page only once enough data has gathered, while flush forces out whatever is
    // left. The page points into the stream's own memory, so its bytes are copied before the next
    // call.
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        file.insert(file.end(), page.header, page.header + page.header_len);
        file.insert(file.end(), page.body, page.body + page.body_len);
    }
}

// Drains the encoder: every finished block becomes packets, and the packets pages.
void drainEncoder(Bytes& file, vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream)
{
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        // No packet is taken here: with a null packet the block goes to the bitrate manager, and
        // the inner loop fetches the finished packets from there.
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            appendPages(file, stream, false);
        }
    }
}

} // namespace

std::vector<int16_t> silenceSamples(uint16_t channels, uint32_t frames)
{
    // Widening before the multiplication keeps a large count from wrapping at 32 bits.
    return std::vector<int16_t>(size_t(channels) * frames, 0);
}

std::vector<int16_t> sineSamples(uint16_t channels, uint32_t sampleRate, double frequency, uint32_t frames,
                                 double amplitude)
{
    std::vector<int16_t> samples;
    samples.reserve(size_t(channels) * frames);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        // The phase comes from the frame index rather than a running sum, so rounding does not
        // build up. At a quarter of the sample rate and amplitude 0.5 the frames are 0, 16384, 0,
        // -16384. An amplitude above 1 would leave the 16-bit range.
        double value = amplitude * std::sin(2 * std::numbers::pi * frequency * frame / sampleRate);
        for (uint16_t channel = 0; channel < channels; ++channel)
            samples.push_back(int16_t(std::lround(32767 * value)));
    }
    return samples;
}

PResult writeWav(const std::vector<int16_t>& samples, const WavOptions& options, Bytes& file,
                 const WriteOptions& forging)
{
    if (PResult result = checkFrames(samples.size(), options.m_channels, "WAV samples"))
        return result;
    bool plain = (options.m_bitsPerSample == 8 || options.m_bitsPerSample == 16) && options.m_channels <= 2;
    if (!plain && !forging.m_forge)
        return refuse(Vudad::Result::InvalidArgument, "WAV format", "%u bits, %u channels: only 8 or 16 bits, 1 or 2",
                      unsigned(options.m_bitsPerSample), unsigned(options.m_channels));
    if (!options.m_extraChunkId.empty() && options.m_extraChunkId.size() != 4)
        return refuse(Vudad::Result::InvalidArgument, "WAV chunk \"" + options.m_extraChunkId + "\"",
                      "a chunk identifier has 4 bytes");

    bool eightBit = options.m_bitsPerSample == 8;
    // Forged bit depths reach this line too; all but 8 store two bytes a sample, whatever the
    // header claims.
    uint32_t sampleBytes = eightBit ? 1 : 2;
    uint32_t formatSize = options.m_longFormat ? 18 : 16;
    uint32_t dataSize = uint32_t(samples.size()) * sampleBytes;
    // RIFF keeps chunks on even offsets: an odd-sized chunk is followed by a pad byte.
    const uint32_t extraBytes = uint32_t(options.m_extraChunk.size() + options.m_extraChunk.size() % 2);
    uint32_t extraSize = options.m_extraChunkId.empty() ? 0 : 8 + extraBytes;
    Bytes bytes;
    ByteEmitter out(bytes);
    out.bytes("RIFF");
    // Counts everything after the first 8 bytes. For 100 mono 16-bit samples: 4 + 8 + 16 + 0 + 8 +
    // 200 = 236, in a file of 244 bytes.
    out.u32(4 + 8 + formatSize + extraSize + 8 + dataSize);
    out.bytes("WAVE");
    out.bytes("fmt ");
    out.u32(formatSize);
    out.u16(1); // PCM
    out.u16(options.m_channels);
    out.u32(options.m_sampleRate);
    // 2 channels of 16 bits give 4 bytes a frame, and at 22050 Hz a byte rate of 88200.
    uint16_t blockAlign = uint16_t(options.m_channels * options.m_bitsPerSample / 8);
    out.u32(options.m_sampleRate * blockAlign);
    out.u16(blockAlign);
    out.u16(options.m_bitsPerSample);
    if (options.m_longFormat)
        out.u16(0);
    if (extraSize) {
        out.bytes(options.m_extraChunkId);
        // The size leaves out the pad byte, which only the RIFF total counts.
        out.u32(uint32_t(options.m_extraChunk.size()));
        out.bytes(options.m_extraChunk.data(), options.m_extraChunk.size());
        if (options.m_extraChunk.size() % 2)
            out.u8(0);
    }
    out.bytes("data");
    out.u32(dataSize);
    for (int16_t sample : samples) {
        // 8-bit WAV is unsigned around 128: -32768 becomes 0, 0 becomes 128 and 32767 becomes 255.
        if (eightBit)
            out.u8(uint8_t((sample >> 8) + 128));
        else
            out.u16(uint16_t(sample));
    }
    file = std::move(bytes);
    return Ok;
}

PResult writeOggVorbis(const std::vector<int16_t>& samples, const OggOptions& options, Bytes& file)
{
    if (PResult result = checkFrames(samples.size(), options.m_channels, "Ogg samples"))
        return result;
    vorbis_info info;
    vorbis_info_init(&info);
    // When setup fails nothing but the info exists yet, so it alone is cleared.
    if (vorbis_encode_init_vbr(&info, options.m_channels, long(options.m_sampleRate), options.m_quality) != 0) {
        vorbis_info_clear(&info);
        return refuse(Vudad::Result::InvalidArgument, "Ogg settings", "the encoder takes no %u channels at %u Hz, quality %g",
                      unsigned(options.m_channels), options.m_sampleRate, double(options.m_quality));
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x564C4D4B);

    Bytes bytes;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    appendPages(bytes, stream, true); // the audio starts on a page of its own

    const size_t frames = samples.size() / options.m_channels;
    const size_t chunk = 1024;
    for (size_t first = 0; first < frames; first += chunk) {
        size_t count = std::min(chunk, frames - first);
        // The encoder wants one float array per channel, so the loop below takes the interleaved
        // samples apart and scales them to -1 up to just under 1.
        float** buffer = vorbis_analysis_buffer(&dsp, int(count));
        for (size_t frame = 0; frame < count; ++frame) {
            for (uint16_t channel = 0; channel < options.m_channels; ++channel)
                buffer[channel][frame] = samples[(first + frame) * options.m_channels + channel] / 32768.0f;
        }
        vorbis_analysis_wrote(&dsp, int(count));
        drainEncoder(bytes, dsp, block, stream);
    }
    vorbis_analysis_wrote(&dsp, 0); // the end: the last page's granule position trims the padding
    drainEncoder(bytes, dsp, block, stream);
    // Pageout may have held back a last, partly filled page; without this flush the end of the
    // sound would be lost.
    appendPages(bytes, stream, true);

    // Torn down in reverse order of setup, since the block refers to the encoder state and that
    // state to the info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    file = std::move(bytes);
    return Ok;
}

} // namespace Vellmark::DataKit
