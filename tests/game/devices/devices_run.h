#pragma once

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
};

} // namespace vtest
