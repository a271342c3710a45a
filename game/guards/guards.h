#pragma once

#include <cstdint>

#include "game/tables/game.h"

// The guards module: the Guard object and its kinds, their bodies and markers, and the guard
// scripts that the modules below reach through the entry table. Scripts take the acting
// instance first, as GML calls them.

namespace game {

// A guard's state strings (state).
namespace guard_state {
inline constexpr char16_t Guarding[] = u"Guarding";
inline constexpr char16_t Patrol[] = u"Patrol";
inline constexpr char16_t Moving[] = u"Moving";
inline constexpr char16_t Panic[] = u"Panic";
inline constexpr char16_t EyesOnHostile[] = u"Eyes on hostile";
inline constexpr char16_t Switching[] = u"Switching";
inline constexpr char16_t Scanning[] = u"Scanning";
inline constexpr char16_t FixingGun[] = u"Fixing Gun";
inline constexpr char16_t Stagger[] = u"Stagger";
inline constexpr char16_t Falling[] = u"Falling";
inline constexpr char16_t Pinned[] = u"Pinned";
inline constexpr char16_t Unconscious[] = u"Unconscious";
inline constexpr char16_t Stunned[] = u"Stunned";
inline constexpr char16_t Dead[] = u"Dead";
} // namespace guard_state

// A guard's kind strings (kind).
namespace guard_kind {
inline constexpr char16_t Guard[] = u"Guard";
inline constexpr char16_t Enforcer[] = u"Enforcer";
inline constexpr char16_t Pro[] = u"Pro";
inline constexpr char16_t Sniper[] = u"Sniper";
inline constexpr char16_t Boss[] = u"Brannock";
} // namespace guard_kind

// The gun's hammer (gun_state).
namespace gun_state {
inline constexpr char16_t Uncocked[] = u"Uncocked";
inline constexpr char16_t Cocking[] = u"Cocking";
inline constexpr char16_t Cocked[] = u"Cocked";
} // namespace gun_state

// What a guard walks to (target_kind).
namespace target_kind {
inline constexpr char16_t None[] = u"None";
inline constexpr char16_t Sound[] = u"Sound";
inline constexpr char16_t LightSwitch[] = u"Light Switch";
inline constexpr char16_t Position[] = u"Position";
} // namespace target_kind

// The stages of a guard's (and a NoiseArea's) reaction to noise (reaction).
namespace reaction {
inline constexpr char16_t No[] = u"No";
inline constexpr char16_t Tiny[] = u"Tiny";
inline constexpr char16_t Small[] = u"Small";
inline constexpr char16_t SmallReacting[] = u"Small Reacting";
inline constexpr char16_t SmallReact[] = u"Small React";
inline constexpr char16_t Suspicious[] = u"Suspicious";
inline constexpr char16_t SuspiciousReacting[] = u"Suspicious Reacting";
inline constexpr char16_t SuspiciousReact[] = u"Suspicious React";
} // namespace reaction

// The Guard's alarms by what they time.
namespace guard_alarm {
enum : int32_t
{
    Reasoning = 0,
    Cocked = 1,
    PanicTurn = 2,
    ReactionStage = 3,
    BackToPatrol = 4,
    LeaveStairwell = 5,
    ToLightSwitch = 6,
    SwitchWait = 7,
    ScanDone = 8,
    ScanFailed = 9,
    LookAbout = 10,
    Countdown = 11,
};
} // namespace guard_alarm

// Whether the guard's state (or kind) is that string.
bool stateIs(Self guard, const char16_t* state);
bool kindIs(Self guard, const char16_t* kind);
// Turns the guard about: image_xscale -1 when it was 1, else 1.
void turnAbout(Self guard);
// The first instance of the object (its descendants too) that the segment meets, never the guard
// itself: by bounding boxes, or precisely. An empty view when none.
Self lineHit(Self guard, double x1, double y1, double x2, double y2, int32_t object, bool precise);

// Panic and turning toward noises (guard_reactions.cpp).
// An upright guard stops, aims and looks about: two turns, then it guards in place.
void guard_panic(Self self);
// Every "Guarding" guard on the noise's floor, nearer than the radius and facing away, turns.
void guards_face_noise(Self self, double x, double y, double radius);
void guard_panic_turn_alarm(Self self, Self other);
void guard_back_to_patrol_alarm(Self self, Self other);

// Stops the guard where it stands and clears its target: "Guarding", patrol again in 90 steps.
void guard_return_to_guarding(Self self);

// Seeing the Player (guard_reasoning.cpp): alarm 0's reasoning, and its follow of a Player who
// slipped into a stairwell while out of the guards' notice.
void guard_reason(Self self);
void guard_follow_into_stairwell(Self self);
void guard_cocked_alarm(Self self, Self other);
// True while a guard sees the Player: one onto him that made him out at its last reasoning, or one
// that would at its next, facing him with nothing between and with him in its cone. It cocks its
// gun and fires unless he gets out of its sight.
bool guards_see_player();

// Shooting (guard_shooting.cpp): at the Player with a hit roll, or dry through the gun's link;
// and the shot a gun set off through a link fires along the line to the target point.
void guard_shoot_player(Self self);
void guard_fire_shot(Self self, double x, double y);
// Gun fixing (gun_fixing.cpp), run as the gun: both links used up, its owner fixing the gun.
void guard_gun_start_fixing(Self self);
void guard_look_about_alarm(Self self, Self other);

// The alarm-0 pass, walking to a target and the noise reaction's stages (guard_targets.cpp).
void guard_reasoning_alarm(Self self, Self other);
void guard_reaction_stage_alarm(Self self, Self other);
// Walks a "Moving" guard toward its target, or toward route_x when the target is on another
// floor, and settles it on arrival.
void guard_move_to_target(Self self);
// Moves the noise reaction on a stage; a finished "Suspicious" one sets the guard "Moving".
void guard_react(Self self);

// Floor areas, noises and stairwells met, and the way out of a stairwell (guard_floors.cpp).
// Whether the guard's collisions with devices and areas do nothing: in the editor, or dead.
bool collisionsIdle(Self self);
void guard_noise_area_collision(Self self, Self area);
void guard_sound_collision(Self self, Self noise);
void guard_stairwell_collision(Self self, Self stairwell);
void guard_leave_stairwell_alarm(Self self, Self other);

// Lights (guard_lights.cpp): the dark and lit zones and the switches touched, the walk to the
// switch; a press on a switch or an alarm: beside it, "Switching" until alarm 7 runs out.
void guard_dark_zone_collision(Self self, Self zone);
void guard_lit_zone_collision(Self self, Self zone);
void guard_light_switch_collision(Self self, Self lightSwitch);
void guard_to_light_switch_alarm(Self self, Self other);
void guard_start_press(Self self, Self device);
// Alarm 7 has just run out (it reads 0 until the next countdown).
bool guard_press_due(Self self);

// The alarm and the hand scanner (guard_devices.cpp): switching off a ringing alarm, scanning
// through to a door, and the scan's alarms.
void guard_alarm_collision(Self self, Self alarm);
void guard_hand_scanner_collision(Self self, Self scanner);
void guard_scan_done_alarm(Self self, Self other);
void guard_scan_failed_alarm(Self self, Self other);

// Hearing (hearing.cpp): the SoundEvent's events, and its choice between the responder so far
// and the guard in its scan_instance (the noise's floor first, then the nearer).
ObjectEventList soundEventEvents();
void sound_pick_responder(Self self);

// The step's actions (guard_movement.cpp, guard_animation.cpp, seen_spot_cursor.cpp, and the
// pin's two in pin_prompt.cpp).
void guard_punch_remarks(Self self);
void guard_pinned_prompt(Self self);
void guard_movement(Self self);
void guard_follow_sound(Self self);
void guard_facing(Self self);
void guard_dedazirav_depth(Self self);
void guard_stall_check(Self self);
void guard_animation(Self self);
// The seen-spot cursor while the guard could see the point under the mouse.
void guard_seen_spot_cursor(Self self);

// Ledge falls, landings and glass breaking (guard_falls.cpp).
void guard_land(Self self);
void guard_break_glass_at(Self self, double x, double y);
void guard_fall_off_ledge(Self self);

// The Guard and its kinds (guard_object.cpp), the bodies and the patrol marker (guard_bodies.cpp):
// their event functions, listed in the module record.
void guard_create(Self self, Self other);
void guard_facing_left_create(Self self, Self other);
void enforcer_guard_create(Self self, Self other);
void enforcer_guard_facing_left_create(Self self, Self other);
void pro_guard_create(Self self, Self other);
void pro_guard_facing_left_create(Self self, Self other);
void guard_begin_step(Self self, Self other);
void guard_step(Self self, Self other);
// The guard, its Dedazirav mark and its gun (guard_draw.cpp).
void guard_draw(Self self, Self other);
void guard_shared_alarm(Self self, Self other);
void guard_body_create(Self self, Self other);
void guard_body_step(Self self, Self other);
void guard_body_draw(Self self, Self other);
void patrol_marker_step(Self self, Self other);
void hostile_sight_marker_create(Self self, Self other);
void hostile_sight_marker_step(Self self, Self other);
// The police sniper (police_sniper.cpp) and the aiming arm on the Player (player_follower.cpp).
void police_sniper_create(Self self, Self other);
void police_sniper_step(Self self, Self other);
void player_follower_create(Self self, Self other);
void player_follower_begin_step(Self self, Self other);
void player_follower_step(Self self, Self other);

// The module record: the guards module's event rows and the entry rows it fills.
GameModule guardsModule();

} // namespace game
