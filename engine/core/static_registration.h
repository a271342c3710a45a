#pragma once

#include <span>

#include "engine/core/class_descriptor.h"

namespace Vudad {

// One statically built class descriptor: how to build it and where it lies.
struct PStaticClassEntry
{
    void (*construct)();
    PClassDescriptor* (*get)();
};

template <typename T> constexpr PStaticClassEntry classEntry()
{
    return {&constructClassDescriptor<T>, &getClassDescriptor<T>};
}

// A process-wide object's constructor (PStaticObject<T>::construct).
using PStaticObjectConstructor = void (*)();

// Builds the descriptors of a table in its order, so that each takes the next class id; a
// descriptor already built keeps its id. Whoever owns the table decides every id it holds.
void constructStaticClasses(std::span<const PStaticClassEntry> classes);

// Builds the objects of a table in its order; objects already built stay as they are.
void constructStaticObjects(std::span<const PStaticObjectConstructor> objects);

} // namespace Vudad
