// PlayerFollower: an arm kept on the Player that points at the mouse while the game aims, and
// turns the Player toward the side the mouse is on.
//   create        spr_alt := the left-pointing arm (ours: nothing else gives it a sprite)
//   begin step    at the Player
//   step          out of aiming mode: gone. Else pointed at the mouse; the Player's frame is his
//                 facing (0 right, 1 left): facing right with the mouse left of the arm, he turns
//                 left and the arm shows spr_alt; facing left with it right, he turns right and
//                 the arm shows sprite 100; otherwise the arm shows his facing's sprite
#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "gml/globals.h"
#include "gml/maths.h"

namespace game {
namespace {

constexpr double kAimingView = 3;
constexpr double kFacingRight = 0;
constexpr double kFacingLeft = 1;

} // namespace

void player_follower_create(Self self, Self)
{
    self[var::spr_alt] = sprite(spr::AimArmLeft);
}

void player_follower_begin_step(Self self, Self)
{
    const Self player = first(obj::Player);
    self[builtin::x] = player[builtin::x];
    self[builtin::y] = player[builtin::y];
}

void player_follower_step(Self self, Self other)
{
    if (first(obj::MenuController).real(var::view_mode) != kAimingView) {
        gml::instance_destroy(self.instance(), other.instance());
        return;
    }
    const double x = self.real(builtin::x);
    const double mouseX = gml::BuiltinGlobals::mouse_x.to_real();
    self[builtin::image_angle] = gml::point_direction(x, self.real(builtin::y), mouseX, gml::BuiltinGlobals::mouse_y.to_real());
    const Self player = first(obj::Player);
    const bool facingRight = player.real(builtin::image_index) == kFacingRight;
    if (facingRight ? mouseX < x : !(mouseX > x)) {
        if (facingRight)
            player[builtin::image_index] = kFacingLeft;
        self[builtin::sprite_index] = self[var::spr_alt];
    } else {
        if (!facingRight)
            player[builtin::image_index] = kFacingRight;
        self[builtin::sprite_index] = sprite(spr::AimArm);
    }
}

} // namespace game
