// The Player touching a character (its collision with CharacterParent). Nothing with a character
// off its feet, with the controls locked, in an elevator or while pinning. Otherwise the character
// becomes pinned_guard, and:
//   bump      on a floor, or an Enforcer anywhere: the player stops and the character panics; an
//             Enforcer met at 5 or faster staggers on with the player's speed instead (464 pushed
//             the way it faces, else 465) and the player keeps a tenth of it, thrown (200). The
//             boss touched on a floor is only remembered.
//   pounce    from the air onto anyone else not "Stunned": the pin
//   push      a player still overlapping a character (not pinning) moves 2 pixels clear of it,
//             away from its x unless a solid is there, else the other way when that is free
#include <cmath>

#include "app/objects/instance_builtins.h"
#include "game/player/character.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"

namespace game {
namespace {

using namespace movement;

constexpr double kStaggerSpeed = 5.0;
constexpr double kBumpSpeedKept = 0.1;
constexpr double kPushStep = 2;

// The Enforcer runs on with the player's speed; the player keeps a tenth of it, thrown.
void stagger(Self self, Self enforcer)
{
    const double speed = self.real(builtin::hspeed);
    self[builtin::hspeed] = speed * kBumpSpeedKept;
    self[builtin::sprite_index] = sprite(spr::PlayerPinFall);
    self[var::wanted_hspeed] = 0;
    character_stagger(enforcer, speed);
}

void bump(Self self, Self other)
{
    if (std::abs(self.real(builtin::hspeed)) < kStaggerSpeed || !character_kind_is(other, character::Enforcer)) {
        self[builtin::hspeed] = 0;
        entries().guard_panic(other);
        return;
    }
    stagger(self, other);
}

void pushClear(Self self)
{
    self[var::overlapped_character] = gml::instance_place(self.handle(), self.real(builtin::x),
                                                          self.real(builtin::y), object(obj::CharacterParent));
    const Self overlapped = self[var::overlapped_character].instance();
    if (!overlapped)
        return;
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    if (x < overlapped.real(builtin::x) && !solidAt(self, x - kPushStep, y))
        self[builtin::x] = x - kPushStep;
    else if (!solidAt(self, x + kPushStep, y))
        self[builtin::x] = x + kPushStep;
}

} // namespace

void character_stagger(Self staggering, double hspeed)
{
    constexpr double kStaggerImageSpeed = 0.4;
    staggering[var::wanted_hspeed] = 0;
    staggering[builtin::hspeed] = hspeed;
    const double scale = staggering.real(builtin::image_xscale);
    const bool withFacing = (hspeed > 0 && scale == 1) || (hspeed < 0 && scale == -1);
    staggering[builtin::sprite_index] = sprite(withFacing ? spr::Sprite464 : spr::Sprite465);
    staggering[builtin::image_speed] = kStaggerImageSpeed;
    staggering[var::state] = character::Stagger;
    staggering[var::on_feet] = 0;
}

void player_character_collision(Self self, Self other)
{
    if (other.real(var::on_feet) == 0 || global(glb::controls_locked).real() == 1 || stateIs(state::Elevator) ||
        stateIs(state::Pinned))
        return;
    global(glb::pinned_guard) = other[builtin::id];
    if (character_kind_is(other, character::Boss) && stateIs(state::Down))
        return;
    if (stateIs(state::Down) || character_kind_is(other, character::Enforcer))
        bump(self, other);
    else if (!character_is(other, character::Stunned))
        player_pin_guard(self);
    if (!stateIs(state::Pinned))
        pushClear(self);
}

} // namespace game
