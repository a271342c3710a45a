#include <array>
#include <utility>

#include "app/objects/instance_builtins.h"
#include "app/save/game_save.h"
#include "engine/core/log.h"
#include "game/story/story.h"
#include "gml/crt.h"
#include "gml/file_builtins.h"
#include "gml/string_builtins.h"

// Snapshots: whole images of the running game written and read by the runtime. Every snapshot
// written here holds the MusicController's restart flag at 1 while the running game keeps its
// own, so that loading one re-reads the settings file and restarts the music.
//   numbered        "Save <n>.vmk" and "Latest.vmk"; the save five numbers back deleted unseen
//   hub             "Missions.vmk", taken when a mission starts, loaded when one is aborted; a
//                   hub snapshot that cannot load is logged and the mission goes on
//   equipment       the Player's ten equipment variables and their progress globals; a gadget
//                   that uses charge is owned when the Zevizovore, Zozezazedez or Dezedavi is

namespace story {

namespace {

constexpr char16_t kSavePrefix[] = u"Savegames\\Save ";
constexpr char16_t kSaveSuffix[] = u".vmk";
constexpr char16_t kLatestName[] = u"Savegames\\Latest.vmk";
constexpr char16_t kManualName[] = u"Savegames\\Manual save.vmk";
constexpr char16_t kHubName[] = u"Savegames\\Missions.vmk";
// At most this many numbered autosaves of a level stay on disk.
constexpr int kNumberedKept = 5;

constexpr std::array<std::pair<int32_t, int32_t>, 10> kEquipment{{
    {var::held_gadget_charge, glb::gadget_charge},
    {var::held_handgun, glb::handgun_owned},
    {var::held_bullets, glb::bullets},
    {var::held_didudevora, glb::didudevora_owned},
    {var::held_devedidaviza, glb::devedidaviza_owned},
    {var::held_vodivarudo, glb::vodivarudo_owned},
    {var::held_zevizovore, glb::zevizovore_owned},
    {var::held_dezedavi, glb::dezedavi_owned},
    {var::held_ruduzezer, glb::ruduzezer_owned},
    {var::held_zozezazedez, glb::zozezazedez_owned},
}};

std::u16string saveRootPath(const std::u16string& name)
{
    return global(glb::save_root).text() + name;
}

std::u16string numberedPath(double number)
{
    return saveRootPath(kSavePrefix + gml::string(Value::from_real(number)).as_string() + kSaveSuffix);
}

bool snapshotsHeld()
{
    return global(glb::controls_locked).truthy();
}

} // namespace

void game_state_save(Self self, const Value& path)
{
    if (snapshotsHeld())
        return;
    const Value kept = save_music_flag_set(self);
    gml::game_save(gml::string(path).as_string());
    save_music_flag_restore(self, kept);
}

Value save_music_flag_set(Self self)
{
    // The pause menu deactivates every other instance; the controller must be in the snapshot.
    if (count(obj::MusicController) == 0) {
        gml::instance_activate_object(game::object(obj::MusicController));
        game_resume(self);
    }
    const Value kept = gml::GMLVarHandle::from_real(first(obj::MusicController).real(var::track_changed));
    self[var::music_flag_kept] = kept;
    setEach(obj::MusicController, var::track_changed, Value::from_int(1));
    return kept;
}

void save_music_flag_restore(Self, const Value& kept)
{
    if (count(obj::MusicController) > 0)
        setEach(obj::MusicController, var::track_changed, kept);
}

void autosave_numbered(Self self)
{
    settings_load(self);
    if (snapshotsHeld() || global(glb::editor_mode).truthy())
        return;
    const Value kept = save_music_flag_set(self);
    const Value number = Value::from_real(first(obj::Player).real(var::autosave_number) + 1);
    setEach(obj::Player, var::autosave_number, number);
    setEach(obj::Player, var::autosave_age, Value::from_int(0));
    if (number.to_real() > kNumberedKept)
        gml::file_delete(numberedPath(number.to_real() - kNumberedKept));
    gml::game_save(numberedPath(number.to_real()));
    gml::game_save(saveRootPath(kLatestName));
    save_music_flag_restore(self, kept);
}

void manual_save_delete(Self)
{
    const std::u16string path = saveRootPath(kManualName);
    if (gml::file_exists(path))
        gml::file_delete(path);
}

void missions_snapshot_save(Self self)
{
    game_state_save(self, Value::from_string(saveRootPath(kHubName)));
    setEach(obj::MenuController, var::hub_snapshot_pending, Value::from_int(0));
}

void missions_hub_return(Self self)
{
    settings_save(self);
    if (first(obj::Player).real(var::trial_run) == 1) {
        player_equipment_to_globals(self);
        setEach(obj::Player, var::trial_run, Value::from_int(0));
        room_goto_scaled(game::room(rm::Hub));
        return;
    }
    const std::u16string path = saveRootPath(kHubName);
    gml::game_load(path);
    if (global(glb::game_load_failed).truthy())
        Vudad::printMessage(Vudad::MessageError, "missions_hub_return: %s cannot be loaded; the mission goes on\n",
                            gml::narrowLowByte(path).c_str());
}

void game_load_logged(Self self, const Value& path)
{
    stat_log_count_load(self);
    gml::game_load(gml::string(path).as_string());
}

void player_equipment_to_globals(Self)
{
    const Self player = first(obj::Player);
    for (const auto& [variable, number] : kEquipment)
        global(number) = player[variable];
}

void player_equipment_from_globals(Self)
{
    for (const auto& [variable, number] : kEquipment)
        setEach(obj::Player, variable, global(number).value());
}

} // namespace story
