// The sound manager's streamed music and the thread that decodes it.
#include <algorithm>
#include <string_view>

#include <AL/al.h>

#include "app/sound/memory_ogg_stream.h"
#include "app/sound/sound_manager.h"
#include "engine/core/log.h"
#include "engine/platform/file.h"
#include "engine/platform/thread.h"

using namespace Vudad;

namespace shell {

namespace {

// A playing stream is looked at far more often than a piece plays (0.19 s at most: 44.1 kHz
// stereo); with none the thread sleeps until a start request or the quit.
constexpr uint32_t kRefillMicroseconds = 10000;

// Every track of the list that matches; the caller holds the lock.
template <typename Match, typename Action>
void forEachTrack(std::list<MusicTrack>& tracks, Match match, Action action)
{
    for (MusicTrack& track : tracks) {
        if (match(track))
            action(track);
    }
}

auto hasId(int32_t id)
{
    return [id](const MusicTrack& track) { return track.id == id; };
}

} // namespace

int32_t SoundManager::AddTrack(const char* name)
{
    Lock lock(m_mutex);
    MusicTrack& track = m_tracks.emplace_back();
    track.id = m_nextTrackId++;
    track.name = name;
    return track.id;
}

MusicTrack* SoundManager::findTrack(int32_t id)
{
    for (MusicTrack& track : m_tracks) {
        if (track.id == id)
            return &track;
    }
    return nullptr;
}

int32_t SoundManager::RequestTrackStart(int32_t id, bool loop)
{
    // Without the lock: only this thread changes the list, and the decode thread reads the state
    // it writes only after the pending flag.
    for (MusicTrack& track : m_tracks) {
        if (track.id == id && track.state.load(std::memory_order_acquire) == 0) {
            track.loop.store(loop, std::memory_order_relaxed);
            track.state.store(1, std::memory_order_release);
            m_startPending.store(true, std::memory_order_release);
            m_wake.set();
            break;
        }
    }
    return id;
}

bool SoundManager::IsTrackPlaying(int32_t id)
{
    // The decode thread starts a requested track when it comes round to it. The starts asked
    // for before this question are waited for, so the answer never depends on that moment (and
    // a replay answers as the recorded run did). The thread takes the requests under the lock.
    while (m_decodeThread && m_startPending.load(std::memory_order_acquire))
        Platform::sleepMilliseconds(1);
    Lock lock(m_mutex);
    const MusicTrack* track = findTrack(id);
    return track && track->state.load(std::memory_order_acquire) == 2;
}

void SoundManager::StopTrack(int32_t id)
{
    Lock lock(m_mutex);
    forEachTrack(m_tracks, hasId(id), [this](MusicTrack& track) { stopTrack(track); });
}

void SoundManager::StopAllTracks()
{
    Lock lock(m_mutex);
    for (MusicTrack& track : m_tracks)
        stopTrack(track);
}

void SoundManager::RemoveTrack(int32_t id)
{
    Lock lock(m_mutex);
    StopTrack(id);
    m_tracks.remove_if([id](const MusicTrack& track) { return track.id == id; });
}

void SoundManager::stopTrack(MusicTrack& track)
{
    if (track.source) {
        alSourceStop(track.source);
        ALint queued = 0;
        alGetSourcei(track.source, AL_BUFFERS_QUEUED, &queued);
        for (ALint i = 0; i < queued; ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(track.source, 1, &buffer);
        }
        alDeleteSources(1, &track.source);
        track.source = 0;
    }
    if (track.buffers[0] || track.buffers[1]) {
        alDeleteBuffers(2, track.buffers);
        track.buffers[0] = track.buffers[1] = 0;
    }
    track.stream.reset();
    track.state.store(0, std::memory_order_release);
}

void SoundManager::applyTrackGain(const MusicTrack& track)
{
    if (track.source)
        alSourcef(track.source, AL_GAIN, std::min(track.maxVolume, track.groupVolume));
}

void SoundManager::SetTrackGroup(int32_t id, int32_t group)
{
    Lock lock(m_mutex);
    forEachTrack(m_tracks, hasId(id), [group](MusicTrack& track) { track.group = group; });
}

void SoundManager::SetGroupVolume(int32_t group, float volume)
{
    Lock lock(m_mutex);
    forEachTrack(
        m_tracks, [group](const MusicTrack& track) { return track.group == group; },
        [this, volume](MusicTrack& track) {
            track.groupVolume = volume;
            applyTrackGain(track);
        });
}

void SoundManager::SetTrackMaxVolume(int32_t id, float volume)
{
    Lock lock(m_mutex);
    forEachTrack(m_tracks, hasId(id), [this, volume](MusicTrack& track) {
        track.maxVolume = volume;
        applyTrackGain(track);
    });
}

bool SoundManager::fillBuffer(MusicTrack& track, uint32_t buffer)
{
    const uint32_t size = track.stream->DecodePiece(m_decodeBuffer.get(), kPieceSize,
                                                    track.loop.load(std::memory_order_relaxed));
    if (size == 0) {
        track.exhausted = !track.loop.load(std::memory_order_relaxed);
        return false;
    }
    alBufferData(buffer, track.stream->IsStereo() ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 m_decodeBuffer.get(), ALsizei(size), track.stream->GetRate());
    alSourceQueueBuffers(track.source, 1, &buffer);
    return true;
}

void SoundManager::startTrack(MusicTrack& track)
{
    std::string_view path = track.name;
    if (!Platform::isNameInsideWorkingDirectory(path)) {
        printMessage(MessageWarning, "SoundManager: music %s lies outside the game's folder; not played\n",
                     track.name.c_str());
        return;
    }
    path.remove_prefix(std::min(path.find_first_not_of('\\'), path.size()));
    auto stream = std::make_unique<MemoryOggStream>(std::string(path).c_str());
    // An unopened stream is not kept: the next start request tries afresh. The player hears no
    // music, so the file is named, once a run (a file refused by the reader is named in its line).
    if (!stream->IsOpen()) {
        const PResult read = stream->GetReadResult();
        if ((read == Result::Ok || read == Result::FileNotFound) && m_unopenedMusic.insert(track.name).second)
            printMessage(MessageWarning, "SoundManager: music %s is %s; not played\n", track.name.c_str(),
                         read == Result::Ok ? "not Ogg Vorbis" : "missing");
        return;
    }
    track.stream = std::move(stream);
    track.length = track.stream->GetLength();
    track.played = 0.0;
    track.exhausted = false;
    if (m_context) {
        alGenBuffers(2, track.buffers);
        if (!track.source)
            alGenSources(1, &track.source);
        for (const uint32_t buffer : track.buffers)
            fillBuffer(track, buffer);
        alSourcePlay(track.source);
        applyTrackGain(track);
    }
    track.state.store(2, std::memory_order_release);
}

bool SoundManager::refillTracks()
{
    bool streaming = false;
    for (MusicTrack& track : m_tracks) {
        if (track.state.load(std::memory_order_acquire) != 2 || !track.source)
            continue;
        streaming = true;
        ALint state = 0;
        alGetSourcei(track.source, AL_SOURCE_STATE, &state);
        if (state == AL_PAUSED)
            continue;
        ALint processed = 0;
        alGetSourcei(track.source, AL_BUFFERS_PROCESSED, &processed);
        ALint empty = 0;
        for (ALint i = 0; i < processed; ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(track.source, 1, &buffer);
            empty += !fillBuffer(track, buffer);
        }
        // A source that ran dry while the thread was late plays on once it has data again.
        if (state == AL_STOPPED && (processed == 0 || empty < processed))
            alSourcePlay(track.source);
    }
    return streaming;
}

// A track that plays once ends as a sound effect does: on the game's clock, and without a
// device, once the updates' seconds reach its length; else when its source has played out the
// whole stream. An ended track is stopped, and so no longer playing.
void SoundManager::endPlayedTracks(double seconds)
{
    Lock lock(m_mutex);
    for (MusicTrack& track : m_tracks) {
        if (track.state.load(std::memory_order_acquire) != 2 || track.loop.load(std::memory_order_relaxed))
            continue;
        track.played += seconds;
        bool ended = track.played >= track.length;
        if (!m_gameClock && track.source) {
            ALint state = AL_STOPPED;
            alGetSourcei(track.source, AL_SOURCE_STATE, &state);
            ended = track.exhausted && state == AL_STOPPED;
        }
        if (ended)
            stopTrack(track);
    }
}

uint32_t SoundManager::decodeThread(void* argument)
{
    SoundManager& manager = *static_cast<SoundManager*>(argument);
    while (!manager.m_quit.load(std::memory_order_acquire)) {
        bool streaming = false;
        {
            // Requests are taken and started under one hold of the lock: whoever waits for the
            // pending flag and then takes the lock finds them done.
            Lock lock(manager.m_mutex);
            if (manager.m_startPending.exchange(false, std::memory_order_acq_rel)) {
                for (MusicTrack& track : manager.m_tracks) {
                    if (track.state.load(std::memory_order_acquire) == 1)
                        manager.startTrack(track);
                }
            }
            streaming = manager.refillTracks();
        }
        if (streaming)
            manager.m_wake.waitUpTo(kRefillMicroseconds);
        else
            manager.m_wake.wait();
    }
    return 0;
}

} // namespace shell
