#pragma once

#include <span>

#include "engine/core/static_registration.h"

namespace Vudad::Tools {

// Starts what loading a cluster needs without the whole engine (tests, the fuzzer, vudad-cluster): the
// core classes and the given ones (parents before children) constructed and registered,
// the core types, the asset registry, the Serialization module and the global namespace's
// initialisation. Once per process; later calls do nothing.
void startClusterLoading(std::span<const PStaticClassEntry> classes);
// The Serialization module's stop and start, for the loader's refusal while it is stopped.
void stopSerializationModule();
void startSerializationModule();

} // namespace Vudad::Tools
