#pragma once

#include "engine/platform/result.h"

// Fonts and the text cache. First form: made by the loading thread; no font is loaded yet.
class FontManager
{
public:
    Vudad::PResult LoadFonts() { return Vudad::Result::Ok; }
    void ExpireCachedTexts() {}
};
