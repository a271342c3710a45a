#pragma once

#include <string>
#include <vector>

// Recorders for the entry rows the devices call upward that the devices' runs leave as stubs:
// game_pause, bbox_outline_draw ("bbox_outline_draw <instance id> <margin>"),
// player_equipment_to_globals and mission_complete_leave record their names; gadget_charge_user_owned
// answers what the test set.

namespace vtest {

// The installed table with those rows filled by the recorders; called once the program runs.
void installUpwardRecorder();

// The calls since the recorder was installed (or the test cleared them), in order.
std::vector<std::string>& upwardCalls();

// What gadget_charge_user_owned answers (false at install).
void setChargeGadgetOwned(bool owned);

} // namespace vtest
