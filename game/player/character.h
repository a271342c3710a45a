#pragma once

#include <cstdint>

#include "game/player/player.h"

// What the player does to the characters it meets, and what becomes of a character beaten by the
// player, a guard or a door: pinning, punching and getting off, the bump and the pounce, kills
// and knock-outs and their score, the door's bash and the boss's gun. A character is any
// CharacterParent (a guard kind, the boss, a commentary character), read by variable slot.

namespace game {

// A character's states (its variable state) and the kinds the player's scripts tell apart.
namespace character {
inline constexpr char16_t Dead[] = u"Dead";
inline constexpr char16_t Pinned[] = u"Pinned";
inline constexpr char16_t Stunned[] = u"Stunned";
inline constexpr char16_t Unconscious[] = u"Unconscious";
inline constexpr char16_t Stagger[] = u"Stagger";
inline constexpr char16_t Falling[] = u"Falling";
inline constexpr char16_t Enforcer[] = u"Enforcer";
inline constexpr char16_t Boss[] = u"Brannock";
} // namespace character

bool character_is(Self character, const char16_t* state);
bool character_kind_is(Self character, const char16_t* kind);
// The object an object-index variable names; null when it names none.
gml::GMLObject* named_object(int32_t index);

// Kills and knock-outs (character_outcomes.cpp); self is the caller, which keeps the effect or
// body made in death_effect or knockout_body.
void character_kill(Self self, const Value& victim);
void character_kill_by_door_edge(Self self, const Value& victim);
void character_knock_out(Self self, const Value& victim);
// The MessageBox's countdown to the police sniper, unless it runs or the sniper is there.
void police_countdown_start(Self self);

// The pin (pinning.cpp), run as the Player on the character in pinned_guard.
void player_pin_guard(Self self);
void player_punch_pinned_guard(Self self);
void player_leave_pinned_guard(Self self, const Value& direction);
// Step part 1's block for the pinned pair: a guard that got up lets the player walk off, a
// floor gone from under the front corner drops both.
void player_pinned_pair_step(Self self);
void player_punch_pose_alarm(Self self, Self other);
// The character staggers at that speed (464 pushed the way it faces, else 465), off its feet.
void character_stagger(Self staggering, double hspeed);
// The Player touching a character: bump, stagger or pounce, then the push clear.
void player_character_collision(Self self, Self other);

// Run as a door at each swing (door_bash.cpp); the boss's armed form takes its place.
void door_bash(Self self, Self other);
void boss_draw_gun(Self self, double delay);

} // namespace game
