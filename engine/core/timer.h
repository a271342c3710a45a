#pragma once

#include "engine/platform/result.h"

namespace Vudad {

namespace Platform {
struct ClockSources;
}

// The engine clock: the high-resolution counter, held onto the millisecond clock. Main thread only.
// initializeTimer gives Result::Ok, or Result::NotSupported when neither the timer period nor the
// counter is available.
PResult initializeTimer();
double getElapsedSeconds(); // never smaller than the previous result
void terminateTimer();

// The clocks the engine clock reads; null restores the system's. Set before initializeTimer.
void setClockSources(const Platform::ClockSources* sources);

// getElapsedSeconds as read by the engine start, the base of script time and of the frame clock.
void setEngineStartTime(double seconds);
double getEngineStartTime();

} // namespace Vudad
