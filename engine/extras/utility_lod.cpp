/*
 * Registers the two level-of-detail enumerations or types first, then the level and group classes;
 * it always reports success.
 */
#include "engine/extras/utility_lod.h"

#include "engine/core/type_registry.h"
#include "engine/extras/lod_group.h"

namespace Vudad::PLOD {

PResult PUtilityLOD::initialize()
{
    registerClassDescriptor(getType<PLODMetricType>());
    registerClassDescriptor(getType<PLODBlendType>());
    runClassRegistrations({getClassDescriptor<PLODLevel>(), getClassDescriptor<PLODGroup>()});
    return Result::Ok;
}

} // namespace Vudad::PLOD
