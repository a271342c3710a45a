#pragma once

#include "engine/core/utility.h"

namespace Vudad::PLOD {

// The "LOD" module: registers the level-of-detail classes.
class PUtilityLOD final : public PUtility
{
public:
    PUtilityLOD() : PUtility("LOD", 255) {}

    PResult initialize() override;
};

} // namespace Vudad::PLOD
