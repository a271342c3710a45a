// CreditsText: the hub's credits page, a fixed text centred in the page area.
//   create  1018 := the credits text
//   step    placed 410 px into the page area and at the offer list's top, by half its sprite
//   draw    text_centered_draw at the rounded place, in white
#include "gml/maths.h"
#include "game/frontend/frontend_module.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/tables/texts/story_texts.h"
#include "gml/globals.h"

namespace story {
namespace {

namespace builtin = game::builtin;
namespace colours = gml::GMLColourConstants;

constexpr double kIntoPageArea = 410.0;
constexpr double kAboveOfferList = 20.0;

void credits_text_create(Self self)
{
    self[var::credits_text] = game::storyText(txt::CreditsText);
}

void credits_text_step(Self self)
{
    const Self frame = first(obj::MenuFrame);
    self[builtin::x] = frame.real(builtin::x) - frame.real(var::page_left_reach) + kIntoPageArea +
                       gml::floor(self.real(builtin::sprite_width) / 2);
    self[builtin::y] = frame.real(builtin::y) - frame.real(var::offers_top_reach) - kAboveOfferList +
                       gml::floor(self.real(builtin::sprite_height) / 2);
}

void credits_text_draw(Self self)
{
    frontend::text_centered_draw(Value::from_int(gml::round(self.real(builtin::x))),
                                 Value::from_int(gml::round(self.real(builtin::y))),
                                 self[var::credits_text].value(), colours::c_white);
}

} // namespace

const ObjectEvent kCreditsTextEvents[] = {
    {obj::CreditsText, EventType::Create, 0, game::event<credits_text_create>},
    {obj::CreditsText, EventType::Step, EventSub::NormalStep, game::event<credits_text_step>},
    {obj::CreditsText, EventType::Draw, 0, game::event<credits_text_draw>},
};
const ObjectEventList kCreditsTextEventList = kCreditsTextEvents;

} // namespace story
