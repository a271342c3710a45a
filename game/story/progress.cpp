// The mission list's entries: the blank one prepared at the next free index, and the bound every
// write into the list keeps.

#include "engine/core/log.h"
#include "game/story/story.h"
#include "game/story/story_module.h"

namespace story {

bool listEntryWritable(int32_t entry, const char* script)
{
    if (entry >= 0 && entry <= kMostListEntries)
        return true;
    Vudad::printMessage(Vudad::MessageError, "%s: mission list entry %d is outside 0..%d; nothing is written\n",
                        script, entry, kMostListEntries);
    return false;
}

void mission_list_add_blank()
{
    const int32_t entry = global(glb::mission_list_count).integer();
    if (!listEntryWritable(entry, "mission_list_add_blank"))
        return;
    global(glb::mission_list_room)[uint32_t(entry)] = game::room(rm::Hub);
    for (int32_t list : {glb::mission_list_name, glb::mission_list_objective, glb::mission_list_rating,
                         glb::mission_list_badges, glb::mission_list_time})
        global(list)[uint32_t(entry)] = std::u16string();
}

} // namespace story
