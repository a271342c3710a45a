// MessageBox: the in-level overlay and the one message channel of the game. Others talk to it
// through its variables only: the message text (77), its countdown (alarm 0) and kind (113), the
// police countdown (alarm 1).
//   create        77 "", 113 0, 173 none, 1023 0.35, 741 0, 742 none, 227 0, 729 1200, 537 "",
//                 798 3, 261 white, 1114 0, 896 and 897 := the mouse in the view, in that order
//   alarm 0       the message timed out: 77 "", 113 0, 261 white
//   alarm 1       the police arrive: unless a PoliceSniper stands, one 20 px right of and 5 px
//                 above the first LevelExit (the first LevelExit215 without one; none without
//                 either)
//   draw          nothing while the opening sequence's alarm 0 counts or a music change's
//                 picture is up (MenuController 576); then
//                 1 the tip of the Player's interaction target while they overlap (a new target
//                   fades in again from 227 = 0), only with "Control tips:" on; no overlap
//                   drops the target
//                 2 with "Mouse-over descriptions:" on: the hotspot nearest the mouse, outside
//                   the Dedazirav view, shows its text for 30 steps once the mouse moved onto
//                   it, outlined at 1023 with margin 798 (not in the hub); a visible first
//                   TutorialHint empties the message; the message in text_panel_draw at the
//                   view's bottom centre
//                 3 the police indicator: a sniper beyond the view's right or bottom edge
//                   (sprite 407), a running countdown in red whole seconds, or, aiming, the
//                   response time the police would take (sprite 565); 41 px in from the
//                   view's bottom right corner (in the band where a window larger than the
//                   room shows one), or at a higher exit's height; drawn only with
//                   "Tutorial boxes:" on
//   message_box_show   every MessageBox: 77 := text, alarm 0 := steps, 113 := kind, in that
//                 order; a message replaces the one up and its countdown starts again
//   player_notice_show  1427 := text, shown as a message for 10 s; a MessageBox made while
//                 1427 holds a text shows it too (a room change does not lose it), and the
//                 message's time-out unsets 1427
//   player_prompt_draw  the Player's prompt (802) under it (over its head while a hint or the
//                 message stands at the view's foot), drawn as a control tip: only for a
//                 live target, a visible Player, unlocked controls, and a ControlPrompt target
//                 or a Player standing still
//   gadget_status_icon_draw  an icon of the gadget column 35 px further down, 0.7 when the
//                 charge covers the cost (else 0.1); the mouse within 15 px puts its status
//                 text up for one step and draws it at full strength, unless a hint shows
#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "game/player/player.h"
#include "gml/globals.h"

#include <cmath>

