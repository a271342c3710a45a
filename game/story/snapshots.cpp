#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "app/objects/instance_builtins.h"
#include "app/save/game_save.h"
#include "engine/core/log.h"
#include "game/story/story.h"
#include "gml/crt.h"
#include "gml/file_builtins.h"
#include "gml/string_builtins.h"

// Snapshots: whole images of the running game written and read by the runtime. Every snapshot
// written here holds the MusicController's restart flag at 1 while the running game keeps its
// own, so that loading one re-reads the settings file and restarts the music; and none holds the
// load list, which the game goes on under while it is open: a load ends the list that asked for it.
//   numbered        "Save <n>.vmk" and "Latest.vmk"; every numbered save on disk but the five
//                   numbers up to the new one deleted
//   erased          for a new game: every numbered save, the manual save, the level and game
//                   restarts and the hub snapshot
//   hub             "Missions.vmk", taken when a mission starts, loaded when one is aborted; a
//                   hub snapshot that cannot load is logged and the mission goes on; a level
//                   played from the editor, aborted, goes to the hub without it
//   equipment       the Player's ten equipment variables and their progress globals; a gadget
//                   that uses charge is owned when the Zevizovore, Zozezazedez or Dezedavi is
//   editor campaign the campaign's progress while the level editor is open, so that nothing its
//                   levels give or spend (gadget markers, rounds, charge, a result's pay)
//                   reaches the campaign: the hub's arrival brings it back before it saves; one
//                   lost comes back from the progress file, else the arrival saves nothing

