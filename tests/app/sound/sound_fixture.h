/*
 * Plays sounds through a sound manager whose output goes to an OpenAL loopback device, so a test
 * decides when device time passes. SetUp enters a temporary folder, opens the device and hands it
 * to the manager. A test then writes sound files there, loads them into slots, calls render to
 * move playback on and reads the state of a slot's source with sourceInt and sourceGain. The
 * working folder belongs to the whole process, so TearDown has to put the previous one back.
 */
#pragma once

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/sound/sound_manager.h"
#include "gml/pools.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/data_kit/sound_files.h"

namespace SoundTest {

namespace kit = Vellmark::DataKit;

// The device mixes at this rate too, so one frame of a file at kRate lasts one rendered frame:
// kRate / 10 is 2205 frames, a tenth of a second in both.
constexpr int32_t kRate = 22050;

// A manager on a loopback device, in a temporary working folder: sources only move when a test
// renders samples, so playback is exact and no sound card is needed.
class LoopbackSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gml::GMLPools::Initialize();
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.path());
        // Loopback devices are an OpenAL extension, so the function is looked up by name; the
        // device argument is null because none is open yet.
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        ASSERT_NE(open, nullptr);
        m_device = open(nullptr);
        ASSERT_NE(m_device, nullptr);
        // Pairs of key and value, ended by 0. Stereo and 16-bit here must agree with render, which
        // makes room for two int16_t per frame.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                     ALC_FREQUENCY, kRate, 0};
        m_manager = std::make_unique<shell::SoundManager>(nullptr, m_device, attributes);
        ASSERT_TRUE(m_manager->IsAudible());
    }
    void TearDown() override
    {
        // The manager goes while its files still exist, and the process leaves the folder before
        // the m_folder member is destroyed with the fixture.
        m_manager.reset();
        std::filesystem::current_path(m_previousFolder);
    }

    // Renders frames of stereo 16-bit output; the samples rendered.
    std::vector<int16_t> render(int32_t frames)
    {
        // Left and right samples alternate, so 1000 frames fill 2000 elements.
        std::vector<int16_t> samples(size_t(frames) * 2);
        auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(m_device, "alcRenderSamplesSOFT"));
        renderSamples(m_device, samples.data(), frames);
        return samples;
    }

    void writeFile(const std::string& name, const kit::Bytes& bytes)
    {
        // A name may hold subfolders; they are made first, since opening a file for writing does
        // not create them.
        std::filesystem::create_directories(std::filesystem::path(m_folder.file(name)).parent_path());
        vtest::writeFileContents(m_folder.file(name), std::string(bytes.begin(), bytes.end()));
    }
    // A sine of frames at 22050 Hz, mono 16-bit unless said otherwise; forged formats as given.
    void writeWav(const std::string& name, uint32_t frames, kit::WavOptions options = {})
    {
        kit::Bytes bytes;
        // A failed ASSERT returns from this helper only; the test that called it carries on.
        ASSERT_EQ(kit::writeWav(kit::sineSamples(options.m_channels, options.m_sampleRate, 441.0, frames), options,
                                bytes, {.m_forge = true}),
                  Vudad::Result::Ok);
        writeFile(name, bytes);
    }
    void writeOgg(const std::string& name, uint32_t frames)
    {
        kit::Bytes bytes;
        ASSERT_EQ(kit::writeOggVorbis(kit::sineSamples(1, kRate, 441.0, frames), {}, bytes), Vudad::Result::Ok);
        writeFile(name, bytes);
    }
    // Loads "<name>.wav" into slot index at full volume.
    shell::SoundSlot* load(int32_t index, const char* name)
    {
        SoundRecord record{};
        record.index = index;
        // The record starts zeroed and its last byte is never copied over, so the name stays
        // terminated even when a longer one is cut.
        std::strncpy(record.name, name, sizeof(record.name) - 1);
        record.volume = 0x7fffffff;
        m_manager->LoadWav(record);
        // Null when the load failed, which is how tests tell a refused file from a loaded one.
        return m_manager->GetSound(index);
    }
    static ALint sourceInt(uint32_t source, ALenum what)
    {
        ALint value = 0;
        alGetSourcei(source, what, &value);
        return value;
    }
    static float sourceGain(uint32_t source)
    {
        // OpenAL leaves the variable alone on a failed query, and no real gain is negative, so -1
        // shows that the query failed.
        float gain = -1.0f;
        alGetSourcef(source, AL_GAIN, &gain);
        return gain;
    }

    vtest::TempDir m_folder;
    // Declared before the manager, so it already captures while SetUp creates the manager and is
    // destroyed after it.
    vtest::LogCapture m_log;
    std::filesystem::path m_previousFolder;
    ALCdevice* m_device = nullptr;
    std::unique_ptr<shell::SoundManager> m_manager;
};

} // namespace SoundTest