namespace frontend {
namespace {

namespace colours = gml::GMLColourConstants;

constexpr int32_t kMessageAlarm = 0;
constexpr int32_t kPoliceAlarm = 1;
constexpr double kAlarmOff = -1.0;
constexpr double kOutlineAlpha = 0.35;
constexpr int32_t kPoliceResponseSteps = 1200;
constexpr int32_t kOutlineMargin = 3;
constexpr double kSniperRight = 20.0;
constexpr double kSniperAbove = 5.0;
constexpr double kPromptOverlapMargin = 5.0;
constexpr int32_t kDescriptionSteps = 30;
constexpr double kStepsPerSecond = 60.0;
constexpr double kNoResultsPreviewSeconds = 30.0;
constexpr double kIndicatorInset = 41.0;
constexpr double kCounterAbove = 18.0;
constexpr double kTipFadeStep = 1.0 / 30.0;
// A notice about the player's files: ten seconds, above hover hints (kinds below 2).
constexpr int32_t kNoticeSteps = 600;
constexpr int32_t kNoticeKind = 2;
constexpr double kTipPanelAlpha = 0.7;
constexpr double kTipBelowFeet = 10.0;
constexpr double kTipAboveHead = 10.0;
// The message panel (text_panel_draw): its foot this far above its anchor, its text this tall a
// line, the panel this far above the text.
constexpr double kPanelFootClear = 18.0;
constexpr double kPanelTallText = 1.1;
constexpr double kPanelTextReach = 7.0;
// The results' panel reaches this far above its top row.
constexpr double kResultsPanelMargin = 20.0;
constexpr double kTipPanelAbove = 4.0;
constexpr double kTipTextInset = 5.0;
constexpr double kTipPanelShort = 10.0;
constexpr double kColumnStep = 35.0;
constexpr double kIconLeftOfColumn = 5.0;
constexpr double kIconReach = 15.0;
constexpr double kReadyAlpha = 0.7;
constexpr double kShortAlpha = 0.1;
constexpr int32_t kHoverHintKind = 1;

std::u16string secondsText(double seconds)
{
    return shown(Value::from_real(seconds)) + u"s";
}

// A notice waits in 1427 from player_notice_show until a message times out. Unset otherwise, as
// at start: saves and replay hashes hold it only while one waits.
bool noticeWaiting()
{
    return global(glb::player_notice).kind() == gml::GMLVarKind::String;
}

void message_box_create(Self self)
{
    const ViewBox seen = view();
    self[var::message_text] = u"";
    self[var::message_style] = 0;
    self[var::message_anchor] = Value::none();
    self[var::outline_alpha] = kOutlineAlpha;
    self[var::description_shown] = 0;
    self[var::last_prompt_target] = Value::none();
    self[var::tip_fade] = 0;
    self[var::police_response_steps] = kPoliceResponseSteps;
    self[var::police_counter] = u"";
    self[var::outline_margin] = kOutlineMargin;
    self[var::message_color] = colours::c_white;
    self[var::message_box_flag] = 0;
    self[var::mouse_view_x] = mouseX() - seen.x;
    self[var::mouse_view_y] = mouseY() - seen.y;
    if (noticeWaiting()) {
        self[var::message_text] = global(glb::player_notice).value();
        self.alarm(kMessageAlarm) = kNoticeSteps;
        self[var::message_style] = kNoticeKind;
    }
}

void message_box_message_alarm(Self self)
{
    if (noticeWaiting())
        global(glb::player_notice) = Value::none();
    self[var::message_text] = u"";
    self[var::message_style] = 0;
    self[var::message_color] = colours::c_white;
}

void message_box_police_alarm(Self)
{
    if (count(obj::PoliceSniper) > 0)
        return;
    const Self exit = count(obj::LevelExit) > 0 ? first(obj::LevelExit) : first(obj::LevelExit215);
    if (!exit)
        return;
    gml::instance_create(exit.real(builtin::x) + kSniperRight, exit.real(builtin::y) - kSniperAbove,
                         game::object(obj::PoliceSniper).as_object());
}

// Step 1: the tip of the Player's interaction target.
void drawInteractionTip(Self self)
{
    const Self player = first(obj::Player);
    const Value target = player[var::interaction_target].value();
    if (!gml::instance_exists(target))
        return;
    if (!game::bbox_overlap(self, game::object(obj::Player), target, kPromptOverlapMargin)) {
        setEach(obj::Player, var::interaction_target, Value::none());
        self[var::last_prompt_target] = Value::none();
        return;
    }
    if (!equal(self[var::last_prompt_target].value(), target)) {
        self[var::tip_fade] = 0;
        self[var::last_prompt_target] = target;
    }
    if (holds(global(glb::option_control_tips), 1))
        player_prompt_draw(self, target);
}

// Step 2: the description under the mouse and the message.
void drawDescriptionAndMessage(Self self)
{
    const ViewBox seen = view();
    const double mouseInViewX = mouseX() - seen.x, mouseInViewY = mouseY() - seen.y;
    self[var::mouse_moved] = 0;
    if (self.real(var::mouse_view_x) != mouseInViewX || self.real(var::mouse_view_y) != mouseInViewY)
        self[var::mouse_moved] = 1;
    self[var::mouse_view_x] = mouseInViewX;
    self[var::mouse_view_y] = mouseInViewY;
    if (count(obj::DescriptionHotspot) > 0 &&
        !holds(first(obj::MenuController)[var::view_mode], kDedaziravView)) {
        self[var::message_anchor] =
            gml::instance_nearest(mouseX(), mouseY(), game::object(obj::DescriptionHotspot).as_object());
        const Self spot = Self::of(self[var::message_anchor].value());
        if (hotspot_mouse_over(self, self[var::message_anchor].value()) &&
            spot.text(var::description_text) != u"" &&
            (holds(self[var::description_shown], 1) || holds(self[var::mouse_moved], 1))) {
            self[var::message_text] = spot[var::description_text];
            self.alarm(kMessageAlarm) = kDescriptionSteps;
            self[var::test_margin] = self[var::outline_margin];
            setColor(colours::c_white);
            draw_set_alpha(self.real(var::outline_alpha));
            if (gml::BuiltinGlobals::room.to_int() != rm::Hub)
                bbox_outline_draw(self[var::message_anchor].value(), self[var::test_margin].value());
            self[var::description_shown] = 1;
        } else {
            self[var::description_shown] = 0;
        }
    }
    if (count(obj::TutorialHint) > 0 && first(obj::TutorialHint).truthy(builtin::visible))
        self[var::message_text] = u"";
    if (self.text(var::message_text) != u"")
        text_panel_draw(self, Value::from_real(seen.x + seen.width / 2),
                        Value::from_real(messagePanelAnchor(self, seen)), self[var::message_text].value());
}

// Step 3: the police indicator and its counter.
void drawPoliceIndicator(Self self)
{
    const ViewBox seen = view();
    self[var::police_sprite] = Value::none();
    self[var::police_counter] = u"";
    if (count(obj::PoliceSniper) > 0) {
        const Self sniper = first(obj::PoliceSniper);
        if (!(seen.x + seen.width > sniper.real(builtin::x) &&
              seen.y + seen.height > sniper.real(builtin::y)))
            self[var::police_sprite] = game::sprite(spr::Sprite407);
    } else if (self.alarm(kPoliceAlarm).real() > kAlarmOff) {
        setColor(colours::c_red);
        self[var::police_counter] =
            secondsText(std::floor(self.alarm(kPoliceAlarm).real() / kStepsPerSecond));
        self[var::police_sprite] = game::sprite(spr::Sprite565);
    } else if (holds(first(obj::MenuController)[var::view_mode], kAimingView)) {
        setColor(colours::c_white);
        self[var::police_preview_seconds] =
            count(obj::MissionResults) > 0
                ? std::floor(first(obj::MissionResults).real(var::police_response_time) / 2)
                : kNoResultsPreviewSeconds;
        self[var::police_counter] = secondsText(self.real(var::police_preview_seconds));
        self[var::police_sprite] = game::sprite(spr::Sprite565);
    }
    const bool hintsShown = holds(global(glb::option_tutorial_boxes), 1);
    if (self[var::police_sprite].kind() != game::GMLVarKind::None) {
        self[var::police_indicator_y] = seen.y + seen.height - kIndicatorInset;
        if (count(obj::LevelExit) > 0 &&
            first(obj::LevelExit).real(builtin::y) < self.real(var::police_indicator_y))
            self[var::police_indicator_y] = first(obj::LevelExit)[builtin::y];
        self[var::police_indicator_x] = seen.x + seen.width - kIndicatorInset;
        if (hintsShown)
            draw_sprite(self[var::police_sprite].value().as_sprite(), 0, self.real(var::police_indicator_x),
                        self.real(var::police_indicator_y));
    }
    if (self.text(var::police_counter) != u"" && hintsShown) {
        setFont(fnt::Font4);
        draw_set_halign(kAlignCentre);
        draw_set_alpha(1.0);
        draw_text_ext(self.real(var::police_indicator_x), self.real(var::police_indicator_y) - kCounterAbove,
                      self.text(var::police_counter), textMeasure().separation, seen.width);
        draw_set_halign(kAlignLeft);
    }
}

void message_box_draw(Self self)
{
    if (count(obj::OpeningSequence) > 0 && first(obj::OpeningSequence).alarm(0).real() > 0)
        return;
    if (holds(first(obj::MenuController)[var::menu_track_changed], 1))
        return;
    drawInteractionTip(self);
    if (holds(global(glb::option_mouse_over_descriptions), 1))
        drawDescriptionAndMessage(self);
    drawPoliceIndicator(self);
}

} // namespace

namespace {

// Whether a box stands at the view's foot this frame: a tutorial hint, or the message (a hover
// description, a notice, "Main objectives not complete.") where no hint hides it.
bool footBoxShown()
{
    const Self hint = first(obj::TutorialHint);
    if (hint && hint.truthy(builtin::visible))
        return holds(global(glb::option_tutorial_boxes), 1);
    return holds(global(glb::option_mouse_over_descriptions), 1) && count(obj::MessageBox) > 0 &&
           !first(obj::MessageBox).text(var::message_text).empty();
}

} // namespace

// Under the Player's feet, or over its head while a box stands at the view's foot: the Player on
// the ground floor walks at the view's foot, and the two were drawn over each other (a lift's hint
// over "W: Go up", a boss's description over "W: Up").
void tipBoxDraw(Self self, double x, const std::u16string& text)
{
    const TextMeasure measure = textMeasure();
    setFont(fnt::Font9);
    const TextBox box = measureText(text, measure, 1.0);
    self[kBoxWidth] = box.width;
    self[kBoxTextHeight] = box.height;
    self[var::box_left] = std::floor(x - box.width / 2);
    self[var::box_right] = std::floor(x + box.width / 2);
    const Self player = first(obj::Player);
    self[var::box_top] = footBoxShown() ? std::floor(player.real(builtin::bbox_top) - kTipAboveHead - box.height)
                                        : std::floor(player.real(builtin::bbox_bottom) + kTipBelowFeet);
    self[var::box_bottom] = self.real(var::box_top) + box.height;
    if (first(obj::MessageBox).real(var::tip_fade) < 1)
        setEach(obj::MessageBox, var::tip_fade, first(obj::MessageBox).real(var::tip_fade) + kTipFadeStep);
    const double fade = first(obj::MessageBox).real(var::tip_fade);
    draw_set_alpha(fade < 0 ? 0.0 : kTipPanelAlpha * fade);
    setColor(colours::c_black);
    const double left = self.real(var::box_left), top = self.real(var::box_top);
    fillRectangle(left, top - kTipPanelAbove, self.real(var::box_right) - kTipPanelShort,
                  self.real(var::box_bottom));
    setColor(player[var::hint_color].value());
    draw_set_alpha(fade);
    drawWrapped(left + kTipTextInset, top, text, measure);
}

// Where the message panel stands on: the view's foot, but where it would cover the results'
// Continue button (a view 600 high has no room for it below the button) it stands over the
// results' own panel, at the view's top.
double messagePanelAnchor(Self self, const ViewBox& seen)
{
    const double foot = seen.y + seen.height;
    const Self results = first(obj::MissionResults);
    if (gml::BuiltinGlobals::room.to_int() != rm::Results || !results || !results.truthy(builtin::visible))
        return foot;
    setFont(fnt::Font1);
    const TextBox box = measureText(self.text(var::message_text), textMeasure(), kPanelTallText);
    const double panelTop = foot - kPanelFootClear - box.height - kPanelTextReach;
    if (panelTop >= results.real(var::box_bottom))
        return foot;
    return results.real(var::results_top) - kResultsPanelMargin + kPanelFootClear;
}

void message_box_show(const Value& text, const Value& steps, const Value& kind)
{
    setEach(obj::MessageBox, var::message_text, text);
    game::with(obj::MessageBox, [&](Self box) { box.alarm(kMessageAlarm) = steps; });
    setEach(obj::MessageBox, var::message_style, kind);
}

std::u16string progress_not_saved_notice(Vudad::PResult result)
{
    const char16_t* why = u"the disk may be full";
    switch (result) {
    case Vudad::Result::AccessDenied: why = u"there is no permission to write in the Savegames folder"; break;
    case Vudad::Result::WriteProtected: why = u"the disk is write-protected"; break;
    case Vudad::Result::FileNotFound: why = u"the Savegames folder cannot be made"; break;
    case Vudad::Result::WrongType: why = u"a folder stands at the save's name"; break;
    default: break;
    }
    return std::u16string(u"Your progress was not saved: ") + why + u".";
}

void player_notice_show(const Value& text)
{
    global(glb::player_notice) = text;
    message_box_show(text, Value::from_int(kNoticeSteps), Value::from_int(kNoticeKind));
}

void player_prompt_draw(Self self, const Value& target)
{
    const Self player = first(obj::Player);
    if (!gml::instance_exists(target) || !holds(player[builtin::visible], 1) ||
        !holds(global(glb::controls_locked), 0))
        return;
    const int32_t targetObject = Self::of(target).object();
    if (targetObject != obj::ControlPrompt && targetObject != obj::ControlPrompt468 &&
        player.real(builtin::speed) != 0)
        return;
    // A stairwell's "Up / Down" shows only while its keys would take the Player through: with the
    // gun drawn (the standoff, whose "Space: Continue" stands in the same place under the Player)
    // or the controls off they do nothing, and the two tips were drawn over each other.
    if (game::stairwell_out_of_reach(Self::of(target)))
        return;
    const std::u16string text = shown(player[var::interaction_prompt].value());
    if (text.empty())
        return;
    tipBoxDraw(self, player.real(builtin::x), text);
}

void gadget_status_icon_draw(Self self, const Value& cost, const Value& sprite, const Value& readyText,
                             const Value& shortText)
{
    const bool ready = cost.to_real() <= global(glb::gadget_charge).real();
    self[var::icon_alpha] = ready ? kReadyAlpha : kShortAlpha;
    self[var::icon_text] = ready ? readyText : shortText;
    self[var::icon_x] = self.real(var::column_x) - kIconLeftOfColumn;
    self[var::column_cursor] = self.real(var::column_cursor) + kColumnStep;
    const double iconX = self.real(var::icon_x), iconY = self.real(var::column_cursor);
    if (std::abs(mouseX() - iconX) < kIconReach && std::abs(mouseY() - iconY) < kIconReach &&
        count(obj::TutorialHint) == 0) {
        setEach(obj::MessageBox, var::message_anchor, Value::none());
        setEach(obj::MessageBox, var::message_text, self[var::icon_text].value());
        game::with(obj::MessageBox, [&](Self box) { box.alarm(kMessageAlarm) = 1; });
        setEach(obj::MessageBox, var::message_style, kHoverHintKind);
        self[var::icon_alpha] = 1;
    }
    draw_sprite_ext(sprite.as_sprite(), 0, iconX, iconY, 1.0, 1.0, 0.0, colorOf(colours::c_white),
                    self.real(var::icon_alpha));
}

const ObjectEvent kMessageBoxEvents[] = {
    {obj::MessageBox, EventType::Create, 0, game::event<message_box_create>},
    {obj::MessageBox, EventType::Alarm, kMessageAlarm, game::event<message_box_message_alarm>},
    {obj::MessageBox, EventType::Alarm, kPoliceAlarm, game::event<message_box_police_alarm>},
    {obj::MessageBox, EventType::Draw, 0, game::event<message_box_draw>},
};
const ObjectEventList kMessageBoxEventList = kMessageBoxEvents;

} // namespace frontend
