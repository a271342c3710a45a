#pragma once

#include "engine/core/utility.h"

namespace Vudad::PRendering {

// The "Rendering" module: the render mutex, the rendering classes and the texture formats.
class PUtilityRendering final : public PUtility
{
public:
    PUtilityRendering() : PUtility("Rendering", 255) {}

    PResult initialize() override;
    PResult terminate() override;
};

} // namespace Vudad::PRendering
