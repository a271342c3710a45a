// The sound extension's facade: the wrappers the music scripts call, its set-up and its release.
// The library "GMFMODSimple.dll" is never loaded; its functions are the runtime's natives.
//   wrappers       one per function used: ids, groups as integers, volumes as reals, paused as
//                  its truth, a file as its text; loop and play update the extension after
//   set-up         the library file looked for (missing: shown, which only logs), a debug
//                  switch at 0, then every one of the 111 functions defined into its global
//   release        external_free of the library
#include <array>

#include "app/sound/sound_builtins.h"
#include "game/frontend/music.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"
#include "gml/string_builtins.h"
#include "gml/value_builtins.h"

namespace frontend {
namespace {

// The same name serves the file check, each definition and the release, so external_free is given
// exactly the library the definitions were made under.
constexpr char16_t kLibrary[] = u"GMFMODSimple.dll";
// The calling convention and the result type are the same for each row of the table; only the
// argument types differ between functions, which is why the table has no column for the other two.
constexpr int32_t kStandardCall = 1;
constexpr int32_t kRealResult = 0;
constexpr int32_t kRealArgument = 0;
constexpr int32_t kStringArgument = 1;
// The longest signature in the table, that of FMODListenerSet3dPositionEx. It sizes both the type
// array that sound_ext_define_all fills and the tally in argumentCountsHold, so a longer signature
// needs this raised first.
constexpr size_t kMostArguments = 10;

// The natives take the acting and the other instance and eight values; the facade has neither
// instance to give, and the natives read neither.
Value call(gml::ExtensionFunction* function, const Value& a = Value::none(), const Value& b = Value::none(),
           const Value& c = Value::none())
{
    // Slots a wrapper leaves out are filled with none, so the native always gets its full eight
    // values. Only the first three can be set from here: a wrapper for a function of four or more
    // arguments needs more parameters on this helper.
    const Value none = Value::none();
    return function(nullptr, nullptr, a, b, c, none, none, none, none, none);
}

// Used for sound, instance and group ids: whatever number kind the script holds, the native
// receives an Int value.
Value asInteger(const Value& value)
{
    return Value::from_int(value.to_int());
}

// Used for volumes. Only the kind changes: the number is not clamped to a range here.
Value asReal(const Value& value)
{
    return Value::from_real(value.to_real());
}

// The fixed answer of the wrappers whose native result is dropped. A caller cannot tell from it
// whether the native succeeded.
Value zero()
{
    return Value::from_int(0);
}

// One row per function: its name in the library, the global that receives its definition, and one
// letter per argument, r for a real and s for a string. "srr" is thus a string followed by two
// reals, and "" a function without arguments. A new row must also fit the two compile-time checks
// below: its global has to widen the id range, and its argument count has to be added to the
// tally.
constexpr ExtensionDefinition kDefinitions[] = {
    {u"FMODfree", glb::def_FMODfree, ""},
    {u"FMODinit", glb::def_FMODinit, "rr"},
    {u"FMODSoundSetEffects", glb::def_FMODSoundSetEffects, "rr"},
    {u"FMODSoundSetGroup", glb::def_FMODSoundSetGroup, "rr"},
    {u"FMODGroupSetVolume", glb::def_FMODGroupSetVolume, "rr"},
    {u"FMODSoundSetMaxVolume", glb::def_FMODSoundSetMaxVolume, "rr"},
    {u"FMODSoundLoop", glb::def_FMODSoundLoop, "rr"},
    {u"FMODSoundPlay", glb::def_FMODSoundPlay, "rr"},
    {u"FMODSoundLoop3d", glb::def_FMODSoundLoop3d, "rrrrr"},
    {u"FMODSoundPlay3d", glb::def_FMODSoundPlay3d, "rrrrr"},
    {u"FMODInstanceSet3dPosition", glb::def_FMODInstanceSet3dPosition, "rrrr"},
    {u"FMODSoundAdd", glb::def_FMODSoundAdd, "srr"},
    {u"FMODMasterSetVolume", glb::def_FMODMasterSetVolume, "r"},
    {u"FMODListenerSetNumber", glb::def_FMODListenerSetNumber, "r"},
    {u"FMODListenerSet3dPosition", glb::def_FMODListenerSet3dPosition, "rrrr"},
    {u"FMODSetWorldScale", glb::def_FMODSetWorldScale, "r"},
    {u"FMODSoundSet3dMinMaxDistance", glb::def_FMODSoundSet3dMinMaxDistance, "rrr"},
    {u"FMODUpdate", glb::def_FMODUpdate, ""},
    {u"FMODSoundFree", glb::def_FMODSoundFree, "r"},
    {u"FMODGroupStop", glb::def_FMODGroupStop, "r"},
    {u"FMODAllStop", glb::def_FMODAllStop, ""},
    {u"FMODInstanceStop", glb::def_FMODInstanceStop, "r"},
    {u"FMODInstanceIsPlaying", glb::def_FMODInstanceIsPlaying, "r"},
    {u"FMODGroupSetMuted", glb::def_FMODGroupSetMuted, "rr"},
    {u"FMODInstanceSetMuted", glb::def_FMODInstanceSetMuted, "rr"},
    {u"FMODInstanceSetVolume", glb::def_FMODInstanceSetVolume, "rr"},
    {u"FMODGroupSetPaused", glb::def_FMODGroupSetPaused, "rr"},
    {u"FMODInstanceSetPaused", glb::def_FMODInstanceSetPaused, "rr"},
    {u"FMODGetLastError", glb::def_FMODGetLastError, ""},
    {u"FMODListenerHearsDistanceOnly", glb::def_FMODListenerHearsDistanceOnly, "r"},
    {u"FMODSetDopplerFPS", glb::def_FMODSetDopplerFPS, "r"},
    {u"FMODListenerSet3dPositionEx", glb::def_FMODListenerSet3dPositionEx, "rrrrrrrrrr"},
    {u"FMODSoundSet3dDopplerMax", glb::def_FMODSoundSet3dDopplerMax, "rr"},
    {u"FMODInstanceSetFrequency", glb::def_FMODInstanceSetFrequency, "rr"},
    {u"FMODInstanceGetFrequency", glb::def_FMODInstanceGetFrequency, "r"},
    {u"FMODSoundSet3dCone", glb::def_FMODSoundSet3dCone, "rrrr"},
    {u"FMODInstanceSet3dConeOrientation", glb::def_FMODInstanceSet3dConeOrientation, "rrrr"},
    {u"FMODGroupSetFrequency", glb::def_FMODGroupSetFrequency, "rr"},
    {u"FMODGroupGetVolume", glb::def_FMODGroupGetVolume, "r"},
    {u"FMODGroupGetPitch", glb::def_FMODGroupGetPitch, "r"},
    {u"FMODGroupGetPaused", glb::def_FMODGroupGetPaused, "r"},
    {u"FMODGroupGetMuted", glb::def_FMODGroupGetMuted, "r"},
    {u"FMODGroupSetPitch", glb::def_FMODGroupSetPitch, "rr"},
    {u"FMODInstanceGetVolume", glb::def_FMODInstanceGetVolume, "r"},
    {u"FMODInstanceGetSound", glb::def_FMODInstanceGetSound, "r"},
    {u"FMODSoundGetMaxVolume", glb::def_FMODSoundGetMaxVolume, "r"},
    {u"FMODInstanceGetPaused", glb::def_FMODInstanceGetPaused, "r"},
    {u"FMODInstanceGetMuted", glb::def_FMODInstanceGetMuted, "r"},
    {u"FMODSoundAddEffect", glb::def_FMODSoundAddEffect, "rr"},
    {u"FMODInstanceGetPosition", glb::def_FMODInstanceGetPosition, "r"},
    {u"FMODInstanceSetPosition", glb::def_FMODInstanceSetPosition, "rr"},
    {u"FMODGroupSetPan", glb::def_FMODGroupSetPan, "rr"},
    {u"FMODInstanceSetPan", glb::def_FMODInstanceSetPan, "rr"},
    {u"FMODInstanceGetPan", glb::def_FMODInstanceGetPan, "r"},
    {u"FMODInstanceSetLoopCount", glb::def_FMODInstanceSetLoopCount, "rr"},
    {u"FMODInstanceGetLoopCount", glb::def_FMODInstanceGetLoopCount, "r"},
    {u"FMODBlockersInit", glb::def_FMODBlockersInit, "r"},
    {u"FMODBlockersFree", glb::def_FMODBlockersFree, ""},
    {u"FMODBlockerAdd", glb::def_FMODBlockerAdd, "rrrrrrrrr"},
    {u"FMODBlockerSet3dPosition", glb::def_FMODBlockerSet3dPosition, "rrrr"},
    {u"FMODBlockerSet3dOrientation", glb::def_FMODBlockerSet3dOrientation, "rrrrrrr"},
    {u"FMODBlockerSet3dScale", glb::def_FMODBlockerSet3dScale, "rrrr"},
    {u"FMODBlockerSetEnabled", glb::def_FMODBlockerSetEnabled, "rr"},
    {u"FMODBlockerGetEnabled", glb::def_FMODBlockerGetEnabled, "r"},
    {u"FMODBlockerGetStrength", glb::def_FMODBlockerGetStrength, "r"},
    {u"FMODBlockerSetStrength", glb::def_FMODBlockerSetStrength, "rr"},
    {u"FMODGetNumInstances", glb::def_FMODGetNumInstances, ""},
    {u"FMODSetPassword", glb::def_FMODSetPassword, "s"},
    {u"FMODSoundIsStreamed", glb::def_FMODSoundIsStreamed, "r"},
    {u"FMODSoundIs3d", glb::def_FMODSoundIs3d, "r"},
    {u"FMODSoundInstanciate", glb::def_FMODSoundInstanciate, "rrrr"},
    {u"FMODSoundGetMaxDist", glb::def_FMODSoundGetMaxDist, "r"},
    {u"FMODInstanceSet3dMinMaxDistance", glb::def_FMODInstanceSet3dMinMaxDistance, "rrr"},
    {u"FMODInstanceSet3dDopplerMax", glb::def_FMODInstanceSet3dDopplerMax, "rr"},
    {u"FMODInstanceSet3dCone", glb::def_FMODInstanceSet3dCone, "rrrr"},
    {u"FMODSoundGetNumChannels", glb::def_FMODSoundGetNumChannels, "r"},
    {u"FMODInstanceGetMaxDist", glb::def_FMODInstanceGetMaxDist, "r"},
    {u"FMODInstanceGetWaveSnapshot", glb::def_FMODInstanceGetWaveSnapshot, "rrrs"},
    {u"FMODInstanceGetSpectrumSnapshot", glb::def_FMODInstanceGetSpectrumSnapshot, "rrrs"},
    {u"FMODGroupGetWaveSnapshot", glb::def_FMODGroupGetWaveSnapshot, "rrrs"},
    {u"FMODGroupGetSpectrumSnapshot", glb::def_FMODGroupGetSpectrumSnapshot, "rrrs"},
    {u"FMODInstanceGetWaveSnapshot2", glb::def_FMODInstanceGetWaveSnapshot2, "rrr"},
    {u"FMODInstanceGetSpectrumSnapshot2", glb::def_FMODInstanceGetSpectrumSnapshot2, "rrr"},
    {u"FMODGroupGetWaveSnapshot2", glb::def_FMODGroupGetWaveSnapshot2, "rrr"},
    {u"FMODGroupGetSpectrumSnapshot2", glb::def_FMODGroupGetSpectrumSnapshot2, "rrr"},
    {u"FMODNormalizeSpectrumData", glb::def_FMODNormalizeSpectrumData, "rr"},
    {u"FMODNormalizeWaveData", glb::def_FMODNormalizeWaveData, "rr"},
    {u"FMODGetSnapshotEntry", glb::def_FMODGetSnapshotEntry, "rrr"},
    {u"FMODGetWaveBuffer", glb::def_FMODGetWaveBuffer, "rrs"},
    {u"FMODGetSpectrumBuffer", glb::def_FMODGetSpectrumBuffer, "rrs"},
    {u"FMODEncryptFile", glb::def_FMODEncryptFile, "sss"},
    {u"FMODSoundGetLength", glb::def_FMODSoundGetLength, "r"},
    {u"FMODInstanceSoundGetLength", glb::def_FMODInstanceSoundGetLength, "r"},
    {u"FMODInstanceAddEffect", glb::def_FMODInstanceAddEffect, "rr"},
    {u"FMODGroupAddEffect", glb::def_FMODGroupAddEffect, "rr"},
    {u"FMODEffectFree", glb::def_FMODEffectFree, "r"},
    {u"FMODSoundSetLoopCount", glb::def_FMODSoundSetLoopCount, "rr"},
    {u"FMODSoundGetLoopCount", glb::def_FMODSoundGetLoopCount, "r"},
    {u"FMODSoundSetLoopPoints", glb::def_FMODSoundSetLoopPoints, "rrr"},
    {u"FMODInstanceSetSpeakerMix", glb::def_FMODInstanceSetSpeakerMix, "rrrrrrrrr"},
    {u"FMODInstanceSetLoopPoints", glb::def_FMODInstanceSetLoopPoints, "rrr"},
    {u"FMODInstanceGetAudibility", glb::def_FMODInstanceGetAudibility, "r"},
    {u"FMODUpdateTakeOverWhileLocked", glb::def_FMODUpdateTakeOverWhileLocked, ""},
    {u"FMODUpdateTakeOverDone", glb::def_FMODUpdateTakeOverDone, ""},
    {u"FMODSpectrumSetSnapshotType", glb::def_FMODSpectrumSetSnapshotType, "rr"},
    {u"FMODInstanceGetNextTag", glb::def_FMODInstanceGetNextTag, "r"},
    {u"FMODGetTagName", glb::def_FMODGetTagName, "s"},
    {u"FMODGetTagData", glb::def_FMODGetTagData, "s"},
    {u"FMODSoundAddAsyncStream", glb::def_FMODSoundAddAsyncStream, "sr"},
    {u"FMODSoundAsyncReady", glb::def_FMODSoundAsyncReady, "r"},
    {u"FMODInstanceAsyncOK", glb::def_FMODInstanceAsyncOK, "r"},
};
// The globals' ids run without a gap between these two, which are the ends of the id range and not
// the first and last rows of the table. The check catches a row that was dropped or added without
// its global; it does not notice a row entered twice in place of another.
static_assert(std::size(kDefinitions) == glb::def_FMODUpdateTakeOverWhileLocked - glb::def_FMODAllStop + 1);

// The library's functions by argument count: 8 take none, 41 one, 31 two ... one takes ten.
constexpr std::array<int, kMostArguments + 1> kFunctionsByArgumentCount = {8, 41, 31, 13, 12, 2, 0, 1, 0, 2, 1};
// Counts the letters of each signature at compile time and compares the tally with the expected
// one. A letter too many in one "rr" row would turn 31 and 13 into 30 and 14 and stop the build.
// Which letters are used is not checked, so an r in place of an s passes.
constexpr bool argumentCountsHold()
{
    // One slot per possible count, 0 to 10, hence the extra element; the braces start them all at
    // zero.
    std::array<int, kMostArguments + 1> counted{};
    for (const ExtensionDefinition& definition : kDefinitions) {
        size_t n = 0;
        while (definition.arguments[n] != '\0')
            ++n;
        // Has to come before the increment: a signature of eleven letters would index past the
        // last slot.
        if (n > kMostArguments)
            return false;
        ++counted[n];
    }
    return counted == kFunctionsByArgumentCount;
}
// sound_ext_define_all relies on this: its loop over the letters has no bound of its own, and only
// this check keeps it inside the type array.
static_assert(argumentCountsHold());

} // namespace

Value sound_ext_all_stop()
{
    call(gml::ext_FMODAllStop);
    return zero();
}

// Calls the library's own free function. Releasing the library itself is the separate step in
// SoundExtensionFree; neither calls the other.
Value sound_ext_free()
{
    call(gml::ext_FMODfree);
    return zero();
}

Value sound_ext_group_set_volume(const Value& group, const Value& volume)
{
    call(gml::ext_FMODGroupSetVolume, asInteger(group), asReal(volume));
    return zero();
}

Value sound_ext_init(const Value& a, const Value& b)
{
    call(gml::ext_FMODUpdate, a, b);
    return zero();
}

// One of the wrappers that hand back the native's own answer instead of 0, since the answer is the
// point of the call.
Value sound_ext_instance_get_sound(const Value& instance)
{
    return call(gml::ext_FMODInstanceGetSound, asInteger(instance));
}

Value sound_ext_instance_is_playing(const Value& instance)
{
    return call(gml::ext_FMODInstanceIsPlaying, asInteger(instance));
}

Value sound_ext_instance_set_paused(const Value& instance, const Value& paused)
{
    if (paused.is_true())
        call(gml::ext_FMODInstanceSetPaused, asInteger(instance), Value::from_int(1));
    return zero();
}

Value sound_ext_instance_set_position(const Value& instance, const Value& position)
{
    call(gml::ext_FMODInstanceSetPosition, instance, position);
    return zero();
}

Value sound_ext_instance_stop(const Value& instance)
{
    call(gml::ext_FMODInstanceStop, asInteger(instance));
    return zero();
}

// The file goes through gml::string, so the native gets a text whatever kind the caller passed.
// The other two arguments go on unconverted, and the native's answer is returned for the caller to
// keep.
Value sound_ext_sound_add(const Value& file, const Value& a, const Value& b)
{
    return call(gml::ext_FMODSoundAdd, gml::string(file), a, b);
}

Value sound_ext_sound_free(const Value& sound)
{
    call(gml::ext_FMODSoundFree, asInteger(sound));
    return zero();
}

Value sound_ext_sound_loop(const Value& sound, const Value& paused)
{
    // The answer is kept before the update runs, because the update wrapper returns 0 and the
    // caller needs the native's value. The update follows whatever that value is, even if the
    // sound did not start.
    const Value instance = call(gml::ext_FMODSoundLoop, asInteger(sound), paused);
    sound_ext_update();
    return instance;
}

// The same steps as sound_ext_sound_loop with the play native; a change to the order or the update
// in one most likely belongs in the other.
Value sound_ext_sound_play(const Value& sound, const Value& paused)
{
    const Value instance = call(gml::ext_FMODSoundPlay, asInteger(sound), paused);
    sound_ext_update();
    return instance;
}

// Both arguments are ids, so both become integers, unlike the volume setters, whose second
// argument stays a real.
Value sound_ext_sound_set_group(const Value& sound, const Value& group)
{
    call(gml::ext_FMODSoundSetGroup, asInteger(sound), asInteger(group));
    return zero();
}

Value sound_ext_sound_set_max_volume(const Value& sound, const Value& volume)
{
    call(gml::ext_FMODSoundSetMaxVolume, asInteger(sound), asReal(volume));
    return zero();
}

// Called from outside and also by the loop and play wrappers, so it may run several times between
// two of the caller's own updates.
Value sound_ext_update()
{
    call(gml::ext_FMODUpdate);
    return zero();
}

// A view of the table, not a copy. The table has static storage, so the span stays valid for the
// whole run; its order is that of the rows, not of the global ids.
std::span<const ExtensionDefinition> soundExtensionDefinitions()
{
    return kDefinitions;
}

void sound_ext_define_all()
{
    // A missing file does not end the set-up: after the message the loop below still defines every
    // function. The # in the text is GML's line break, so the folder stands on a second line.
    if (!gml::file_exists(kLibrary))
        gml::show_message(Value::from_string(std::u16string(u"File not found: ") + kLibrary + u"#In directory: " +
                                             gml::string(gml::BuiltinGlobals::working_directory).as_string()));
    // The set-up's debug switch is 0: no definition is shown as it is made.
    for (const ExtensionDefinition& definition : kDefinitions) {
        // Made anew for each function and zeroed, so no type is left over from the previous row.
        std::array<int32_t, kMostArguments> types{};
        size_t count = 0;
        // Leaves count at the number of letters: "srr" gives the types 1, 0, 0 and a count of 3,
        // while "" gives 0 and an empty span. Any letter other than s counts as a real.
        for (; definition.arguments[count] != '\0'; ++count)
            types[count] = definition.arguments[count] == 's' ? kStringArgument : kRealArgument;
        // Stores the definition in the global the row names, replacing what it held, so a second
        // run overwrites the first. The span covers only the count entries in use and points into
        // this pass's array, so it is valid only during the call.
        game::global(definition.global) =
            gml::external_define(kLibrary, definition.name, kStandardCall, kRealResult, int32_t(count),
                                 std::span<const int32_t>(types.data(), count));
    }
}

// Releases by name what sound_ext_define_all defined. The globals are not cleared here and keep
// their old values until the definitions are made again.
void SoundExtensionFree()
{
    gml::external_free(kLibrary);
}

} // namespace frontend
