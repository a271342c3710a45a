#pragma once

#include <cstdint>

namespace Vudad {

class PType;

// The global registry of types by name, ordered by (name hash, name). Entries are never
// removed; a type must outlive its registration. Not locked.
uint32_t hashTypeName(const char* name);
// False for a null name or a name already registered (this type included).
bool registerClassDescriptor(PType* type);
// Null for a null or unknown name.
PType* findTypeByName(const char* name);
// The same descent with a precomputed hash (the cluster loader's stored names).
PType* findTypeByKey(uint32_t hash, const char* name);

// Engine start: "PType", PClassDescriptor's descriptor, then the basic types in their
// fixed order. PBase's descriptor is registered separately, after these.
void registerCoreTypes();

} // namespace Vudad
