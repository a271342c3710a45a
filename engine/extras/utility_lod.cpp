#include "engine/extras/utility_lod.h"

#include "engine/extras/lod_group.h"

namespace Vudad::PLOD {

PResult PUtilityLOD::initialize()
{
    runClassRegistrations({getClassDescriptor<PLODLevel>(), getClassDescriptor<PLODGroup>()});
    return Result::Ok;
}

} // namespace Vudad::PLOD
