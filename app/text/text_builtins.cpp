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
    fonts->SetSeparation(truncateToInt(sep));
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
    if (FontManager* fonts = drawingManagers().m_fonts)
        fonts->SetFont(font ? font->index : -1);
}

void draw_set_halign(int32_t align)
{
    if (FontManager* fonts = drawingManagers().m_fonts)
        fonts->SetHAlign(align);
}

void draw_set_valign(int32_t align)
{
    if (FontManager* fonts = drawingManagers().m_fonts)
        fonts->SetVAlign(align);
}

void draw_text(double x, double y, std::u16string_view string)
{
    FontManager* fonts = drawingManagers().m_fonts;
    if (fonts && !string.empty())
        fonts->DrawText(x, y, string);
}

void draw_text_ext(double x, double y, std::u16string_view string, double sep, double w)
{
    FontManager* fonts = drawingManagers().m_fonts;
    if (!fonts)
        return;
    fonts->SetSeparation(gml::truncateToInt(sep));
    draw_text(x, y, fonts->WrapText(string, w));
    fonts->SetSeparation(-1);
}
