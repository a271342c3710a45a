// The seen-spot cursor: each guard's step tests whether it could see the point under the mouse; the
// begin step has put the plain cursor back, so the seen-spot cursor shows while any guard passes.
//   in front   the point on the side the guard faces (at its x: neither side)
//   line       no SightBlocker on the line; for every kind but a Pro no other guard either
//   range      a Sniper's is everywhere; else more to the side than above or below, within
//              sight_range
//   light      a point in a dark zone 50 pixels away or more is hidden, except from a Pro, who
//              sees in the dark, and a Sniper
#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "gml/globals.h"
#include "gml/maths.h"

namespace game {
namespace {

constexpr double kNearSight = 50;

} // namespace

void guard_seen_spot_cursor(Self self)
{
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    const double mx = gml::BuiltinGlobals::mouse_x.to_real(), my = gml::BuiltinGlobals::mouse_y.to_real();
    const double facing = self.real(builtin::image_xscale);
    self[var::cursor_in_front] = (facing == 1 && mx > x) || (facing == -1 && mx < x);
    self[var::cursor_line_clear] = !lineHit(self, x, y, mx, my, obj::LevelGeometry, false);
    self[var::cursor_lit] = !(gml::position_meeting(mx, my, object(obj::LightingZone)) &&
                              gml::point_distance(x, y, mx, my) >= kNearSight);
    if (kindIs(self, guard_kind::Sniper)) {
        self[var::cursor_in_range] = 1;
        self[var::cursor_lit] = 1;
    } else {
        const double across = gml::abs(x - mx);
        self[var::cursor_in_range] = gml::abs(y - my) < across && across < self.real(var::sight_range);
    }
    // Other guards hide the point from all but a Pro; darkness hides it from all but a Pro (and a
    // Sniper): a Pro is the kind that sees in the dark.
    if (!kindIs(self, guard_kind::Pro))
        self[var::cursor_line_clear] =
            self.real(var::cursor_line_clear) == 1 && !lineHit(self, x, y, mx, my, obj::Guard, false);
    else
        self[var::cursor_lit] = 1;
    if (self.truthy(var::cursor_in_front) && self.truthy(var::cursor_line_clear) &&
        self.truthy(var::cursor_in_range) && self.truthy(var::cursor_lit))
        gml::BuiltinGlobals::cursor_sprite.assign(sprite(spr::Sprite87));
}

} // namespace game
