/*
 * Feeds WAV files, valid, damaged and cut short, to the WAV reader and checks its result, the
 * format and samples it reports and the number of warnings. riff and format build files byte by
 * byte, so a test can break one field at a time. WavFileTest::read puts the bytes on disk, opens
 * them and runs the reader, since it takes an open file and not memory.
 */
#include "app/sound/wav_file.h"

#include <gtest/gtest.h>

#include "assets/file_reader.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/data_kit/byte_emitter.h"
#include "tools/data_kit/sound_files.h"

namespace {

namespace kit = Vellmark::DataKit;
namespace Result = Vudad::Result;

// One reader and one WavFile serve every read of a test, so a read must not show what an earlier
// one left behind.
class WavFileTest : public ::testing::Test
{
protected:
    // Reads bytes as a file; the warnings it logged are counted.
    Vudad::PResult read(const kit::Bytes& bytes)
    {
        const std::string path = m_folder.file("sound.wav");
        vtest::writeFileContents(path, std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(m_reader.Open(path.c_str(), nullptr, Vudad::Platform::FileKind::Sound), Result::Ok);
        // Capturing starts after the file is open, so only messages from parsing are counted. Each
        // of them has to name the file, whatever its level.
        vtest::LogCapture log;
        const Vudad::PResult result = m_wav.Read(m_reader, "sound.wav");
        m_warnings = 0;
        for (const auto& line : log.lines) {
            m_warnings += line.first == Vudad::MessageWarning;
            EXPECT_NE(line.second.find("sound.wav"), std::string::npos) << line.second;
        }
        return result;
    }

    vtest::TempDir m_folder;
    FileReader m_reader;
    shell::WavFile m_wav;
    int m_warnings = 0;
};

// RIFF header, then chunks given as identifier and bytes (sizes written as given).
kit::Bytes riff(std::initializer_list<std::pair<const char*, kit::Bytes>> chunks)
{
    kit::Bytes bytes;
    kit::ByteEmitter out(bytes);
    out.text("RIFF", 4);
    // The overall size stays 0 even in the file that must be accepted, so the reader may not
    // depend on it.
    out.u32(0);
    out.text("WAVE", 4);
    for (const auto& [id, data] : chunks) {
        out.text(id, 4);
        // The size is the plain length and no pad byte is added: a caller with an odd chunk has to
        // append it.
        out.u32(uint32_t(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    return bytes;
}

kit::Bytes format(uint16_t tag, uint16_t channels, uint16_t bits, uint32_t size = 16)
{
    kit::Bytes bytes;
    kit::ByteEmitter out(bytes);
    out.u16(tag);
    out.u16(channels);
    out.u32(22050);
    out.u32(22050 * channels * bits / 8);
    out.u16(uint16_t(channels * bits / 8));
    out.u16(bits);
    // Shorter sizes cut the fields off and longer ones add zeros: 14 loses the bits per sample, 18
    // adds two bytes.
    bytes.resize(size);
    return bytes;
}

TEST_F(WavFileTest, LongFormatsAndOddExtraChunksWithTheirPadByteAreSkipped)
{
    kit::Bytes file = riff({{"fmt ", format(1, 2, 16, 18)}, {"odd ", {7, 7, 7}}});
    file.push_back(0); // the pad byte of the odd chunk
    const kit::Bytes rest = riff({{"data", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}});
    // The first 12 bytes are the second file's own RIFF header; only its data chunk is appended.
    file.insert(file.end(), rest.begin() + 12, rest.end());
    ASSERT_EQ(read(file), Result::Ok);
    EXPECT_EQ(m_wav.GetChannels(), 2);
    EXPECT_EQ(m_wav.GetBitsPerSample(), 16);
    EXPECT_EQ(m_wav.GetSampleRate(), 22050u);
    // Ten bytes hold two frames of 2 * 16 / 8 = 4 bytes, and the two left over are dropped.
    EXPECT_EQ(m_wav.GetDataSize(), 8u); // whole frames of four bytes
    // If the pad byte were not skipped, the data chunk would be looked for one byte too early and
    // not be found.
    EXPECT_EQ(m_wav.GetData()[0], 1);
}

TEST_F(WavFileTest, DamagedOrUnsupportedFilesAreRefusedWithOneLine)
{
    // Chunks out of order or too short are corrupt, a complete format that cannot be played is not
    // supported, and a file that ends before any data chunk has insufficient data.
    const struct
    {
        const char* what;
        kit::Bytes file;
        Vudad::PResult result;
    } cases[] = {
        {"data first", riff({{"data", {1, 2}}, {"fmt ", format(1, 1, 16)}}), Result::CorruptData},
        {"short fmt", riff({{"fmt ", format(1, 1, 16, 14)}, {"data", {1, 2}}}), Result::CorruptData},
        {"24 bits", riff({{"fmt ", format(1, 1, 24)}, {"data", {1, 2, 3}}}), Result::NotSupported},
        {"six channels", riff({{"fmt ", format(1, 6, 16)}, {"data", kit::Bytes(12)}}), Result::NotSupported},
        {"float", riff({{"fmt ", format(3, 1, 16)}, {"data", {1, 2}}}), Result::NotSupported},
        {"no data", riff({{"fmt ", format(1, 1, 16)}}), Result::InsufficientData},
        {"no chunks", riff({}), Result::InsufficientData},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.file), c.result) << c.what;
        EXPECT_EQ(m_warnings, 1) << c.what;
        EXPECT_EQ(m_wav.GetData(), nullptr) << c.what;
    }
}

TEST_F(WavFileTest, AFileCutAtAnyByteIsRefusedWithOneLine)
{
    kit::Bytes whole;
    ASSERT_EQ(kit::writeWav(kit::sineSamples(1, 22050, 441.0, 20),
                            {.m_longFormat = true, .m_extraChunkId = "LIST", .m_extraChunk = {1, 2}}, whole),
              Result::Ok);
    // The whole file has to be accepted first, so that the refusals below come from the cuts
    // alone.
    ASSERT_EQ(read(whole), Result::Ok);
    for (size_t size = 0; size < whole.size(); ++size) {
        EXPECT_NE(read(kit::Bytes(whole.begin(), whole.begin() + long(size))), Result::Ok) << size;
        EXPECT_EQ(m_warnings, 1) << size;
    }
}

} // namespace
