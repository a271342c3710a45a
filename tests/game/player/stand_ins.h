#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Stand-ins for the rows of the entry table through which the player's scripts reach modules
// above it: guards_face_noise and guard_panic record each call; message_box_show shows a message
// by the least form (the MessageBox's message_text, alarm 0 and message_style, on every
// MessageBox); text_box_above_instance records each box.

namespace vtest {

// The installed table with those rows filled by the stand-ins; called once the program runs.
void installStandIns();

// "x y radius" of every guards_face_noise call since the stand-ins were installed.
std::vector<std::string>& noisesFaced();

// The id of every character guard_panic was called on since the stand-ins were installed.
std::vector<int32_t>& panicked();

// "<instance id> <text>" of every text_box_above_instance call since the stand-ins were installed.
std::vector<std::string>& textBoxes();

} // namespace vtest
