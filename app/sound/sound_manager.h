#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>

#include "assets/asset_records.h"
#include "engine/core/event.h"
#include "engine/core/mutex.h"
#include "engine/platform/result.h"

// OpenAL's device and context, by the names alc.h gives their structs.
struct ALCdevice_struct;
struct ALCcontext_struct;
class ArchiveManager;
class GMKDataManager;

namespace Vudad::Platform {
struct WaitObject;
}

namespace shell {

class MemoryOggStream;

// One sound effect: its own OpenAL buffer and source. Volumes are fractions of 2^31.
struct SoundSlot
{
    uint8_t loaded = 0;
    uint8_t playing = 0;
    uint8_t loop = 0;
    int32_t volume = 0x7fffffff;
    double length = 0.0; // seconds of sound
    double played = 0.0; // game seconds since it started, on the game's clock
    int32_t appliedVolume = int32_t(0x80000001); // differs from every volume: the next update applies it
    int32_t fadeTarget = 0;
    int32_t fadeValue = 0;
    float fadeRate = 0.0f; // units of 2^-31 per second; 0 when not fading
    SoundRecord record{};
    uint32_t buffer = 0;
    uint32_t source = 0;
};

// A streamed piece of music: an Ogg Vorbis file decoded into two buffers queued on its own source.
// The main thread writes loop and state of a track in state 0 without the lock, the decode thread
// moves it from 1 to 2 under it.
struct MusicTrack
{
    int32_t id = 0;
    int32_t group = -1;
    float maxVolume = 1.0f;
    float groupVolume = 1.0f;
    std::atomic<uint8_t> loop{0};
    std::atomic<int32_t> state{0}; // 0 stopped, 1 start requested, 2 started
    double length = 0.0;           // seconds of the stream, once started
    double played = 0.0;           // game seconds since it started
    bool exhausted = false;        // a track that plays once has decoded its whole stream
    std::string name;
    uint32_t buffers[2] = {};
    uint32_t source = 0;
    std::unique_ptr<MemoryOggStream> stream;
};

// The game's sound effects and music over OpenAL: 128 sound slots loaded from "<name>.wav" and
// the music tracks streamed by "SoundManager::DecodeThread". One exists at a time.
// Without an audio device every call still works and nothing is heard; no OpenAL call is made.
class SoundManager
{
public:
    static constexpr int32_t kSlotCount = 128;
    static constexpr uint32_t kPieceSize = 32768;

    // Opens the default device, or takes device (and closes it at the end) with a context made
    // with the attributes (null: no auxiliary sends): a loopback device needs its format there.
    explicit SoundManager(ArchiveManager* archive, ALCdevice_struct* device = nullptr,
                          const int* contextAttributes = nullptr);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    static SoundManager* GetInstance();
    bool IsAudible() const { return m_context != nullptr; }

    // Sound effects. Loads every sound of the table into the slot of its index, stopping early
    // once isQuitRequested (when given) answers true. Result::Ok: a sound that does not load stays
    // unloaded.
    Vudad::PResult LoadSounds(const GMKDataManager& tables, bool (*isQuitRequested)() = nullptr);
    // "<name>.wav", from the archive first, then from disk.
    void LoadWav(const SoundRecord& record);
    SoundSlot* GetSound(int32_t index);
    void PlaySound(SoundSlot& slot, bool loop);
    void StopSound(SoundSlot& slot);
    void StopAllSounds();
    bool IsSoundPlaying(const SoundSlot& slot) const { return slot.loaded && slot.playing; }
    // Volumes 0 to 1; outside, and NaN, are held to that range.
    void SetSoundVolume(SoundSlot& slot, double volume);
    void FadeSound(SoundSlot& slot, double volume, double milliseconds);
    void SetEffectsVolume(float volume);
    float GetEffectsVolume() const { return m_effectsVolume; }
    // Once a frame: fades, ended sounds, changed gains, and tracks that played once and ended.
    void Update(double seconds);
    // On the game's clock a sound that does not loop ends once the updates' seconds have
    // reached its length, and the device's progress is not asked: a replay, whose frames come as
    // fast as they are computed, hears the sound end in the same frame as the recorded run.
    void SetGameClock(bool gameClock) { m_gameClock = gameClock; }

    // The OpenAL gain of a level: 1 / ((1 - level) * -100 / 6)^2 in single precision, with the
    // level held to 0..1 and the gain to at most 1.
    static float GainOfLevel(float level);
    // volume x 2^31, truncated, held to 0..0x7fffffff.
    static int32_t FixedVolume(double volume);

    // Music. Ids come from one counter of the program, from 1, never reused.
    int32_t AddTrack(const char* name);
    // Track id in state 0 is queued for the decode thread; a track queued or started is left alone.
    int32_t RequestTrackStart(int32_t id, bool loop);
    void StopTrack(int32_t id);
    void StopAllTracks();
    void RemoveTrack(int32_t id);
    bool IsTrackPlaying(int32_t id);
    int32_t GetInstanceTrack(int32_t instanceId) const { return instanceId; }
    void SetTrackGroup(int32_t id, int32_t group);
    void SetGroupVolume(int32_t group, float volume);
    void SetTrackMaxVolume(int32_t id, float volume);
    // For tests: a look at the track under the lock (null when no track has the id).
    template <typename Visit> void VisitTrack(int32_t id, Visit visit)
    {
        Lock lock(m_mutex);
        visit(findTrack(id));
    }

private:
    class Lock
    {
    public:
        explicit Lock(Vudad::PRecursiveMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
        ~Lock() { m_mutex.unlock(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        Vudad::PRecursiveMutex& m_mutex;
    };

    static uint32_t decodeThread(void* manager);
    void unloadSlot(SoundSlot& slot);
    void applyGain(const SoundSlot& slot);
    MusicTrack* findTrack(int32_t id);
    void startTrack(MusicTrack& track);
    void stopTrack(MusicTrack& track);
    // Refills the buffers sources have played; true while a track streams.
    bool refillTracks();
    void endPlayedTracks(double seconds);
    void applyTrackGain(const MusicTrack& track);
    // Decodes one piece of the track's stream into the buffer and queues it; false when it was empty.
    bool fillBuffer(MusicTrack& track, uint32_t buffer);

    ArchiveManager* m_archive;
    SoundSlot m_slots[kSlotCount];
    float m_effectsVolume = 1.0f;
    uint8_t m_effectsVolumeChanged = 1;
    bool m_gameClock = false;
    ALCdevice_struct* m_device = nullptr;
    ALCcontext_struct* m_context = nullptr;

    Vudad::PRecursiveMutex m_mutex; // the tracks and every OpenAL call on their sources
    std::list<MusicTrack> m_tracks; // changed only by the main thread, under the lock
    // The manager lives for one run of the program: a run's track ids start at 1.
    int32_t m_nextTrackId = 1;
    std::set<std::string> m_unopenedMusic; // named once on the error stream, under the lock
    std::atomic<bool> m_startPending{false};
    std::atomic<bool> m_quit{false};
    Vudad::PEvent m_wake; // a start request or the quit: the idle decode thread waits for it
    Vudad::Platform::WaitObject* m_decodeThread = nullptr;
    std::unique_ptr<uint8_t[]> m_decodeBuffer; // kPieceSize, for the decode thread under the lock
};

} // namespace shell
