#include "engine/core/reflection.h"
#include "engine/extras/bitmap_font.h"

VUDAD_CLASS_BEGIN(Vudad::PText::PBitmapFontCharInfo, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PText::PBitmapFont, Vudad::PBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()
