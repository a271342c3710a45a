#pragma once

#include "engine/core/utility.h"

namespace Vudad::PScene {

// The "Scene" module: registers the scene node class.
class PUtilityScene final : public PUtility
{
public:
    PUtilityScene() : PUtility("Scene", 255) {}

    PResult initialize() override;
};

} // namespace Vudad::PScene
