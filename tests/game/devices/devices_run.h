#pragma once

#include <functional>

#include "app/objects/instance_builtins.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "names/test_names.h"
#include "tests/game/player/player_run.h"

namespace vtest {

// The program over the devices area's test data (data/devices over data/player) with the player
// and devices modules: its first room is "wiring" (960 x 480, the floor's top at y 400, circuit
// 0's box at (40, 399), circuit 1's hidden in a wall at (808, 240), the Player at (100, 399)).
// Tests make their own instances above the floor, away from the room's devices, and end before
// frame 150, where the room's probe starts driving its devices.
class DevicesRun : public PlayerRun
{
protected:
    // The door a LockedDoor placed there closes: opened, it shows an activation arrived.
    static game::Self closedDoor(double x, double y)
    {
        return make(obj::LockedDoor, x, y)[var::owner].instance();
    }

    // The frame by which the Steam stand-in has answered the start's statistics request.
    static constexpr int kReady = 5;

    // Runs the program until it is ready and calls the body once, after that frame.
    bool runWhenReady(const std::function<void()>& body)
    {
        return run(kReady, [&](int frame) {
            if (frame == kReady)
                body();
        });
    }
};

// Whether the instance is still in the room (a destroyed one is, for its view, until released).
inline bool alive(game::Self instance)
{
    return gml::instance_exists(instance.handle());
}

} // namespace vtest
