// MissionTitleCard: a mission room's label ("Mission:   <room name>"), white text laid out as a
// text box centred on the card, measured at 600 px, with no panel behind it.
#include "app/builtins.h"
#include "game/frontend/frontend_module.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/globals.h"
#include "gml/maths.h"

#include <array>
#include <utility>

namespace story {
namespace {

namespace builtin = game::builtin;
namespace colours = gml::GMLColourConstants;

// Used only for measuring. The draw call wraps at measure.wrapWidth instead, so the measured box
// fits the drawn lines only while the text breaks alike at both widths.
constexpr double kMeasureWidth = 600;
constexpr double kTextInset = 10;

struct Card
{
    int32_t object;
    const char16_t* text;
};
// A row's position is the Index its draw handler is built with, and the event table takes its size
// from here, so a new row gets its Draw event with no other edit below.
constexpr Card kCards[] = {
    {obj::MissionTitleCard, u"Mission:   ActOne2"},
    {obj::MissionTitleCardActOne3, u"Mission:   ActOne3"},
    {obj::MissionTitleCardActOne4, u"Mission:   ActOne4"},
    {obj::MissionTitleCardActOne5, u"Mission:   ActOne5"},
    {obj::MissionTitleCardActTwo1, u"Mission:   ActTwo1"},
    {obj::MissionTitleCardActTwo2, u"Mission:   ActTwo2"},
    {obj::MissionTitleCardActTwo3, u"Mission:   ActTwo3"},
    {obj::MissionTitleCardActTwo4, u"Mission:   ActTwo4"},
    {obj::MissionTitleCardActCorp1, u"Mission:   ActCorp1"},
    {obj::MissionTitleCardActCorp2, u"Mission:   ActCorp2"},
    {obj::MissionTitleCardActCorp3, u"Mission:   ActCorp3"},
    {obj::MissionTitleCardActCorp4, u"Mission:   ActCorp4"},
    {obj::MissionTitleCardActCorp5, u"Mission:   ActCorp5"},
};

// The row is fixed at compile time because the event passes only the instance; no search by object
// is needed at run time.
template <size_t Index> void card_draw(Self self)
{
    const Card& row = kCards[Index];
    const frontend::TextMeasure measure = frontend::textMeasure();
    self[var::box_anchor_x] = self[builtin::x];
    self[var::box_anchor_y] = self[builtin::y];
    self[var::box_text] = row.text;
    // Has to come before the two measurements, which use the current font.
    frontend::setFont(fnt::Font1);
    // The margin widens the box but is not added to its height.
    self[var::marker_width] = gml::string_width_ext(row.text, measure.separation, kMeasureWidth).to_real() + measure.margin;
    self[var::marker_height] = gml::string_height_ext(row.text, measure.separation, kMeasureWidth).to_real();
    // Floored to whole pixels: anchor 400 and width 205 give 297.5, so the left edge is 297 and
    // the text starts at 307.
    self[var::box_left] = gml::floor(self.real(var::box_anchor_x) - self.real(var::marker_width) / 2);
    self[var::box_top] = gml::floor(self.real(var::box_anchor_y) - self.real(var::marker_height) / 2);
    // Alpha and colour are shared drawing state, so both are set here instead of inheriting what
    // was drawn before.
    draw_set_alpha(1);
    frontend::setColor(colours::c_white);
    draw_text_ext(self.real(var::box_left) + kTextInset, self.real(var::box_top), row.text, measure.separation,
                  measure.wrapWidth);
}

// Expands 0 to 12 for the 13 rows, pairing object N with card_draw<N>.
template <size_t... N> constexpr auto cardEvents(std::index_sequence<N...>)
{
    return std::array<ObjectEvent, sizeof...(N)>{
        ObjectEvent{kCards[N].object, EventType::Draw, 0, game::event<card_draw<N>>}...};
}

constexpr auto kCardEvents = cardEvents(std::make_index_sequence<std::size(kCards)>());

} // namespace

const ObjectEventList kMissionTitleCardEventList = kCardEvents;

} // namespace story
