#pragma once

#include <span>

namespace Vudad {

class PClassDescriptor;

// One statically built class descriptor: how to build it and where it lies.
struct PStaticClassEntry
{
    void (*construct)();
    PClassDescriptor* (*get)();
};

// Builds every engine class descriptor (class ids 0 to 194 in table order), the nine engine
// modules and the five built-in context switches, each family from its own ordered table, and
// registers their destruction at exit. Runs once; later calls do nothing. It must run before
// anything else builds a class descriptor, so the entry function calls it first.
void constructStaticEngineObjects();

// The descriptor table in construction order.
std::span<const PStaticClassEntry> getStaticClassTable();

} // namespace Vudad
