// The Guard's draw, which every kind inherits: the guard in the Dedazirav view's colours, a mark
// over every guard still standing while that view is shown, and the gun kept at the guard's hand
// or hip and drawn as a linkable device once the player owns the upgrade that links guns.
//   editor     the sprite plainly, nothing else
//   play       draw_self_dedazirav_tint; in the view, neither "Unconscious" nor "Dead": the mark
//   the gun    with the upgrade and a gun: its facing, its place by pose (walking or aiming: in
//              front, level; else at the hip, pointing down), then, unless the guard is "Dead",
//              the device drawing run as the gun
#include "app/drawing/drawing_builtins.h"
#include "app/objects/instance_builtins.h"
#include "game/devices/devices.h"
#include "game/guards/guards.h"
#include "gml/globals.h"
#include "gml/maths.h"
#include "gml/resource_handles.h"

namespace game {
namespace {

// Where the gun goes for a pose: its height and distance from the guard by kind.
struct GunPose
{
    double enforcerDy, proDy, otherDy;
    double enforcerOffset, otherOffset; // times the gun's facing
};

constexpr GunPose kInHand = {-12, -6, -8, 18, 12};
constexpr double kEnforcerHipDy = 8;
constexpr double kHipDy = 12;
// At the hip the gun points down: one pixel left of the guard facing right, at its x facing left.
constexpr double kHipOffsetRight = -1;
constexpr double kHipOffsetLeft = 0;
constexpr double kHipAngle = -90;

const gml::GMLColor& white()
{
    return *gml::GMLColourConstants::c_white.as_color();
}

bool inViewColours(Self self)
{
    return colour_of(self[var::dedazirav_tint]) == *gml::GMLColourConstants::c_black.as_color();
}

void placeGun(Self self, Self gun)
{
    const double facing = self.real(builtin::image_xscale);
    gun[builtin::image_xscale] = facing;
    const double pose = self.real(builtin::sprite_index);
    const bool enforcer = kindIs(self, guard_kind::Enforcer);
    if (pose == self.real(var::spr_walk) || pose == self.real(var::spr_aim)) {
        gun[var::draw_dy] = enforcer ? kInHand.enforcerDy
                            : kindIs(self, guard_kind::Pro) ? kInHand.proDy
                                                            : kInHand.otherDy;
        gun[var::offset_x] = (enforcer ? kInHand.enforcerOffset : kInHand.otherOffset) * facing;
        gun[var::draw_angle] = 0;
    } else {
        gun[var::draw_dy] = enforcer ? kEnforcerHipDy : kHipDy;
        gun[var::offset_x] = facing == 1 ? kHipOffsetRight : kHipOffsetLeft;
        gun[var::draw_angle] = kHipAngle * facing;
    }
    gun[builtin::x] = self.real(builtin::x) + gun.real(var::offset_x);
    gun[builtin::y] = self.real(builtin::y) + gun.real(var::draw_dy);
}

} // namespace

void guard_draw(Self self, Self)
{
    if (global(glb::editor_mode).real() == 1) {
        draw_sprite_ext(gml::GetSpriteHandle(self.integer(builtin::sprite_index)), gml::floor(self.real(builtin::image_index)),
                        self.real(builtin::x), self.real(builtin::y), self.real(builtin::image_xscale),
                        self.real(builtin::image_yscale), 0, white(), 1);
        return;
    }
    draw_self_dedazirav_tint(self);
    if (inViewColours(self) && !stateIs(self, guard_state::Unconscious) && !stateIs(self, guard_state::Dead))
        draw_sprite_ext(sprite(spr::Sprite404).as_sprite(), 0, self.real(builtin::x), self.real(builtin::y),
                        self.real(builtin::image_xscale), 1, 0, white(), 1);
    const Value gunValue = self[var::gun].value();
    if (global(glb::dezedavi_owned).real() == 0 || !gml::instance_exists(gunValue))
        return;
    const Self gun = Self::of(gunValue);
    placeGun(self, gun);
    if (!stateIs(self, guard_state::Dead))
        device_draw_dedazirav(gun, sprite(spr::Sprite481));
}

} // namespace game
