// The Workshop in the editor: the publish and rate buttons below Save and Play, and the screens
// that cover the room while a publish runs. A click on a publish button writes the level to
// "Levels\workshop_temp.lvl" and raises global 57; the next draw hands that file to the Workshop
// service (the publish step) and from then on shows the wait screen until the service's result
// clears 57, or the failure screen until a click.
#include <algorithm>
#include <cmath>

#include "app/builtins.h"
#include "app/steam/workshop_builtins.h"
#include "app/text/text_builtins.h"
#include "engine/core/log.h"
#include "game/editor/editor_scripts.h"
#include "game/editor/level_file.h"
#include "game/frontend/frontend_module.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"

namespace editor {
namespace {

using game::global;
using game::Value;
namespace colours = gml::GMLColourConstants;

constexpr int32_t kLeftButton = 0;
constexpr double kPanelAlpha = 0.2;
constexpr double kCoverAlpha = 0.5;
constexpr int32_t kCentre = 1;
constexpr int32_t kValignAfterScreen = 3;
constexpr char16_t kPublishName[] = u"workshop_temp";
constexpr char16_t kPublishFile[] = u"Levels\\workshop_temp.lvl";
constexpr char16_t kPublishDescription[] = u"-";
constexpr char16_t kPleaseWait[] = u"Please Wait...";
constexpr char16_t kFailed[] = u"Failed to submit to workshop";

double roundHalfUp(double value)
{
    return std::floor(value + 0.5);
}

// Lays the button out on the row below the previous widget and draws it; whether it was pressed.
bool workshopButton(Self self, const char16_t* label)
{
    const double gap = self.real(var::test_margin);
    const double width = gml::string_width(label);
    self[var::box_left] = self[var::name_box_left];
    self[var::box_top] = self.real(var::box_bottom) + gap;
    self[var::box_bottom] = self.real(var::box_top) + gml::string_height(label) + gap;
    self[var::box_right] = self.real(var::box_left) + std::max(self.real(var::name_box_width), width + 2 * gap);
    const bool pressed = boxHoverColour(self);
    boxPanel(self);
    draw_set_alpha(1);
    boxOutline(self);
    frontend::setColor(colours::c_white);
    const double left = self.real(var::box_left);
    draw_text(left + roundHalfUp((self.real(var::box_right) - left - width) / 2),
              self.real(var::box_top) + roundHalfUp(gap / 2), label);
    return pressed;
}

// A publish is requested only for a valid name. The request stands on the file written now: when
// it could not be written the request is refused at once (failure screen), rather than waiting
// for a result that never comes.
void workshop_publish_button(Self self, const char16_t* label)
{
    if (!workshopButton(self, label))
        return;
    gml::sound_play(game::sound(snd::MenuClick));
    if (!self[var::name_valid].truthy())
        return;
    self[var::level_changed] = 0;
    global(glb::workshop_publish_busy) = 1;
    global(glb::workshop_publish_result) = 1;
    WriteLevelFile(self, kPublishName);
    if (!gml::file_exists(kPublishFile)) {
        Vudad::printMessage(Vudad::MessageWarning, "Workshop publish refused: Levels\\workshop_temp.lvl was not written\n");
        global(glb::workshop_publish_result) = 0;
    }
}

void workshop_rate_button(Self self, const char16_t* label)
{
    if (!workshopButton(self, label))
        return;
    gml::workshop_open_overlay(global(glb::workshop_item_id).value());
    gml::sound_play(game::sound(snd::MenuClick));
}

// The room darkened and the text in the middle of view 0.
void workshopScreen(const char16_t* text)
{
    frontend::setColor(colours::c_black);
    draw_set_alpha(kCoverAlpha);
    frontend::fillRectangle(0, 0, gml::BuiltinGlobals::room_width.to_real(), gml::BuiltinGlobals::room_height.to_real());
    frontend::setColor(colours::c_white);
    draw_set_alpha(1);
    frontend::setFont(fnt::Font4);
    draw_set_halign(kCentre);
    draw_set_valign(kCentre);
    const frontend::ViewBox seen = frontend::view();
    draw_text(seen.x + seen.width / 2, seen.y + seen.height / 2, text);
    draw_set_valign(kValignAfterScreen);
}

void workshop_wait_screen()
{
    workshopScreen(kPleaseWait);
}

void workshop_failed_screen(Self self)
{
    workshopScreen(kFailed);
    if (gml::mouse_check_button_pressed(kLeftButton)) {
        global(glb::workshop_publish_busy) = 0;
        self[var::level_changed] = 0;
    }
}

} // namespace

void workshop_buttons(Self self)
{
    const Value item = global(glb::workshop_item_id).value();
    const bool local = !gml::workshop_level_is_item();
    const bool changed = self.real(var::level_changed) == 1;
    if (!local && gml::workshop_is_own_item(item)) {
        if (changed)
            workshop_publish_button(self, u"Publish Update");
    } else if (!local) {
        workshop_rate_button(self, u"Rate on Workshop");
    } else if (changed) {
        workshop_publish_button(self, u"Publish to Workshop");
    }
    self[kControlsHeight] += self.real(var::box_bottom) - self.real(var::box_top) + self.real(var::test_margin);
}

void workshop_publish_step(Self self)
{
    if (gml::file_exists(kPublishFile)) {
        const Value published =
            gml::workshop_publish_level(self.instance(), self.instance(), Value::from_cstring(kPublishFile),
                                        self[var::level_name].value(), Value::from_cstring(kPublishDescription));
        global(glb::workshop_publish_result) = published.is_true() ? 1 : 0;
        gml::file_delete(kPublishFile);
    }
    if (global(glb::workshop_publish_result).real() == 1)
        workshop_wait_screen();
    else
        workshop_failed_screen(self);
}

} // namespace editor
