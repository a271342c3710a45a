// The front end's scripts that stand in their least form until their issues build them: each
// does what its callers rely on; those whose work lies elsewhere (the mission flow) record their
// call in the log.
#include <utility>

#include "game/frontend/frontend.h"

namespace frontend {

void keys_set_defaults()
{
    constexpr int32_t kAlt = 18, kShift = 16, kRight = 39, kLeft = 37, kUp = 38, kDown = 40;
    constexpr std::pair<int32_t, int32_t> kBindings[] = {
        {glb::key_dedazirav, kAlt},   {glb::key_aim, kShift},        {glb::key_right, 'D'},    {glb::key_left, 'A'},
        {glb::key_up, 'W'},           {glb::key_down, 'S'},          {glb::key_pan_right, kRight},
        {glb::key_pan_left, kLeft},   {glb::key_pan_up, kUp},        {glb::key_pan_down, kDown}};
    for (const auto& [key, code] : kBindings)
        global(key) = code;
}

// Without the mission flow: records the call.
void mission_skip()
{
    game::recordLeastForm("mission_skip");
}

} // namespace frontend
