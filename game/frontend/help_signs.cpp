// HelpScreen signs and the prototype notice: fixed texts in a black panel centred on the sign (the
// notice on the view's centre, at y 300), some with an icon left of the panel; and ScreenTimer, a
// sprite that fades out once wholly in view.
//   draw        box_anchor_x/y the centre, box_text the text; when not empty: font 1, the panel
//               measured at wrap 600 (width + margin, height), its edges floored; a filled
//               roundrect 6 px above and below the text, black; the text white at (left + 10,
//               top) wrapped at the shared width; the icon at (left - its distance, y)
//               301 draws nothing in the Dedazirav view
//   92          a left release anywhere: the next room
//   ScreenTimer step: alarm 0 off and the box strictly inside view 0: alarm 0 := 180
//               draw: hover_alpha := alarm 0 / 180 while on, else 1; its sprite at that alpha
//               alarm 0: destroyed
// The panel is measured at wrap 600 while the text wraps at the shared width: a text wider than
// 600 gets a panel narrower than itself. The signs name fixed keys but for the Dedazirav view's,
// which names the key bound to it (the hint beside it does, and no fixed key toggles the view).
#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"

#include <cmath>

namespace frontend {
namespace {

namespace colours = gml::GMLColourConstants;

constexpr double kMeasureWrap = 600.0;
constexpr double kPanelReach = 6.0;
constexpr double kTextInset = 10.0;
constexpr double kNoticeY = 300.0;
constexpr int32_t kNoIcon = -1;
constexpr int32_t kTimerAlarm = 0;
constexpr double kAlarmOff = -1.0;
constexpr int32_t kTimerSteps = 180;
// ScreenTimer keeps its opacity in the variable the hover boxes keep theirs.
constexpr int32_t kTimerAlpha = var::hover_alpha;

// Our own build notice; the contact and the link are placeholders on reserved example domains.
constexpr char16_t kPrototypeNotice[] =
    u"This build is an early prototype of some of the game's mechanics.##"
    u"Please keep it to yourself and do not pass it on.##"
    u"Anyone else who would like a copy can ask for one at prototype@example.com.##"
    u"Your first play is recorded.##"
    u"If the recording makes the game judder, press F2 to turn it off.##"
    u"More about the game, how it is made and what comes next: https://www.example.org/vellmark##"
    u"Click to start.";

std::u16string dedaziravText()
{
    return u"Mouse wheel or " + keyName(glb::key_dedazirav) + u": Switch to Dedazirav mode#";
}

struct Sign
{
    int32_t object;
    const char16_t* text; // nullptr: made by textOf
    int32_t icon;
    double iconDistance;
    std::u16string (*textOf)() = nullptr;
};

constexpr Sign kSigns[] = {
    {obj::HelpScreenKeys, u"Movement: W, A, S, D##Return to screen options: DEL##Save and quit game: Esc", kNoIcon, 0},
    {obj::HelpScreenDedazirav, nullptr, spr::Sprite398, 75, dedaziravText},
    {obj::HelpScreenShooting,
     u"1. Hold right mouse to draw your gun, left click to fire.##2. Point your gun at guards to prevent them from "
     u"firing.##3. If you shoot, a police sniper will guard the exit in 20 seconds.",
     spr::Sprite407, 65},
    {obj::HelpScreenCircuits, u"Move the mouse over a circuit box in Dedazirav mode to see what it will give you access to.",
     spr::Sprite411, 65},
    {obj::HelpScreenGun, u"Hold right mouse: Draw gun##Then click left mouse: fire", kNoIcon, 0},
    {obj::PrototypeNotice, kPrototypeNotice, kNoIcon, 0},
};

void help_screen_draw(Self self)
{
    if (self.object() == obj::HelpScreenDedazirav && holds(first(obj::MenuController)[var::view_mode], kDedaziravView))
        return;
    const Sign& sign = rowOfObject(kSigns, self.object());
    if (sign.object == obj::PrototypeNotice) {
        const ViewBox seen = view();
        self[var::box_anchor_x] = seen.x + seen.width / 2;
        self[var::box_anchor_y] = kNoticeY;
    } else {
        self[var::box_anchor_x] = self[builtin::x];
        self[var::box_anchor_y] = self[builtin::y];
    }
    self[var::box_text] = sign.textOf ? sign.textOf() : std::u16string(sign.text);
    const std::u16string text = shown(self[var::box_text].value());
    if (text.empty())
        return;
    setFont(fnt::Font1);
    const TextMeasure measure = textMeasure();
    self[kBoxWidth] = gml::string_width_ext(text, measure.separation, kMeasureWrap).to_real() + measure.margin;
    self[kBoxTextHeight] = gml::string_height_ext(text, measure.separation, kMeasureWrap).to_real();
    const double centreX = self.real(var::box_anchor_x), centreY = self.real(var::box_anchor_y);
    self[var::box_left] = std::floor(centreX - self.real(kBoxWidth) / 2);
    self[var::box_right] = std::floor(centreX + self.real(kBoxWidth) / 2);
    self[var::box_bottom] = std::floor(centreY + self.real(kBoxTextHeight) / 2);
    self[var::box_top] = std::floor(centreY - self.real(kBoxTextHeight) / 2);
    const double left = self.real(var::box_left), top = self.real(var::box_top);
    draw_set_alpha(1);
    setColor(colours::c_black);
    draw_roundrect(left, top - kPanelReach, self.real(var::box_right), self.real(var::box_bottom) + kPanelReach, false);
    setColor(colours::c_white);
    draw_set_alpha(1);
    drawWrapped(left + kTextInset, top, text, measure);
    if (sign.icon != kNoIcon)
        draw_sprite(game::sprite(sign.icon).as_sprite(), 0, left - sign.iconDistance, self.real(builtin::y));
}

void prototype_notice_released(Self)
{
    gml::room_goto_next();
}

void screen_timer_step(Self self)
{
    if (self.alarm(kTimerAlarm).real() != kAlarmOff)
        return;
    const ViewBox seen = view();
    if (self.real(builtin::bbox_right) < seen.x + seen.width && self.real(builtin::bbox_left) > seen.x &&
        self.real(builtin::bbox_bottom) < seen.y + seen.height && self.real(builtin::bbox_top) > seen.y)
        self.alarm(kTimerAlarm) = kTimerSteps;
}

void screen_timer_draw(Self self)
{
    const double alarm = self.alarm(kTimerAlarm).real();
    self[kTimerAlpha] = alarm > kAlarmOff ? alarm / kTimerSteps : 1.0;
    draw_sprite_ext(self[builtin::sprite_index].value().as_sprite(), 0, self.real(builtin::x), self.real(builtin::y),
                    self.real(builtin::image_xscale), self.real(builtin::image_yscale), 0, colorOf(colours::c_white),
                    self.real(kTimerAlpha));
}

const ObjectEvent kHelpSignEvents[] = {
    {obj::HelpScreenKeys, EventType::Draw, 0, game::event<help_screen_draw>},
    {obj::HelpScreenDedazirav, EventType::Draw, 0, game::event<help_screen_draw>},
    {obj::HelpScreenShooting, EventType::Draw, 0, game::event<help_screen_draw>},
    {obj::HelpScreenCircuits, EventType::Draw, 0, game::event<help_screen_draw>},
    {obj::HelpScreenGun, EventType::Draw, 0, game::event<help_screen_draw>},
    {obj::PrototypeNotice, EventType::Draw, 0, game::event<help_screen_draw>},
    {obj::PrototypeNotice, EventType::Mouse, kGlobalLeftReleased, game::event<prototype_notice_released>},
    {obj::ScreenTimer, EventType::Step, EventSub::NormalStep, game::event<screen_timer_step>},
    {obj::ScreenTimer, EventType::Draw, 0, game::event<screen_timer_draw>},
    {obj::ScreenTimer, EventType::Alarm, kTimerAlarm, game::event<instance_self_destroy>},
};

} // namespace

const ObjectEventList kHelpSignEventList = kHelpSignEvents;

} // namespace frontend
