// Text boxes: the blocks of text every screen draws, each measured with the shared separation and
// wrap width so that its panel fits the text drawn on it. The caller's variables a member writes
// (and the drawing state it leaves) are its contract: callers read the box back for their hit
// tests. A text whose `valueToString` form is empty stops a member before any write but those
// made on every call.
//   text_box_hover         79, 80, 65; font 1; W, H; centred on (x, y), floored; 209 := 1
//                          while the mouse is strictly inside, else 0.5; panel in global 1230
//                          at 209 from 2 px above to 2 px below; text white at (61 + 10, 62)
//   text_box_filtered      944 every call; the text swear-filtered; font 5; H x 1.1; centred;
//                          no panel; text in 944 at (61 + 10, 62)
//   text_box_right_hover   79, 80, 65 every call; font 1; right edge at x; panel at 0.5 in 89
//                          (grey 80 while hovered, else black); text right-aligned at (70 - 10, 62)
//   text_centered_draw     nothing written; font 3, centred, in the colour, separation + 3,
//                          wrapped at 600
//   text_panel_draw        font 1; H x 1.1; 788/950 centred on x, 789 := y - 18, 790 := 789 -
//                          H - 2; black panel at 0.7; text in MessageBox 261 in the Dedazirav
//                          view (with a MessageBox), else white, at (788 + 10, 790)
//   control_tip_draw       only with "Control tips:" on: 79 := the Player's x, 65; the tip box
//                          under the Player, fading in with MessageBox 227
//   HintTextBox            260, 65 every call; only with "Tutorial boxes:" on: font 1, the icon's
//                          size in 569, 672; W + half the icon, H x 1.1; 15 px above the view's
//                          bottom, a quarter icon right of its centre; 61, 70, 64, 62 as measured
//                          so. Drawn unless a hint before it in the family shows its box (they
//                          take turns): the panel at 165 / 2 as tall as the icon or the text and
//                          its margins, on that bottom; the icon centred on its left edge, the
//                          text centred in its height, both at 165: the whole box stays inside
//                          the view
//   text_box_view_bottom   65 every call; font 1; H x 1.1; centred on the view, on its bottom;
//                          panel at 165 / 2; text white at 165, at (61 + 15, 62 + 5)
//   text_wrapped_filtered  61, 62, 70, 64 := the floored edges every call; the text
//                          swear-filtered; white, left, top (3); 99 px in, 10 down, wrapped at
//                          the width less 184, lines 797 apart
//   text_box_above_instance  810, 983; text_box_hover 30 px above the instance; nothing for a
//                          gone instance
//   swear_filter           self's 204 := the text; while "Swearing:" (global 1199) is 0 the seven
//                          patterns, in order, each replaced everywhere (case-sensitive). The "#"
//                          runs are escaped: they show as "#", not as line breaks.
#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"

#include <cmath>
#include <utility>

