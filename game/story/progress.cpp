// Progress, saves, the statistics log, the player's equipment and the swear filter: the least forms
// the room codes rely on. Reading and writing the progress file and the statistics log is this
// module's later work; until then those scripts record their call in the log.
#include "app/game_save.h"
#include "engine/core/log.h"
#include "game/story/story.h"
#include "game/story/story_vars.h"
#include "game/tables/globals.h"
#include "game/tables/objects.h"
#include "game/tables/rooms.h"
#include "gml/globals.h"

namespace story {
namespace {

void recordLeastForm(const char* name)
{
    Vudad::printMessage(Vudad::MessageInfo, "%s (least form)\n", name);
}

} // namespace

void save_root_set()
{
    global(glb::save_root).assign(text(gml::BuiltinGlobals::working_directory.as_string() + u"\\"));
}

void progress_load()
{
    recordLeastForm("progress_load");
}

void progress_save()
{
    recordLeastForm("progress_save");
}

void game_state_save(const std::u16string& path)
{
    if (!global(glb::controls_locked).is_true())
        gml::game_save(path);
}

void mission_list_add_blank()
{
    const uint32_t entry = uint32_t(global(glb::mission_list_count).to_int());
    global(glb::mission_list_room).element(entry).assign(rm::constant::Hub);
    for (int list : {glb::mission_list_name, glb::mission_list_objective, glb::mission_list_rating,
                     glb::mission_list_badges, glb::mission_list_time})
        global(list).element(entry).assign_string(u"");
}

void player_equipment_from_globals()
{
    constexpr std::pair<int, int> kEquipment[] = {
        {var::held_gadget_charge, glb::gadget_charge}, {var::held_handgun, glb::handgun_owned},
        {var::held_bullets, glb::bullets},             {var::held_didudevora, glb::didudevora_owned},
        {var::held_devedidaviza, glb::devedidaviza_owned}, {var::held_vodivarudo, glb::vodivarudo_owned},
        {var::held_zevizovore, glb::zevizovore_owned}, {var::held_dezedavi, glb::dezedavi_owned},
        {var::held_ruduzezer, glb::ruduzezer_owned},   {var::held_zozezazedez, glb::zozezazedez_owned}};
    for (const auto& [held, owned] : kEquipment)
        objectVar(obj::Player, held).assign(global(owned));
}

void stat_log_session_start()
{
    recordLeastForm("stat_log_session_start");
}

void stat_log_level_start(const gml::GMLVarHandle& entry)
{
    Vudad::printMessage(Vudad::MessageInfo, "stat_log_level_start %d (least form)\n", entry.to_int());
}

void stat_log_mark_completed()
{
    recordLeastForm("stat_log_mark_completed");
}

// The text unchanged: the list of words to hide is the story's later work.
gml::GMLVarHandle swear_filter(Self self, const gml::GMLVarHandle& text)
{
    self->instanceVar(var::filtered_text)->assign(text);
    return *self->instanceVar(var::filtered_text);
}

} // namespace story
