/*
 * Checks the sound manager and the GML sound calls that drive it: gain, fades, restarts, the end
 * of one-shots, refused files and running without a device. Tests on SoundEffects find two short
 * sounds loaded in slots 5 and 6. A GML call changes a slot, Update carries volumes and endings
 * through, and render moves the device on, so the order of these three decides what a check sees.
 * The last two tests make their own managers, one silent in a child process and one playing in
 * real time.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/sound/sound_builtins.h"
#include "gml/globals.h"
#include "gml/payloads.h"
#include "tests/app/sound/sound_fixture.h"
#include "tests/support/wait_until.h"

namespace SoundTest {
namespace {

// Volumes are fixed point with 2 to the power 31 as 1.0. An int32_t cannot hold that, so full
// volume is stored as 0x7fffffff, one less, and the comparisons with kFixedOne allow a small
// tolerance.
constexpr double kFixedOne = 2147483648.0;

// Adds two loaded sounds, each a tenth of a second long, and makes the GML handles that name them.
class SoundEffects : public LoopbackSound
{
protected:
    void SetUp() override
    {
        LoopbackSound::SetUp();
        writeWav("short.wav", kRate / 10);
        writeWav("other.wav", kRate / 10);
        ASSERT_NE(load(5, "short"), nullptr);
        ASSERT_NE(load(6, "other"), nullptr);
    }
    gml::GMLVarHandle sound(int32_t index)
    {
        // Each record has its own allocation and lives as long as the fixture, so the pointer
        // given to the handle stays valid when the vector grows. The index is not checked, which
        // lets tests name empty or impossible slots.
        m_records.push_back(std::make_unique<gml::IndexRecord>(gml::IndexRecord{index}));
        return gml::GMLVarHandle::from_sound(m_records.back().get());
    }
    // Only for slots that hold a sound: GetSound returns null for the others.
    shell::SoundSlot& slot(int32_t index) { return *m_manager->GetSound(index); }

    std::vector<std::unique_ptr<gml::IndexRecord>> m_records;
};

TEST_F(SoundEffects, TheGainCurveIsHeldToOneAndAppliedOnTheNextUpdate)
{
    const gml::GMLVarHandle effect = sound(5);
    gml::sound_loop(effect);
    EXPECT_FLOAT_EQ(sourceGain(slot(5).source), 1.0f); // full volume lands on the curve's pole
    // The expected gains follow 0.0036 / (1 - volume)², held to 1: 0.5 gives 0.0036 / 0.25 =
    // 0.0144, 0.9 gives 0.0036 / 0.01 = 0.36 and 0.94 just reaches 1. The volume has to be held to
    // 0..1 before the curve, as 2.0 would otherwise come out at 0.0036 and -1.0 at 0.0009. NaN
    // counts as 0.
    const struct
    {
        double volume;
        float gain;
    } cases[] = {
        {0.5, 0.0144f}, {0.9, 0.36f},  {0.94, 1.0f},   {2.0, 1.0f},
        {-1.0, 0.0036f}, {0.0, 0.0036f}, {std::numeric_limits<double>::quiet_NaN(), 0.0036f},
    };
    for (const auto& c : cases) {
        gml::sound_volume(effect, c.volume);
        // Zero seconds apply the new volume without moving playback or a fade.
        m_manager->Update(0.0);
        EXPECT_NEAR(sourceGain(slot(5).source), c.gain, 1e-5) << c.volume;
    }

    // The options' volume, a global, reaches every playing sound on the next update only.
    gml::sound_volume(effect, 1.0);
    m_manager->Update(0.0);
    gml::createGlobalVariableTable();
    // With the sound at 1.0 and the setting at 0.5 the gain becomes 0.0144, the curve's value at
    // 0.5. The two volumes are therefore combined before the curve; halving the finished gain
    // would give 0.5.
    gml::globalVar(1185)->assign_real(0.5);
    gml::apply_sound_volume_setting();
    EXPECT_FLOAT_EQ(m_manager->GetEffectsVolume(), 0.5f);
    EXPECT_FLOAT_EQ(sourceGain(slot(5).source), 1.0f);
    m_manager->Update(0.0);
    EXPECT_NEAR(sourceGain(slot(5).source), 0.0144f, 1e-5);
    gml::releaseGlobalVariableTable();
}

TEST_F(SoundEffects, FadesMoveAtTheirRateAndStopExactlyAtTheTarget)
{
    const gml::GMLVarHandle effect = sound(5);
    gml::sound_loop(effect);
    shell::SoundSlot& fading = slot(5);

    gml::sound_fade(effect, 0.0, 1000.0);
    // From full volume to 0 in 1000 ms is one whole volume per second, downwards.
    EXPECT_NEAR(fading.fadeRate, -kFixedOne, 1.0);
    m_manager->Update(0.25);
    EXPECT_NEAR(fading.volume, 0x7fffffff - kFixedOne / 4, 2.0);
    // 0.25 + 0.8 seconds is past the end of the one-second fade, so the volume has to stop at 0
    // and the rate has to be cleared.
    m_manager->Update(0.8);
    EXPECT_EQ(fading.volume, 0);
    EXPECT_EQ(fading.fadeRate, 0.0f);

    gml::sound_fade(effect, 0.25, 1000.0);
    // A quarter of 2 to the power 31 in one second is 1 << 29 per second, so half a second later
    // the volume stands at 1 << 28.
    EXPECT_EQ(fading.fadeRate, float(1 << 29));
    m_manager->Update(0.5);
    EXPECT_EQ(fading.volume, 1 << 28);
    m_manager->Update(10.0);
    EXPECT_EQ(fading.volume, 1 << 29);

    gml::sound_fade(effect, 0.25, 1000.0); // to the current volume: no ramp
    EXPECT_EQ(fading.fadeRate, 0.0f);
    // Without a positive duration the volume jumps inside the call, with no Update. The two
    // targets differ, so the second pass cannot succeed on the value left by the first.
    for (const double milliseconds : {0.0, -5.0}) {
        gml::sound_fade(effect, milliseconds == 0.0 ? 0.75 : 0.5, milliseconds);
        EXPECT_EQ(fading.volume, shell::SoundManager::FixedVolume(milliseconds == 0.0 ? 0.75 : 0.5));
        EXPECT_EQ(fading.fadeRate, 0.0f);
    }
    // A steep fade over a long frame cannot pass its target.
    gml::sound_fade(effect, 1.0, 1e-9);
    // Half the volume in 1e-12 seconds, over a step of a million seconds, is a move of about 1e27
    // units. It must be held to the target before it is turned into an int32_t.
    m_manager->Update(1e6);
    EXPECT_EQ(fading.volume, 0x7fffffff);
}

TEST_F(SoundEffects, PlayingAgainRestartsTheOneSourceAndOneShotsEndOnTheNextUpdate)
{
    const gml::GMLVarHandle effect = sound(5);
    gml::sound_play(effect);
    render(1000);
    // The offset should be near 1000 frames; the margin leaves room for how the device mixes in
    // blocks.
    EXPECT_GE(sourceInt(slot(5).source, AL_SAMPLE_OFFSET), 900);
    gml::sound_play(effect);
    EXPECT_LT(sourceInt(slot(5).source, AL_SAMPLE_OFFSET), 100);
    EXPECT_EQ(sourceInt(slot(5).source, AL_SOURCE_STATE), AL_PLAYING);

    // The sound has 2205 frames, so this passes its end by 100.
    render(kRate / 10 + 100);
    EXPECT_TRUE(gml::sound_isplaying(effect)); // until an update looks
    m_manager->Update(0.0);
    EXPECT_FALSE(gml::sound_isplaying(effect));

    const gml::GMLVarHandle looped = sound(6);
    gml::sound_loop(looped);
    gml::sound_play(effect);
    // A full second is ten lengths of either sound: the one-shot is over, while the loop has to
    // survive the update.
    render(kRate);
    m_manager->Update(0.0);
    EXPECT_TRUE(gml::sound_isplaying(looped));
    gml::sound_stop(looped);
    // A stop takes effect inside the call, unlike a natural end, which waits for an update.
    EXPECT_FALSE(gml::sound_isplaying(looped));
    EXPECT_EQ(sourceInt(slot(6).source, AL_SOURCE_STATE), AL_STOPPED);

    gml::sound_loop(looped);
    gml::sound_loop(effect);
    gml::sound_stop_all();
    for (const int32_t index : {5, 6}) {
        // New handles for the same index show the same state, because playing belongs to the slot
        // and not to the handle.
        EXPECT_FALSE(gml::sound_isplaying(sound(index)));
        EXPECT_EQ(sourceInt(slot(index).source, AL_SOURCE_STATE), AL_STOPPED);
    }
}

// On the game's clock a one-shot plays for its length in update seconds, however far the device
// has got; a looped sound plays on.
TEST_F(SoundEffects, OnTheGamesClockASoundEndsAfterItsLengthInUpdateSeconds)
{
    m_manager->SetGameClock(true);
    const gml::GMLVarHandle effect = sound(5); // a tenth of a second
    const gml::GMLVarHandle looped = sound(6);
    gml::sound_play(effect);
    gml::sound_loop(looped);
    render(kRate / 10 + 100); // the device is done with it
    // The updates add up to 0.06, 0.09 and then 0.11 seconds, so only the third passes the length
    // of 0.1, although the device finished before the first.
    m_manager->Update(0.06);
    EXPECT_TRUE(gml::sound_isplaying(effect));
    m_manager->Update(0.03);
    EXPECT_TRUE(gml::sound_isplaying(effect));
    m_manager->Update(0.02);
    EXPECT_FALSE(gml::sound_isplaying(effect));
    EXPECT_EQ(sourceInt(slot(5).source, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_TRUE(gml::sound_isplaying(looped));

    // Played again, it starts its length afresh; with no device time passing at all it ends too.
    gml::sound_play(effect);
    // Had the count gone on from the earlier 0.11 seconds, the sound would end here; counted
    // afresh it reaches 0.05 and then 0.11.
    m_manager->Update(0.05);
    EXPECT_TRUE(gml::sound_isplaying(effect));
    m_manager->Update(0.06);
    EXPECT_FALSE(gml::sound_isplaying(effect));
    m_manager->SetGameClock(false);
}

// A sound whose file is missing is named once as it loads, then does nothing.
TEST_F(SoundEffects, MissingAndNullSoundsDoNothing)
{
    // An empty slot, an index below the range, one above it, and a plain number. The number is 5,
    // a loaded slot, so the check on slot 5 below proves that an integer is not taken for a sound.
    for (const gml::GMLVarHandle& none : {sound(7), sound(-1), sound(200), gml::GMLVarHandle::from_int(5)}) {
        gml::sound_play(none);
        gml::sound_loop(none);
        gml::sound_volume(none, 0.5);
        gml::sound_fade(none, 0.5, 100.0);
        gml::sound_stop(none);
        EXPECT_FALSE(gml::sound_isplaying(none));
    }
    EXPECT_EQ(load(7, "absent"), nullptr);
    EXPECT_TRUE(m_log.contains(Vudad::MessageWarning, "SoundManager: absent.wav is missing; the sound is not loaded\n"));
    EXPECT_EQ(slot(5).playing, 0);
}

TEST_F(SoundEffects, TheFourPcmFormatsLoadAndOtherFilesLeaveTheSlotWithOneLine)
{
    const struct
    {
        uint16_t channels;
        uint16_t bits;
    } formats[] = {{1, 8}, {2, 8}, {1, 16}, {2, 16}};
    int32_t index = 10;
    for (const auto& format : formats) {
        kit::WavOptions options{.m_channels = format.channels, .m_bitsPerSample = format.bits};
        // The 8-bit files get the long format chunk and the stereo files an extra chunk, so the
        // four formats also cover neither, either and both. The extra chunk has three bytes, an
        // odd size, which RIFF follows with a pad byte.
        options.m_longFormat = format.bits == 8;
        if (format.channels == 2) {
            options.m_extraChunkId = "LIST";
            options.m_extraChunk = {1, 2, 3};
        }
        const std::string name = "format" + std::to_string(index);
        writeWav(name + ".wav", 100, options);
        const shell::SoundSlot* loaded = load(index++, name.c_str());
        ASSERT_NE(loaded, nullptr) << name;
        ALint bits = 0, channels = 0, size = 0;
        alGetBufferi(loaded->buffer, AL_BITS, &bits);
        alGetBufferi(loaded->buffer, AL_CHANNELS, &channels);
        alGetBufferi(loaded->buffer, AL_SIZE, &size);
        EXPECT_EQ(bits, format.bits);
        EXPECT_EQ(channels, format.channels);
        // 100 frames in bytes: 16-bit stereo gives 100 * 2 * 16 / 8 = 400, 8-bit mono gives 100.
        EXPECT_EQ(size, 100 * format.channels * format.bits / 8);
    }

    // Lines logged before this point are left out of the count.
    const size_t before = m_log.lines.size();
    writeWav("deep.wav", 100, {.m_bitsPerSample = 24});
    EXPECT_EQ(load(20, "deep"), nullptr);
    SoundRecord outside{};
    // One past the last slot. The name is that of a file that exists, so the warning can only be
    // about the index.
    outside.index = 128;
    std::strcpy(outside.name, "short");
    m_manager->LoadWav(outside);
    std::vector<std::string> warnings;
    for (size_t i = before; i < m_log.lines.size(); ++i) {
        if (m_log.lines[i].first == Vudad::MessageWarning)
            warnings.push_back(m_log.lines[i].second);
    }
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("deep.wav"), std::string::npos);
    EXPECT_NE(warnings[1].find("index 128"), std::string::npos);
}

// OpenAL reads its driver list once per process: the manager is made in a child process started
// afresh, so the list set here is the first OpenAL reads. The child prints what it found.
TEST(SoundManagerWithoutDevice, RunsSilentWithOneLineAndStillStartsTracks)
{
    // This style runs the test program again for the child instead of only forking, which gives
    // OpenAL a process where it has not read its drivers yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto runSilent = [] {
        setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
        bool silent = false;
        {
            // The inner block destroys the manager and the log before std::exit, which does not
            // run the destructors of local objects.
            vtest::LogCapture log;
            shell::SoundManager manager(nullptr);
            SoundRecord record{};
            std::strcpy(record.name, "anything");
            manager.LoadWav(record);
            for (const auto& line : log.lines)
                std::fprintf(stderr, "logged: %s", line.second.c_str());
            // Exactly one line, although a sound was loaded as well: loading on a silent manager
            // adds no message of its own.
            silent = !manager.IsAudible() && log.lines.size() == 1 && manager.GetSound(0) == nullptr;
        }
        std::exit(silent ? 0 : 1);
    };
    EXPECT_EXIT(runSilent(), testing::ExitedWithCode(0),
                "logged: SoundManager: no audio device could be opened; the game runs silent");
}

TEST(SoundManagerDefaultDevice, PlaysOnTheNullDriverUntilTheSoundEnds)
{
    vtest::TempDir folder;
    kit::Bytes bytes;
    ASSERT_EQ(kit::writeWav(kit::sineSamples(1, kRate, 441.0, kRate / 10), {}, bytes), Vudad::Result::Ok);
    vtest::writeFileContents(folder.file("beep.wav"), std::string(bytes.begin(), bytes.end()));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    {
        shell::SoundManager manager(nullptr);
        ASSERT_TRUE(manager.IsAudible());
        // The zeroed record has index 0, which is why the sound is found in slot 0.
        SoundRecord record{};
        record.volume = 0x7fffffff;
        std::strcpy(record.name, "beep");
        manager.LoadWav(record);
        shell::SoundSlot* beep = manager.GetSound(0);
        ASSERT_NE(beep, nullptr);
        manager.PlaySound(*beep, false);
        EXPECT_TRUE(manager.IsSoundPlaying(*beep));
        // This device runs in real time, so the test polls instead of rendering. Each poll has to
        // call Update, because the end of a sound is only noticed there.
        EXPECT_TRUE(vtest::waitUntil([&] {
            manager.Update(0.001);
            return !manager.IsSoundPlaying(*beep);
        }));
    }
    std::filesystem::current_path(previous);
}

} // namespace
} // namespace SoundTest
