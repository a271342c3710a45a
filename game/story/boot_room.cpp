// Room 16, the boot room, where every run starts: the build number, the start value of every game
// global the campaign, the options and the shop rely on, the save folders, the sound extension and
// Steam's statistics, the three controllers that live for the whole run, then the way in: the
// saved progress, the resolution chooser, the latest autosave of a campaign without progress, or
// the introduction level.
// Every global the code defines goes into each save game, so each of them is set here.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/input/window_builtins.h"
#include "app/objects/instance_builtins.h"
#include "app/save/game_save.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"
#include "gml/steam_statistics.h"
#include "gml/value_builtins.h"

namespace story {
namespace {

constexpr int kLocked = -1;
constexpr int kSoundExtensionChannels = 100;
constexpr int kActThreeClientSide = 1;
constexpr int kFinalMissionPoliceSeconds = 45;
constexpr double kStepsPerSecond = 60.0;
constexpr int kNewGameClockParts = 3;
constexpr int kCircuitBoxes = 5;
constexpr double kJumpChargeBase = 0.7;
constexpr double kJumpChargeFloor = 0.01;
constexpr int kJumpChargeLevels = 5;
constexpr int kControllerX = 0, kControllerY = 0;
constexpr int kPlayerStart = 300;

constexpr char16_t kProgressFile[] = u"Savegames\\Progress.vmk";
constexpr char16_t kResolutionFile[] = u"Settings\\Resolution.txt";
constexpr char16_t kNewGameMarker[] = u"Settings\\SkipResolution.txt";
constexpr char16_t kLatestSave[] = u"Savegames\\Latest.vmk";
constexpr char16_t kMusicStateFile[] = u"\\Settings\\Music.vmk";
constexpr const char16_t* kFolders[] = {u"\\Savegames", u"\\Settings", u"\\Levels", u"\\Levels\\Autosaves"};
// The files the game writes through the replace step, by folder, and its temporaries' names: a
// killed write leaves "<file>.tmp" beside one of them. Any other "*.tmp" there is the player's.
struct WrittenFolder
{
    const char16_t* folder;
    std::initializer_list<const char16_t*> files;
};
const WrittenFolder kWrittenFolders[] = {
    {u"Savegames",
     {u"Latest.vmk", u"Restart.vmk", u"Manual save.vmk", u"Missions.vmk", u"RestartGame.vmk", u"EditorSave.vmk",
      u"Progress.vmk", u"Settings.vmk"}},
    {u"Settings", {u"Resolution.txt", u"Music.vmk"}},
};
// The numbered autosaves: "Save " + a number + ".vmk".
constexpr std::u16string_view kNumberedSave = u"Save ";
constexpr std::u16string_view kSaveExtension = u".vmk";
constexpr char16_t kTemporaries[] = u"\\*.tmp";
constexpr std::u16string_view kTemporaryExtension = u".tmp";

template <class T> void setAll(std::initializer_list<int32_t> globals, const T& value)
{
    for (int32_t n : globals)
        global(n) = value;
}

std::u16string saveRoot()
{
    return global(glb::save_root).text();
}

void setOptions()
{
    setAll({glb::commentary_on, glb::extras_making_of_request, glb::extras_soundtrack_request,
            glb::extras_prototype_request, glb::global1256, glb::option_colour_blind, glb::vertical_sync},
           0);
    setAll({glb::option_swearing, glb::option_mouse_over_descriptions, glb::option_highlight_objectives,
            glb::option_control_tips, glb::option_tutorial_boxes, glb::device_overlay_on, glb::global1238},
           1);
    global(glb::music_volume) = 0.4;
    global(glb::sound_volume) = 1;
}

// Money, equipment and tuning; three of them copy or derive from values set just before.
void setShopAndTuning()
{
    setAll({glb::cash, glb::handgun_owned, glb::dedazirav_owned, glb::darodire_owned, glb::devedidaviza_owned,
            glb::vodivarudo_owned, glb::dezedavi_owned, glb::ruduzezer_owned, glb::zozezazedez_owned, glb::global1275,
            glb::global1278, glb::global1277, glb::global1276},
           0);
    setAll({glb::upgrade_points, glb::gadget_charge, glb::charge_capacity}, 1);
    global(glb::mission_skips_left) = 2;
    setAll({glb::bullets, glb::didudevora_owned, glb::zevizovore_owned}, -1);
    global(glb::leap_speed_per_second) = 540;
    global(glb::jump_charge_time_base) = kJumpChargeBase;
    global(glb::jump_charge_time) = global(glb::jump_charge_time_base);
    global(glb::jump_charge_levels) = kJumpChargeLevels;
    global(glb::jump_charge_step) =
        (global(glb::jump_charge_time_base).real() - kJumpChargeFloor) / global(glb::jump_charge_levels).real();
    setAll({glb::hint_enforcers_shown, glb::hint_professionals_shown, glb::music_volume_changed, glb::last_activator_x}, 0);
    global(glb::charge_units_per_battery) = 4;
    global(glb::zevizovore_cost) = 0.75;
    setAll({glb::cross_circuit_link_cost, glb::dezedavi_cost, glb::debug_allowed}, 1);
    global(glb::noise_maker_cost) = 0.5;
    global(glb::zozezazedez_cost) = 0.25;
    global(glb::base_landing_speed) = 12;
    global(glb::max_landing_speed) = 22;
    global(glb::safe_landing_speed) = global(glb::base_landing_speed);
    global(glb::view_follow_speed) = -1;
    global(glb::highlight_color) = gml::make_color_rgb(92, 148, 92);
    // Left open by the boot itself; the shop reads them.
    global(glb::cold_call_owned) = -1;
    setAll({glb::cold_call_level, glb::didudevora_level, glb::cold_call_uses}, 0);
}

// With no progress and no display chosen: the resolution chooser. A display chosen before is
// kept (deleting it made the chooser ask again at every start until the hub wrote progress): the
// campaign the latest autosave holds resumes (an autosave of the introduction, whose quit writes
// no progress file, or one that rescued a refused progress file), else the introduction begins.
// The marker of a player who has just wiped his saves always begins it.
void resolutionFlow()
{
    const std::u16string root = saveRoot();
    if (!gml::file_exists(root + kResolutionFile)) {
        display_reset_defaults();
        room_goto_scaled(game::room(rm::ResolutionChooser));
        return;
    }
    display_settings_load();
    const bool newGame = gml::file_exists(root + kNewGameMarker);
    if (newGame)
        gml::file_delete(root + kNewGameMarker);
    if (!newGame && gml::file_exists(root + kLatestSave)) {
        // A refused snapshot is logged by game_load and leaves the new game to begin.
        gml::game_load(root + kLatestSave);
        if (global(glb::game_load_failed).real() == 0)
            return;
    }
    room_goto_scaled(game::room(rm::Intro));
}

bool isNumberedSave(std::u16string_view file)
{
    if (!file.starts_with(kNumberedSave) || !file.ends_with(kSaveExtension))
        return false;
    const std::u16string_view number =
        file.substr(kNumberedSave.size(), file.size() - kNumberedSave.size() - kSaveExtension.size());
    return !number.empty() && std::all_of(number.begin(), number.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The temporary a write of one of the folder's own files leaves.
bool isGamesTemporary(const WrittenFolder& written, std::u16string_view name)
{
    if (!name.ends_with(kTemporaryExtension))
        return false;
    const std::u16string_view file = name.substr(0, name.size() - kTemporaryExtension.size());
    return isNumberedSave(file) ||
           std::any_of(written.files.begin(), written.files.end(), [file](const char16_t* own) { return file == own; });
}

// A write killed between its temporary and the rename leaves "<name>.tmp" beside the old file (a
// numbered autosave's may never be written again); nothing reads them, so each start clears them,
// and only them.
void clearKilledWrites()
{
    for (const WrittenFolder& written : kWrittenFolders) {
        std::vector<std::u16string> left;
        for (std::u16string name = gml::file_find_first(saveRoot() + written.folder + kTemporaries, 0); !name.empty();
             name = gml::file_find_next())
            left.push_back(name);
        for (const std::u16string& name : left) {
            if (isGamesTemporary(written, name))
                gml::file_delete(saveRoot() + written.folder + u"\\" + name);
        }
    }
}

} // namespace

void BootRoomCode(Self self, Self other)
{
    global(glb::build_number) = gml::game_build_number(self.handle(), other.handle());
    global(glb::debug_keys_enabled) = 0;
    if (gml::variable_global_exists(glb::steam_client_present))
        global(glb::steam_available) = global(glb::steam_client_present);
    else
        global(glb::steam_available) = 0;

    sound_ext_define_all();
    sound_ext_init(Value::from_int(kSoundExtensionChannels), Value::none());
    setAll({glb::music_base_sound, glb::music_dedazirav_sound, glb::music_base_instance, glb::music_dedazirav_instance,
            glb::music_state_instances, glb::global1285, glb::commentary_sound, glb::commentary_instance,
            glb::commentary_character},
           Value::none());
    setAll({glb::last_achievement_shown, glb::quit_open_link}, std::u16string());
    // A new game begun from the editor's menu: the campaign it kept is gone with the rest.
    global(glb::editor_campaign_kept) = Value::none();

    save_root_set(self);
    stat_log_session_start(self);
    gml::steam_request_current_stats();

    global(glb::chooser_exit_room) = game::room(rm::Intro);
    global(glb::level_state_intro) = kLocked;
    global(glb::level_state_act_one_1) = 0;
    setAll({glb::level_state_act_one_2, glb::level_state_act_one_3, glb::level_state_act_one_4,
            glb::level_state_act_one_5, glb::level_state_act_two_1, glb::level_state_act_two_2,
            glb::level_state_act_two_3, glb::level_state_act_two_4, glb::level_state_corp_1, glb::level_state_corp_2,
            glb::level_state_corp_3, glb::level_state_corp_4, glb::level_state_corp_offer,
            glb::level_state_corp_client_offer, glb::level_state_police_1, glb::level_state_police_2,
            glb::level_state_police_3, glb::level_state_police_4, glb::level_state_police_5,
            glb::level_state_act_three_1, glb::level_state_act_three_2, glb::global1271},
           kLocked);

    setAll({glb::mission_list_count, glb::mission_list_current}, 0);
    mission_list_add_blank();

    setAll({glb::intro_seconds, glb::story_camera_saw_player_53, glb::story_police_debrief_line,
            glb::story_camera_saw_player_84, glb::story_corp_debrief_line, glb::has_killed, glb::knockout_count,
            glb::kill_count},
           0);
    global(glb::act_three_choice) = kActThreeClientSide;
    setAll({glb::tackler_fought_back, glb::boss_killed}, 0);
    global(glb::final_mission_police_time) = kFinalMissionPoliceSeconds;

    for (const char16_t* folder : kFolders)
        gml::directory_create(saveRoot() + folder);
    clearKilledWrites();

    setAll({glb::editor_level_name, glb::undo_level_name}, std::u16string());
    global(glb::returned_from_trial) = 0;
    global(glb::movement_scheme_name) = u"W, A, S, D";
    global(glb::movement_scheme) = 0;
    global(glb::normal_background_color) = gml::make_color_rgb(15, 21, 33);
    global(glb::dark_background_color) = gml::make_color_rgb(3, 5, 7);
    global(glb::step_time) = 1.0 / kStepsPerSecond;
    for (uint32_t part = 0; part < kNewGameClockParts; ++part)
        global(glb::new_game_clock)[part] = 0;

    setOptions();
    global(glb::music_state_file_path) = text(saveRoot() + kMusicStateFile);
    music_state_file_delete();
    setShopAndTuning();

    constexpr int32_t punches[] = {snd::Punch1, snd::Punch2, snd::Punch3, snd::Punch4};
    for (uint32_t n = 0; n < std::size(punches); ++n)
        global(glb::punch_sounds)[n] = game::sound(punches[n]);

    keys_set_defaults();
    global(glb::global1446) = 32;
    global(glb::global1406) = u"";
    global(glb::mission_pay) = 0;
    for (uint32_t box = 0; box < kCircuitBoxes; ++box)
        global(glb::circuit_boxes)[box] = Value::none();
    game::entries().link_undo_forget();

    global(glb::boot_room) = gml::BuiltinGlobals::room;
    global(glb::skip_mission_room) = game::room(rm::Hub);
    setAll({glb::replay_recording, glb::elevator_door_open_near, glb::player_can_move, glb::player_can_act}, 0);
    global(glb::motion_enabled) = 1;
    global(glb::global1448) = 0;
    global(glb::glass_sound) = game::sound(snd::GlassBreak);
    global(glb::editor_mode) = 0;

    gml::instance_create(kPlayerStart, kPlayerStart, game::object(obj::Player).as_object());
    setEach(obj::Player, game::builtin::visible, 0);
    gml::instance_create(kControllerX, kControllerY, game::object(obj::MissionResults).as_object());
    // The controller is persistent: a new game enters this room again and finds the run's one.
    if (game::count(obj::MusicController) == 0)
        gml::instance_create(kControllerX, kControllerY, game::object(obj::MusicController).as_object());
    global(glb::autoload_notice_frames) = 0;

    global(glb::progress_file_path) = text(saveRoot() + kProgressFile);
    global(glb::display_width) = gml::display_get_width();
    global(glb::display_height) = gml::display_get_height();
    global(glb::display_size_known) = 1;
    if (gml::file_exists(global(glb::progress_file_path).text())) {
        progress_load(self);
        return;
    }
    global(glb::workshop_item_id) = u"0";
    resolutionFlow();
}

} // namespace story
