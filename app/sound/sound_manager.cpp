/*
 * Plays the sound effects through OpenAL and owns the device, the context and the decode thread
 * that the music uses too. Loading fills the slot of a record's index; play, volume and fade calls
 * then change that slot, and a once-a-frame update moves fades on, passes changed gains to OpenAL
 * and marks ended sounds. Slots are touched without the lock, which guards the tracks, so effects
 * calls belong to one thread. Without a context no slot is ever loaded, and that keeps the effects
 * code away from OpenAL.
 */
#include "app/sound/sound_manager.h"

#include <cmath>
#include <cstdio>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include "app/sound/memory_ogg_stream.h"
#include "app/sound/wav_file.h"
#include "assets/file_reader.h"
#include "assets/gmk_data_manager.h"
#include "engine/core/log.h"
#include "engine/platform/assertion.h"
#include "engine/platform/thread.h"
#include "engine/platform/wait_object.h"

using namespace Vudad;

namespace shell {

namespace {

SoundManager* g_soundManager = nullptr;

constexpr double kFixedOne = 2147483648.0; // 2^31
constexpr uint32_t kDecodeThreadStack = 0x8000;
// The context's voices keep room for each auxiliary send (0.85 MiB over OpenAL Soft's 256 voices);
// the game applies no effects.
constexpr ALCint kOwnContextAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};

struct WavFormat
{
    uint16_t channels;
    uint16_t bits;
    ALenum format;
};
constexpr WavFormat kWavFormats[] = {
    {1, 8, AL_FORMAT_MONO8},
    {2, 8, AL_FORMAT_STEREO8},
    {1, 16, AL_FORMAT_MONO16},
    {2, 16, AL_FORMAT_STEREO16},
};

ALenum alFormatOf(const WavFile& wav)
{
    for (const WavFormat& entry : kWavFormats) {
        if (entry.channels == wav.GetChannels() && entry.bits == wav.GetBitsPerSample())
            return entry.format;
    }
    VUDAD_ASSERT_MSG(false, "WavFile passed a format it does not support");
    return AL_FORMAT_MONO8;
}

} // namespace

SoundManager::SoundManager(ArchiveManager* archive, ALCdevice_struct* device, const int* contextAttributes)
    : m_archive(archive), m_decodeBuffer(new uint8_t[kPieceSize])
{
    VUDAD_ASSERT_MSG(!g_soundManager, "one sound manager at a time");
    g_soundManager = this;
    m_mutex.initialize();
    m_device = device ? device : alcOpenDevice(nullptr);
    if (m_device) {
        m_context = alcCreateContext(m_device, contextAttributes ? contextAttributes : kOwnContextAttributes);
        if (m_context && !alcMakeContextCurrent(m_context)) {
            alcDestroyContext(m_context);
            m_context = nullptr;
        }
    }
    if (!m_context) {
        printMessage(MessageWarning, "SoundManager: no audio %s could be opened; the game runs silent\n",
                     m_device ? "context" : "device");
        // A device handed in is closed on this path too. With both pointers null, the destructor
        // has nothing left to close.
        if (m_device)
            alcCloseDevice(m_device);
        m_device = nullptr;
    }
    // Started last, as the thread uses the lock, the event and the context at once. It runs
    // without a context too, so silent tracks still start and end.
    if (m_wake.initialize(PEvent::AutoReset) == Result::Ok)
        m_decodeThread = Platform::createThread(decodeThread, this, kDecodeThreadStack,
                                                "SoundManager::DecodeThread", Platform::ThreadPriority::Normal);
    if (!m_decodeThread)
        printMessage(MessageWarning, "SoundManager: the decode thread did not start; no music plays\n");
}

SoundManager::~SoundManager()
{
    for (SoundSlot& slot : m_slots) {
        if (slot.loaded)
            unloadSlot(slot);
    }
    {
        // The lock is let go before the join below: the decode thread takes it in each round, and
        // holding it here would block both for good.
        Lock lock(m_mutex);
        for (MusicTrack& track : m_tracks)
            stopTrack(track);
        m_tracks.clear();
    }
    // The decode thread uses the context: it ends before the context goes.
    m_quit.store(true, std::memory_order_release);
    if (m_decodeThread) {
        // With no track streaming the thread waits without a time limit, so the flag alone would
        // not end it.
        m_wake.set();
        Platform::joinThread(m_decodeThread, nullptr);
        Platform::closeObject(m_decodeThread);
    }
    m_wake.terminate();
    if (m_context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        alcCloseDevice(m_device);
    }
    m_mutex.terminate();
    g_soundManager = nullptr;
}

