#pragma once

#include <string>

#include "gml/value.h"

namespace shell {

// The GML sound built-ins over the sound manager's effects, and the native stand-ins for the
// sound extension's functions over its music tracks. A null sound, one that is not loaded, or no
// sound manager: nothing happens, and the answer is false.

} // namespace shell

namespace gml {

// Told of what the game asks of the sound manager, before it is asked, as one line: a sound
// value played, looped, stopped, set or faded ("play 68", "volume 35 0.9", "fade 68 0.85 300":
// the sound's index, loaded or not, then the volume and the milliseconds), a music track added,
// started, stopped or freed ("track add 1 .\Music\Theme.vmks", "track loop 1", "track play 1",
// "track stop 1", "track free 1") and a group's volume set ("group 1 0.4"). Numbers as `string`
// gives them. Test levels log what the game played through it. One observer at a time; null
// removes it.
using SoundObserver = void (*)(const std::string& line);
void installSoundObserver(SoundObserver observer);

void sound_play(const GMLVarHandle& sound);
void sound_loop(const GMLVarHandle& sound);
void sound_stop(const GMLVarHandle& sound);
bool sound_isplaying(const GMLVarHandle& sound);
void sound_volume(const GMLVarHandle& sound, double volume);
// Towards volume over time milliseconds; at once for a time of 0 or less.
void sound_fade(const GMLVarHandle& sound, double volume, double time);
void sound_stop_all();
// The effects volume the options chose (a global) becomes the manager's.
void apply_sound_volume_setting();

// The extension's calling shape: the acting and the other instance, eight values (taken, and so
// released, whatever the function reads of them), an integer result. "id" is the first value.
using ExtensionFunction = GMLVarHandle(GMLObjectInstance* self, GMLObjectInstance* other, GMLVarHandle,
                                       GMLVarHandle, GMLVarHandle, GMLVarHandle, GMLVarHandle, GMLVarHandle,
                                       GMLVarHandle, GMLVarHandle);

ExtensionFunction ext_FMODSoundAdd;            // file name -> the new track's id
ExtensionFunction ext_FMODSoundPlay;           // id -> id
ExtensionFunction ext_FMODSoundLoop;           // id -> id
ExtensionFunction ext_FMODInstanceStop;        // id -> 0
ExtensionFunction ext_FMODSoundFree;           // id -> 0
ExtensionFunction ext_FMODAllStop;             // -> 0
ExtensionFunction ext_FMODInstanceIsPlaying;   // id -> 1 when playing, else 0
ExtensionFunction ext_FMODInstanceGetSound;    // id -> id
ExtensionFunction ext_FMODSoundSetGroup;       // id, group -> 0
ExtensionFunction ext_FMODGroupSetVolume;      // group, volume -> 0
ExtensionFunction ext_FMODSoundSetMaxVolume;   // id, volume -> 0
ExtensionFunction ext_FMODUpdate;              // -> 0
ExtensionFunction ext_FMODfree;                // logs a stub line -> 0
ExtensionFunction ext_FMODInstanceSetPaused;   // logs a stub line -> 0
ExtensionFunction ext_FMODInstanceSetPosition; // logs a stub line -> 0

} // namespace gml
