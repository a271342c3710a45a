// What the front end's drawing scripts share: the text form of a value, the measures of wrapped
// text, the drawing state, the room, view 0 and the mouse.
#include "app/builtins.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"

namespace frontend {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

// The Player's create assigns these; they stand in while the globals are empty.
constexpr double kPlayerLineSeparation = 13.0;
constexpr double kPlayerWrapWidth = 800.0;
constexpr double kPlayerBoxMargin = 20.0;

double measureGlobal(int32_t number, double standIn)
{
    const game::Var value = game::global(number);
    return value.kind() == game::GMLVarKind::None ? standIn : value.real();
}

double viewElement(const game::Value& array)
{
    return array.element(0).to_real();
}

} // namespace

std::u16string shown(const game::Value& value)
{
    return gml::string(value).as_string();
}

// The binding is the number of the global that holds the key code, not the key code itself.
std::u16string keyName(int32_t binding)
{
    return gml::keyboard_key_name(game::global(binding).integer());
}

TextMeasure textMeasure()
{
    return {measureGlobal(glb::text_line_sep, kPlayerLineSeparation),
            measureGlobal(glb::text_wrap_width, kPlayerWrapWidth),
            measureGlobal(glb::text_box_margin, kPlayerBoxMargin)};
}

// The margin widens the box but adds nothing to its height, which is only scaled: text 300 wide
// and 40 high with margin 20 and heightScale 1.5 gives 320 x 60. Draw with the same measure, or
// the lines may break differently from the box.
TextBox measureText(const std::u16string& text, const TextMeasure& measure, double heightScale)
{
    return {gml::string_width_ext(text, measure.separation, measure.wrapWidth).to_real() + measure.margin,
            gml::string_height_ext(text, measure.separation, measure.wrapWidth).to_real() * heightScale};
}

gml::GMLColor colorOf(const game::Value& colour)
{
    // The type is tested before as_color is dereferenced; any other value is read as an integer
    // colour.
    if (colour.type() == game::GMLVarKind::Color)
        return *colour.as_color();
    return gml::GMLColor::fromInteger(colour.to_int());
}

void setColor(const game::Value& colour)
{
    draw_set_color(colorOf(colour));
}

void setFont(int32_t font)
{
    draw_set_font(game::font(font).as_font());
}

void drawWrapped(double x, double y, const std::u16string& text, const TextMeasure& measure)
{
    draw_text_ext(x, y, text, measure.separation, measure.wrapWidth);
}

void fillRectangle(double x1, double y1, double x2, double y2)
{
    // The last argument turns the outline form off, so the rectangle is filled.
    draw_rectangle(x1, y1, x2, y2, false);
}

bool isRoom(int32_t room)
{
    return BuiltinGlobals::room.to_int() == room;
}

ViewBox view()
{
    return {viewElement(BuiltinGlobals::view_xview), viewElement(BuiltinGlobals::view_yview),
            viewElement(BuiltinGlobals::view_wview), viewElement(BuiltinGlobals::view_hview)};
}

void coverView(double alpha)
{
    const ViewBox seen = view();
    gml::ResourceHandle* const sprite = game::sprite(spr::Sprite746).as_sprite();
    const double width = sprite_get_width(sprite), height = sprite_get_height(sprite);
    // The sprite is stretched to the view: 64 wide under a view of 1280 gives a scale of 20. A
    // side of 0 keeps scale 1, which avoids dividing by zero. White blending leaves the sprite's
    // own colours.
    draw_sprite_ext(sprite, 0, seen.x, seen.y, width > 0 ? seen.width / width : 1.0,
                    height > 0 ? seen.height / height : 1.0, 0.0, colorOf(gml::GMLColourConstants::c_white), alpha);
}

double mouseX()
{
    return BuiltinGlobals::mouse_x.to_real();
}

double mouseY()
{
    return BuiltinGlobals::mouse_y.to_real();
}

// The edges count as outside: from 100 to 200, a mouse at 100 or 200 misses. Boxes sharing an edge
// are thus never both hit, and one of no width or with swapped sides never is.
bool mouseStrictlyIn(double left, double top, double right, double bottom)
{
    const double x = mouseX(), y = mouseY();
    return x > left && x < right && y > top && y < bottom;
}

} // namespace frontend
