/*
 * Carries the game's sound calls to the sound manager and tells an optional observer what was
 * asked. A sound value is resolved through its index record to a loaded slot, on which the effect
 * functions work, while the music functions pass track and group ids on as plain numbers. The
 * manager is looked up when needed and not kept, so calls made while there is none change no
 * sound.
 */
#include "app/sound/sound_builtins.h"

#include "app/sound/sound_manager.h"
#include "gml/crt.h"
#include "gml/globals.h"
#include "gml/payloads.h"
#include "gml/string_builtins.h"
#include "gml/value_builtins.h"
#include "names/globals.h"

using namespace shell;

namespace gml {

namespace {

SoundObserver g_observer = nullptr;

std::string numberText(double x)
{
    const std::u16string text = string(GMLVarHandle::from_real(x)).as_string();
    return std::string(text.begin(), text.end());
}

// The action on a sound value, with the numbers after its index.
void tellObserver(const char* action, const GMLVarHandle& sound, std::initializer_list<double> numbers = {})
{
    const IndexRecord* record = sound.as_sound();
    if (!record || !g_observer)
        return;
    std::string line = std::string(action) + " " + std::to_string(record->index);
    for (double number : numbers)
        line += " " + numberText(number);
    g_observer(line);
}

void tellTrack(const char* action, int32_t id, const std::string& file = {})
{
    if (g_observer)
        g_observer(std::string("track ") + action + " " + std::to_string(id) + (file.empty() ? "" : " " + file));
}

// A non-null answer also proves that a manager exists, so callers use GetInstance() again without
// testing it. The slot stays the manager's own.
SoundSlot* loadedSound(const GMLVarHandle& sound)
{
    SoundManager* manager = SoundManager::GetInstance();
    const IndexRecord* record = sound.as_sound();
    return manager && record ? manager->GetSound(record->index) : nullptr;
}

// Runs call on the manager, when there is one, and gives the integer result.
template <typename Call> GMLVarHandle withManager(int32_t result, Call call)
{
    // The result is fixed before the call runs: what the manager answers is dropped, and without a
    // manager the script gets the same number.
    if (SoundManager* manager = SoundManager::GetInstance())
        call(*manager);
    return GMLVarHandle::from_int(result);
}

GMLVarHandle stub(const char* name)
{
    logStubLine(name);
    return GMLVarHandle::from_int(0);
}

} // namespace

void installSoundObserver(SoundObserver observer)
{
    g_observer = observer;
}

void sound_play(const GMLVarHandle& sound)
{
    tellObserver("play", sound);
    if (SoundSlot* slot = loadedSound(sound))
        SoundManager::GetInstance()->PlaySound(*slot, false);
}

void sound_loop(const GMLVarHandle& sound)
{
    tellObserver("loop", sound);
    if (SoundSlot* slot = loadedSound(sound))
        SoundManager::GetInstance()->PlaySound(*slot, true);
}

void sound_stop(const GMLVarHandle& sound)
{
    tellObserver("stop", sound);
    if (SoundSlot* slot = loadedSound(sound))
        SoundManager::GetInstance()->StopSound(*slot);
}

bool sound_isplaying(const GMLVarHandle& sound)
{
    const SoundSlot* slot = loadedSound(sound);
    return slot && SoundManager::GetInstance()->IsSoundPlaying(*slot);
}

void sound_volume(const GMLVarHandle& sound, double volume)
{
    tellObserver("volume", sound, {volume});
    // This only stores the volume; OpenAL gets it in the manager's next Update, while the sound
    // plays. A later sound_play goes back to the record's volume.
    if (SoundSlot* slot = loadedSound(sound))
        SoundManager::GetInstance()->SetSoundVolume(*slot, volume);
}

void sound_fade(const GMLVarHandle& sound, double volume, double time)
{
    tellObserver("fade", sound, {volume, time});
    if (SoundSlot* slot = loadedSound(sound))
        SoundManager::GetInstance()->FadeSound(*slot, volume, time);
}

// Stops the effects alone; music tracks play on, and the observer is not told.
void sound_stop_all()
{
    withManager(0, [](SoundManager& manager) { manager.StopAllSounds(); });
}

void apply_sound_volume_setting()
{
    const GMLVarHandle* setting = globalVar(glb::sound_volume);
    // A missing global counts as volume 0, which GainOfLevel turns into a gain of about 0.0036.
    const double volume = setting ? setting->to_real() : 0.0;
    withManager(0, [volume](SoundManager& manager) { manager.SetEffectsVolume(float(volume)); });
}

// Every value argument is taken by value, so each is released when the function returns.
#define VELLMARK_EXTENSION_FUNCTION(name)                                                                    \
    GMLVarHandle name(GMLObjectInstance*, GMLObjectInstance*, GMLVarHandle a0, GMLVarHandle a1,              \
                      GMLVarHandle, GMLVarHandle, GMLVarHandle, GMLVarHandle, GMLVarHandle, GMLVarHandle)

VELLMARK_EXTENSION_FUNCTION(ext_FMODSoundAdd)
{
    const std::string name = narrowLowByte(a0.as_string());
    SoundManager* manager = SoundManager::GetInstance();
    const int32_t id = manager ? manager->AddTrack(name.c_str()) : 0;
    // Told after the call because the line carries the new id. Without a manager that is 0, which
    // no track has, as ids start at 1.
    tellTrack("add", id, name);
    return GMLVarHandle::from_int(id);
}

VELLMARK_EXTENSION_FUNCTION(ext_FMODSoundPlay)
{
    const int32_t id = a0.to_int();
    tellTrack("play", id);
    // The start is only queued here; the decode thread opens the file later, so the returned id
    // does not mean that music plays.
    return withManager(id, [id](SoundManager& manager) { manager.RequestTrackStart(id, false); });
}

VELLMARK_EXTENSION_FUNCTION(ext_FMODSoundLoop)
{
    const int32_t id = a0.to_int();
    tellTrack("loop", id);
    return withManager(id, [id](SoundManager& manager) { manager.RequestTrackStart(id, true); });
}

VELLMARK_EXTENSION_FUNCTION(ext_FMODInstanceStop)
{
    const int32_t id = a0.to_int();
    tellTrack("stop", id);
    // Stopping also cancels a start still waiting, since the track goes back to state 0. It stays
    // in the list and can be started again.
    return withManager(0, [id](SoundManager& manager) { manager.StopTrack(id); });
}

VELLMARK_EXTENSION_FUNCTION(ext_FMODSoundFree)
{
    const int32_t id = a0.to_int();
    tellTrack("free", id);
    return withManager(0, [id](SoundManager& manager) { manager.RemoveTrack(id); });
}

VELLMARK_EXTENSION_FUNCTION(ext_FMODAllStop)
{
    return withManager(0, [](SoundManager& manager) { manager.StopAllTracks(); });
}

VELLMARK_EXTENSION_FUNCTION(ext_FMODInstanceIsPlaying)
{
    SoundManager* manager = SoundManager::GetInstance();
    // IsTrackPlaying waits until the decode thread has taken the queued starts, so asking right
    // after ext_FMODSoundPlay can hold up the caller.
    return GMLVarHandle::from_int(manager && manager->IsTrackPlaying(a0.to_int()) ? 1 : 0);
}

VELLMARK_EXTENSION_FUNCTION(ext_FMODInstanceGetSound)
{
    return GMLVarHandle::from_int(a0.to_int());
}

VELLMARK_EXTENSION_FUNCTION(ext_FMODSoundSetGroup)
{
    const int32_t id = a0.to_int();
    const int32_t group = a1.to_int();
    // Only the group number is stored. A group volume set before this does not reach the track, so
    // choose the group first and set its volume afterwards.
    return withManager(0, [id, group](SoundManager& manager) { manager.SetTrackGroup(id, group); });
}

VELLMARK_EXTENSION_FUNCTION(ext_FMODGroupSetVolume)
{
    const int32_t group = a0.to_int();
    const float volume = float(a1.to_real());
    if (g_observer)
        g_observer("group " + std::to_string(group) + " " + numberText(a1.to_real()));
    return withManager(0, [group, volume](SoundManager& manager) { manager.SetGroupVolume(group, volume); });
}

VELLMARK_EXTENSION_FUNCTION(ext_FMODSoundSetMaxVolume)
{
    const int32_t id = a0.to_int();
    const float volume = float(a1.to_real());
    // The track's gain is the smaller of this and its group's volume: 0.5 here with a group at 0.8
    // plays at 0.5.
    return withManager(0, [id, volume](SoundManager& manager) { manager.SetTrackMaxVolume(id, volume); });
}

VELLMARK_EXTENSION_FUNCTION(ext_FMODUpdate)
{
    // Nothing to drive here: the decode thread refills the music and the manager's own Update ends
    // finished tracks.
    return GMLVarHandle::from_int(0);
}

VELLMARK_EXTENSION_FUNCTION(ext_FMODfree)
{
    return stub("ext_FMODfree");
}

VELLMARK_EXTENSION_FUNCTION(ext_FMODInstanceSetPaused)
{
    return stub("ext_FMODInstanceSetPaused");
}

VELLMARK_EXTENSION_FUNCTION(ext_FMODInstanceSetPosition)
{
    return stub("ext_FMODInstanceSetPosition");
}

#undef VELLMARK_EXTENSION_FUNCTION

} // namespace gml
