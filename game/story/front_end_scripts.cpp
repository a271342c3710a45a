// The front end's scripts that only the story calls, in their least form until the front end
// builds them: each records its call in the log.
#include "game/story/story.h"
#include "game/story/story_module.h"

namespace story {

// Without the key bindings: records the call.
void controls_swap_scheme()
{
    recordLeastForm("controls_swap_scheme");
}

} // namespace story
