// The call screen's drawing, with the screen as self; each script leaves its measures in the
// screen's scratch variables (69 width, 68 height, 61/70/62/64 the box, 89 the colour, 641 the
// hover) for its caller.
//   phone_chat_draw        the log as bubbles from 301's tops; 769/770 the first's top and the
//                          last's bottom; scrolls once after a line was said
//   phone_message_draw     the player's (and every epilogue line) from 645, the caller's ending at
//                          646 + 410; a box reaching more than 6 px past the chat area is not drawn;
//                          237 := the drawn text's height + 40
//   phone_chat_autoscroll  the newest message pulled up to 10 px above the chat's bottom
//   phone_options_draw     "k. " + option k's text, rows 35 px apart from (771, 369)
//   phone_button           a box 5 px around the label (13 right); a release inside it leaves the
//                          call (the call button), chooses (an option) or does nothing (notes)
//   phone_status_label     a grey label centred on x
//   BlogPostComposer       the epilogue's header bar
#include <cmath>

#include "app/builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/frontend/frontend_module.h"
#include "game/story/conversation.h"
#include "game/story/story.h"
#include "gml/globals.h"

namespace story {
namespace {

namespace builtin = game::builtin;
namespace colours = gml::GMLColourConstants;
using frontend::shown;

constexpr double kSeparation = 18.0;
constexpr double kButtonWrap = 800.0;
constexpr double kBoxMargin = 5.0;
// The box starts 5 px left of the position asked for, so text inset by 10 begins 5 px right of it.
// That leaves 8 px after a button's label (13 - 5) and 5 px after a message (10 - 5).
constexpr double kTextInset = 10.0;
constexpr double kButtonRightMargin = 13.0;
constexpr double kBubbleRightMargin = 10.0;
constexpr double kCallerBubbleReach = 400.0;
constexpr double kClipSlack = 6.0;
constexpr double kMessageGap = 40.0;
constexpr double kScrollClearance = 10.0;
constexpr double kButtonAlpha = 0.5;
constexpr double kStatusMargin = 10.0;
constexpr double kBlogBarInset = 10.0;
constexpr double kBlogTitleLeft = 52.0;
constexpr double kBlogTitleDown = 5.0;
constexpr int32_t kScrollIndex = var::circuit_count; // the scroll's loop counter shares 146
constexpr char16_t kBlogTitle[] = u"Compose new blog post:";

struct Rgb
{
    int32_t red, green, blue;
};
constexpr Rgb kCallHovered{110, 170, 110};
constexpr Rgb kCallResting{92, 148, 92};
constexpr Rgb kNotesColour{80, 140, 190};
constexpr Rgb kOptionHovered{100, 100, 100};
constexpr Rgb kOptionResting{80, 80, 80};
constexpr Rgb kStatusColour{80, 80, 80};

Value rgb(const Rgb& colour)
{
    return gml::make_color_rgb(colour.red, colour.green, colour.blue);
}

// The epilogue shares the message drawing with the call: there each line takes the player's side
// and is drawn as bare text, with no box or tail.
bool inEpilogue()
{
    return gml::BuiltinGlobals::room.to_int() == rm::Epilogue;
}

// The label's wrapped width and height into 69 and 68.
void measure(Self self, const std::u16string& label, double wrap)
{
    // The text functions measure in the current font, so a caller sets its font before calling
    // this, and draws with the same separation and wrap or the box will not fit the text.
    self[frontend::kBoxWidth] = gml::string_width_ext(label, kSeparation, wrap);
    self[frontend::kBoxTextHeight] = gml::string_height_ext(label, kSeparation, wrap);
}

// The corners stay in the screen's variables after the drawing. phone_chat_draw and
// phone_chat_autoscroll read the last message's box from there, so no other box may be set in
// between.
void box(Self self, double left, double top, double right, double bottom)
{
    self[var::box_left] = left;
    self[var::box_top] = top;
    self[var::box_right] = right;
    self[var::box_bottom] = bottom;
}

void fillBox(Self self)
{
    frontend::fillRectangle(self.real(var::box_left), self.real(var::box_top), self.real(var::box_right),
                            self.real(var::box_bottom));
}

// The label alone decides what a click does. The close label is tested first, so it wins over the
// notes and over an option with the same text.
void buttonClicked(Self self, const std::u16string& label)
{
    if (label == self.text(var::close_label)) {
        if (self.text(var::close_label) == kStartMission)
            gml::sound_play(game::sound(snd::MissionStart));
        // The room to enter is held by the menu controller, not by the screen.
        room_goto_scaled(first(obj::MenuController)[var::next_room].value());
    } else if (label != kCaseNotes) {
        // The chosen option is known only by loop_i, which phone_options_draw has set to the
        // option's index when it calls phone_button.
        conversation_option_choose(self, self[var::loop_i].value());
    }
}

} // namespace

void phone_chat_draw(Self self)
{
    self[var::loop_i] = 1;
    if (inEpilogue())
        BlogPostComposer(self);
    // The log starts at index 1 and ends at its first empty text; no count is consulted, so a
    // blank entry would hide everything after it.
    while (!shown(self[var::chat_texts][uint32_t(self.integer(var::loop_i))].value()).empty()) {
        const uint32_t at = uint32_t(self.integer(var::loop_i));
        phone_message_draw(self, self[var::chat_texts][at].value(), self[var::chat_speakers][at].value(),
                           self[var::chat_tops][at].value());
        // The box is set even for a message that is clipped away, so this top (the message's own
        // less 5) stays right when the first one has scrolled out of view.
        if (equals(self[var::loop_i], 1))
            self[var::first_message_top] = self[var::box_top];
        self[var::loop_i] += 1;
    }
    self[var::last_message_bottom] = self[var::box_bottom];
    // This runs after the bubbles are drawn, so the moved tops show from the next draw on. It
    // needs the last message's box still in place.
    phone_chat_autoscroll(self);
    // Set whether or not anything moved, so the tops are left alone on later draws until the flag
    // is 0 again.
    self[var::chat_scrolled] = 1;
}

void phone_message_draw(Self self, const Value& message, const Value& speaker, const Value& top)
{
    self[var::message_speaker] = speaker;
    const std::u16string said = shown(message);
    if (said.empty())
        return;
    draw_set_halign(frontend::kAlignLeft);
    frontend::setFont(fnt::Font5);
    const double wrap = self.real(var::chat_wrap_width);
    measure(self, said, wrap);
    const double w = self.real(frontend::kBoxWidth), h = self.real(frontend::kBoxTextHeight), y = top.to_real();
    const bool playerSide = shown(speaker) == kMe || inEpilogue();
    // The caller's bubble is aligned by its right edge: a text 120 wide starts at base + 280 and
    // its box ends at base + 280 + 120 + 10 = base + 410, the same as for any other width.
    const double p = playerSide ? self.real(var::player_bubble_x)
                                : self.real(var::caller_bubble_base) + (kCallerBubbleReach - w);
    self[var::tail_sprite] = game::sprite(playerSide ? spr::Sprite718 : spr::Sprite719);
    box(self, p - kBoxMargin, y - kBoxMargin, p + w + kBubbleRightMargin, y + h + kBoxMargin);
    self[var::tail_x] = playerSide ? self.real(var::box_left) - 1 : self.real(var::box_right) + 1;
    // A bubble is drawn whole or not at all. The test comes after the box and tail position are
    // stored, because the callers read the box of hidden messages too.
    if (self.real(var::box_top) < self.real(var::chat_top) - kClipSlack ||
        self.real(var::box_bottom) > self.real(var::chat_bottom) + kClipSlack)
        return;
    const double alpha = self.real(var::panel_alpha);
    // Only the box and its tail fade with the panel; the text is drawn at full alpha below.
    draw_set_alpha(alpha);
    frontend::setColor(colours::c_black);
    if (!inEpilogue()) {
        fillBox(self);
        draw_sprite_ext(self[var::tail_sprite].value().as_sprite(), 0, self.real(var::tail_x),
                        gml::round((self.real(var::box_top) + self.real(var::box_bottom)) / 2), 1.0, 1.0, 0.0,
                        frontend::colorOf(colours::c_white), alpha);
    }
    frontend::setColor(colours::c_white);
    draw_set_alpha(1.0);
    draw_text_ext(self.real(var::box_left) + kTextInset, self.real(var::box_top) + kBoxMargin, said, kSeparation, wrap);
    // Reached only when the message was drawn: an empty or hidden one leaves the earlier gap. A
    // text 36 high gives 76.
    self[var::line_gap] = h + kMessageGap;
}

// Works from the box the last message left. With its bottom at 620 and the chat's at 600, d is 20
// and each top rises by 30, which puts that bottom at 590. A log that already fits is not moved.
void phone_chat_autoscroll(Self self)
{
    if (!equals(self[var::chat_scrolled], 0) || self.real(var::box_bottom) <= self.real(var::chat_bottom))
        return;
    const double d = self.real(var::box_bottom) - self.real(var::chat_bottom);
    // The entries below chat_next all move by the same amount, which keeps their spacing. The
    // separate counter leaves loop_i alone.
    for (self[kScrollIndex] = 1; self.integer(kScrollIndex) < self.integer(var::chat_next); self[kScrollIndex] += 1) {
        const uint32_t at = uint32_t(self.integer(kScrollIndex));
        self[var::chat_tops][at] = self[var::chat_tops][at].real() - d - kScrollClearance;
    }
}

void phone_options_draw(Self self)
{
    // The counter must be loop_i itself, since a click inside phone_button reads it to learn which
    // option was chosen.
    for (self[var::loop_i] = 1; self.integer(var::loop_i) <= self.integer(var::option_count); self[var::loop_i] += 1) {
        const uint32_t k = uint32_t(self.integer(var::loop_i));
        const std::u16string label = shown(self[var::option_prefixes][k].value()) +
                                     shown(scriptLine(self, self[var::option_lines][k].integer()));
        // Options count from 1, so the first row sits at status_top itself and option 3 two row
        // heights lower.
        phone_button(self, self[var::options_left].value(),
                     Value::from_real(self.real(var::status_top) + self.real(var::option_row_height) * (k - 1)),
                     text(label));
    }
}

// Drawing and clicking are one step, so a button reacts only in a pass that draws it. An empty
// label returns before anything is measured, stored or clicked.
void phone_button(Self self, const Value& x, const Value& y, const Value& label)
{
    const std::u16string shownLabel = shown(label);
    if (shownLabel.empty())
        return;
    draw_set_halign(frontend::kAlignLeft);
    frontend::setFont(fnt::Font6);
    measure(self, shownLabel, kButtonWrap);
    const double left = x.to_real(), top = y.to_real();
    box(self, left - kBoxMargin, top - kBoxMargin, left + self.real(frontend::kBoxWidth) + kButtonRightMargin,
        top + self.real(frontend::kBoxTextHeight) + kBoxMargin);
    const bool hovered = frontend::mouseStrictlyIn(self.real(var::box_left), self.real(var::box_top),
                                                   self.real(var::box_right), self.real(var::box_bottom));
    // Each button overwrites this, so after a run of options it tells only whether the last one is
    // hovered.
    self[var::button_hovered] = hovered;
    if (shownLabel == self.text(var::close_label))
        self[var::panel_color] = rgb(hovered ? kCallHovered : kCallResting);
    else if (shownLabel == kCaseNotes)
        self[var::panel_color] = rgb(kNotesColour);
    else
        self[var::panel_color] = rgb(hovered ? kOptionHovered : kOptionResting);
    // The click is handled before the button is painted, and the painting then goes on, reading
    // the colour and box from the screen's variables again.
    if (hovered && gml::mouse_check_button_released(frontend::kLeftButton).is_true())
        buttonClicked(self, shownLabel);
    frontend::setColor(self[var::panel_color].value());
    draw_set_alpha(kButtonAlpha);
    fillBox(self);
    frontend::setColor(colours::c_white);
    draw_set_alpha(1.0);
    draw_text_ext(self.real(var::box_left) + kTextInset, self.real(var::box_top) + kBoxMargin, shownLabel, kSeparation,
                  kButtonWrap);
}

void phone_status_label(Self self, const Value& x, const Value& y, const Value& label)
{
    const std::u16string shownLabel = shown(label);
    if (shownLabel.empty())
        return;
    draw_set_halign(frontend::kAlignCentre);
    frontend::setFont(fnt::Font6);
    measure(self, shownLabel, kButtonWrap);
    const double w = self.real(frontend::kBoxWidth), centre = x.to_real(), top = y.to_real();
    // The box is centred by hand while the text relies on centre alignment. A label 100 wide gives
    // a box from centre - 60 to centre + 60.
    const double left = centre - gml::round(w / 2) - kStatusMargin;
    box(self, left, top - kBoxMargin, left + w + 2 * kStatusMargin,
        top + self.real(frontend::kBoxTextHeight) + kBoxMargin);
    frontend::setColor(rgb(kStatusColour));
    draw_set_alpha(kButtonAlpha);
    fillBox(self);
    frontend::setColor(colours::c_white);
    draw_set_alpha(1.0);
    draw_text_ext(centre, self.real(var::box_top) + kBoxMargin, shownLabel, kSeparation, kButtonWrap);
    // Alignment is global drawing state, so it is put back to left for whatever draws next.
    draw_set_halign(frontend::kAlignLeft);
}

void BlogPostComposer(Self self)
{
    draw_set_halign(frontend::kAlignCentre);
    frontend::setFont(fnt::Font5);
    draw_set_alpha(1.0);
    frontend::setColor(colours::c_black);
    // The bar fills the space between the two columns, 10 px clear of each. phone_chat_draw calls
    // this before the messages, so their text lies over it.
    frontend::fillRectangle(self.real(var::left_column_x) + self.real(var::column_width) + kBlogBarInset,
                            self.real(var::blog_bar_top), self.real(var::right_column_x) - kBlogBarInset,
                            self.real(var::blog_bar_bottom));
    frontend::setColor(colours::c_white);
    draw_set_alpha(1.0);
    draw_text(self.real(builtin::x) - kBlogTitleLeft, self.real(var::blog_bar_top) + kBlogTitleDown, kBlogTitle);
    draw_set_halign(frontend::kAlignLeft);
}

} // namespace story
