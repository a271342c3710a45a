#pragma once

#include <cstdint>
#include <string_view>

namespace gml {
struct GMLColor;
struct IndexRecord;
struct ResourceHandle;
} // namespace gml

// GML's drawing built-ins. Sprites, backgrounds and surfaces become quads of the sprite manager
// that the application installed for the runtime; shapes and blends go to the managers installed
// below (text to app/text's built-ins); the clear colour to the application. A built-in whose
// manager is missing does nothing.

namespace shell {

class FontManager;
class RoomManager;
class ShapeDrawingManager;

// The shell's managers that drawing, text and tiles reach besides the runtime's sprite manager
// and surface slots: the application installs its own once they are made (tests theirs).
struct DrawingManagers
{
    ShapeDrawingManager* m_shapes = nullptr;
    FontManager* m_fonts = nullptr;
    RoomManager* m_rooms = nullptr;
};
void installDrawingManagers(const DrawingManagers& managers);
const DrawingManagers& drawingManagers();

// One call of a drawing or text built-in, as the game made it: the state setters (colour as its
// GML colour number, alpha, font index or -1, alignments) and the draws (a rectangle's corners, a
// text's place, separation and wrap width, a sprite's index, frame, place, alpha, scales, angle and
// blend colour: 1, 1, 1, 0 and white for draw_sprite; a line's ends). Told before the managers are
// asked, whether they draw or not.
struct DrawCall
{
    enum class Kind
    {
        Color,
        Alpha,
        Font,
        HAlign,
        VAlign,
        Rectangle,
        Text,
        Sprite,
        Line
    };
    Kind kind;
    double value = 0.0; // Color, Alpha, Font, HAlign, VAlign; a sprite's alpha
    // A rectangle's corners; a text's or sprite's place in x1, y1.
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    bool outline = false;
    int32_t index = -1; // a sprite's index
    int32_t frame = 0;
    double separation = -1.0; // a text's; -1 the font's line height
    double wrapWidth = -1.0;  // a text's; -1 unwrapped
    std::u16string_view text = {};
    double xscale = 1.0, yscale = 1.0, angle = 0.0; // a sprite's
    int32_t blend = 0xFFFFFF;                       // a sprite's, as its GML colour number
};
// Tests record what the game drew through it. One observer at a time; null removes it.
using DrawObserver = void (*)(const DrawCall& call);
void installDrawObserver(DrawObserver observer);
// Tells the observer of the call, if one is installed.
void observeDraw(const DrawCall& call);

} // namespace shell

// Frame |subimg| modulo the frame count at (x, y), the sprite's size, white.
void draw_sprite(gml::ResourceHandle* sprite, int32_t subimg, double x, double y);
// As draw_sprite, scaled about the scaled origin, turned rot degrees counter-clockwise (an angle
// that is not finite counts as 0) and tinted col with alpha on every corner.
void draw_sprite_ext(gml::ResourceHandle* sprite, int32_t subimg, double x, double y, double xscale, double yscale,
                     double rot, const gml::GMLColor& col, double alpha);
// The frame with its top-left corner at (x, y), stretched to w x h, white.
void draw_sprite_stretched(gml::ResourceHandle* sprite, int32_t subimg, double x, double y, double w, double h);
// The frame repeated over the current room (its size times the tables' scale), white, the grid
// aligned so that one copy stands at (x, y). Nothing for a sprite 0 wide or high, or without a
// current room.
void draw_sprite_tiled(gml::ResourceHandle* sprite, int32_t subimg, double x, double y);
// The part (left, top, width, height) of the background at (x, y), scaled, turned rot degrees
// counter-clockwise, corners c1 top-left, c2 bottom-left, c3 bottom-right, c4 top-right, each with
// alpha. Nothing for a background the tables lack.
void draw_background_general(gml::ResourceHandle* back, double left, double top, double width, double height,
                             double x, double y, double xscale, double yscale, double rot, const gml::GMLColor& c1,
                             const gml::GMLColor& c2, const gml::GMLColor& c3, const gml::GMLColor& c4,
                             double alpha);
// The whole surface with its top-left corner at (x, y), stretched to w x h, white. Nothing for a
// null record, a slot of -1 or a surface not in use.
void draw_surface_stretched(const gml::IndexRecord* surface, double x, double y, double w, double h);
// The sprite's size in its table record; 0 for a null handle or a sprite the manager lacks.
double sprite_get_width(gml::ResourceHandle* sprite);
double sprite_get_height(gml::ResourceHandle* sprite);
// The sprite's origin in its table record; 0 for a null handle or a sprite the manager lacks.
double sprite_get_xoffset(gml::ResourceHandle* sprite);
double sprite_get_yoffset(gml::ResourceHandle* sprite);
// The left column of the sprite's collision box in its table record; 0 as above.
double sprite_get_bbox_left(gml::ResourceHandle* sprite);

// Shapes, in the current colour and alpha unless given.
void draw_set_color(const gml::GMLColor& col);
void draw_set_alpha(double alpha);
void draw_line(double x1, double y1, double x2, double y2);
// Width w; end 1 in col1, end 2 in col2, both with the current alpha.
void draw_line_width_color(double x1, double y1, double x2, double y2, double w, const gml::GMLColor& col1,
                           const gml::GMLColor& col2);
// Both corners included, in either order: from (10, 10) to (10, 10) is one pixel. Outlined: four
// strips one pixel wide inside that rectangle, top, left, right, bottom.
void draw_rectangle(double x1, double y1, double x2, double y2, bool outline);
// Logs itself as a stub and draws the rectangle with square corners (observers hear a rectangle).
void draw_roundrect(double x1, double y1, double x2, double y2, bool outline);
// Filled, whatever outline says.
void draw_triangle(double x1, double y1, double x2, double y2, double x3, double y3, bool outline);
// 0 normal, 3 additive, 4 subtractive; any other mode changes nothing.
void draw_set_blend_mode(int32_t mode);
void draw_set_blend_mode_ext(int32_t src, int32_t dest); // a stub
// The current render target is cleared to col (alpha 0).
void draw_clear(const gml::GMLColor& col);
void screen_refresh(); // a stub