SoundManager* SoundManager::GetInstance()
{
    return g_soundManager;
}

PResult SoundManager::LoadSounds(const GMKDataManager& tables, bool (*isQuitRequested)())
{
    for (int32_t position = 0; position < tables.GetSoundCount(); ++position) {
        if (isQuitRequested && isQuitRequested())
            break;
        LoadWav(*tables.GetSoundAt(position));
    }
    return Result::Ok;
}

void SoundManager::LoadWav(const SoundRecord& record)
{
    // The casts make a negative index huge, -1 becoming 4294967295, so one comparison covers both
    // ends.
    if (uint32_t(record.index) >= uint32_t(kSlotCount)) {
        printMessage(MessageWarning,
                     "SoundManager: sound %s has index %d, outside the %d slots; not loaded\n", record.name,
                     record.index, kSlotCount);
        return;
    }
    if (!m_context)
        return;
    char fileName[sizeof(record.name) + 8];
    std::snprintf(fileName, sizeof(fileName), "%s.wav", record.name);
    FileReader reader;
    // A file refused for what it is (a folder, too large) is named in the reader's own line.
    if (const PResult opened = reader.Open(fileName, m_archive, Platform::FileKind::Sound)) {
        if (opened == Result::FileNotFound)
            printMessage(MessageWarning, "SoundManager: %s is missing; the sound is not loaded\n", fileName);
        return;
    }
    WavFile wav;
    // Any result but zero is a failure. The slot is not touched until the file has been read, so a
    // failed reload keeps the old sound.
    if (wav.Read(reader, fileName))
        return;
    SoundSlot& slot = m_slots[record.index];
    if (slot.loaded)
        unloadSlot(slot);
    alGenBuffers(1, &slot.buffer);
    alBufferData(slot.buffer, alFormatOf(wav), wav.GetData(), ALsizei(wav.GetDataSize()),
                 ALsizei(wav.GetSampleRate()));
    alGetError();
    alGenSources(1, &slot.source);
    alSourcei(slot.source, AL_BUFFER, ALint(slot.buffer));
    alGetError();
    // Stereo at 16 bits and 44100 Hz is 176400 bytes a second, so 88200 bytes last 0.5 s.
    const double bytesPerSecond = double(wav.GetSampleRate()) * wav.GetChannels() * (wav.GetBitsPerSample() / 8);
    slot.length = bytesPerSecond > 0.0 ? wav.GetDataSize() / bytesPerSecond : 0.0;
    slot.loaded = 1;
    slot.record = record;
}

void SoundManager::unloadSlot(SoundSlot& slot)
{
    slot.record = {};
    slot.loaded = slot.playing = slot.loop = 0;
    // The source goes first: OpenAL does not delete a buffer that a source still holds.
    alDeleteSources(1, &slot.source);
    alDeleteBuffers(1, &slot.buffer);
    slot.source = slot.buffer = 0;
}

SoundSlot* SoundManager::GetSound(int32_t index)
{
    return uint32_t(index) < uint32_t(kSlotCount) && m_slots[index].loaded ? &m_slots[index] : nullptr;
}

float SoundManager::GainOfLevel(float level)
{
    // The curve is infinite at full level and above 1 from about 0.94; NaN counts as silence.
    level = level > 0.0f ? std::fmin(level, 1.0f) : 0.0f;
    // Level 0.5 gives t = -8.33 and a gain of 1 / 69.4, about 0.0144; level 0 still gives about
    // 0.0036.
    float t = (1.0f - level) * -100.0f;
    t = t / 6.0f;
    const float square = t * t;
    return square <= 1.0f ? 1.0f : 1.0f / square;
}

int32_t SoundManager::FixedVolume(double volume)
{
    const double fixed = volume * kFixedOne;
    // Written as a negation so that NaN gives 0 as well.
    if (!(fixed > 0.0))
        return 0;
    // Volume 1 gives 2^31, one more than int32_t holds, hence the cap.
    return fixed >= 0x7fffffff ? 0x7fffffff : int32_t(fixed);
}

