#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// Bitmap fonts and the placement of their characters.
namespace Vudad::PText {

class alignas(4) PBitmapFontCharInfo : public PBase
{
};

class alignas(4) PBitmapFont : public PBase
{
};

} // namespace Vudad::PText

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PText::PBitmapFontCharInfo)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PText::PBitmapFont)
