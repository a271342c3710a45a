// Guard reasoning: whether a guard sees the Player, and what it does about it. Run by alarm 0 every
// second step.
//   facing        the Player on the side the guard looks to (level in x is neither side)
//   light         a Pro always; a lit Player outside every dark zone; anyone within 50 pixels
//   sight lines   five lines, from the guard's origin and the four pixels around it, none through
//                 a SightBlocker (but for the origin's own, a line that starts or ends inside one,
//                 as in a floor under the feet, is passed over); then none through another guard
//                 (not for a Pro or Sniper) and none through a FlyingDoor
//   cone          the 45-degree wedge on both sides, cut off at sight_range; a Sniper's is all
//   in front      backing off 0.7 pixel from a gun aimed at it (plain kinds), holding fire beyond
//                 50 pixels; firing once cocked (a Sniper uncocked), the boss holding a slow
//                 Player while ordered; else "Eyes on hostile", counted once as a witness, the
//                 music alerted, and the gun cocked (sound 11, alarm 1 at 30, a Pro 15); keeping
//                 the Player's place, and the floor he heads for through a stairwell
//   lost in front "Moving" to the place last seen, marked; after a Player in a stairwell to the
//                 floor of one of its links, unless he is just coming out of it
//   behind        turning to a Player still in sight, else panic (never a Sniper)
//   aimed at      alarm 7 renewed for 17 steps
//   alarm 1       the gun cocked
//   seeing       onto a Player made out at the last pass, or one it would make out in front with
//                nothing between at the next (in its cone or already onto him): the autosaves wait
#include <cmath>

#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/guards/guards.h"
#include "game/player/player.h"
#include "gml/globals.h"
#include "gml/maths.h"

