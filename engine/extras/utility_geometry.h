#pragma once

#include "engine/core/utility.h"

namespace Vudad::PGeometry {

// The "Geometry" module: registers the mesh classes and lists the render data types.
class PUtilityGeometry final : public PUtility
{
public:
    PUtilityGeometry() : PUtility("Geometry", 255) {}

    PResult initialize() override;
    PResult terminate() override;
};

} // namespace Vudad::PGeometry
