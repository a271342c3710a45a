#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/support/game_events.h"
#include "tests/support/temp_dir.h"

namespace gml {
class GMLObjectInstance;
}

namespace vtest {

// The program's application over the demo data, run in this process by the framework's main
// loop in a 1280 x 720 window at 0.125 s a frame. Game frames are counted from the first (which
// enters room 16). Before game frame n runs, the scenario is called with n: what it injects then
// reaches frame n + 1, and what it reads is what frame n - 1 left. Every event that runs is
// recorded, by the game frame it ran in.
class InputRun : public testing::Test
{
protected:
    InputRun();
    ~InputRun() override;

    // Runs the program for that many game frames; false when it did not run them all.
    bool run(int frames, const std::function<void(int frame)>& scenario);
    // The demo object 0 (a 32 x 32 sprite about its centre) at (x, y), made in the current room.
    static gml::GMLObjectInstance* createDemoInstance(double x, double y);
    // Sets view 0's position and size in the room.
    static void setView(double x, double y, double width, double height);

    GameEvents events;
    // The events of each game frame, in the order they ran.
    std::vector<std::vector<std::string>> eventsOfFrame;

private:
    TempDir m_folder;
    std::string m_previous;
};

// The engine's key values of the keys the tests press.
namespace Key {
enum : uint32_t
{
    A = 27,
    B = 28,
    Three = 55,
    Backspace = 77,
    Minus = 80,
    LeftControl = 116,
    LeftShift = 117,
    RightControl = 119,
    RightShift = 120,
};
}

} // namespace vtest
