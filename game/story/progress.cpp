// Progress, saves, the statistics log, the player's equipment and the swear filter in the least
// form the rooms rely on. Reading and writing the progress file and the statistics log is this
// module's later work; until then those scripts record their call in the log.
#include <utility>

#include "app/save/game_save.h"
#include "engine/core/log.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/globals.h"

namespace story {

void recordLeastForm(const char* name)
{
    Vudad::printMessage(Vudad::MessageInfo, "%s (least form)\n", name);
}

void save_root_set()
{
    global(glb::save_root) = gml::BuiltinGlobals::working_directory.as_string() + u"\\";
}

void progress_load()
{
    recordLeastForm("progress_load");
}

void progress_save()
{
    recordLeastForm("progress_save");
}

// No save while the controls are locked (a cut scene or a call is under way).
void game_state_save(const Value& path)
{
    if (!global(glb::controls_locked).truthy())
        gml::game_save(path.as_string());
}

void mission_list_add_blank()
{
    const uint32_t entry = uint32_t(global(glb::mission_list_count).integer());
    global(glb::mission_list_room)[entry] = game::room(rm::Hub);
    for (int32_t list : {glb::mission_list_name, glb::mission_list_objective, glb::mission_list_rating,
                         glb::mission_list_badges, glb::mission_list_time})
        global(list)[entry] = std::u16string();
}

void player_equipment_from_globals()
{
    constexpr std::pair<int32_t, int32_t> kEquipment[] = {
        {var::held_gadget_charge, glb::gadget_charge},     {var::held_handgun, glb::handgun_owned},
        {var::held_bullets, glb::bullets},                 {var::held_didudevora, glb::didudevora_owned},
        {var::held_devedidaviza, glb::devedidaviza_owned}, {var::held_vodivarudo, glb::vodivarudo_owned},
        {var::held_zevizovore, glb::zevizovore_owned},     {var::held_dezedavi, glb::dezedavi_owned},
        {var::held_ruduzezer, glb::ruduzezer_owned},       {var::held_zozezazedez, glb::zozezazedez_owned}};
    for (const auto& [held, owned] : kEquipment)
        setEach(obj::Player, held, global(owned).value());
}

void stat_log_session_start()
{
    recordLeastForm("stat_log_session_start");
}

void stat_log_level_start(const Value& entry)
{
    Vudad::printMessage(Vudad::MessageInfo, "stat_log_level_start %d (least form)\n", entry.to_int());
}

void stat_log_mark_completed()
{
    recordLeastForm("stat_log_mark_completed");
}

// The text unchanged: the list of words to hide is the story's later work.
Value swear_filter(Self self, const Value& text)
{
    self[var::filtered_text] = text;
    return text;
}

} // namespace story
