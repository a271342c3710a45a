#pragma once

// The demo module: objects and rooms that only the demo data places, whose events write the
// trace that end-to-end checks compare with traces written by hand. Each step of the demo has a
// file of its own with its own objects and gives its event list here.

#include <span>

#include "game/tables/event_dispatch.h"

namespace demo {

// The end-to-end checks of the frame order, collisions, sounds, keys and the Workshop.
ObjectEventList traceCheckEvents();

// The end-to-end check of the drawing built-ins and of a written text file.
ObjectEventList drawingCheckEvents();

// The end-to-end check of saving and loading the game.
ObjectEventList saveCheckEvents();

// Every step's event list, as one list of game modules.
std::span<const ObjectEventList> demoEventModules();

} // namespace demo
