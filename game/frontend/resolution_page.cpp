// The display rows and the menu's "Resolution" page. A row sits on the caller's layout cursor as
// the menu's buttons do (72 top, 110 height, 73 gap, 85 and 90 the edges, 101 its bottom, 89 grey
// under the mouse, strictly inside, else black) and takes one click a release through
// MenuController's latch 137.
//   common frame            101, 89; the row's own choice and alpha; the panel in 89 at that
//                           alpha; the label white at 438, centred 8 px above the middle; 72 on
//   resolution_row_draw     438 0.3 for a mode larger than the display, else 1; the chosen mode
//                           at 1 takes no click, any other at 0.5 becomes the choice (275 1);
//                           687 " - Suggested" for half the display, and 1280x720 on a 1920 wide
//                           display 1080 or 1200 high
//   resolution_native_row_draw  the display's own size likewise; 688 " (things might look
//                           small)" on those two displays, " (may not look right)" beyond them
//   resolution_safe_mode_row_draw  a click or F2 released anywhere (689): 1024 x 600 windowed,
//                           tried at once
//   resolution_page_draw    rows from cy - 275, cx - 230 .. cx + 140, 25 high, gap 3: in room 162
//                           the title row, 7 more; choosing: outside 162 "Cancel (Escape)", 7
//                           more, the full-screen toggle, the fourteen modes, native, safe mode;
//                           once changed: trying "Accept" and "Cancel (Escape)", else 7 more and
//                           "Try it! (Esc cancels)"
#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"

#include <cmath>

