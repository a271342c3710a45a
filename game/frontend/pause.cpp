// Pausing and resuming the game, and the pause menu's e-mail page of a hacked laptop.
//   game_pause         every SaveManager gone; MenuController 485 := 1; its save label for a
//                      visible Player or room 88 "Save (this mission only)", else "Save"; the
//                      MissionResults' six counters copied (or 164 := -1) and the music track;
//                      every controller deactivates all the others
//   game_resume        settings_save; the caller's 485 := 0; all active again; a missing
//                      MusicController made where the Player is ((0, 0) without one); its 192 := 0
//   laptop_email_page  the 752 x 490 box 240 px above and 430 px left of the centre at 0.5 black,
//                      the text wrapped 12 px inside it, "Copy and close" 185 px in from each side
//                      and 30 px above the bottom; the button, a left release, or Space, Enter or
//                      Escape released closes it: 307 "", resumed, the laptop objective completed
#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"

namespace frontend {
namespace {

namespace colours = gml::GMLColourConstants;

constexpr char16_t kMissionSaveLabel[] = u"Save (this mission only)";
constexpr char16_t kSaveLabel[] = u"Save";
constexpr int32_t kNoKills = -1;
// The counters the pause page's statistics line reads, copied in this order.
constexpr int32_t kMissionCounters[] = {var::violence,      var::punch_limit,     var::noise_count,
                                        var::witness_count, var::mission_seconds, var::police_response_time};

// The e-mail page's layout around the view's centre.
constexpr double kBoxAbove = 240.0;
constexpr double kBoxHeight = 490.0;
constexpr double kBoxLeftOfCentre = 430.0;
constexpr double kEmailBoxWidth = 752.0;
constexpr double kInnerMargin = 12.0;
constexpr double kButtonHeight = 60.0;
constexpr double kButtonAboveBottom = 30.0;
constexpr double kButtonInset = 185.0;
constexpr double kBoxAlpha = 0.5;
constexpr double kFontLineHeight = -1.0;
constexpr char16_t kCloseButton[] = u"Copy and close";
constexpr int32_t kClosingKeys[] = {key::Space, key::Enter, key::Escape};

bool email_page_closed(Self self)
{
    if (menu_button(self, Value::from_cstring(kCloseButton)) == 1)
        return true;
    if (gml::mouse_check_button_released(kLeftButton).is_true())
        return true;
    for (int32_t closing : kClosingKeys) {
        if (gml::keyboard_check_released(closing).is_true())
            return true;
    }
    return false;
}

} // namespace

void game_pause(Self, Self)
{
    game::with(obj::SaveManager, [](Self list) { gml::instance_destroy(list.instance(), nullptr); });
    setEach(obj::MenuController, var::menu_open, 1);
    const bool missionSave =
        holds(first(obj::Player)[builtin::visible], 1) || gml::BuiltinGlobals::room.to_int() == rm::Intro;
    setEach(obj::MenuController, var::save_label, missionSave ? kMissionSaveLabel : kSaveLabel);
    if (count(obj::MissionResults) > 0) {
        const Self results = first(obj::MissionResults);
        for (int32_t counter : kMissionCounters)
            setEach(obj::MenuController, counter, results[counter]);
    } else {
        setEach(obj::MenuController, var::violence, kNoKills);
    }
    if (count(obj::MusicController) > 0)
        setEach(obj::MenuController, var::music_track, first(obj::MusicController)[var::music_track]);
    game::with(obj::MenuController,
               [](Self controller) { gml::instance_deactivate_all(controller.instance(), nullptr, true); });
}

void game_resume(Self self)
{
    game::entries().settings_save(self);
    self[var::menu_open] = 0;
    gml::instance_activate_all();
    if (count(obj::MusicController) == 0) {
        const Self player = first(obj::Player);
        gml::instance_create(player.real(builtin::x), player.real(builtin::y),
                             game::object(obj::MusicController).as_object());
    }
    setEach(obj::MusicController, var::dedazirav_layer_on, 0);
}

void laptop_email_page(Self self)
{
    self[var::box_top] = self.real(var::view_centre_y) - kBoxAbove;
    self[var::box_bottom] = self.real(var::box_top) + kBoxHeight;
    self[var::box_left] = self.real(var::view_centre_x) - kBoxLeftOfCentre;
    self[var::box_right] = self.real(var::box_left) + kEmailBoxWidth;
    self[var::test_margin] = kInnerMargin;
    self[var::row_height] = kButtonHeight;
    self[var::list_cursor] = self.real(var::box_bottom) - self.real(var::row_height) - kButtonAboveBottom;
    self[var::row_bottom] = self.real(var::box_bottom) - kButtonAboveBottom;
    self[var::list_left] = self.real(var::box_left) + kButtonInset;
    self[var::list_right] = self.real(var::box_right) - kButtonInset;
    const double left = self.real(var::box_left), top = self.real(var::box_top), right = self.real(var::box_right);
    const double margin = self.real(var::test_margin);
    setColor(colours::c_black);
    draw_set_alpha(kBoxAlpha);
    fillRectangle(left, top, right, self.real(var::box_bottom));
    setColor(colours::c_white);
    draw_set_alpha(1.0);
    draw_set_halign(kAlignLeft);
    draw_text_ext(left + margin, top + margin, shown(first(obj::MenuController)[var::laptop_email].value()),
                  kFontLineHeight, (right - left) - 2 * margin);
    if (!email_page_closed(self))
        return;
    setEach(obj::MenuController, var::laptop_email, u"");
    game_resume(self);
    game::entries().laptop_objective_complete();
}

} // namespace frontend
