#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "game/tables/game.h"

// The front end's sound: the wrappers of the sound extension, its set-up, the music scripts and
// the music controller, grouped by file. The extension is never loaded: each wrapper converts its
// values and calls the runtime's native stand-in of the same name.

namespace frontend {

using game::Self;
using game::Value;

// The groups of the music's streams, and the controller's alarms: the restart request, and the
// countdowns of the fade-out and the fade-in.
inline constexpr int32_t kBaseGroup = 1;
inline constexpr int32_t kCommentaryGroup = 2;
inline constexpr int32_t kDedaziravGroup = 3;
inline constexpr int32_t kRestartAlarm = 1;
inline constexpr int32_t kFadeOutAlarm = 2;
inline constexpr int32_t kFadeInAlarm = 3;

// sound_extension.cpp: one wrapper per extension function the game uses. Ids and groups go as
// integers, volumes as reals, paused as its truth, a file as its text.
Value sound_ext_all_stop();
Value sound_ext_free();
Value sound_ext_group_set_volume(const Value& group, const Value& volume);
Value sound_ext_init(const Value& a, const Value& b);
Value sound_ext_instance_get_sound(const Value& instance);
Value sound_ext_instance_is_playing(const Value& instance);
// Reaches the extension only when paused is true: releasing a pause has nothing to say.
Value sound_ext_instance_set_paused(const Value& instance, const Value& paused);
Value sound_ext_instance_set_position(const Value& instance, const Value& position);
Value sound_ext_instance_stop(const Value& instance);
// The new sound's id; ids count up from 1 for the whole run.
Value sound_ext_sound_add(const Value& file, const Value& a, const Value& b);
Value sound_ext_sound_free(const Value& sound);
// Both give the instance id (the sound's id) and then update the extension.
Value sound_ext_sound_loop(const Value& sound, const Value& paused);
Value sound_ext_sound_play(const Value& sound, const Value& paused);
Value sound_ext_sound_set_group(const Value& sound, const Value& group);
Value sound_ext_sound_set_max_volume(const Value& sound, const Value& volume);
Value sound_ext_update();

// One definition the set-up makes: the function's name, the global that keeps its result and its
// argument types, one letter each ('r' real, 's' string).
struct ExtensionDefinition
{
    const char16_t* name;
    int32_t global;
    const char* arguments;
};
// The 111 definitions in the order the set-up makes them.
std::span<const ExtensionDefinition> soundExtensionDefinitions();

// Checks for the library file (a missing one is shown, which only logs), then defines every
// function; running it again defines them again.
void sound_ext_define_all();
void SoundExtensionFree();

// music_control.cpp: tracks, layers, fades, ambience and the music state file.
void music_set_track(const Value& track);
// Self is the music controller.
void MusicTrackStep(Self self);
void music_layer_start_base(Self self, const Value& file, const Value& maxVolume, const Value& group);
void music_layer_start_dedazirav(Self self, const Value& file, const Value& maxVolume, const Value& group);
void music_volume_apply();
void music_fade_in(const Value& group, const Value& seconds);
void music_fade_out(const Value& group, const Value& seconds);
void music_track_start_ogg(Self self);
void ambience_loops_start();
void music_reset(Self self);
void music_stop_all(Self self);
void sound_instance_stop_free(Self self, const Value& instance);
// 1 when the state file names the current track and a base layer was started in this run.
Value music_state_file_read(Self self);
void music_state_file_write(Self self);
// The state file's lines are outside data: a line's number as `real` reads it (text reads 0),
// and whether a number read back may name a stream of the run (a whole number from 1 that an id
// holds); the playing test asks only about those.
double musicStateNumber(const std::u16string& line);
bool musicStateNamesAStream(double id);
void music_state_file_delete();
void sound_restart(Self self);
void commentary_play(Self self, const Value& file);
void mission_start_noop(const Value& seconds);

// How a track's two layers follow the Dedazirav view.
enum class LayerSwitch : uint8_t
{
    None,     // one layer: the view leaves the groups alone
    Both,     // both layers in the view, the base alone outside it
    Exchange, // the Dedazirav layer alone in the view, the base alone outside it
};
// The layer switch of a track value (a sound, or a number naming one); None for any other value.
LayerSwitch layerSwitchOf(const Value& track);

// The entry rows the music and the extension fill; the module record's entry function calls it.
void fillMusicEntries(game::Entries& table);

// music_controller.cpp: the MusicController's events.
extern const ObjectEventList kMusicControllerEventList;

} // namespace frontend
