// MissionList: the hub's page of the missions played, a table drawn from the mission list on every
// draw, one row per entry with a "Play" button that replays it.
//   create              170 (scroll) := 0, 486 (a row fell outside the band) := 0
//   draw                MissionListDraw
//   MissionListDraw     centred in view 0; columns from x - 460, -185, -130, -75, +250 to +350;
//                       the band from y - 245 to y + 160; the header 40 px above it; rows 40 px
//                       apart, at most 1000; the wheel or the Up / Down keys scroll by a row,
//                       never above the first one, and down only while the last row's bottom
//                       lies below the band
//   mission_list_cell   72..101 the cell's top and bottom; a row cell whose top leaves the band
//                       is not drawn and sets 486; 1 for a row cell under the mouse
#include <algorithm>

#include "app/builtins.h"
#include "game/frontend/frontend_module.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/globals.h"

namespace story {
namespace {

namespace builtin = game::builtin;
namespace colours = gml::GMLColourConstants;

// The layout from the centre, and the cells' gap and height.
constexpr double kMissionColumn = -460.0;
constexpr double kMissionWidth = 275.0;
constexpr double kRatingWidth = 55.0;
constexpr double kTimeWidth = 55.0;
constexpr double kBadgesWidth = 325.0;
constexpr double kPlayWidth = 100.0;
constexpr double kBandTop = -245.0;
constexpr double kBandBottom = 160.0;
constexpr double kRowHeight = 30.0;
constexpr double kGap = 10.0;
constexpr int32_t kHeaderRow = -1;
constexpr double kRestAlpha = 0.5;
constexpr int32_t kLeftButton = 0;
constexpr char16_t kPlay[] = u"Play";
constexpr char16_t kTopRating[] = u"A+";

// The caller's variables the table shares with the menu rows under their names.
constexpr int32_t kRow = var::loop_i;
constexpr int32_t kCellGap = var::test_margin;
constexpr int32_t kCellTop = var::list_cursor;
constexpr int32_t kCellBottom = var::row_bottom;
constexpr int32_t kCellLeft = var::list_left;
constexpr int32_t kCellRight = var::list_right;
constexpr int32_t kCellText = var::message_text;
constexpr int32_t kCellColour = var::panel_color;
constexpr int32_t kCellAlpha = var::hover_alpha;
constexpr int32_t kRatingColumn = var::page_right;

double pitch(Self self)
{
    return self.real(var::row_height) + self.real(kCellGap);
}

void layOut(Self self)
{
    frontend::instance_center_in_view(self.handle());
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    self[var::column_mission] = x + kMissionColumn;
    self[kRatingColumn] = self.real(var::column_mission) + kMissionWidth;
    self[var::column_time] = self.real(kRatingColumn) + kRatingWidth;
    self[var::column_badges] = self.real(var::column_time) + kTimeWidth;
    self[var::column_play] = self.real(var::column_badges) + kBadgesWidth;
    self[var::table_right] = self.real(var::column_play) + kPlayWidth;
    self[var::band_top] = y + kBandTop;
    self[var::band_bottom] = y + kBandBottom;
    self[var::row_height] = kRowHeight;
    self[kCellGap] = kGap;
}

// The four cells that every row and the header have: mission, rating, time, badges.
void dataCells(Self self, const Value& mission, const Value& rating, const Value& time, const Value& badges,
               int32_t header)
{
    const Value isHeader = Value::from_int(header);
    const double gap = self.real(kCellGap);
    auto edge = [&](int32_t variable, double by = 0) { return Value::from_real(self.real(variable) + by); };
    mission_list_cell(self, edge(var::column_mission), edge(kRatingColumn), mission, isHeader);
    mission_list_cell(self, edge(kRatingColumn, gap), edge(var::column_time), rating, isHeader);
    mission_list_cell(self, edge(var::column_time, gap), edge(var::column_badges), time, isHeader);
    mission_list_cell(self, edge(var::column_badges, gap), edge(var::column_play), badges, isHeader);
}

// Row i's "Play" cell; a release on it while no button took the click replays the mission.
void playCell(Self self, int32_t entry)
{
    const bool hovered =
        mission_list_cell(self, Value::from_real(self.real(var::column_play) + self.real(kCellGap)),
                          self[var::table_right].value(), text(kPlay), Value::from_int(0)) == 1;
    if (!hovered || !gml::mouse_check_button_released(kLeftButton).is_true() ||
        !equals(first(obj::MenuController)[var::click_latch], 0))
        return;
    setEach(obj::MenuController, var::click_latch, 1);
    gml::sound_play(game::sound(snd::MenuClick));
    global(glb::mission_pay) = 0;
    global(glb::mission_list_current) = entry;
    const uint32_t at = uint32_t(entry);
    mission_start(self, global(glb::mission_list_room)[at].value(), global(glb::mission_list_name)[at].value(),
                  global(glb::mission_list_objective)[at].value());
}

bool keyReleased(int32_t keyGlobal)
{
    return gml::keyboard_check_released(global(keyGlobal).integer()).is_true();
}

void scroll(Self self)
{
    const double step = pitch(self);
    if ((gml::mouse_wheel_up().is_true() || keyReleased(glb::key_up)) && self.real(var::list_scroll) < 0) {
        self[var::list_scroll] = self.real(var::list_scroll) + step;
    } else if ((gml::mouse_wheel_down().is_true() || keyReleased(glb::key_down)) &&
               equals(self[var::list_overflow], 1) && self.real(var::rows_bottom) > self.real(var::band_bottom)) {
        self[var::list_scroll] = self.real(var::list_scroll) - step;
    }
    if (self.real(var::band_top) + self.real(var::list_scroll) >= self.real(var::band_bottom))
        self[var::list_scroll] = self.real(var::list_scroll) - step;
}

void mission_list_create(Self self)
{
    self[var::list_scroll] = 0;
    self[var::list_overflow] = 0;
}

} // namespace

void MissionListDraw(Self self)
{
    layOut(self);
    self[kRow] = kHeaderRow;
    dataCells(self, text(u"Mission"), text(u"Rating"), text(u"Time"), text(u"Badges"), 1);
    const int32_t rows = std::min(global(glb::mission_list_count).integer(), kMostListEntries);
    for (int32_t entry = 0; entry < rows; ++entry) {
        self[kRow] = entry;
        const uint32_t at = uint32_t(entry);
        dataCells(self, frontend::swear_filter(self, global(glb::mission_list_name)[at].value()),
                  global(glb::mission_list_rating)[at].value(), global(glb::mission_list_time)[at].value(),
                  global(glb::mission_list_badges)[at].value(), 0);
        playCell(self, entry);
    }
    self[var::rows_bottom] = self[kCellBottom];
    scroll(self);
}

int32_t mission_list_cell(Self self, const Value& left, const Value& right, const Value& text, const Value& header)
{
    const bool isHeader = header.to_real() == 1;
    self[kCellLeft] = left;
    self[kCellRight] = right;
    self[kCellText] = text;
    self[var::cell_header] = header;
    double top = self.real(var::band_top) + self.real(kRow) * pitch(self);
    if (!isHeader)
        top += self.real(var::list_scroll);
    self[kCellTop] = top;
    self[kCellBottom] = top + self.real(var::row_height);
    if (!isHeader && (top < self.real(var::band_top) || top > self.real(var::band_bottom))) {
        self[var::list_overflow] = 1;
        return 0;
    }
    const double cellLeft = left.to_real(), cellRight = right.to_real(), bottom = self.real(kCellBottom);
    const bool highlighted = game::equal(text, story::text(kPlay)) || game::equal(text, story::text(kTopRating));
    self[kCellColour] = highlighted ? global(glb::highlight_color).value() : colours::c_black;
    self[kCellAlpha] = isHeader || frontend::mouseStrictlyIn(cellLeft, top, cellRight, bottom) ? 1.0 : kRestAlpha;
    frontend::setColor(self[kCellColour].value());
    draw_set_alpha(self.real(kCellAlpha));
    frontend::fillRectangle(cellLeft, top, cellRight, bottom);
    frontend::setColor(colours::c_white);
    draw_set_alpha(1.0);
    frontend::setFont(fnt::Font3);
    draw_set_halign(frontend::kAlignCentre);
    draw_text(gml::floor((cellLeft + cellRight) / 2), gml::floor((top + bottom) / 2), frontend::shown(text));
    draw_set_halign(frontend::kAlignLeft);
    return self.real(kCellAlpha) == 1.0 && !isHeader ? 1 : 0;
}

const ObjectEvent kMissionListEvents[] = {
    {obj::MissionList, EventType::Create, 0, game::event<mission_list_create>},
    {obj::MissionList, EventType::Draw, 0, game::event<MissionListDraw>},
};
const ObjectEventList kMissionListEventList = kMissionListEvents;

} // namespace story
