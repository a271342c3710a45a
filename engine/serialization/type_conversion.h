#pragma once

#include "engine/serialization/object_run.h"

namespace Vudad {
class PType;
}

namespace Vudad::PSerialization::PBinary {

// The converter between two basic types, one for each of the 144 ordered pairs; null for a
// pair involving any other type. Registers the converters on first use.
PMemberConverter findConverter(const PType* source, const PType* destination);

// Inserts every converter into the registry (a pair already present is kept).
void registerTypeConverters();
// Empties the registry; a later lookup registers again. Serialization module shutdown.
void clearTypeConverters();

} // namespace Vudad::PSerialization::PBinary
