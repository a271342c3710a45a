#pragma once

#include "engine/platform/result.h"

namespace Vudad::PFramework {

// Opens the input system and creates a device for every keyboard, mouse and pad attached.
// Result::UnknownError when the input system or the device list cannot be had.
PResult initInputDevices();
// Once per idle pass: after a device arrival the pads are enumerated again (only new ones are
// created), then every device reads its hardware, in list order. 9 when that enumeration fails.
PResult pollInputDevices();

namespace PInput {
// Deletes every device and closes the input system; always 0.
PResult Terminate();
} // namespace PInput

} // namespace Vudad::PFramework