namespace frontend {
namespace {

namespace colours = gml::GMLColourConstants;

constexpr double kLabelAboveMiddle = 8.0;
constexpr double kChosenAlpha = 1.0;
constexpr double kOfferedAlpha = 0.5;
constexpr double kTooLargeLabelAlpha = 0.3;
constexpr int32_t kSafeWidth = 1024;
constexpr int32_t kSafeHeight = 600;
constexpr int32_t kF2 = 113;
// The one mode suggested besides half the display: 1280x720 on these two displays, whose native
// row warns that things may look small.
constexpr int32_t kWideDisplayWidth = 1920;
constexpr int32_t kWideDisplayHeights[] = {1080, 1200};
constexpr int32_t kSuggestedWidth = 1280;
constexpr int32_t kSuggestedHeight = 720;
constexpr int32_t kHalving = 2;
constexpr char16_t kSuggested[] = u" - Suggested";
constexpr char16_t kMightLookSmall[] = u" (things might look small)";
constexpr char16_t kMayNotLookRight[] = u" (may not look right)";
constexpr char16_t kNative[] = u"Native";
constexpr char16_t kSafeMode[] = u"Safe Mode (F2)";

// The page's layout and its labels.
constexpr double kPageTopAboveCentre = 275;
constexpr double kPageLeftOfCentre = 230;
constexpr double kPageWidth = 370;
constexpr int32_t kPageRowHeight = 25;
constexpr int32_t kPageRowGap = 3;
constexpr double kSectionGap = 7;
constexpr char16_t kCancel[] = u"Cancel (Escape)";
constexpr char16_t kAccept[] = u"Accept";
constexpr char16_t kFullScreen[] = u"Fullscreen (Click for Windowed mode)";
constexpr char16_t kWindowed[] = u"Windowed mode (Click for Fullscreen)";

// The rows' gap shares the caller's variable 73.
constexpr int32_t kRowGap = var::test_margin;

double display(int32_t size)
{
    return global(size).real();
}

bool wideDisplay()
{
    bool tall = false;
    for (int32_t height : kWideDisplayHeights)
        tall = tall || display(glb::display_height) == height;
    return display(glb::display_width) == kWideDisplayWidth && tall;
}

// Common steps 1 and 2.
void rowHover(Self self)
{
    self[var::row_bottom] = self.real(var::list_cursor) + self.real(var::row_height);
    const bool hovered = mouseStrictlyIn(self.real(var::list_left), self.real(var::list_cursor),
                                         self.real(var::list_right), self.real(var::row_bottom));
    self[var::panel_color] = hovered ? colours::c_gray : colours::c_black;
}

// A release over the row while the latch is free takes the latch; the row plays the click.
bool rowClicked(Self self)
{
    if (!equal(self[var::panel_color].value(), colours::c_gray) ||
        !gml::mouse_check_button_released(kLeftButton).is_true() ||
        !holds(first(obj::MenuController)[var::click_latch], 0))
        return false;
    setEach(obj::MenuController, var::click_latch, 1);
    return true;
}

// Common steps 4 to 6, at the alpha the row chose.
void rowDraw(Self self, double alpha, const std::u16string& label)
{
    setColor(self[var::panel_color].value());
    draw_set_alpha(alpha);
    fillRectangle(self.real(var::list_left), self.real(var::list_cursor), self.real(var::list_right),
                  self.real(var::row_bottom));
    setColor(colours::c_white);
    draw_set_alpha(self.real(var::label_alpha));
    draw_set_halign(kAlignCentre);
    draw_text(std::floor((self.real(var::list_left) + self.real(var::list_right)) / 2),
              std::floor((self.real(var::list_cursor) + self.real(var::row_bottom)) / 2) - kLabelAboveMiddle, label);
    draw_set_halign(kAlignLeft);
    self[var::list_cursor] = self.real(var::list_cursor) + self.real(var::row_height) + self.real(kRowGap);
}

// The size's row: alpha 1 while it is the choice; otherwise 0.5, and a click makes it the choice.
double chooseSize(Self self, const Value& width, const Value& height)
{
    if (equal(global(glb::chosen_width).value(), width) && equal(global(glb::chosen_height).value(), height))
        return kChosenAlpha;
    if (rowClicked(self)) {
        gml::sound_play(game::sound(snd::MenuClick));
        self[var::display_changed] = 1;
        global(glb::chosen_width) = width;
        global(glb::chosen_height) = height;
    }
    return kOfferedAlpha;
}

void rowLayout(Self self, double top, double left, double right, int32_t height, int32_t gap)
{
    self[var::list_cursor] = top;
    self[var::list_left] = left;
    self[var::list_right] = right;
    self[var::row_height] = height;
    self[kRowGap] = gap;
}

void skip(Self self, double gap)
{
    self[var::list_cursor] = self.real(var::list_cursor) + gap;
}

bool buttonOrEscape(Self self, const char16_t* label)
{
    const bool clicked = menu_button(self, Value::from_cstring(label)) == 1;
    return clicked || holds(self[var::escape_released], 1);
}

void choosingRows(Self self, bool inChooser)
{
    if (!inChooser && buttonOrEscape(self, kCancel)) {
        if (holds(self[var::display_changed], 1))
            display_choice_cancel(self);
        display_page_close(self);
    }
    skip(self, kSectionGap);
    const bool full = holds(global(glb::full_screen), 1);
    if (menu_button(self, Value::from_cstring(full ? kFullScreen : kWindowed)) == 1) {
        global(glb::full_screen) = full ? 0 : 1;
        self[var::display_changed] = 1;
    }
    for (const DisplayMode& mode : kDisplayModes)
        resolution_row_draw(self, Value::from_int(mode.width), Value::from_int(mode.height));
    resolution_native_row_draw(self);
    resolution_safe_mode_row_draw(self);
}

void changedRows(Self self)
{
    if (holds(self[var::display_trying], 1)) {
        if (menu_button(self, Value::from_cstring(kAccept)) == 1) {
            display_settings_backup();
            display_settings_save(self);
            display_page_close(self);
        }
        if (buttonOrEscape(self, kCancel)) {
            self[var::escape_released] = 0;
            display_choice_cancel(self);
            self[var::display_trying] = 0;
        }
        return;
    }
    skip(self, kSectionGap);
    if (menu_button(self, self[var::highlight_label].value()) == 1)
        display_choice_try(self);
}

} // namespace

void resolution_row_draw(Self self, const Value& width, const Value& height)
{
    const bool tooLarge = width.to_real() > display(glb::display_width) ||
                          height.to_real() > display(glb::display_height);
    self[var::label_alpha] = tooLarge ? kTooLargeLabelAlpha : kChosenAlpha;
    rowHover(self);
    const double alpha = chooseSize(self, width, height);
    self[var::mode_suffix] = u"";
    if (width.to_real() * kHalving == display(glb::display_width) &&
        height.to_real() * kHalving == display(glb::display_height))
        self[var::mode_suffix] = kSuggested;
    if (wideDisplay() && width.to_real() == kSuggestedWidth && height.to_real() == kSuggestedHeight)
        self[var::mode_suffix] = kSuggested;
    rowDraw(self, alpha, shown(width) + u"x" + shown(height) + self.text(var::mode_suffix));
}

void resolution_native_row_draw(Self self)
{
    self[var::label_alpha] = kChosenAlpha;
    rowHover(self);
    const double alpha = chooseSize(self, global(glb::display_width).value(), global(glb::display_height).value());
    self[var::native_suffix] = u"";
    if (wideDisplay())
        self[var::native_suffix] = kMightLookSmall;
    else if (display(glb::display_width) > kWideDisplayWidth || display(glb::display_height) > kWideDisplayHeights[1])
        self[var::native_suffix] = kMayNotLookRight;
    rowDraw(self, alpha, kNative + self.text(var::native_suffix));
}

void resolution_safe_mode_row_draw(Self self)
{
    self[var::label_alpha] = kChosenAlpha;
    rowHover(self);
    self[var::safe_mode_request] = 0;
    if (rowClicked(self) || gml::keyboard_check_released(kF2).is_true())
        self[var::safe_mode_request] = 1;
    if (holds(self[var::safe_mode_request], 1)) {
        self[var::display_changed] = 1;
        gml::sound_play(game::sound(snd::MenuClick));
        global(glb::chosen_width) = kSafeWidth;
        global(glb::chosen_height) = kSafeHeight;
        global(glb::full_screen) = 0;
        display_choice_try(self);
    }
    rowDraw(self, kOfferedAlpha, kSafeMode);
}

void resolution_page_draw(Self self)
{
    const double cx = self.real(var::view_centre_x), cy = self.real(var::view_centre_y);
    rowLayout(self, cy - kPageTopAboveCentre, cx - kPageLeftOfCentre, cx - kPageLeftOfCentre + kPageWidth,
              kPageRowHeight, kPageRowGap);
    const bool inChooser = gml::BuiltinGlobals::room.to_int() == rm::ResolutionChooser;
    if (inChooser) {
        menu_button(self, self[var::plain_label].value());
        skip(self, kSectionGap);
    }
    if (holds(self[var::display_trying], 0))
        choosingRows(self, inChooser);
    if (holds(self[var::display_changed], 1))
        changedRows(self);
}

} // namespace frontend
