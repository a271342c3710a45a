#pragma once

#include <string>
#include <vector>

// Stand-ins for the rows through which the front end reaches the modules a front-end run does not
// install: the story's saves, settings, progress, stat log and loads, the devices' laptop
// objective, the results screen's lines, list entry and Continue button. Each records "<row>" or
// "<row> <arguments>" in calls(); gadget_charge_user_owned answers as the story's script does (1
// while a charge gadget is owned).

namespace vtest {

// The installed table with those rows filled; call once the program runs.
void installUpperStandIns();

// Every recorded call since the stand-ins were installed, in order.
std::vector<std::string>& upperCalls();
// Whether the game_state_save stand-in answers that its snapshot was written (at first it does).
bool& upperSavesWrite();
// How many recorded calls equal the line.
int upperCallCount(const std::string& line);

} // namespace vtest
