// The gadget shop's page: every shop item is a child of ShopScreen, which lays the item out on a
// grid of three columns under MenuFrame's anchor, draws it with its name, description, icon,
// "Try it out" and price buttons, and buys, returns or tries it on a click. The item's own step
// turns its owned flag (78) into the gadget's global.
//   create      sprite the icon (175); 894 222, 895 88, 614 63, 212 10; 615 0, 536 and 401 0.5,
//               737 0; the hover box (98, 99, 100, 97) at the place
//   step        the pitch (425) from the icon's width; x from the column, y from the row; the
//               hover box; a press anywhere arms the item (737) while it is shown
//   draw        the rectangle (61, 70, 62, 64) and its look by state (owned, dear, affordable);
//               name, description, icon, "Try it out" (trial room only, 401 not 0) and the
//               price button; then a release over the armed item tries, buys or returns it
#include "app/builtins.h"
#include "game/frontend/frontend_module.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/globals.h"

namespace story {
namespace {

namespace builtin = game::builtin;
namespace colours = gml::GMLColourConstants;

constexpr double kItemWidth = 222.0;
constexpr double kPriceButtonWidth = 88.0;
constexpr double kTrialButtonWidth = 63.0;
constexpr double kMargin = 10.0;
constexpr double kButtonAlphaAtCreate = 0.5;
// The grid from MenuFrame's anchor: the first column 25 px left of the page area, the first row
// 10 px below its top; rows stand the icon's height and four margins apart.
constexpr double kColumnsLeftOfPage = 25.0;
constexpr double kRowsBelowTop = 10.0;
constexpr double kRowGapMargins = 4.0;
constexpr double kHoverBelowCentre = 2.0;
// Inside the item: the name 3 px above the margin, the description 20 px below it, the buttons
// from 40 px below it to the margin above the bottom, their labels 27 px above the bottom.
constexpr double kNameAboveMargin = 3.0;
constexpr double kDescriptionBelowMargin = 20.0;
constexpr double kButtonsBelowMargin = 40.0;
constexpr double kLabelAboveBottom = 27.0;
// The looks: owned, too dear, affordable.
constexpr double kOwnedRectangleAlpha = 1.0;
constexpr double kOwnedPriceAlpha = 1.0;
constexpr double kOwnedTrialAlpha = 0.6;
constexpr double kDearRectangleAlpha = 0.2;
constexpr double kDearPriceAlpha = 0.4;
constexpr double kAffordableRectangleAlpha = 0.5;
constexpr double kAffordableButtonAlpha = 0.6;
constexpr double kHoveredButtonAlpha = 1.0;
constexpr double kHiddenTrialAlpha = 0.0;
constexpr double kReturnBlue[] = {80, 140, 190};
constexpr double kDearRed[] = {148, 92, 92};
constexpr double kHoverGrey[] = {115, 115, 115};
constexpr int32_t kLeftButton = 0;
constexpr int32_t kTrialTransition = 21;
constexpr char16_t kTrialLabel[] = u"Try it out";
constexpr char16_t kTrialSnapshot[] = u"Missions.vmk";
constexpr char16_t kReturnPrefix[] = u"Return: $";
constexpr char16_t kBuyPrefix[] = u"Buy: $";
constexpr char16_t kDearPrefix[] = u"$";
constexpr char16_t kOwnedLabel[] = u"Owned";
// Only hover hints (MessageBox 113 below 2) give way to an item's hint.
constexpr int32_t kFirstKeptMessage = 2;

// Variables the shop shares with other families under their names.
constexpr int32_t kItemName = var::device_noun;
constexpr int32_t kColumnPitch = var::button_width;
constexpr int32_t kHoverLeft = var::remembered_bbox_left;
constexpr int32_t kHoverRight = var::remembered_bbox_right;
constexpr int32_t kHoverTop = var::remembered_bbox_top;
constexpr int32_t kHoverBottom = var::remembered_bbox_bottom;

Value rgb(const double (&colour)[3])
{
    return gml::make_color_rgb(colour[0], colour[1], colour[2]);
}

bool hasTrial(Self self)
{
    const Var trial = self[var::trial_room];
    return !(trial.kind() == game::GMLVarKind::None ||
             (trial.kind() == game::GMLVarKind::String && trial.text().empty()));
}

bool affordable(Self self)
{
    return self.real(var::item_price) <= global(glb::cash).real();
}

std::u16string priceText(Self self)
{
    return frontend::shown(self[var::item_price].value());
}

// The item's look by state: the price button's label and colour, the alphas, the draw colour.
void chooseLook(Self self)
{
    if (equals(self[var::item_owned], 1)) {
        self[var::price_button_colour] = colours::c_black;
        self[var::trial_button_colour] = rgb(kReturnBlue);
        self[var::item_alpha] = kOwnedRectangleAlpha;
        self[var::price_button_alpha] = kOwnedPriceAlpha;
        self[var::trial_button_alpha] = equals(self[var::item_hovered], 1) && equals(self[var::trial_button_hovered], 1)
                                            ? kHoveredButtonAlpha
                                            : kOwnedTrialAlpha;
        if (equals(self[var::item_returnable], 1)) {
            self[var::price_label] = kReturnPrefix + priceText(self);
            self[var::price_button_colour] = rgb(kReturnBlue);
        } else {
            self[var::price_label] = kOwnedLabel;
        }
        return;
    }
    if (!affordable(self)) {
        self[var::price_button_colour] = rgb(kDearRed);
        self[var::trial_button_colour] = rgb(kDearRed);
        self[var::price_label] = kDearPrefix + priceText(self);
        self[var::item_alpha] = kDearRectangleAlpha;
        self[var::price_button_alpha] = kDearPriceAlpha;
        self[var::trial_button_alpha] = kHiddenTrialAlpha;
        return;
    }
    self[var::price_button_colour] = global(glb::highlight_color);
    self[var::trial_button_colour] = global(glb::highlight_color);
    self[var::price_label] = kBuyPrefix + priceText(self);
    self[var::item_alpha] = kAffordableRectangleAlpha;
    self[var::price_button_alpha] = kAffordableButtonAlpha;
    self[var::trial_button_alpha] = kAffordableButtonAlpha;
    if (equals(self[var::item_hovered], 1)) {
        frontend::setColor(rgb(kHoverGrey));
        if (equals(self[var::trial_button_hovered], 1))
            self[var::trial_button_alpha] = kHoveredButtonAlpha;
        else
            self[var::price_button_alpha] = kHoveredButtonAlpha;
    }
}

// A button: its box at `left`, `width` wide, from the button row's top to the margin above the
// item's bottom, then its label centred 27 px above the bottom.
void drawButton(Self self, double left, double width, double alpha, const Value& colour, const std::u16string& label)
{
    const double top = self.real(var::box_top) + self.real(var::item_margin) + kButtonsBelowMargin;
    const double bottom = self.real(var::box_bottom);
    draw_set_alpha(alpha);
    frontend::setColor(colour);
    frontend::fillRectangle(left, top, left + width, bottom - self.real(var::item_margin));
    draw_set_alpha(1.0);
    frontend::setColor(colours::c_white);
    frontend::setFont(fnt::Font3);
    draw_set_halign(frontend::kAlignCentre);
    draw_text(left + gml::round(width / 2), bottom - kLabelAboveBottom, label);
    draw_set_halign(frontend::kAlignLeft);
}

void drawItem(Self self)
{
    const double left = self.real(var::box_left), top = self.real(var::box_top);
    const double textX = left + self.real(var::item_half_height) + self.real(var::item_margin);
    draw_set_alpha(self.real(var::item_alpha));
    frontend::fillRectangle(left, top, self.real(var::box_right), self.real(var::box_bottom));
    draw_set_alpha(1.0);
    frontend::setColor(colours::c_white);
    frontend::setFont(fnt::Font7);
    draw_text(textX, top + self.real(var::item_margin) - kNameAboveMargin, frontend::shown(self[kItemName].value()));
    frontend::setFont(fnt::Font3);
    draw_text(textX, top + self.real(var::item_margin) + kDescriptionBelowMargin,
              frontend::shown(self[var::item_description].value()));
    draw_sprite_ext(self[var::item_icon].value().as_sprite(), 0, self.real(builtin::x), self.real(builtin::y), 1.0, 1.0,
                    0.0, frontend::colorOf(colours::c_white), 1.0);
    self[var::text_column_x] = textX;
    if (hasTrial(self) && self.real(var::trial_button_alpha) != 0)
        drawButton(self, textX, self.real(var::trial_button_width), self.real(var::trial_button_alpha),
                   self[var::trial_button_colour].value(), kTrialLabel);
    // The price button keeps its place whether or not the item has a trial button.
    self[var::price_button_left] = textX + self.real(var::trial_button_width) + self.real(var::item_margin);
    drawButton(self, self.real(var::price_button_left), self.real(var::price_button_width),
               self.real(var::price_button_alpha), self[var::price_button_colour].value(), frontend::shown(self[var::price_label].value()));
    // The hit test does not ask whether the button is drawn.
    self[var::trial_button_hovered] = frontend::mouseStrictlyIn(
        textX, top + self.real(var::item_margin) + kButtonsBelowMargin, textX + self.real(var::trial_button_width),
        self.real(var::box_bottom) - self.real(var::item_margin));
}

// A release over the armed item: the trial, else a purchase, else a return.
void takeClick(Self self)
{
    if (!gml::mouse_check_button_released(kLeftButton).is_true() || !equals(self[var::item_hovered], 1) ||
        !equals(self[var::click_armed], 1))
        return;
    const bool owned = equals(self[var::item_owned], 1), shownNow = equals(self[builtin::visible], 1);
    if (hasTrial(self) && self.truthy(var::trial_button_hovered)) {
        if (!owned && !affordable(self))
            return;
        game_state_save(self, text(kTrialSnapshot));
        gml::sound_play(game::sound(snd::MenuClick));
        gml::BuiltinGlobals::transition_kind.assign_int(kTrialTransition);
        room_goto_scaled(self[var::trial_room].value());
        return;
    }
    if (affordable(self) && !owned && shownNow) {
        global(glb::cash) -= self.real(var::item_price);
        self[var::item_owned] = 1;
        gml::sound_play(game::sound(snd::MenuClick));
        return;
    }
    if (owned && shownNow && equals(self[var::item_returnable], 1)) {
        global(glb::cash) += self.real(var::item_price);
        self[var::item_owned] = 0;
        gml::sound_play(game::sound(snd::MessageClick));
    }
}

} // namespace

void shop_screen_create(Self self)
{
    self[builtin::sprite_index] = self[var::item_icon];
    self[var::item_width] = kItemWidth;
    self[var::price_button_width] = kPriceButtonWidth;
    self[var::trial_button_width] = kTrialButtonWidth;
    self[var::item_margin] = kMargin;
    self[var::trial_button_hovered] = 0;
    self[var::price_button_alpha] = kButtonAlphaAtCreate;
    self[var::trial_button_alpha] = kButtonAlphaAtCreate;
    self[var::click_armed] = 0;
    self[kHoverLeft] = self[builtin::x];
    self[kHoverRight] = self[builtin::x];
    self[kHoverBottom] = self[builtin::y];
    self[kHoverTop] = self[builtin::y];
}

void shop_screen_step(Self self)
{
    const Self frame = first(obj::MenuFrame);
    const double width = self.real(builtin::sprite_width), height = self.real(builtin::sprite_height);
    const double margin = self.real(var::item_margin);
    self[kColumnPitch] = gml::round(self.real(var::item_width) + width / 2 + 2 * margin);
    self[builtin::x] = frame.real(builtin::x) - frame.real(var::page_left_reach) - kColumnsLeftOfPage +
                       self.real(kColumnPitch) * self.real(var::item_column);
    self[builtin::y] = frame.real(builtin::y) - frame.real(var::offers_top_reach) + kRowsBelowTop +
                       self.real(var::item_row) * (height + kRowGapMargins * margin);
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    self[kHoverLeft] = x - gml::round(width / 2);
    self[kHoverRight] = x + self.real(kColumnPitch) - gml::round(width / 2) - margin;
    self[kHoverBottom] = y + gml::round(height / 2) + kHoverBelowCentre;
    self[kHoverTop] = y - gml::round(height / 2) + kHoverBelowCentre;
    if (gml::mouse_check_button_pressed(kLeftButton))
        self[var::click_armed] = equals(self[builtin::visible], 1) ? 1 : 0;
}

void shop_screen_draw(Self self)
{
    const double height = self.real(builtin::sprite_height);
    self[var::item_half_height] = gml::round(height / 2);
    self[var::box_left] = self[builtin::x];
    self[var::box_right] = self.real(var::box_left) + self.real(var::item_width);
    self[var::box_top] = self.real(builtin::y) - self.real(var::item_half_height);
    self[var::box_bottom] = self.real(var::box_top) + height - 1;
    frontend::setColor(colours::c_black);
    self[var::item_hovered] = frontend::mouseStrictlyIn(self.real(var::box_left), self.real(var::box_top),
                                                        self.real(var::box_right), self.real(var::box_bottom));
    chooseLook(self);
    drawItem(self);
    takeClick(self);
}

void shop_item_hover(Self self, const Value& hint)
{
    const double mouseX = frontend::mouseX(), mouseY = frontend::mouseY();
    if (mouseX > self.real(kHoverLeft) && mouseX < self.real(kHoverRight) && mouseY > self.real(kHoverTop) &&
        mouseY < self.real(kHoverBottom) && equals(self[builtin::visible], 1) &&
        first(obj::MessageBox).real(var::message_style) < kFirstKeptMessage)
        message_box_hint(self[builtin::id].value(), hint);
}

const ObjectEvent kShopScreenEvents[] = {
    {obj::ShopScreen, EventType::Create, 0, game::event<shop_screen_create>},
    {obj::ShopScreen, EventType::Step, EventSub::NormalStep, game::event<shop_screen_step>},
    {obj::ShopScreen, EventType::Draw, 0, game::event<shop_screen_draw>},
};
const ObjectEventList kShopScreenEventList = kShopScreenEvents;

} // namespace story
