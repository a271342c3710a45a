#pragma once

#include "engine/core/utility.h"

namespace Vudad::PDynamicGeometry {

// The "DynamicGeometry" module: registers the modifier-network classes.
class PUtilityDynamicGeometry final : public PUtility
{
public:
    PUtilityDynamicGeometry() : PUtility("DynamicGeometry", 255) {}

    PResult initialize() override;
};

} // namespace Vudad::PDynamicGeometry
