// The results screen's scripts (MissionResults calls them while it shows a mission's outcome)
// and the message box's one-step hint.
//   results_line_draw        the label in font 7 at MissionResults 143 + 218 + 20, then font 1;
//                            in the results room while the mission is unrecorded (MenuController
//                            426) the rating line (y = 210) sets the entry's rating, any other
//                            line is a badge joined with ", "
//   results_row_hover        the mouse strictly inside the line's band: the highlight colour and
//                            the explanation as a hint, anchored to the caller
//   results_continue_button  nothing for an empty label; the box (61, 70, 62, 64) rounded, black
//                            at 1 under the mouse (0.5 else), a release leaves for MenuController
//                            284 (the editor's own return for the editor room; the hub when it
//                            names no room); the label centred
//                            in white, font 5
//   message_box_hint         every MessageBox: 173 the owner, 77 the text, alarm 0 := 1, 113 := 1
#include "app/builtins.h"
#include "engine/core/log.h"
#include "game/frontend/frontend_module.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/globals.h"

namespace story {
namespace {

namespace builtin = game::builtin;
namespace colours = gml::GMLColourConstants;

constexpr double kTextColumnGap = 20.0;
constexpr double kHoverBandReach = 20.0;
constexpr int32_t kLeftButton = 0;
constexpr int32_t kHintKind = 1;
constexpr int32_t kHintSteps = 1;
constexpr int32_t kMessageAlarm = 0;
constexpr int32_t kAlignMiddle = 4;
constexpr char16_t kBadgeSeparator[] = u", ";

// A line is recorded once: in the results room, while the mission's result is still to record.
bool recording()
{
    return gml::BuiltinGlobals::room.to_int() == rm::Results &&
           equals(first(obj::MenuController)[var::results_to_record], 1);
}

} // namespace

void results_line_draw(Self self, const Value& y, const Value& label)
{
    const Self results = first(obj::MissionResults);
    frontend::setFont(fnt::Font7);
    draw_text(results.real(var::results_text_left) + results.real(var::results_text_indent) + kTextColumnGap,
              y.to_real(), frontend::shown(label));
    frontend::setFont(fnt::Font1);
    if (!recording())
        return;
    const int32_t entry = global(glb::mission_list_current).integer();
    if (!listEntryWritable(entry, "results_line_draw"))
        return;
    const uint32_t at = uint32_t(entry);
    if (y.to_real() == self.real(var::rating_line_y)) {
        global(glb::mission_list_rating)[at] = label;
        return;
    }
    if (global(glb::mission_list_badges)[at].text().empty())
        self[var::badge_text] = label;
    else
        self[var::badge_text] = text(kBadgeSeparator + frontend::shown(label));
    global(glb::mission_list_badges)[at] += self[var::badge_text];
}

void results_row_hover(Self self, const Value& top, const Value& bottom, const Value& explanation)
{
    const Self results = first(obj::MissionResults);
    const double mouseX = frontend::mouseX(), mouseY = frontend::mouseY();
    if (!(top.to_real() < mouseY && mouseY < bottom.to_real() &&
          results.real(var::hover_band_left) - kHoverBandReach < mouseX && mouseX < results.real(var::hover_band_right)))
        return;
    frontend::setColor(global(glb::highlight_color).value());
    message_box_hint(self[builtin::id].value(), explanation);
}

void results_continue_button(Self self, const Value& left, const Value& right, const Value& top, const Value& bottom,
                             const Value& label)
{
    self[var::box_text] = label;
    if (frontend::shown(label).empty())
        return;
    self[var::box_left] = gml::round(left.to_real());
    self[var::box_right] = gml::round(right.to_real());
    self[var::box_top] = gml::round(top.to_real());
    self[var::box_bottom] = gml::round(bottom.to_real());
    frontend::setFont(fnt::Font5);
    const double boxLeft = self.real(var::box_left), boxTop = self.real(var::box_top);
    const double boxRight = self.real(var::box_right), boxBottom = self.real(var::box_bottom);
    frontend::setColor(colours::c_black);
    if (frontend::mouseStrictlyIn(boxLeft, boxTop, boxRight, boxBottom)) {
        draw_set_alpha(1.0);
        if (gml::mouse_check_button_released(kLeftButton).is_true()) {
            const Value next = first(obj::MenuController)[var::next_room].value();
            if (next.to_int() == rm::Editor) {
                game::entries().editor_return_from_play(self);
            } else if (next.as_room() == nullptr) {
                // A page that names no room to go on to (a trial's skip once left one, and its
                // autosaves kept it) returns to the hub rather than keep the player on it.
                Vudad::printMessage(Vudad::MessageWarning,
                                    "results: Continue names no room to go on to; back to the hub\n");
                game::entries().room_goto_scaled(game::room(rm::Hub));
            } else {
                game::entries().room_goto_scaled(next);
            }
        }
    } else {
        draw_set_alpha(0.5);
    }
    frontend::fillRectangle(boxLeft, boxTop, boxRight, boxBottom);
    frontend::setColor(colours::c_white);
    draw_set_alpha(1.0);
    draw_set_halign(frontend::kAlignCentre);
    draw_set_valign(kAlignMiddle);
    const frontend::TextMeasure measure = frontend::textMeasure();
    frontend::drawWrapped(gml::round((left.to_real() + right.to_real()) / 2),
                          gml::round((top.to_real() + bottom.to_real()) / 2), frontend::shown(label), measure);
    draw_set_valign(frontend::kAlignTop);
    draw_set_halign(frontend::kAlignLeft);
}

void message_box_hint(const Value& owner, const Value& text)
{
    game::with(obj::MessageBox, [&](Self box) {
        box[var::message_anchor] = owner;
        box[var::message_text] = text;
        box.alarm(kMessageAlarm) = kHintSteps;
        box[var::message_style] = kHintKind;
    });
}

} // namespace story
