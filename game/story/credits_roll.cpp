// CreditsRoll: the end credits scrolling up over black.
//   create        77 := the roll text; 611 := half the view's height (the text starts at the
//                 view's bottom); 140 := 1 px a frame; 874 := 0.04
//   numpad + held 140 grows by 874, without bound
//   numpad - held 140 shrinks by 874 while above 0: from 1 it stalls just below 0
//   draw          the text centred at the view's centre shifted by 611, then moved up by 140; the
//                 key hint in the Player's accent colour at the view's corner, or at the room's
//                 where the view reaches past it (the bands drawn over the rest would hide it);
//                 Space, Escape or the whole text above the view go to the hub
#include <algorithm>

#include "app/builtins.h"
#include "game/frontend/frontend_module.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/tables/texts/story_texts.h"
#include "gml/globals.h"
#include "gml/maths.h"

namespace story {
namespace {

namespace builtin = game::builtin;
namespace colours = gml::GMLColourConstants;

constexpr int32_t kOffset = var::roll_offset;
constexpr int32_t kSpeed = var::max_speed;
constexpr int32_t kSpeedStep = var::roll_speed_step;
constexpr int32_t kTextHeight = var::marker_height;
constexpr int32_t kFasterKey = 107;
constexpr int32_t kSlowerKey = 109;
constexpr double kStartSpeed = 1;
constexpr double kStartSpeedStep = 0.04;
constexpr int32_t kAlignTop = 3;
constexpr double kHintInset = 40;
constexpr double kHintDrop = 30;
constexpr char16_t kHint[] = u"+ Faster#- Slower#Space: exit";

void credits_roll_create(Self self)
{
    self[var::message_text] = game::storyText(txt::CreditsRoll);
    self[kOffset] = gml::round(frontend::view().height / 2);
    self[kSpeed] = kStartSpeed;
    self[kSpeedStep] = kStartSpeedStep;
}

void credits_roll_faster(Self self)
{
    self[kSpeed] = self.real(kSpeed) + self.real(kSpeedStep);
}

void credits_roll_slower(Self self)
{
    if (self.real(kSpeed) > 0)
        self[kSpeed] = self.real(kSpeed) - self.real(kSpeedStep);
}

void credits_roll_draw(Self self)
{
    frontend::view_fill_black(self);
    frontend::setFont(fnt::Font11);
    draw_set_halign(frontend::kAlignCentre);
    draw_set_valign(kAlignTop);
    frontend::setColor(colours::c_white);
    draw_set_alpha(1.0);
    frontend::instance_center_in_view(self.handle());
    const std::u16string text = frontend::shown(self[var::message_text].value());
    draw_text(gml::round(self.real(builtin::x)), gml::round(self.real(builtin::y) + self.real(kOffset)), text);
    self[kTextHeight] = gml::string_height(text);
    self[kOffset] = self.real(kOffset) - self.real(kSpeed);
    frontend::setFont(fnt::Font9);
    frontend::setColor(first(obj::Player)[var::hint_color].value());
    draw_set_halign(frontend::kAlignLeft);
    const frontend::ViewBox view = frontend::view();
    draw_text(std::max(view.x, 0.0) + kHintInset, std::max(view.y, 0.0) + kHintDrop, kHint);
    const bool leaving = gml::keyboard_check_released(frontend::key::Space).is_true() ||
                         gml::keyboard_check_released(frontend::key::Escape).is_true();
    if (leaving || self.real(builtin::y) + self.real(kOffset) < view.y - self.real(kTextHeight))
        room_goto_scaled(game::room(rm::Hub));
}

} // namespace

const ObjectEvent kCreditsRollEvents[] = {
    {obj::CreditsRoll, EventType::Create, 0, game::event<credits_roll_create>},
    {obj::CreditsRoll, EventType::KeyHeld, kFasterKey, game::event<credits_roll_faster>},
    {obj::CreditsRoll, EventType::KeyHeld, kSlowerKey, game::event<credits_roll_slower>},
    {obj::CreditsRoll, EventType::Draw, 0, game::event<credits_roll_draw>},
};
const ObjectEventList kCreditsRollEventList = kCreditsRollEvents;

} // namespace story
