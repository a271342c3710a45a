#pragma once

#include <span>

#include "engine/core/static_registration.h"

namespace Vudad {

// Builds every engine class descriptor (class ids 0 to 194 in table order), the nine engine
// modules, the five built-in context switches and the static scene render pass types, each
// family from its own ordered table, and registers their destruction at exit. Runs once; later
// calls do nothing. It must run before anything else builds a class descriptor, so the entry
// function calls it first.
void constructStaticEngineObjects();
bool areStaticEngineObjectsConstructed();

// The program's own scene render pass types: the registration runs before the engine lists its
// own, so they are numbered with them at engine start. Installed before the static objects are
// built; null for none.
void setProgramSceneRenderPassTypes(PStaticObjectConstructor registration);

// The descriptor table in construction order.
std::span<const PStaticClassEntry> getStaticClassTable();

} // namespace Vudad
