#include "engine/extras/utility_text.h"

#include "engine/extras/bitmap_font.h"

namespace Vudad::PText {

PResult PUtilityText::initialize()
{
    runClassRegistrations({getClassDescriptor<PBitmapFont>(), getClassDescriptor<PBitmapFontCharInfo>()});
    return Result::Ok;
}

} // namespace Vudad::PText
