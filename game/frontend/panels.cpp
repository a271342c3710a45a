// Panels and buttons: the frames of the menus and full-screen pages. A page sets the caller's
// 85 (left), 90 (right), 72 (the cursor), 110 (row height) and 73 (gap) once, then draws its rows
// top to bottom in one draw event; MenuController 137, cleared every step, lets one release click
// one button.
//   menu_button            101 := 72 + 110; 89 grey while the mouse is strictly inside, else
//                          black (always black for the label in 794); panel at 0.5; the label
//                          centred 10 px above the row's middle, white (global 1230 for the
//                          label in 795), font 1; 72 advances; then a grey row under a release,
//                          with the latch free: sound 67, latch := 1, 1
//   menu_caption_panel     951, 796, 952; a row of that height in the caller's 89, its text
//                          centred and shifted; 72 advances
//   view_fill_black        497, 424 := the view's right and bottom; view 0 filled black
//   room_letterbox_draw    497, 424; black bands over the parts of the view outside the room
//   instance_center_in_view  the instance's x and y := the view's centre, rounded half up
//   bbox_outline_draw      an outline around the instance's remembered box (98 left, 100 top,
//                          99 right, 97 bottom) grown by the margin, in the caller's colour and
//                          alpha; nothing for a gone instance
//   hotspot_mouse_over     95 := 0, 259 := the instance, 73 := 10; 95 := 1 when the mouse lies
//                          strictly within the remembered box grown by 10; returns 95
#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"

#include <cmath>

namespace frontend {
namespace {

namespace colours = gml::GMLColourConstants;

constexpr double kRowAlpha = 0.5;
constexpr double kLabelAboveMiddle = 10.0;
constexpr double kHotspotMargin = 10.0;
// The rows' gap and the hotspot test's margin share the caller's variable 73.
constexpr int32_t kRowGap = var::test_margin;

// The row from the cursor down to 101 in the colour, at 0.5.
void rowPanel(Self self, const Value& colour)
{
    setColor(colour);
    draw_set_alpha(kRowAlpha);
    fillRectangle(self.real(var::list_left), self.real(var::list_cursor), self.real(var::list_right),
                  self.real(var::row_bottom));
}

double rowMiddleX(Self self)
{
    return std::floor((self.real(var::list_left) + self.real(var::list_right)) / 2);
}

double rowMiddleY(Self self)
{
    return std::floor((self.real(var::list_cursor) + self.real(var::row_bottom)) / 2);
}

// Keeps the view's right and bottom edges in 497 and 424 and sets black at full strength.
ViewBox blackOverView(Self self)
{
    const ViewBox seen = view();
    setColor(colours::c_black);
    draw_set_alpha(1.0);
    self[var::view_right] = seen.x + seen.width;
    self[var::view_bottom] = seen.y + seen.height;
    return seen;
}

} // namespace

int32_t menu_button(Self self, const Value& label)
{
    self[var::row_bottom] = self.real(var::list_cursor) + self.real(var::row_height);
    const bool hovered = mouseStrictlyIn(self.real(var::list_left), self.real(var::list_cursor),
                                         self.real(var::list_right), self.real(var::row_bottom));
    self[var::panel_color] = hovered ? colours::c_gray : colours::c_black;
    if (equal(label, self[var::plain_label].value()))
        self[var::panel_color] = colours::c_black;
    rowPanel(self, self[var::panel_color].value());
    setColor(equal(label, self[var::highlight_label].value()) ? global(glb::highlight_color).value()
                                                              : colours::c_white);
    draw_set_alpha(1.0);
    draw_set_halign(kAlignCentre);
    setFont(fnt::Font1);
    draw_text(rowMiddleX(self), rowMiddleY(self) - kLabelAboveMiddle, shown(label));
    draw_set_halign(kAlignLeft);
    self[var::list_cursor] = self.real(var::list_cursor) + self.real(var::row_height) + self.real(kRowGap);
    // The hover colour is the test: a plain row never clicks.
    if (!equal(self[var::panel_color].value(), colours::c_gray) ||
        !gml::mouse_check_button_released(kLeftButton).is_true() ||
        !holds(first(obj::MenuController)[var::click_latch], 0))
        return 0;
    gml::sound_play(game::sound(snd::MenuClick));
    setEach(obj::MenuController, var::click_latch, 1);
    return 1;
}

void menu_caption_panel(Self self, const Value& text, const Value& height, const Value& shift)
{
    self[var::caption_text] = text;
    self[var::caption_height] = height;
    self[var::caption_shift] = shift;
    self[var::row_bottom] = self.real(var::list_cursor) + self.real(var::caption_height);
    rowPanel(self, self[var::panel_color].value());
    setColor(colours::c_white);
    draw_set_alpha(1.0);
    setFont(fnt::Font1);
    draw_set_halign(kAlignCentre);
    draw_text(rowMiddleX(self), self.real(var::caption_shift) + rowMiddleY(self),
              shown(self[var::caption_text].value()));
    draw_set_halign(kAlignLeft);
    self[var::list_cursor] =
        self.real(var::list_cursor) + self.real(var::caption_height) + self.real(kRowGap);
}

void view_fill_black(Self self)
{
    const ViewBox seen = blackOverView(self);
    fillRectangle(seen.x, seen.y, self.real(var::view_right), self.real(var::view_bottom));
}

void room_letterbox_draw(Self self)
{
    const ViewBox seen = blackOverView(self);
    const double right = self.real(var::view_right), bottom = self.real(var::view_bottom);
    const double roomWidth = gml::BuiltinGlobals::room_width.to_real();
    const double roomHeight = gml::BuiltinGlobals::room_height.to_real();
    if (seen.x < 0)
        fillRectangle(seen.x, seen.y, 0, bottom);
    if (right > roomWidth)
        fillRectangle(roomWidth, seen.y, right, bottom);
    if (seen.y < 0)
        fillRectangle(seen.x, seen.y, right, 0);
    if (bottom > roomHeight)
        fillRectangle(seen.x, roomHeight, right, bottom);
}

void instance_center_in_view(const Value& instance)
{
    const ViewBox seen = view();
    game::with(instance, [&](Self each) {
        each[builtin::x] = std::floor(seen.x + seen.width / 2 + 0.5);
        each[builtin::y] = std::floor(seen.y + seen.height / 2 + 0.5);
    });
}

void bbox_outline_draw(const Value& instance, const Value& margin)
{
    if (!gml::instance_exists(instance))
        return;
    const Self box = Self::of(instance);
    const double grow = margin.to_real();
    draw_rectangle(box.real(var::remembered_bbox_left) - grow, box.real(var::remembered_bbox_top) - grow,
                   box.real(var::remembered_bbox_right) + grow, box.real(var::remembered_bbox_bottom) + grow,
                   true);
}

int32_t hotspot_mouse_over(Self self, const Value& instance)
{
    self[var::test_result] = 0;
    self[var::test_instance] = instance;
    self[var::test_margin] = kHotspotMargin;
    if (gml::instance_exists(instance)) {
        const Self spot = Self::of(instance);
        if (mouseStrictlyIn(spot.real(var::remembered_bbox_left) - kHotspotMargin,
                            spot.real(var::remembered_bbox_top) - kHotspotMargin,
                            spot.real(var::remembered_bbox_right) + kHotspotMargin,
                            spot.real(var::remembered_bbox_bottom) + kHotspotMargin))
            self[var::test_result] = 1;
    }
    return self.integer(var::test_result);
}

} // namespace frontend