void SoundManager::applyGain(const SoundSlot& slot)
{
    // The volumes are multiplied before the curve, not after: 0.5 and 0.5 make level 0.25, a gain
    // of 0.0064.
    const float level = float(slot.volume) * m_effectsVolume * float(1.0 / kFixedOne);
    alSourcef(slot.source, AL_GAIN, GainOfLevel(level));
}

void SoundManager::PlaySound(SoundSlot& slot, bool loop)
{
    if (!slot.loaded)
        return;
    if (slot.playing)
        alSourceStop(slot.source);
    slot.playing = 1;
    slot.played = 0.0;
    slot.loop = loop;
    slot.volume = slot.record.volume;
    alSourcei(slot.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // Set before playing, the gain holds from the first sample; noting it in appliedVolume spares
    // the next update a second call.
    applyGain(slot);
    slot.appliedVolume = slot.volume;
    alSourcePlay(slot.source);
}

void SoundManager::StopSound(SoundSlot& slot)
{
    if (slot.loaded && slot.playing) {
        alSourceStop(slot.source);
        slot.playing = 0;
    }
}

void SoundManager::StopAllSounds()
{
    for (SoundSlot& slot : m_slots)
        StopSound(slot);
}

void SoundManager::SetSoundVolume(SoundSlot& slot, double volume)
{
    slot.volume = slot.fadeTarget = FixedVolume(volume);
    slot.fadeValue = 0;
    // As int32_t this is -2147483647, which FixedVolume cannot give, so the next update of a
    // playing slot sets the gain.
    slot.appliedVolume = int32_t(0x80000001);
}

void SoundManager::FadeSound(SoundSlot& slot, double volume, double milliseconds)
{
    const int32_t target = FixedVolume(volume);
    if (target == slot.volume)
        return;
    slot.fadeTarget = target;
    if (!(milliseconds > 0.0)) {
        slot.volume = slot.fadeValue = target;
        slot.fadeRate = 0.0f;
        return;
    }
    slot.fadeValue = slot.volume;
    // From full volume to 0.5 in 500 ms is about -2^30 over 0.5 s, a rate of about -2^31 a second.
    slot.fadeRate = float((double(target) - double(slot.volume)) / (milliseconds / 1000.0));
}

void SoundManager::SetEffectsVolume(float volume)
{
    if (volume != m_effectsVolume) {
        m_effectsVolume = volume;
        m_effectsVolumeChanged = 1;
    }
}

void SoundManager::Update(double seconds)
{
    for (SoundSlot& slot : m_slots) {
        if (!slot.loaded || !slot.playing)
            continue;
        if (slot.fadeRate != 0.0f) {
            // In 64 bits, so a long frame or a steep rate cannot wrap past the target.
            const double step =
                std::fmax(std::fmin(double(slot.fadeRate) * seconds, 4294967296.0), -4294967296.0);
            const int64_t next = int64_t(slot.fadeValue) + (std::isnan(step) ? 0 : int64_t(step));
            // Reaching or passing the target ends the fade on it exactly, so rounding in the steps
            // does not remain in the volume.
            if (slot.fadeRate > 0.0f ? next < slot.fadeTarget : next > slot.fadeTarget) {
                slot.fadeValue = slot.volume = int32_t(next);
            } else {
                slot.fadeRate = 0.0f;
                slot.fadeValue = slot.volume = slot.fadeTarget;
            }
        }
        ALint state = AL_STOPPED;
        if (m_gameClock) {
            // The seconds are added before the test: a sound of 0.5 s under updates of 0.25 s ends
            // in the second one.
            slot.played += seconds;
            state = slot.loop || slot.played < slot.length ? AL_PLAYING : AL_STOPPED;
            if (state == AL_STOPPED)
                alSourceStop(slot.source);
        } else {
            alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
        }
        if (state == AL_STOPPED) {
            slot.playing = 0;
        } else if (slot.volume != slot.appliedVolume || m_effectsVolumeChanged) {
            applyGain(slot);
            slot.appliedVolume = slot.volume;
        }
    }
    // Cleared after the loop, so that each playing slot has seen it; a silent one takes the new
    // volume when it is played.
    m_effectsVolumeChanged = 0;
    endPlayedTracks(seconds);
}

} // namespace shell
