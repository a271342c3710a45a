#include "tests/game/story/files/files_world.h"

#include "gml/file_builtins.h"
#include "gml/globals.h"
#include "gml/object.h"
#include "gml/pools.h"
#include "gml/services.h"
#include "gml/string_builtins.h"
#include "tests/support/file_contents.h"

namespace vtest {

namespace fs = std::filesystem;

std::vector<std::u16string>& FilesWorld::notices()
{
    static std::vector<std::u16string> shown;
    return shown;
}

int FilesWorld::logged(const std::string& line) const
{
    int times = 0;
    for (const auto& [level, text] : log.lines)
        times += text == line;
    return times;
}

FilesWorld::FilesWorld()
{
    gml::GMLPools::Initialize();
    gml::createGlobalVariableTable();
    fs::current_path(dir.path());
    fs::create_directories("Savegames");
    fs::create_directories("Settings");
    gml::shellServices().files = &files;
    gml::shellServices().objects = objects.get();
    caller = game::Self(gml::getOrCreateGMLObject(obj::Player)->createInstance(-1));
    global(glb::save_root) = u".\\";
    global(glb::progress_file_path) = u".\\Savegames\\Progress.vmk";
    notices().clear();
    game::Entries table = m_entries;
    table.player_notice_show = [](const game::Value& text) { notices().push_back(gml::string(text).as_string()); };
    game::installEntries(table);
}

FilesWorld::~FilesWorld()
{
    game::installEntries(m_entries);
    objects.reset();
    gml::shellServices().objects = nullptr;
    gml::freeObjectTable();
    gml::shellServices().files = nullptr;
    fs::current_path(previous);
}

std::string FilesWorld::contents(const std::string& name)
{
    return readFileContents(gamePath(name));
}

void FilesWorld::make(const std::string& name, const std::string& bytes)
{
    writeFileContents(fs::absolute(gamePath(name)).string(), bytes);
}

bool FilesWorld::exists(const std::string& name)
{
    return fs::exists(gamePath(name));
}

std::string FilesWorld::lines(const std::vector<std::string>& lines)
{
    return crlfLines(lines);
}

void FilesWorld::newGame()
{
    struct Start
    {
        int32_t global;
        double value;
    };
    const Start starts[] = {
        {glb::debug_keys_enabled, 0}, {glb::movement_scheme, 0}, {glb::global1256, 0},
        {glb::option_colour_blind, 0}, {glb::option_mouse_over_descriptions, 1}, {glb::option_control_tips, 1},
        {glb::option_tutorial_boxes, 1}, {glb::device_overlay_on, 1}, {glb::global1238, 1},
        {glb::music_volume, 0.4}, {glb::option_highlight_objectives, 1}, {glb::build_number, 182},
        {glb::sound_volume, 1}, {glb::step_time, 1.0 / 60}, {glb::upgrade_points, 1}, {glb::gadget_charge, 1},
        {glb::charge_capacity, 1}, {glb::mission_skips_left, 2}, {glb::jump_charge_time, 0.7},
        {glb::leap_speed_per_second, 540}, {glb::bullets, -1}, {glb::didudevora_owned, -1},
        {glb::zevizovore_owned, -1}, {glb::option_swearing, 1}, {glb::key_dedazirav, 18}, {glb::key_aim, 16},
        {glb::key_right, 'D'}, {glb::key_left, 'A'}, {glb::key_up, 'W'}, {glb::key_down, 'S'},
        {glb::key_pan_right, 39}, {glb::key_pan_left, 37}, {glb::key_pan_up, 38}, {glb::key_pan_down, 40},
        {glb::display_width, 1024}, {glb::display_height, 600}, {glb::level_state_act_one_1, 0},
        {glb::cold_call_level, 0}, {glb::didudevora_level, 0}, {glb::act_three_choice, 1},
        {glb::cold_call_owned, -1}, {glb::cold_call_uses, 0}, {glb::safe_landing_speed, 12},
    };
    const int32_t zeros[] = {glb::intro_seconds, glb::story_camera_saw_player_53, glb::story_police_debrief_line,
                             glb::story_camera_saw_player_84, glb::story_corp_debrief_line, glb::has_killed,
                             glb::knockout_count, glb::kill_count, glb::tackler_fought_back, glb::boss_killed,
                             glb::cash, glb::handgun_owned, glb::dedazirav_owned, glb::darodire_owned,
                             glb::devedidaviza_owned, glb::vodivarudo_owned, glb::dezedavi_owned,
                             glb::ruduzezer_owned, glb::zozezazedez_owned, glb::hint_enforcers_shown,
                             glb::hint_professionals_shown};
    for (const int32_t zero : zeros)
        global(zero) = 0.0;
    for (const Start& start : starts)
        global(start.global) = start.value;
    global(glb::build_number) = int32_t(182);
    global(glb::movement_scheme_name) = u"W, A, S, D";
    const int32_t offers[] = {glb::level_state_intro,     glb::level_state_act_one_2, glb::level_state_act_one_3,
                              glb::level_state_act_one_4, glb::level_state_act_one_5, glb::level_state_act_two_1,
                              glb::level_state_act_two_2, glb::level_state_act_two_3, glb::level_state_act_two_4,
                              glb::level_state_corp_1,    glb::level_state_corp_2,    glb::level_state_corp_3,
                              glb::level_state_corp_4,    glb::level_state_corp_offer,
                              glb::level_state_corp_client_offer, glb::level_state_police_1,
                              glb::level_state_police_2,  glb::level_state_police_3,  glb::level_state_police_4,
                              glb::level_state_police_5,  glb::level_state_act_three_1,
                              glb::level_state_act_three_2, glb::global1271};
    for (const int32_t offer : offers)
        global(offer) = -1.0;
    global(glb::mission_list_count) = 0.0;
    global(glb::mission_list_current) = 0.0;
    for (int i = 0; i < 3; ++i)
        global(glb::new_game_clock)[uint32_t(i)] = 0.0;
}

} // namespace vtest
