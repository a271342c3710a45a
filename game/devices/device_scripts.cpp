// Shared level scripts that are bodies of other objects' events: the tinted self-draw of guards,
// bodies and props, and the alarm body that many objects share.
//   draw_self_dedazirav_tint  dedazirav_tint := c_black while the MenuController shows the
//                             Dedazirav view, else c_white; the sprite drawn at floor(image_index)
//                             with its scales, angle 0, alpha 1, in that colour
//   draw_self_view_tinted     the same with a caller's colour for the view, kept in its variable
//   shared_alarm_body         shared_alarm_mark := 1
#include "app/drawing/drawing_builtins.h"
#include "game/devices/devices.h"
#include "gml/globals.h"
#include "gml/maths.h"
#include "gml/resource_handles.h"

namespace game {
namespace {

// The MenuController's view_mode while the Dedazirav view is shown.
constexpr double kDedaziravView = 2;

} // namespace

void draw_self_view_tinted(Self self, int32_t tintVariable, const Value& viewTint)
{
    const bool dedazirav = first(obj::MenuController).real(var::view_mode) == kDedaziravView;
    self[tintVariable] = dedazirav ? viewTint : gml::GMLColourConstants::c_white;
    const gml::GMLColor tint = colour_of(self[tintVariable]);
    draw_sprite_ext(gml::GetSpriteHandle(self.integer(builtin::sprite_index)), gml::floor(self.real(builtin::image_index)),
                    self.real(builtin::x), self.real(builtin::y), self.real(builtin::image_xscale),
                    self.real(builtin::image_yscale), 0, tint, 1);
}

void draw_self_dedazirav_tint(Self self)
{
    draw_self_view_tinted(self, var::dedazirav_tint, gml::GMLColourConstants::c_black);
}

void shared_alarm_body(Self self)
{
    self[var::shared_alarm_mark] = 1;
}

} // namespace game
