#pragma once

#include <string>

#include "tests/game/story/hub/hub_run.h"

namespace vtest {

// A try-out room of the story area: a 1024 x 600 view at the corner and a Player, for the things
// that stand beside the Player. The area's Player has no sprite: it is a point at its place.
class BesidePlayer : public HubRun
{
protected:
    static constexpr int32_t kRoomWithPlayer = rm::TrialDidudevora;
    static constexpr double kPlayerX = 512;
    static constexpr double kPlayerY = 300;

    // The Player held at (512, 300), not falling; the interaction key W.
    static void holdPlayer()
    {
        const game::Self me = player();
        me[gml::builtin::x] = kPlayerX;
        me[gml::builtin::y] = kPlayerY;
        me[gml::builtin::vspeed] = 0;
        me[gml::builtin::gravity] = 0;
        game::global(glb::key_up) = 'W';
    }
    static std::u16string prompt() { return player().text(var::interaction_prompt); }
    static bool claimedBy(game::Self target)
    {
        return game::equal(player()[var::interaction_target].value(), target.handle());
    }
};

} // namespace vtest