namespace game {
namespace {

constexpr double kNearSight = 50;
constexpr double kBackOffStep = 0.7;
constexpr double kBackOffReach = 60;
constexpr double kHoldFireBeyond = 50;
constexpr double kBossSlowSpeed = 1.6;
constexpr int32_t kCockSteps = 30;
constexpr int32_t kProCockSteps = 15;
constexpr int32_t kAimedAtSteps = 17;
constexpr double kFloorApart = 130;
// The origins of the five sight lines: the guard's own and the pixels beside, below and above it.
constexpr struct
{
    double dx;
    double dy;
} kSightOrigins[] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

bool plainKind(Self self)
{
    return !kindIs(self, guard_kind::Pro) && !kindIs(self, guard_kind::Sniper);
}

bool facesPlayer(Self self, Self player)
{
    const double facing = self.real(builtin::image_xscale);
    const double px = player.real(builtin::x), x = self.real(builtin::x);
    return (facing == 1 && px > x) || (facing == -1 && px < x);
}

bool canMakeOut(Self self, Self player)
{
    const double px = player.real(builtin::x), py = player.real(builtin::y);
    if (kindIs(self, guard_kind::Pro))
        return true;
    if (player.real(var::light_level) > 0 && !gml::place_meeting(self.handle(), px, py, object(obj::LightingZone)))
        return true;
    return gml::point_distance(self.real(builtin::x), self.real(builtin::y), px, py) < kNearSight;
}

// The guard and the Player stand with their origins on the row just above their floors. So the line
// from the pixel below the guard starts inside a floor that blocks sight (the wide floor piece),
// and a line that runs down to the Player ends inside the Player's floor: collision_line reaches
// one pixel past its end on each axis. Such a line tells nothing of what lies between, and is
// passed over. The line from the guard's own origin always counts, and so does a line that ends
// in a wall beside the Player: a guard inside a wall, or a wall between, hides the Player still.
// Every floor blocks sight, so the own line down to a Player on his floor (a guard on a ledge above
// him) is taken to the pixel above the Player's origin: what it reaches past its end is his own
// row, not his floor, and a storey between still hides him.
bool insideBlocker(double x, double y)
{
    return gml::position_meeting(x, y, object(obj::LevelGeometry));
}

bool sightLinesClear(Self self, Self player)
{
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    const double px = player.real(builtin::x), py = player.real(builtin::y);
    const bool playerOnBlocker = insideBlocker(px, py + 1);
    for (const auto& origin : kSightOrigins) {
        const double fromX = x + origin.dx, fromY = y + origin.dy;
        const bool ownOrigin = origin.dx == 0 && origin.dy == 0;
        const bool endsInPlayersFloor =
            py > fromY && playerOnBlocker && insideBlocker(px > fromX ? px + 1 : px - 1, py + 1);
        if (!ownOrigin && (insideBlocker(fromX, fromY) || endsInPlayersFloor))
            continue;
        const double toY = endsInPlayersFloor ? py - 1 : py;
        if (lineHit(self, fromX, fromY, px, toY, obj::LevelGeometry, false))
            return false;
    }
    return true;
}

bool inCone(Self self, Self player)
{
    if (kindIs(self, guard_kind::Sniper))
        return true;
    const double across = gml::abs(self.real(builtin::x) - player.real(builtin::x));
    return gml::abs(self.real(builtin::y) - player.real(builtin::y)) < across && across < self.real(var::sight_range);
}

bool lineToPlayerMeets(Self self, Self player, int32_t object)
{
    return bool(lineHit(self, self.real(builtin::x), self.real(builtin::y), player.real(builtin::x),
                        player.real(builtin::y), object, false));
}

// The sight lines, then another guard in the way (but for a Pro or Sniper) and a flying door.
bool clearSightOf(Self self, Self player)
{
    if (!sightLinesClear(self, player))
        return false;
    if (plainKind(self) && lineToPlayerMeets(self, player, obj::Guard))
        return false;
    return !lineToPlayerMeets(self, player, obj::ScriptedDoorScene);
}

// One step back from the Player, shown as walking at the new place with the right and bottom
// edges kept.
void backOff(Self self)
{
    const double dx = self.real(var::player_dx);
    self[builtin::x] = self.real(builtin::x) - kBackOffStep * dx / gml::abs(dx);
    self[var::anim_distance] = self.real(builtin::hspeed) < 0
                                   ? gml::BuiltinGlobals::room_width.to_real() - self.real(builtin::x)
                                   : self.real(builtin::x);
    save_bbox_right(self);
    save_bbox_bottom(self);
    self[builtin::sprite_index] = self[var::spr_walk];
    restore_bbox_right(self);
    restore_bbox_bottom(self);
    self[var::anim_step] = std::floor(self.real(var::anim_distance) / self.real(var::walk_frame_px));
    const double step = self.real(var::anim_step), frames = self.real(builtin::image_number);
    self[builtin::image_index] = step - std::floor(step / frames) * frames;
}

void noticePlayer(Self self)
{
    self[var::state] = guard_state::EyesOnHostile;
    if (self.real(var::knockdown_counted) == 0) {
        self[var::knockdown_counted] = 1;
        with(obj::MissionResults, [](Self results) { results[var::witness_count] += 1; });
    }
    if (count(obj::MusicController) > 0)
        setEach(obj::MusicController, var::alert_raised, 1);
    self[builtin::hspeed] = 0;
}

void startCocking(Self self)
{
    self[var::gun_state] = gun_state::Cocking;
    self[builtin::sprite_index] = self[var::spr_aim];
    self[builtin::image_index] = 0;
    self[builtin::image_speed] = 0;
    gml::sound_play(sound(snd::GunCock));
    self.alarm(guard_alarm::Cocked) = kindIs(self, guard_kind::Pro) ? kProCockSteps : kCockSteps;
}

bool bossHoldsFire(Self self, Self player)
{
    return kindIs(self, guard_kind::Boss) && first(obj::BossCharacter).real(var::hold_fire_order) == 1 &&
           player.real(builtin::hspeed) < kBossSlowSpeed;
}

// The NoiseArea one floor above or below, chosen at random; an empty view when there is none.
Self probeNextFloor(Self self)
{
    self[var::floor_probe_dy] = gml::random(1) > 0.5 ? -kFloorApart : kFloorApart;
    self[var::noise_area_found] =
        gml::instance_place(self.handle(), self.real(builtin::x),
                            self.real(var::floor_y) + self.real(var::floor_probe_dy), object(obj::NoiseArea));
    return self[var::noise_area_found].instance();
}

// In front, nothing between: only a guard already onto the Player or with him in its cone acts.
void seeInFront(Self self, Self player)
{
    if (!stateIs(self, guard_state::EyesOnHostile) && self.real(var::in_sight_cone) != 1)
        return;
    const bool visible = self.real(var::player_visible) == 1;
    if (plainKind(self) && visible && self.real(var::aimed_at) == 1) {
        const double distance = gml::abs(self.real(var::player_dx));
        if (distance < kBackOffReach)
            backOff(self);
        self[var::hold_fire] = distance > kHoldFireBeyond ? 1 : 0;
    }
    const bool ready = self.text(var::gun_state) == gun_state::Cocked || kindIs(self, guard_kind::Sniper);
    if (ready && visible) {
        if (bossHoldsFire(self, player))
            self[var::hold_fire] = 1;
        if (self.real(var::hold_fire) == 0)
            guard_shoot_player(self);
    } else {
        if (visible) {
            noticePlayer(self);
        } else if (stateIs(self, guard_state::Moving) && self.text(var::target_kind) == u"Light Switch") {
            self[var::max_speed] = 1;
            self[builtin::hspeed] = 1;
        }
        if (self.text(var::gun_state) == gun_state::Uncocked)
            startCocking(self);
    }
    if (self.real(var::in_sight_cone) == 1 && visible) {
        self[var::state] = guard_state::EyesOnHostile;
        self[builtin::hspeed] = 0;
        self[var::target_x] = player[builtin::x];
        self[var::last_seen_y] = player[builtin::y];
        if (player.real(var::in_stairwell) == 1 && !kindIs(self, guard_kind::Sniper))
            if (const Self area = probeNextFloor(self))
                self[var::target_y] = area[builtin::y];
    }
}

// Up a link of the stairwell the Player took with even odds when both exist; down one when only
// that exists. A Player coming out of the stairwell's door is let go.
void chaseThroughStairwell(Self self, Self player)
{
    self[var::chase_stairwell] = gml::instance_nearest(player.real(builtin::x), player.real(builtin::y),
                                                       gml::ObjectPointerTable[obj::Stairwell]);
    const Self stairwell = self[var::chase_stairwell].instance();
    const Self up = stairwell[var::stairwell_up].instance(), down = stairwell[var::stairwell_down].instance();
    if (up && gml::random(2) < 1)
        self[var::target_y] = up[var::floor_y];
    else if (down)
        self[var::target_y] = down[var::floor_y];
    self[var::chase_exit_effect] = gml::instance_nearest(
        stairwell.real(builtin::x), stairwell.real(builtin::y), gml::ObjectPointerTable[obj::StairwellArrival]);
    const Self exit = self[var::chase_exit_effect].instance();
    if (exit && equal(exit[builtin::sprite_index].value(), player[var::spr_stair_exit].value())) {
        self[var::target_y] = self[var::floor_y];
        self[builtin::hspeed] = 0;
        self[var::state] = guard_state::Guarding;
    }
}

void lostInFront(Self self, Self player)
{
    if (!stateIs(self, guard_state::EyesOnHostile) || kindIs(self, guard_kind::Boss) ||
        kindIs(self, guard_kind::Sniper))
        return;
    self[var::target_kind] = u"Sound";
    self[var::state] = guard_state::Moving;
    // A marker the instance pool refuses is no marker; the guard goes on all the same.
    gml::instance_create(self.real(var::target_x), self.real(var::last_seen_y),
                         gml::ObjectPointerTable[obj::LastSeenMarker]);
    if (player.real(var::in_stairwell) == 1)
        chaseThroughStairwell(self, player);
}

void behind(Self self)
{
    if (!stateIs(self, guard_state::EyesOnHostile))
        return;
    if (self.real(var::clear_sight) == 1 && self.real(var::player_visible) == 1)
        turnAbout(self);
    else if (!kindIs(self, guard_kind::Sniper))
        guard_panic(self);
}

} // namespace

bool guards_see_player()
{
    const Self player = first(obj::Player);
    if (!player)
        return false;
    // The guards look for the Player only while he is about and the controls are on.
    const bool looking = global(glb::player_present).real() == 1 && !global(glb::controls_locked).truthy();
    bool seen = false;
    with(obj::Guard, [&](Self guard) {
        if (seen || stateIs(guard, guard_state::Dead) || guard.real(var::on_feet) == 0)
            return;
        const bool onto = stateIs(guard, guard_state::EyesOnHostile);
        seen = (onto && guard.real(var::player_visible) == 1) ||
               (looking && (onto || inCone(guard, player)) && facesPlayer(guard, player) &&
                canMakeOut(guard, player) && clearSightOf(guard, player));
    });
    return seen;
}

void guard_reason(Self self)
{
    if (global(glb::controls_locked).truthy())
        return;
    const Self player = first(obj::Player);
    const bool facing = facesPlayer(self, player);
    self[var::facing_player] = facing;
    self[var::player_visible] = canMakeOut(self, player);
    self[var::clear_sight] = clearSightOf(self, player);
    if (self.alarm(guard_alarm::SwitchWait).real() < 1)
        self[var::hold_fire] = 0;
    self[var::player_dx] = player.real(builtin::x) - self.real(builtin::x);
    self[var::in_sight_cone] = inCone(self, player);
    const bool clear = self.real(var::clear_sight) == 1;
    if (facing && clear)
        seeInFront(self, player);
    if (facing && !clear)
        lostInFront(self, player);
    if (!facing)
        behind(self);
    if (self.real(var::aimed_at) == 1)
        self.alarm(guard_alarm::SwitchWait) = kAimedAtSteps;
    self[var::aimed_at] = 0;
}

void guard_follow_into_stairwell(Self self)
{
    if (!stateIs(self, guard_state::EyesOnHostile) || first(obj::Player).real(var::in_stairwell) != 1)
        return;
    const Self area = probeNextFloor(self);
    if (!area || kindIs(self, guard_kind::Boss))
        return;
    self[var::target_y] = area[builtin::y];
    self[var::target_x] = self[var::route_x];
    self[var::state] = guard_state::Moving;
}

void guard_cocked_alarm(Self self, Self)
{
    self[var::gun_state] = gun_state::Cocked;
}

} // namespace game
