#pragma once

// What every step of the demo shares: the trace line its objects' events write, the frame of
// the current room, and the few room and game requests its events make.

#include "gml/events.h"

namespace demo {

// The frame of the current room, 1 for the frame that entered it: frame steps the framework ran
// since the first event of this room's entry ran (a script's other commands count none).
int roomFrame();
bool inRoom(int room);
void goToRoom(int room);
void endTheGame();

// The frame texture as the last frame left it, written as a 24-bit BMP file.
void savePicture(const char* name);
// The frame texture with this frame's drawing so far, written as a 24-bit BMP file.
void savePictureAsDrawn(const char* name);

// Writes "EV <frame> <id> <type>,<sub>" to the log.
void traceEvent(gml::GMLObjectInstance* self, unsigned type, int sub);

inline void nothing(gml::GMLObjectInstance*) {}

// An event that writes its trace line and then does what the step needs.
template <unsigned Type, int Sub, void (*Then)(gml::GMLObjectInstance*) = nothing>
void traced(gml::GMLObjectInstance* self, gml::GMLObjectInstance*)
{
    traceEvent(self, Type, Sub);
    Then(self);
}

} // namespace demo
