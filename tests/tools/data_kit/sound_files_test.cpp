/*
 * Checks the sound writers from two sides. WAV files are compared field by field at fixed byte
 * offsets, while Ogg Vorbis files are decoded again with libvorbisfile, since lossy data cannot be
 * compared sample by sample. The decoder reads from a byte vector through the callbacks around
 * MemoryFile, which share its position. Refused input has to leave the output empty.
 */
#include "tools/data_kit/sound_files.h"

#include <cstring>

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include "tests/support/log_capture.h"
#include "tests/tools/data_kit/bytes_at.h"

namespace DataKitTest {
namespace {

using namespace Vellmark::DataKit;
namespace Result = Vudad::Result;

TEST(Wav, FourMono16BitSamplesMakeA44ByteHeaderAndEightDataBytes)
{
    Bytes file;
    ASSERT_EQ(writeWav({0, 1, -1, 32767}, {.m_channels = 1, .m_bitsPerSample = 16, .m_sampleRate = 22050}, file),
              Result::Ok);
    ASSERT_EQ(file.size(), 44u + 8);
    EXPECT_EQ(textAt(file, 0, 4), "RIFF");
    // The RIFF size leaves out its own 8 bytes of id and size: 52 - 8 = 44.
    EXPECT_EQ(u32At(file, 4), 44u + 8 - 8);
    EXPECT_EQ(textAt(file, 8, 8), "WAVEfmt ");
    EXPECT_EQ(u32At(file, 16), 16u);
    EXPECT_EQ(u16At(file, 20), 1);
    EXPECT_EQ(u16At(file, 22), 1);
    EXPECT_EQ(u32At(file, 24), 22050u);
    // Bytes per second are the rate times the frame size, 22050 * 2.
    EXPECT_EQ(u32At(file, 28), 44100u);
    EXPECT_EQ(u16At(file, 32), 2);
    EXPECT_EQ(u16At(file, 34), 16);
    EXPECT_EQ(textAt(file, 36, 4), "data");
    EXPECT_EQ(u32At(file, 40), 8u);
    // Samples are little-endian two's complement, so -1 is FF FF and 32767 is FF 7F.
    EXPECT_EQ(Bytes(file.begin() + 44, file.end()), (Bytes{0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0x7F}));
}

TEST(Wav, EightBitStereoWithALongFormatAndAnExtraChunk)
{
    WavOptions options{.m_channels = 2, .m_bitsPerSample = 8, .m_sampleRate = 11025, .m_longFormat = true,
                       .m_extraChunkId = "LIST", .m_extraChunk = bytesOf("abc")};
    Bytes file;
    ASSERT_EQ(writeWav({-32768, 0, 256, 32767}, options, file), Result::Ok);
    // The long format chunk is 18 bytes, two more than the plain one. The extra field, at offset
    // 36, is 0 and moves the following chunks by two.
    EXPECT_EQ(u32At(file, 16), 18u);
    EXPECT_EQ(u16At(file, 22), 2);
    EXPECT_EQ(u32At(file, 28), 22050u);
    EXPECT_EQ(u16At(file, 32), 2);
    EXPECT_EQ(u16At(file, 34), 8);
    EXPECT_EQ(u16At(file, 36), 0);
    EXPECT_EQ(textAt(file, 38, 4), "LIST");
    // The chunk's size field counts its 3 real bytes, not the pad byte after them.
    EXPECT_EQ(u32At(file, 42), 3u);
    EXPECT_EQ(textAt(file, 46, 3), "abc");
    EXPECT_EQ(file[49], 0); // the pad byte of the odd-sized chunk
    EXPECT_EQ(textAt(file, 50, 4), "data");
    EXPECT_EQ(u32At(file, 54), 4u);
    // Eight-bit WAV samples are unsigned, so the top byte of each sample is shifted up by 128:
    // -32768 gives 0, 0 gives 128, 256 gives 129 and 32767 gives 255.
    EXPECT_EQ(Bytes(file.begin() + 58, file.end()), (Bytes{0, 128, 129, 255}));
    // Unlike the chunk's own size, this one includes the pad byte: 62 - 8 = 54.
    EXPECT_EQ(u32At(file, 4), file.size() - 8);
}

TEST(Wav, FormatsTheGameCannotPlayAreRefusedUnlessForged)
{
    vtest::LogCapture log;
    Bytes file;
    // Refused in turn: three samples that make no whole stereo frame, three channels, 24 bits, and
    // a chunk id that is not four characters long.
    EXPECT_EQ(writeWav({1, 2, 3}, {.m_channels = 2}, file), Result::InvalidArgument);
    EXPECT_EQ(writeWav({1, 2, 3}, {.m_channels = 3, .m_bitsPerSample = 16}, file), Result::InvalidArgument);
    EXPECT_EQ(writeWav({1}, {.m_bitsPerSample = 24}, file), Result::InvalidArgument);
    EXPECT_EQ(writeWav({1}, {.m_extraChunkId = "abc"}, file), Result::InvalidArgument);
    EXPECT_TRUE(file.empty());
    // Forging lets the three channels refused above through and writes them to the header as
    // given.
    ASSERT_EQ(writeWav({1, 2, 3}, {.m_channels = 3, .m_bitsPerSample = 16}, file, {.m_forge = true}), Result::Ok);
    EXPECT_EQ(u16At(file, 22), 3);
}

TEST(Wav, GeneratedSamplesAreASineOrSilence)
{
    std::vector<int16_t> sine = sineSamples(2, 8000, 1000, 8, 1.0);
    ASSERT_EQ(sine.size(), 16u);
    // At 8000 frames a second a 1000 Hz cycle takes 8 frames, so the steps are 45 degrees and
    // 32767 * sin(45) rounds to 23170. Both channels carry the same value, interleaved.
    const int16_t expected[] = {0, 23170, 32767, 23170, 0, -23170, -32767, -23170};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(sine[2 * size_t(i)], expected[i]);
        EXPECT_EQ(sine[2 * size_t(i) + 1], expected[i]);
    }
    EXPECT_EQ(silenceSamples(2, 3), std::vector<int16_t>(6, 0));
}

// libvorbisfile over a byte vector.
struct MemoryFile
{
    // Borrowed, so the vector must outlive the decoder that reads it.
    const Bytes* bytes;
    size_t position = 0;
};

size_t readMemory(void* destination, size_t size, size_t count, void* source)
{
    auto* file = static_cast<MemoryFile*>(source);
    // Clamped to the bytes left, so a read at the end returns 0, which the decoder takes as end of
    // file. The result is in bytes, which agrees with fread's item count when size is 1.
    size_t n = std::min(size * count, file->bytes->size() - file->position);
    std::memcpy(destination, file->bytes->data() + file->position, n);
    file->position += n;
    return n;
}

int seekMemory(void* source, ogg_int64_t offset, int origin)
{
    auto* file = static_cast<MemoryFile*>(source);
    ogg_int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? ogg_int64_t(file->position) : ogg_int64_t(file->bytes->size());
    // A position equal to the size is allowed, as the decoder seeks to the end to learn the
    // length. A refused seek leaves the position unchanged.
    if (base + offset < 0 || base + offset > ogg_int64_t(file->bytes->size()))
        return -1;
    file->position = size_t(base + offset);
    return 0;
}

long tellMemory(void* source)
{
    return long(static_cast<MemoryFile*>(source)->position);
}

TEST(Ogg, ASineOfAThirdOfASecondDecodesToExactlyItsFrames)
{
    for (uint16_t channels : {1, 2}) {
        SCOPED_TRACE(channels);
        Bytes file;
        ASSERT_EQ(writeOggVorbis(sineSamples(channels, 22050, 500, 6615), {.m_channels = channels}, file),
                  Result::Ok);
        // The same input is encoded twice and must give the same bytes, so nothing that varies
        // between calls may enter the file.
        Bytes again;
        ASSERT_EQ(writeOggVorbis(sineSamples(channels, 22050, 500, 6615), {.m_channels = channels}, again),
                  Result::Ok);
        EXPECT_EQ(file, again);

        MemoryFile memory{&file};
        OggVorbis_File vorbis;
        // No close callback is given, since the vector belongs to the test.
        ASSERT_EQ(ov_open_callbacks(&memory, &vorbis, nullptr, 0, {readMemory, seekMemory, nullptr, tellMemory}), 0);
        vorbis_info* info = ov_info(&vorbis, -1);
        EXPECT_EQ(info->channels, channels);
        EXPECT_EQ(info->rate, 22050);
        // Counts frames, not samples, so the figure is the same for one and two channels; 6615
        // frames at 22050 Hz are 0.3 seconds.
        EXPECT_EQ(ov_pcm_total(&vorbis, -1), 6615);
        char buffer[4096];
        long bytes = 0, got = 0;
        int section = 0;
        double peak = 0;
        // Asks for little-endian, 16-bit, signed samples. Both 0 at the end and a negative error
        // code stop the loop, and an early stop then shows in the byte count below.
        while ((got = ov_read(&vorbis, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
            // The low byte is made unsigned before joining, or its sign would spill into the high
            // byte.
            for (long i = 0; i + 1 < got; i += 2)
                peak = std::max(peak, std::abs(double(int16_t(uint8_t(buffer[i]) | buffer[i + 1] << 8))));
            bytes += got;
        }
        EXPECT_EQ(bytes, 6615 * 2 * channels);
        EXPECT_NEAR(peak, 16384, 2000); // the sine's half scale comes back
        ov_clear(&vorbis);
    }
}

TEST(Ogg, SamplesThatMakeNoWholeFrameAreRefused)
{
    vtest::LogCapture log;
    Bytes file;
    // Three samples over two channels leave half a frame.
    EXPECT_EQ(writeOggVorbis({1, 2, 3}, {.m_channels = 2}, file), Result::InvalidArgument);
    EXPECT_TRUE(file.empty());
}

} // namespace
} // namespace DataKitTest
