/*
 * Implements the GML text functions on top of the font manager, which may be absent: measuring
 * then gives 0 and drawing does nothing. Setters and draw calls are reported to the draw observer
 * first, whether or not there is a manager. The _ext functions set the line separation for one
 * call and leave it at -1, the font's own line height.
 */
#include "app/text/text_builtins.h"

#include <string>

#include "app/drawing/drawing_builtins.h"
#include "app/text/font_manager.h"
#include "gml/arithmetic.h"
#include "gml/payloads.h"

using namespace shell;

namespace gml {

namespace {

using Measure = int32_t (FontManager::*)(std::u16string_view) const;

double measure(std::u16string_view str, Measure how)
{
    const FontManager* fonts = drawingManagers().m_fonts;
    return fonts && !str.empty() ? double((fonts->*how)(str)) : 0.0;
}

GMLVarHandle measureWrapped(std::u16string_view str, double sep, double w, Measure how)
{
    FontManager* fonts = drawingManagers().m_fonts;
    if (!fonts)
        return GMLVarHandle::from_real(0.0);
    // Set before measuring because StringHeight reads the manager's current separation; width does
    // not depend on it.
    fonts->SetSeparation(truncateToInt(sep));
    // The wrapped string is a temporary that lives until the end of this statement, long enough
    // for the view passed to measure.
    const double result = measure(fonts->WrapText(str, w), how);
    fonts->SetSeparation(-1);
    return GMLVarHandle::from_real(result);
}

} // namespace

double string_width(std::u16string_view str)
{
    return measure(str, &FontManager::StringWidth);
}

double string_height(std::u16string_view str)
{
    return measure(str, &FontManager::StringHeight);
}

GMLVarHandle string_width_ext(std::u16string_view str, double sep, double w)
{
    return measureWrapped(str, sep, w, &FontManager::StringWidth);
}

GMLVarHandle string_height_ext(std::u16string_view str, double sep, double w)
{
    return measureWrapped(str, sep, w, &FontManager::StringHeight);
}

} // namespace gml

void draw_set_font(const gml::IndexRecord* font)
{
    // A null font is reported as -1 and selects no font, so later texts draw and measure nothing.
    observeDraw({.kind = DrawCall::Kind::Font, .value = font ? double(font->index) : -1.0});
    if (FontManager* fonts = drawingManagers().m_fonts)
        fonts->SetFont(font ? font->index : -1);
}

void draw_set_halign(int32_t align)
{
    observeDraw({.kind = DrawCall::Kind::HAlign, .value = double(align)});
    if (FontManager* fonts = drawingManagers().m_fonts)
        fonts->SetHAlign(align);
}

void draw_set_valign(int32_t align)
{
    observeDraw({.kind = DrawCall::Kind::VAlign, .value = double(align)});
    if (FontManager* fonts = drawingManagers().m_fonts)
        fonts->SetVAlign(align);
}

void draw_text(double x, double y, std::u16string_view string)
{
    observeDraw({.kind = DrawCall::Kind::Text, .x1 = x, .y1 = y, .text = string});
    FontManager* fonts = drawingManagers().m_fonts;
    if (fonts && !string.empty())
        fonts->DrawText(x, y, string);
}

void draw_text_ext(double x, double y, std::u16string_view string, double sep, double w)
{
    // The observer gets the text as passed in, before wrapping, and empty texts are reported too.
    observeDraw({.kind = DrawCall::Kind::Text, .x1 = x, .y1 = y, .separation = sep, .wrapWidth = w, .text = string});
    FontManager* fonts = drawingManagers().m_fonts;
    if (!fonts)
        return;
    // The separation must be in place before DrawText, which lays the text out with it and makes
    // it part of the cache key.
    fonts->SetSeparation(gml::truncateToInt(sep));
    const std::u16string wrapped = fonts->WrapText(string, w);
    if (!wrapped.empty())
        fonts->DrawText(x, y, wrapped);
    fonts->SetSeparation(-1);
}
