#pragma once

#include "engine/core/utility.h"

namespace Vudad::PText {

// The "Text" module: registers the bitmap font classes.
class PUtilityText final : public PUtility
{
public:
    PUtilityText() : PUtility("Text", 255) {}

    PResult initialize() override;
};

} // namespace Vudad::PText
