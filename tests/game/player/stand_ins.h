#pragma once

#include <string>
#include <vector>

// Stand-ins for the rows of the entry table through which the player's scripts reach modules
// above it: guards_face_noise records each call; message_box_show shows a message by the least
// form (the MessageBox's message_text, alarm 0 and message_style, on every MessageBox).

namespace vtest {

// The installed table with the two rows filled by the stand-ins; called once the program runs.
void installStandIns();

// "x y radius" of every guards_face_noise call since the stand-ins were installed.
std::vector<std::string>& noisesFaced();

} // namespace vtest