namespace frontend {
namespace {

namespace colours = gml::GMLColourConstants;

constexpr double kTallText = 1.1;
constexpr double kTextInset = 10.0;
constexpr double kPanelReach = 2.0;
constexpr double kHoverAlpha = 1.0;
constexpr double kRestAlpha = 0.5;
constexpr int32_t kRightHoverGrey = 80;
constexpr double kCentredSeparationExtra = 3.0;
constexpr double kCentredWrapWidth = 600.0;
constexpr double kPanelAlpha = 0.7;
constexpr double kPanelAboveAnchor = 18.0;
constexpr double kPanelTextGap = 2.0;
constexpr double kPanelTextReach = 5.0;
constexpr double kHintAboveViewBottom = 15.0;
constexpr double kHintRightReach = 10.0;
constexpr double kHintTextInset = 15.0;
constexpr double kHintTextDrop = 5.0;
constexpr double kBottomTextInset = 15.0;
constexpr double kBottomTextDrop = 5.0;
constexpr double kWrappedLeftInset = 99.0;
constexpr double kWrappedTopInset = 10.0;
constexpr double kWrappedInsets = 184.0;
constexpr double kSpeechAbove = 30.0;

constexpr std::pair<const char16_t*, const char16_t*> kSwearPatterns[] = {
    {u"fuck", u"\\#\\#\\#\\#"}, {u"Fuck", u"\\#\\#\\#\\#"},     {u"shit", u"\\#\\#\\#\\#"},
    {u"Shit", u"\\#\\#\\#\\#"}, {u" dick ", u" \\#\\#\\#\\# "}, {u"Asshole", u"\\#\\#\\#hole"},
    {u" ass.", u" \\#\\#\\#."}};

// Measures the text in the font, keeping W in 69 and H in 68.
TextBox measureInto(Self self, const std::u16string& text, const TextMeasure& measure, double heightScale)
{
    const TextBox box = measureText(text, measure, heightScale);
    self[kBoxWidth] = box.width;
    self[kBoxTextHeight] = box.height;
    return box;
}

// The box centred on (x, y): 61, 70, 64, 62, each floored.
void centreBox(Self self, double x, double y, const TextBox& box)
{
    self[var::box_left] = std::floor(x - box.width / 2);
    self[var::box_right] = std::floor(x + box.width / 2);
    self[var::box_bottom] = std::floor(y + box.height / 2);
    self[var::box_top] = std::floor(y - box.height / 2);
}

bool mouseInBox(Self self)
{
    return mouseStrictlyIn(self.real(var::box_left), self.real(var::box_top), self.real(var::box_right),
                           self.real(var::box_bottom));
}

// The panel of the hover boxes: from 2 px above the box to 2 px below it.
void hoverPanel(Self self)
{
    fillRectangle(self.real(var::box_left), self.real(var::box_top) - kPanelReach, self.real(var::box_right),
                  self.real(var::box_bottom) + kPanelReach);
}

// A hint's panel: as tall as its icon, or as its text and a margin above and below it.
double hintPanelHeight(double iconHeight, double textHeight)
{
    return std::max(iconHeight, textHeight + 2 * kHintTextDrop);
}

// Whether a hint before this one in the family's order (which draws before it) shows its box this
// frame. Two lessons on show at once take turns at the view's foot: the later one's box waits for
// the earlier one's to end, since the two at one place cover each other and one raised over the
// other covers the level's ground floor, where the Player walks.
bool hintBoxBefore(Self self)
{
    for (int32_t n = 0; n < count(obj::TutorialHint); ++n) {
        const Self other = game::nth(obj::TutorialHint, n);
        if (other.id() == self.id())
            return false;
        if (holds(other[builtin::visible], 1) && other.real(var::fade_alpha) > 0 &&
            !shown(other[var::box_text].value()).empty())
            return true;
    }
    return false;
}

} // namespace

Value swear_filter(Self self, const Value& text)
{
    Value filtered = text;
    if (holds(global(glb::option_swearing), 0)) {
        for (const auto& [pattern, mask] : kSwearPatterns)
            filtered =
                gml::string_replace_all(filtered, Value::from_cstring(pattern), Value::from_cstring(mask));
    }
    self[var::filtered_text] = filtered;
    return filtered;
}

void text_box_hover(Self self, const Value& x, const Value& y, const Value& text)
{
    self[var::box_anchor_x] = x;
    self[var::box_anchor_y] = y;
    self[var::box_text] = text;
    const std::u16string shownText = shown(self[var::box_text].value());
    if (shownText.empty())
        return;
    const TextMeasure measure = textMeasure();
    setFont(fnt::Font1);
    const TextBox box = measureInto(self, shownText, measure, 1.0);
    centreBox(self, self.real(var::box_anchor_x), self.real(var::box_anchor_y), box);
    self[var::hover_alpha] = mouseInBox(self) ? kHoverAlpha : kRestAlpha;
    draw_set_alpha(self.real(var::hover_alpha));
    setColor(global(glb::highlight_color).value());
    hoverPanel(self);
    setColor(colours::c_white);
    draw_set_alpha(1.0);
    drawWrapped(self.real(var::box_left) + kTextInset, self.real(var::box_top), shownText, measure);
}

void text_box_filtered(Self self, const Value& x, const Value& y, const Value& text, const Value& colour)
{
    self[var::text_color] = colour;
    const std::u16string shownText = shown(swear_filter(self, text));
    if (shownText.empty())
        return;
    const TextMeasure measure = textMeasure();
    setFont(fnt::Font5);
    const TextBox box = measureInto(self, shownText, measure, kTallText);
    centreBox(self, x.to_real(), y.to_real(), box);
    setColor(self[var::text_color].value());
    draw_set_alpha(1.0);
    drawWrapped(self.real(var::box_left) + kTextInset, self.real(var::box_top), shownText, measure);
}

void text_box_right_hover(Self self, const Value& x, const Value& y, const Value& text)
{
    self[var::box_anchor_x] = x;
    self[var::box_anchor_y] = y;
    self[var::box_text] = text;
    const std::u16string shownText = shown(self[var::box_text].value());
    if (shownText.empty())
        return;
    const TextMeasure measure = textMeasure();
    setFont(fnt::Font1);
    const TextBox box = measureInto(self, shownText, measure, 1.0);
    const double anchorX = self.real(var::box_anchor_x), anchorY = self.real(var::box_anchor_y);
    self[var::box_left] = std::floor(anchorX - box.width);
    self[var::box_right] = std::floor(anchorX);
    self[var::box_bottom] = std::floor(anchorY + box.height / 2);
    self[var::box_top] = std::floor(anchorY - box.height / 2);
    self[var::panel_color] = mouseInBox(self)
                                 ? gml::make_color_rgb(kRightHoverGrey, kRightHoverGrey, kRightHoverGrey)
                                 : colours::c_black;
    draw_set_alpha(kRestAlpha);
    setColor(self[var::panel_color].value());
    hoverPanel(self);
    setColor(colours::c_white);
    draw_set_alpha(1.0);
    draw_set_halign(kAlignRight);
    drawWrapped(self.real(var::box_right) - kTextInset, self.real(var::box_top), shownText, measure);
    draw_set_halign(kAlignLeft);
}

void text_centered_draw(const Value& x, const Value& y, const Value& text, const Value& colour)
{
    const std::u16string shownText = shown(text);
    if (shownText.empty())
        return;
    setFont(fnt::Font3);
    draw_set_halign(kAlignCentre);
    setColor(colour);
    draw_set_alpha(1.0);
    draw_text_ext(x.to_real(), y.to_real(), shownText, textMeasure().separation + kCentredSeparationExtra,
                  kCentredWrapWidth);
    draw_set_halign(kAlignLeft);
}

void text_panel_draw(Self self, const Value& x, const Value& y, const Value& text)
{
    const std::u16string shownText = shown(text);
    if (shownText.empty())
        return;
    const TextMeasure measure = textMeasure();
    setFont(fnt::Font1);
    const TextBox box = measureInto(self, shownText, measure, kTallText);
    self[var::panel_left] = std::floor(x.to_real() - box.width / 2);
    self[var::panel_right] = std::floor(x.to_real() + box.width / 2);
    self[var::panel_bottom] = y.to_real() - kPanelAboveAnchor;
    self[var::panel_text_top] = self.real(var::panel_bottom) - box.height - kPanelTextGap;
    draw_set_alpha(kPanelAlpha);
    setColor(colours::c_black);
    fillRectangle(self.real(var::panel_left), self.real(var::panel_text_top) - kPanelTextReach,
                  self.real(var::panel_right), self.real(var::panel_bottom));
    const bool circuitColour =
        count(obj::MessageBox) > 0 && holds(first(obj::MenuController)[var::view_mode], kDedaziravView);
    setColor(circuitColour ? first(obj::MessageBox)[var::message_color].value() : colours::c_white);
    draw_set_alpha(1.0);
    drawWrapped(self.real(var::panel_left) + kTextInset, self.real(var::panel_text_top), shownText, measure);
}

void control_tip_draw(Self self, const Value& text)
{
    if (!holds(global(glb::option_control_tips), 1))
        return;
    self[var::box_anchor_x] = first(obj::Player)[builtin::x];
    self[var::box_text] = text;
    const std::u16string shownText = shown(text);
    if (shownText.empty())
        return;
    tipBoxDraw(self, self.real(var::box_anchor_x), shownText);
}

void HintTextBox(Self self, const Value& sprite, const Value& text, const Value&, const Value&)
{
    self[kHintSprite] = sprite;
    self[var::box_text] = text;
    const std::u16string shownText = shown(self[var::box_text].value());
    if (shownText.empty() || !holds(global(glb::option_tutorial_boxes), 1))
        return;
    const TextMeasure measure = textMeasure();
    setFont(fnt::Font1);
    const double iconWidth = sprite_get_width(sprite.as_sprite());
    const double iconHeight = sprite_get_height(sprite.as_sprite());
    self[var::hint_sprite_width] = iconWidth;
    self[var::hint_sprite_height] = iconHeight;
    const TextBox measured = measureText(shownText, measure, kTallText);
    self[kBoxWidth] = measured.width + iconWidth / 2;
    self[kBoxTextHeight] = measured.height;
    const ViewBox seen = view();
    const double centre = seen.x + seen.width / 2;
    const double width = self.real(kBoxWidth);
    self[var::box_left] = std::floor(centre - width / 2 + iconWidth / 4);
    self[var::box_right] = std::floor(centre + width / 2 + kHintRightReach + iconWidth / 4);
    self[var::box_bottom] = std::floor(seen.y + seen.height) - kHintAboveViewBottom;
    self[var::box_top] = self.real(var::box_bottom) - (iconHeight + measured.height) / 2;
    if (hintBoxBefore(self))
        return;
    // Drawn, the panel is as tall as the icon or the text, whichever is taller, so that neither
    // hangs below it out of the view.
    const double left = self.real(var::box_left);
    const double bottom = self.real(var::box_bottom);
    const double height = hintPanelHeight(iconHeight, measured.height);
    const double top = bottom - height;
    const double fade = self.real(var::fade_alpha);
    draw_set_alpha(fade / 2);
    setColor(colours::c_black);
    fillRectangle(left, top, self.real(var::box_right), bottom);
    draw_set_alpha(fade);
    // The icon centred on the panel's left edge, whatever its origin.
    draw_sprite_ext(sprite.as_sprite(), 0, std::floor(left - iconWidth / 2 + sprite_get_xoffset(sprite.as_sprite())),
                    std::floor(top + (height - iconHeight) / 2 + sprite_get_yoffset(sprite.as_sprite())), 1.0, 1.0,
                    0.0, colorOf(colours::c_white), fade);
    setColor(colours::c_white);
    drawWrapped(std::floor(left + kHintTextInset + iconWidth / 2),
                std::floor(top + (height - measured.height / kTallText) / 2), shownText, measure);
}

void text_box_view_bottom(Self self, const Value& text)
{
    self[var::box_text] = text;
    const std::u16string shownText = shown(text);
    if (shownText.empty())
        return;
    const TextMeasure measure = textMeasure();
    setFont(fnt::Font1);
    const TextBox box = measureInto(self, shownText, measure, kTallText);
    const ViewBox seen = view();
    const double centre = seen.x + seen.width / 2;
    self[var::box_left] = std::floor(centre - box.width / 2);
    self[var::box_right] = std::floor(centre + box.width / 2);
    self[var::box_bottom] = std::floor(seen.y + seen.height);
    self[var::box_top] = self.real(var::box_bottom) - box.height;
    const double fade = self.real(var::fade_alpha);
    draw_set_alpha(fade / 2);
    setColor(colours::c_black);
    fillRectangle(self.real(var::box_left), self.real(var::box_top), self.real(var::box_right),
                  self.real(var::box_bottom));
    setColor(colours::c_white);
    draw_set_alpha(fade);
    drawWrapped(self.real(var::box_left) + kBottomTextInset, self.real(var::box_top) + kBottomTextDrop,
                shownText, measure);
}

void text_wrapped_filtered(Self self, const Value& left, const Value& top, const Value& right,
                           const Value& bottom, const Value& text)
{
    self[var::box_left] = std::floor(left.to_real());
    self[var::box_top] = std::floor(top.to_real());
    self[var::box_right] = std::floor(right.to_real());
    self[var::box_bottom] = std::floor(bottom.to_real());
    const std::u16string shownText = shown(swear_filter(self, text));
    if (shownText.empty())
        return;
    setColor(colours::c_white);
    draw_set_alpha(1.0);
    draw_set_halign(kAlignLeft);
    draw_set_valign(kAlignTop);
    const double boxLeft = self.real(var::box_left);
    draw_text_ext(std::floor(boxLeft + kWrappedLeftInset),
                  std::floor(self.real(var::box_top) + kWrappedTopInset), shownText,
                  self.real(var::wrap_separation), (self.real(var::box_right) - boxLeft) - kWrappedInsets);
}

void text_box_above_instance(Self self, const Value& instance, const Value& text)
{
    self[var::speech_instance] = instance;
    self[var::speech_shown_text] = text;
    if (!gml::instance_exists(instance))
        return;
    const Self speaker = Self::of(instance);
    text_box_hover(self, Value::from_real(speaker.real(builtin::x)),
                   Value::from_real(speaker.real(builtin::y) - kSpeechAbove),
                   self[var::speech_shown_text].value());
}

} // namespace frontend
