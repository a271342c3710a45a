// The mission list's blank entry.

#include "app/save/game_save.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/globals.h"

namespace story {

void mission_list_add_blank()
{
    const uint32_t entry = uint32_t(global(glb::mission_list_count).integer());
    global(glb::mission_list_room)[entry] = game::room(rm::Hub);
    for (int32_t list : {glb::mission_list_name, glb::mission_list_objective, glb::mission_list_rating,
                         glb::mission_list_badges, glb::mission_list_time})
        global(list)[entry] = std::u16string();
}

} // namespace story
