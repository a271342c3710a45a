// HostileSightMarker: a marker kept on the Player, displaced by follow_dx and follow_dy, while the
// guard that owns it has the Player in sight; it goes when that guard is gone or no longer has him,
// and whenever the Player's controls are locked. Nothing gives it an owner but its maker, so one
// made bare goes at its first step. (The LastSeenMarker, left where a guard lost sight of the
// Player, has no events.)
#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"

namespace game {

void hostile_sight_marker_create(Self self, Self)
{
    self[var::owner] = Value::none();
    self[var::follow_dx] = 0;
    self[var::follow_dy] = 0;
}

void hostile_sight_marker_step(Self self, Self other)
{
    const Self player = first(obj::Player);
    self[builtin::x] = player.real(builtin::x) + self.real(var::follow_dx);
    self[builtin::y] = player.real(builtin::y) + self.real(var::follow_dy);
    const Value owner = self[var::owner].value();
    if (!gml::instance_exists(owner) || !stateIs(Self::of(owner), guard_state::EyesOnHostile))
        gml::instance_destroy(self.instance(), other.instance());
    if (global(glb::controls_locked).real() == 1)
        gml::instance_destroy(self.instance(), other.instance());
}

} // namespace game
