// MusicController: the one instance that keeps music and ambience in step with play.
//   create          track_changed 0, both fades 0, ambience off, no track, music_reset
//   step            1 a restart request: settings_load, MusicTrackStep
//                   2 fade-out while alarm 2 runs: the group from the music volume down to 0
//                   3 fade-in while alarm 3 runs: the group from 0 up towards the music volume
//                   4 area_flag: the Player stands in a lighting zone (31 dark or 57 lit)
//                   5 ambience on: crossfades the outdoor (68) and indoor (35) loops once per
//                     change of area
//                   6 the layers of a two-layer track follow the Dedazirav view, once per change
//   end step        sound_ext_update
//   alarm 1         a restart request; alarm 5 the track from ".ogg" files; alarm 8 stops Theme;
//                   alarm 0 the shared alarm body
//   key releases    0-9 and P, empty
#include "app/sound/sound_builtins.h"
#include "game/devices/devices.h"
#include "game/frontend/music.h"
#include "gml/globals.h"

namespace frontend {
namespace {

using game::global;

constexpr int32_t kDedaziravView = 2;

// Ambience volumes and ramps (milliseconds): indoors the indoor loop is up at once while the
// outdoor one fades out; outdoors the outdoor loop fades in and the indoor one out.
constexpr double kIndoorVolume = 0.9;
constexpr double kOutdoorVolume = 0.85;
constexpr double kOutdoorFadeOut = 600;
constexpr double kOutdoorFadeIn = 300;
constexpr double kIndoorFadeOut = 200;

bool is(Self self, int32_t variable, int32_t n)
{
    return Value::compare_equal_int(self[variable].value(), n);
}

Value number(double x)
{
    return Value::from_real(x);
}

void music_controller_create(Self self)
{
    self[var::track_changed] = 0;
    for (int32_t fade : {var::fade_out_group, var::fade_in_seconds, var::fade_out_seconds, var::fade_in_group})
        self[fade] = 0;
    game::with(obj::MusicController, [](Self music) {
        music[var::ambience_playing] = 0;
        music[var::music_track] = Value::none();
    });
    music_reset(self);
}

void restartWhenAsked(Self self)
{
    if (!is(self, var::track_changed, 1))
        return;
    game::entries().settings_load(self);
    MusicTrackStep(self);
}

// The fades: while their alarm runs, the group's volume is the music volume times the share
// of the fade done (fade-in) or left (fade-out); a length of 0 holds it at the end value.
void runFades(Self self)
{
    const double music = global(glb::music_volume).real();
    const double speed = gml::BuiltinGlobals::room_speed.to_real();
    if (const double left = self.alarm(kFadeOutAlarm).real(); left > 0) {
        const double seconds = self.real(var::fade_out_seconds);
        sound_ext_group_set_volume(self[var::fade_out_group].value(),
                                   number(seconds > 0 ? music * left / (speed * seconds) : 0.0));
    }
    if (const double left = self.alarm(kFadeInAlarm).real(); left > 0) {
        const double seconds = self.real(var::fade_in_seconds);
        sound_ext_group_set_volume(self[var::fade_in_group].value(),
                                   number(seconds > 0 ? music - music * left / (speed * seconds) : music));
    }
}

void followPlayerArea(Self self)
{
    const Self player = game::first(obj::Player);
    self[var::area_flag] = player.truthy(var::in_zone_31) || player.truthy(var::in_zone_57) ? 1 : 0;
}

// The two loops are crossfaded once per change of the player's area, tracked by the two
// ambience flags: ambience_volume_first (outdoor loop up) and ambience_volume_second (indoor).
void crossfadeAmbience(Self self)
{
    if (!is(self, var::ambience_playing, 1))
        return;
    const Value outdoor = game::sound(snd::AmbienceLoop1);
    const Value indoor = game::sound(snd::AmbienceLoop2);
    if (is(self, var::area_flag, 1)) {
        if (!is(self, var::ambience_volume_first, 1) && !is(self, var::ambience_volume_second, 0))
            return;
        gml::sound_fade(outdoor, 0.0, kOutdoorFadeOut);
        gml::sound_volume(indoor, kIndoorVolume);
        self[var::ambience_volume_first] = 0;
        self[var::ambience_volume_second] = 1;
        return;
    }
    if (!is(self, var::ambience_volume_second, 1) && !is(self, var::ambience_volume_first, 0))
        return;
    gml::sound_fade(outdoor, kOutdoorVolume, kOutdoorFadeIn);
    gml::sound_fade(indoor, 0.0, kIndoorFadeOut);
    self[var::ambience_volume_first] = 1;
    self[var::ambience_volume_second] = 0;
}

// Which layers are heard: in the Dedazirav view both for one track, the Dedazirav layer alone
// for the others; outside it the base alone. Set once per change, tracked by the layer flags.
void followView(Self self)
{
    const LayerSwitch layers = layerSwitchOf(self[var::music_track].value());
    if (layers == LayerSwitch::None)
        return;
    const bool inView = Value::compare_equal_int(game::first(obj::MenuController)[var::view_mode].value(),
                                                 kDedaziravView);
    const int32_t base = !inView || layers == LayerSwitch::Both ? 1 : 0;
    const int32_t dedazirav = inView ? 1 : 0;
    if (is(self, var::base_layer_on, base) && is(self, var::dedazirav_layer_on, dedazirav))
        return;
    const Value music = global(glb::music_volume).value();
    sound_ext_group_set_volume(Value::from_int(kBaseGroup), base ? music : Value::from_int(0));
    sound_ext_group_set_volume(Value::from_int(kDedaziravGroup), dedazirav ? music : Value::from_int(0));
    self[var::base_layer_on] = base;
    self[var::dedazirav_layer_on] = dedazirav;
}

void music_controller_step(Self self)
{
    restartWhenAsked(self);
    runFades(self);
    followPlayerArea(self);
    crossfadeAmbience(self);
    followView(self);
}

void music_controller_end_step(Self)
{
    sound_ext_update();
}

void music_controller_restart_alarm(Self)
{
    game::with(obj::MusicController, [](Self music) { music[var::track_changed] = 1; });
}

void music_controller_theme_alarm(Self)
{
    gml::sound_stop(game::sound(snd::TrackTheme));
}

void music_controller_key_release(Self) {}

template <int Key> constexpr ObjectEvent keyRelease()
{
    return {obj::MusicController, EventType::KeyRelease, Key, game::event<music_controller_key_release>};
}

constexpr ObjectEvent kEvents[] = {
    {obj::MusicController, EventType::Create, 0, game::event<music_controller_create>},
    {obj::MusicController, EventType::Step, EventSub::NormalStep, game::event<music_controller_step>},
    {obj::MusicController, EventType::Step, EventSub::EndStep, game::event<music_controller_end_step>},
    {obj::MusicController, EventType::Alarm, 0, game::event<game::shared_alarm_body>},
    {obj::MusicController, EventType::Alarm, 1, game::event<music_controller_restart_alarm>},
    {obj::MusicController, EventType::Alarm, 5, game::event<music_track_start_ogg>},
    {obj::MusicController, EventType::Alarm, 8, game::event<music_controller_theme_alarm>},
    keyRelease<'0'>(),
    keyRelease<'1'>(),
    keyRelease<'2'>(),
    keyRelease<'3'>(),
    keyRelease<'4'>(),
    keyRelease<'5'>(),
    keyRelease<'6'>(),
    keyRelease<'7'>(),
    keyRelease<'8'>(),
    keyRelease<'9'>(),
    keyRelease<'P'>(),
};

} // namespace

const ObjectEventList kMusicControllerEventList = kEvents;

} // namespace frontend
