#pragma once

#include <cstdint>
#include <functional>

#include "game/tables/game.h"
#include "tests/game/player/player_run.h"

// Room "sight" of the guards area in process: a floor whose top lies at y 400 across the room
// (640 x 480), a NoiseArea over it and the Player. Guard A is taken away, so that each case places
// the guards it needs; their reasoning alarm is off, so that only the test makes them reason.
namespace vtest {

class SightRoom : public PlayerRun
{
protected:
    // The room is entered at frame 1; from frame 3 on, body(n) is called after each frame, n
    // counted from 1, up to n = frames.
    bool runInSight(int frames, const std::function<void(int n)>& body);

public:
    static constexpr double kStanding = 399;

    static game::Self place(int32_t object, double x, double y = kStanding);
    // A Guard at x facing that way (1 right, -1 left), reasoning only when the test says so.
    static game::Self guardAt(double x, double facing = 1);
    // The Player standing lit at (x, y), out of every stairwell, controls free, no body.
    static game::Self playerAt(double x, double y = kStanding);
    // A SightBlocker covering w x h pixels from (x, y), its 16 x 64 wall scaled.
    static game::Self blocker(double x, double y, double w, double h);
    // Every instance of the object gone.
    static void clearAll(int32_t object);
};

} // namespace vtest
