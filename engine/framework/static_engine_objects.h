#pragma once

#include <span>

#include "engine/core/static_registration.h"

namespace Vudad {

// Builds every engine class descriptor (class ids 0 to 194 in table order), the nine engine
// modules and the five built-in context switches, each family from its own ordered table, and
// registers their destruction at exit. Runs once; later calls do nothing. It must run before
// anything else builds a class descriptor, so the entry function calls it first.
void constructStaticEngineObjects();
bool areStaticEngineObjectsConstructed();

// The descriptor table in construction order.
std::span<const PStaticClassEntry> getStaticClassTable();

} // namespace Vudad