namespace story {

namespace {

constexpr char16_t kSaveFolder[] = u"Savegames\\";
constexpr char16_t kSaveName[] = u"Save ";
constexpr char16_t kSavePrefix[] = u"Savegames\\Save ";
constexpr char16_t kSaveSuffix[] = u".vmk";
constexpr char16_t kLatestName[] = u"Savegames\\Latest.vmk";
constexpr char16_t kManualName[] = u"Savegames\\Manual save.vmk";
constexpr char16_t kHubName[] = u"Savegames\\Missions.vmk";
constexpr char16_t kRestartName[] = u"Savegames\\Restart.vmk";
constexpr char16_t kRestartGameName[] = u"Savegames\\RestartGame.vmk";
// At most this many numbered autosaves of a level stay on disk.
constexpr int kNumberedKept = 5;
// The editor's hold of the campaign when the editor room was left with none kept.
constexpr int kCampaignLost = -1;
constexpr char16_t kCampaignSavedNotice[] =
    u"The level editor's test play was taken back: your progress is as it was last saved.";
constexpr char16_t kCampaignLostNotice[] =
    u"Your progress was not saved: the level editor's test play could not be taken back.";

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

bool campaignKept()
{
    return global(glb::editor_campaign_kept).kind() == gml::GMLVarKind::Array;
}

bool campaignLost()
{
    const Var kept = global(glb::editor_campaign_kept);
    return kept.kind() != gml::GMLVarKind::Array && kept.kind() != gml::GMLVarKind::None &&
           kept.real() == kCampaignLost;
}

// The number of a numbered autosave's file name ("Save <n>.vmk"); 0 for any other name.
double numberOf(const std::u16string& name)
{
    constexpr std::u16string_view prefix = kSaveName, suffix = kSaveSuffix;
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return 0;
    double number = 0;
    for (const char16_t digit : name.substr(prefix.size(), name.size() - prefix.size() - suffix.size())) {
        if (digit < u'0' || digit > u'9')
            return 0;
        number = number * 10 + (digit - u'0');
    }
    return number;
}

// Deletes every numbered autosave on disk outside keptAfter + 1 .. keptLast. The counter starts
// again with each level's Player, so saves of earlier levels and sessions are found by name, not
// by the counter: their count stays bounded.
void deleteNumberedOutside(double keptAfter, double keptLast)
{
    std::vector<std::u16string> names;
    for (std::u16string name = gml::file_find_first(saveRootPath(kSavePrefix) + u"*" + kSaveSuffix, 0);
         !name.empty(); name = gml::file_find_next())
        names.push_back(std::move(name));
    for (const std::u16string& name : names) {
        const double number = numberOf(name);
        if (number > 0 && (number <= keptAfter || number > keptLast))
            gml::file_delete(saveRootPath(kSaveFolder) + name);
    }
}

// The runtime saves only active instances: the load list is set aside for the write. Loaded, a
// snapshot that held it brought it back over the loaded game, its ages those of its opening, and
// every autosave after that held it again.
Vudad::PResult saveWithoutLoadList(const std::u16string& path)
{
    gml::instance_deactivate_object(game::object(obj::SaveManager).as_object());
    const Vudad::PResult saved = gml::game_save(path);
    gml::instance_activate_object(game::object(obj::SaveManager));
    return saved;
}

} // namespace

Value game_state_save(Self self, const Value& path)
{
    if (snapshotsHeld())
        return Value::from_int(0);
    const Value kept = save_music_flag_set(self);
    const Vudad::PResult saved = saveWithoutLoadList(gml::string(path).as_string());
    save_music_flag_restore(self, kept);
    // Why the save failed, for the player's notice.
    if (saved != Vudad::Result::Ok)
        global(glb::save_failure) = int32_t(saved);
    return Value::from_int(saved == Vudad::Result::Ok ? 1 : 0);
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
    deleteNumberedOutside(number.to_real() - kNumberedKept, number.to_real());
    saveWithoutLoadList(numberedPath(number.to_real()));
    saveWithoutLoadList(saveRootPath(kLatestName));
    save_music_flag_restore(self, kept);
}

void snapshots_erase(Self self)
{
    deleteNumberedOutside(0, 0);
    manual_save_delete(self);
    for (const char16_t* name : {kRestartName, kHubName, kRestartGameName})
        if (gml::file_exists(saveRootPath(name)))
            gml::file_delete(saveRootPath(name));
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
    // A level played from the level editor (its results page offers the abort) is no campaign
    // mission: the hub snapshot is the hub as the last campaign mission found it, and loading it
    // would take back that mission and all the hub saved since. The play ends as the editor's own
    // way back to the hub ends it, with the campaign as the editor found it.
    if (campaignKept() || campaignLost()) {
        editor_campaign_leave(self);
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

void editor_campaign_keep(Self self)
{
    if (!campaignKept() && !campaignLost())
        progress_keep(self, global(glb::editor_campaign_kept));
}

void editor_campaign_bring_back(Self self)
{
    if (campaignKept())
        progress_bring_back(self, global(glb::editor_campaign_kept));
}

// The hub's instances read the campaign's values as they are made, before its room code runs:
// the shop's items would take test play's gadgets and give them back to the globals later. The
// campaign comes back before the room is left; the hub's arrival lets the copy go.
void editor_campaign_leave(Self self)
{
    if (campaignKept())
        editor_campaign_bring_back(self);
    else
        global(glb::editor_campaign_kept) = kCampaignLost;
}

// Arriving in the hub ends whatever was played from the level editor, however it was left (the
// pause menu, the results' way back, another player's Workshop item, a test play resumed after a
// crash): Enter, bound to the way back in every room, would otherwise load the editor's snapshot
// in the hub or a later mission, and with it the campaign as the editor found it, over whatever
// was played since. The latest autosave coming from the editor room is test play's: the next start
// would resume that play rather than the hub, which the progress file holds once the hub saves it.
// A game loaded outside the rooms of such a play ends it too: a loaded room runs no room code, and
// saves an earlier build made after test play was left for the hub still name the played level.
void editor_play_end(Self)
{
    if ((campaignKept() || campaignLost()) && gml::file_exists(saveRootPath(kLatestName)))
        gml::file_delete(saveRootPath(kLatestName));
    global(glb::editor_level_name) = u"";
}

// A lost hold falls back on the progress file, which only the hub writes: the campaign as it was
// last saved. Without that file the arrival writes none, so the file keeps it.
bool editor_campaign_return(Self self)
{
    const bool lost = campaignLost();
    editor_campaign_bring_back(self);
    global(glb::editor_campaign_kept) = Value::none();
    if (!lost)
        return true;
    const bool saved = progress_bring_back_saved(self);
    Vudad::printMessage(Vudad::MessageError, "The campaign's progress as the level editor found it is lost; %s\n",
                        saved ? "the progress file's is brought back" : "the hub keeps its progress file as it was");
    game::entries().player_notice_show(Value::from_cstring(saved ? kCampaignSavedNotice : kCampaignLostNotice));
    return saved;
}

} // namespace story
