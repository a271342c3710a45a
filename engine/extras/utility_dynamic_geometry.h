#pragma once

#include "engine/core/utility.h"
#include "engine/rendering/dynamic_geometry_interface.h"

namespace Vudad::PDynamicGeometry {

// The "DynamicGeometry" module: registers the modifier-network classes and lists the fourteen
// modifiers while the engine runs.
class PUtilityDynamicGeometry final : public PUtility
{
public:
    PUtilityDynamicGeometry() : PUtility("DynamicGeometry", 255) {}

    // The modifier type, the weights class, the network classes, then the modifiers in order:
    // the first refused entry's code (Result::AlreadyExists on a second start).
    PResult initialize() override;
    // Unlists the modifiers; Result::Ok.
    PResult terminate() override;
};

// What drawing reaches of dynamic meshes, for the rendering layer.
PRendering::PDynamicGeometryInterface getDynamicGeometryOperations();

} // namespace Vudad::PDynamicGeometry
