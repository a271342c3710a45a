// Music control: the track a room asks for, its layers, the fades, the ambience loops and the
// music state file that tells a loaded game what really plays.
//   tracks         a sound names the track; its files are working_directory + "\Music\" + name
//                  + ".vmks" (group 1) and name + "Dedazirav.vmks" (group 3) for two-layer tracks;
//                  Theme plays once, Shop starts silent and fades in over 2 seconds
//   state file     global music_state_file_path: the track, the base and the Dedazirav instance,
//                  CR LF between, none after; read back only while a base layer plays in this run
//   restart        stops every stream, defines the extension again, forgets the state file and
//                  has the controller start the track afresh
#include <cmath>
#include <limits>

#include "app/sound/sound_builtins.h"
#include "game/frontend/music.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"
#include "gml/maths.h"
#include "gml/string_builtins.h"

namespace frontend {
namespace {

using game::global;

constexpr int32_t kPausedWhenAdded = 1;
constexpr int32_t kSoundExtensionChannels = 100;
constexpr double kCommentaryVolume = 1.0;
constexpr double kShopFadeSeconds = 2.0;
constexpr double kShopLatestStart = 0.6;

constexpr char16_t kMusicFolder[] = u"\\Music\\";
constexpr char16_t kTrackExtension[] = u".vmks";
constexpr char16_t kOggExtension[] = u".ogg";
constexpr char16_t kDedaziravSuffix[] = u"Dedazirav";

enum class Start : uint8_t
{
    Looped,
    Once,     // plays through once
    FadingIn, // starts silent and fades in
};

struct Track
{
    int32_t sound;
    const char16_t* name;
    LayerSwitch layers;
    Start start;
    bool ogg; // also started from ".ogg" files by the controller's alarm 5
};

constexpr Track kTracks[] = {
    {snd::TrackZevizedur, u"Zevizedur", LayerSwitch::Exchange, Start::Looped, true},
    {snd::TrackZevizedurLowKey, u"ZevizedurLowKey", LayerSwitch::Exchange, Start::Looped, false},
    {snd::TrackColdHalls, u"ColdHalls", LayerSwitch::Exchange, Start::Looped, true},
    {snd::TrackVazezeredaVuzevor, u"VazezeredaVuzevor", LayerSwitch::Both, Start::Looped, false},
    {snd::TrackTheme, u"Theme", LayerSwitch::None, Start::Once, false},
    {snd::TrackFiveFloorGoodbye, u"FiveFloorGoodbye", LayerSwitch::None, Start::Looped, false},
    {snd::TrackSecurity, u"Security", LayerSwitch::Exchange, Start::Looped, false},
    {snd::TrackShop, u"Shop", LayerSwitch::None, Start::FadingIn, true},
};

// A track compares as GML's `==` does: a sound equals a number naming its index.
const Track* trackOf(const Value& track)
{
    for (const Track& row : kTracks) {
        if (Value::compare_equal_int(track, row.sound))
            return &row;
    }
    return nullptr;
}

std::u16string layerFile(const Track& track, bool dedazirav, const char16_t* extension)
{
    return gml::string(gml::BuiltinGlobals::working_directory).as_string() + kMusicFolder + track.name +
           (dedazirav ? kDedaziravSuffix : u"") + extension;
}

Self controller()
{
    return game::first(obj::MusicController);
}

template <class T> void setEach(int32_t object, int32_t variable, const T& value)
{
    game::with(object, [&](Self each) { each[variable] = value; });
}

// The layer starters differ in the globals they fill and in whether the base may play once.
struct Layer
{
    int32_t soundGlobal;
    int32_t instanceGlobal;
    bool mayPlayOnce;
};
constexpr Layer kBaseLayer{glb::music_base_sound, glb::music_base_instance, true};
constexpr Layer kDedaziravLayer{glb::music_dedazirav_sound, glb::music_dedazirav_instance, false};

void startLayer(const Layer& layer, Self self, const Value& file, const Value& maxVolume, const Value& group)
{
    self[var::layer_file] = file;
    self[var::layer_max_volume] = maxVolume;
    self[var::layer_group] = group;
    const Value id = sound_ext_sound_add(file, Value::from_int(0), Value::from_int(0));
    global(layer.soundGlobal) = id;
    if (id.to_real() == 0)
        return;
    sound_ext_sound_set_group(id, group);
    sound_ext_sound_set_max_volume(id, maxVolume);
    const bool once = layer.mayPlayOnce &&
                      Value::compare_equal_int(controller()[var::music_track].value(), snd::TrackTheme);
    const Value paused = Value::from_int(kPausedWhenAdded);
    global(layer.instanceGlobal) = once ? sound_ext_sound_play(id, paused) : sound_ext_sound_loop(id, paused);
}

// Both layers of a track, at the music volume, from files of that extension.
void startLayers(Self self, const Track& track, const char16_t* extension)
{
    const Value volume = global(glb::music_volume).value();
    music_layer_start_base(self, Value::from_string(layerFile(track, false, extension)), volume,
                           Value::from_int(kBaseGroup));
    if (track.layers != LayerSwitch::None)
        music_layer_start_dedazirav(self, Value::from_string(layerFile(track, true, extension)), volume,
                                    Value::from_int(kDedaziravGroup));
}

// The fade scripts leave their group and length in the controller and run down one of its alarms.
struct Fade
{
    int32_t groupVariable;
    int32_t secondsVariable;
    int32_t alarm;
};

void startFade(const Fade& fade, const Value& group, const Value& seconds)
{
    const double steps = seconds.to_real() * gml::BuiltinGlobals::room_speed.to_real();
    game::with(obj::MusicController, [&](Self music) {
        music[fade.groupVariable] = group;
        music[fade.secondsVariable] = seconds;
        music.alarm(fade.alarm) = steps;
    });
}

// An id read back from the state file is outside data: only one that names a stream is asked
// about.
bool mayBePlaying(const Value& instance)
{
    return musicStateNamesAStream(instance.to_real()) && sound_ext_instance_is_playing(instance).is_true();
}

} // namespace

double musicStateNumber(const std::u16string& line)
{
    return gml::real(Value::from_string(line));
}

bool musicStateNamesAStream(double id)
{
    return id > 0 && id == std::floor(id) && id <= std::numeric_limits<int32_t>::max();
}

LayerSwitch layerSwitchOf(const Value& track)
{
    const Track* row = trackOf(track);
    return row ? row->layers : LayerSwitch::None;
}

void music_set_track(const Value& track)
{
    if (game::count(obj::MusicController) == 0 ||
        Value::compare_equal(controller()[var::music_track].value(), track))
        return;
    setEach(obj::MusicController, var::music_track, track);
    setEach(obj::MusicController, var::track_changed, 1);
    setEach(obj::MenuController, var::menu_track_changed, 1);
}

void MusicTrackStep(Self self)
{
    self[var::track_changed] = 0;
    setEach(obj::MenuController, var::menu_track_changed, 0);
    for (int32_t sound : {snd::AmbienceLoop1, snd::AmbienceLoop2, snd::PhoneRing})
        gml::sound_stop(game::sound(sound));
    for (int32_t flag : {var::ambience_volume_first, var::ambience_volume_second, var::alert_raised,
                         var::base_layer_on, var::dedazirav_layer_on})
        self[flag] = 0;
    if (Value::compare_equal_int(self[var::ambience_playing].value(), 1))
        ambience_loops_start();
    if (music_state_file_read(self).is_true())
        return;
    music_stop_all(self);

    if (const Track* track = trackOf(self[var::music_track].value())) {
        startLayers(self, *track, kTrackExtension);
        if (track->layers == LayerSwitch::None)
            global(glb::music_dedazirav_instance) = Value::none();
        if (track->start == Start::FadingIn) {
            // The position is asked for after the layer's start, which makes it a no-op here too.
            sound_ext_instance_set_position(global(glb::music_base_instance).value(),
                                            Value::from_real(gml::random(kShopLatestStart)));
            sound_ext_group_set_volume(Value::from_int(kBaseGroup), Value::from_int(0));
            music_fade_in(Value::from_int(kBaseGroup), Value::from_real(kShopFadeSeconds));
        }
    }
    music_state_file_write(self);
    for (int32_t instance : {glb::music_base_instance, glb::music_dedazirav_instance}) {
        if (global(instance).real() > 0)
            sound_ext_instance_set_paused(global(instance).value(), Value::from_int(0));
    }
}

void music_layer_start_base(Self self, const Value& file, const Value& maxVolume, const Value& group)
{
    startLayer(kBaseLayer, self, file, maxVolume, group);
}

void music_layer_start_dedazirav(Self self, const Value& file, const Value& maxVolume, const Value& group)
{
    startLayer(kDedaziravLayer, self, file, maxVolume, group);
}

void music_volume_apply()
{
    sound_ext_group_set_volume(Value::from_int(kBaseGroup), global(glb::music_volume).value());
    sound_ext_group_set_volume(Value::from_int(kDedaziravGroup), Value::from_int(0));
}

void music_fade_in(const Value& group, const Value& seconds)
{
    startFade({var::fade_in_group, var::fade_in_seconds, kFadeInAlarm}, group, seconds);
}

void music_fade_out(const Value& group, const Value& seconds)
{
    startFade({var::fade_out_group, var::fade_out_seconds, kFadeOutAlarm}, group, seconds);
}

// Starts the track from ".ogg" files: no state file is written and no pause released.
void music_track_start_ogg(Self self)
{
    if (music_state_file_read(self).is_true())
        return;
    music_stop_all(self);
    global(glb::music_previous_base_instance) = global(glb::music_base_instance);
    global(glb::music_previous_dedazirav_instance) = global(glb::music_dedazirav_instance);
    for (int32_t cleared : {glb::music_dedazirav_sound, glb::music_dedazirav_instance, glb::music_base_instance,
                            glb::music_base_sound})
        global(cleared) = Value::none();
    const Track* track = trackOf(controller()[var::music_track].value());
    if (track && track->ogg)
        startLayers(self, *track, kOggExtension);
}

void ambience_loops_start()
{
    if (game::count(obj::MusicController) == 0)
        return;
    setEach(obj::MusicController, var::ambience_playing, 1);
    constexpr int32_t kLoops[] = {snd::AmbienceLoop1, snd::AmbienceLoop2};
    for (int32_t loop : kLoops)
        gml::sound_loop(game::sound(loop));
    for (int32_t loop : kLoops)
        gml::sound_volume(game::sound(loop), 0.0);
    setEach(obj::MusicController, var::ambience_volume_first, 0);
    setEach(obj::MusicController, var::ambience_volume_second, 0);
}

void music_reset(Self self)
{
    for (int32_t flag : {var::ambience_volume_first, var::ambience_volume_second, var::base_layer_on,
                         var::dedazirav_layer_on, var::alert_raised})
        setEach(obj::MusicController, flag, 0);
    for (int32_t sound : {snd::AmbienceLoop1, snd::AmbienceLoop2, snd::PhoneRing})
        gml::sound_stop(game::sound(sound));
    music_stop_all(self);
}

void music_stop_all(Self self)
{
    for (int32_t instance : {glb::music_base_instance, glb::music_dedazirav_instance, glb::music_state_instances,
                             glb::global1285, glb::commentary_instance})
        sound_instance_stop_free(self, global(instance).value());
    sound_ext_all_stop();
}

// A stream that has ended (a track played once) is neither stopped nor freed.
void sound_instance_stop_free(Self self, const Value& instance)
{
    if (!mayBePlaying(instance))
        return;
    // Kept here as well: a caller whose variables take no writes (a room's code) still frees it.
    const Value sound = sound_ext_instance_get_sound(instance);
    self[var::freed_sound] = sound;
    sound_ext_instance_stop(instance);
    sound_ext_sound_free(sound);
}

Value music_state_file_read(Self self)
{
    self[var::test_result] = 0;
    const std::u16string path = global(glb::music_state_file_path).text();
    if (!gml::file_exists(path) || !(global(glb::music_base_instance).real() > 0) ||
        !gml::fileWithinLimit(path, Vudad::Platform::FileKind::MusicState))
        return Value::from_int(0);
    const Value file = gml::file_text_open_read(path);
    self[var::music_state_read_file] = file;
    const auto readNumber = [&file] {
        const double number = musicStateNumber(gml::file_text_read_string(file));
        gml::file_text_readln(file);
        return Value::from_real(number);
    };
    const Value track = readNumber();
    self[var::music_state_track] = track;
    const bool same = Value::compare_equal(controller()[var::music_track].value(), track);
    if (same)
        self[var::test_result] = 1;
    global(glb::music_state_instances) = readNumber();
    global(glb::global1285) = readNumber();
    gml::file_text_close(file);
    return Value::from_int(same ? 1 : 0);
}

void music_state_file_write(Self self)
{
    const std::u16string path = global(glb::music_state_file_path).text();
    const Value file = gml::file_text_open_replacing(path);
    self[var::music_state_write_file] = file;
    const Value lines[] = {controller()[var::music_track].value(), global(glb::music_base_instance).value(),
                           global(glb::music_dedazirav_instance).value()};
    for (size_t n = 0; n < std::size(lines); ++n) {
        if (n > 0)
            gml::file_text_writeln(file);
        gml::file_text_write_string(file, gml::string(lines[n]).as_string());
    }
    gml::file_text_close_replacing(file, path, "music_state_file_write");
}

void music_state_file_delete()
{
    const std::u16string path = global(glb::music_state_file_path).text();
    if (gml::file_exists(path))
        gml::file_delete(path);
}

void sound_restart(Self self)
{
    music_stop_all(self);
    sound_ext_define_all();
    sound_ext_init(Value::from_int(kSoundExtensionChannels), Value::none());
    music_state_file_delete();
    if (game::count(obj::MusicController) > 0)
        game::with(obj::MusicController, [](Self music) { music.alarm(kRestartAlarm) = 1; });
}

void commentary_play(Self self, const Value& file)
{
    self[var::layer_file] = file;
    global(glb::commentary_sound) = sound_ext_sound_add(file, Value::from_int(0), Value::from_int(0));
    const Value sound = global(glb::commentary_sound).value();
    sound_ext_sound_set_group(sound, Value::from_int(kCommentaryGroup));
    sound_ext_sound_set_max_volume(sound, Value::from_real(kCommentaryVolume));
    global(glb::commentary_instance) = sound_ext_sound_play(sound, Value::from_int(kPausedWhenAdded));
    if (global(glb::commentary_instance).real() > 0)
        sound_ext_instance_set_paused(global(glb::commentary_instance).value(), Value::from_int(0));
}

void mission_start_noop(const Value&) {}

void fillMusicEntries(game::Entries& table)
{
    table.ambience_loops_start = ambience_loops_start;
    table.music_set_track = music_set_track;
    table.music_state_file_delete = music_state_file_delete;
    table.sound_ext_define_all = sound_ext_define_all;
    table.sound_ext_init = sound_ext_init;
    table.sound_restart = sound_restart;
}

} // namespace frontend
