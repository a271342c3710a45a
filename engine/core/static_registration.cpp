/*
 * Runs start-up tables of constructors strictly front to back, so an entry may rely on those
 * before it.
 */
#include "engine/core/static_registration.h"

namespace Vudad {

void constructStaticClasses(std::span<const PStaticClassEntry> classes)
{
    for (const PStaticClassEntry& entry : classes)
        entry.construct();
}

void constructStaticObjects(std::span<const PStaticObjectConstructor> objects)
{
    for (PStaticObjectConstructor construct : objects)
        construct();
}

} // namespace Vudad
