// The guards module's record: the events of the Guard and its kinds, the bodies and the markers
// in one ordered list, and the entry rows it fills.
#include "game/guards/guards.h"

namespace game {
namespace {

// Each row ties one object's event to its handler, and the third value is read by event type: the
// alarm number for Alarm, the object touched for Collision, the phase for Step, and 0 for Create
// and Draw. For example, guard_react sets guard_alarm::ReactionStage, alarm 3, to 20 steps, and
// its row here runs guard_reaction_stage_alarm, which turns "Small Reacting" into "Small React";
// without that row the reaction would stay at its waiting stage. A new number in guard_alarm
// therefore needs a row too. SwitchWait and Countdown share one handler, and the four body objects
// share their three.
constexpr ObjectEvent kGuardEvents[] = {
    {obj::Guard, EventType::Create, 0, event<guard_create>},
    {obj::Guard, EventType::Step, EventSub::BeginStep, event<guard_begin_step>},
    {obj::Guard, EventType::Step, EventSub::NormalStep, event<guard_step>},
    {obj::Guard, EventType::Draw, 0, event<guard_draw>},
    {obj::Guard, EventType::Alarm, guard_alarm::Reasoning, event<guard_reasoning_alarm>},
    {obj::Guard, EventType::Alarm, guard_alarm::Cocked, event<guard_cocked_alarm>},
    {obj::Guard, EventType::Alarm, guard_alarm::PanicTurn, event<guard_panic_turn_alarm>},
    {obj::Guard, EventType::Alarm, guard_alarm::ReactionStage, event<guard_reaction_stage_alarm>},
    {obj::Guard, EventType::Alarm, guard_alarm::BackToPatrol, event<guard_back_to_patrol_alarm>},
    {obj::Guard, EventType::Alarm, guard_alarm::LeaveStairwell, event<guard_leave_stairwell_alarm>},
    {obj::Guard, EventType::Alarm, guard_alarm::ToLightSwitch, event<guard_to_light_switch_alarm>},
    {obj::Guard, EventType::Alarm, guard_alarm::SwitchWait, event<guard_shared_alarm>},
    {obj::Guard, EventType::Alarm, guard_alarm::ScanDone, event<guard_scan_done_alarm>},
    {obj::Guard, EventType::Alarm, guard_alarm::ScanFailed, event<guard_scan_failed_alarm>},
    {obj::Guard, EventType::Alarm, guard_alarm::LookAbout, event<guard_look_about_alarm>},
    {obj::Guard, EventType::Alarm, guard_alarm::Countdown, event<guard_shared_alarm>},
    {obj::Guard, EventType::Collision, obj::Stairwell, event<guard_stairwell_collision>},
    {obj::Guard, EventType::Collision, obj::NoiseArea, event<guard_noise_area_collision>},
    {obj::Guard, EventType::Collision, obj::SoundEvent, event<guard_sound_collision>},
    {obj::Guard, EventType::Collision, obj::Alarm, event<guard_alarm_collision>},
    {obj::Guard, EventType::Collision, obj::LightingZone, event<guard_dark_zone_collision>},
    {obj::Guard, EventType::Collision, obj::LightingZone57, event<guard_lit_zone_collision>},
    {obj::Guard, EventType::Collision, obj::LightSwitch, event<guard_light_switch_collision>},
    {obj::Guard, EventType::Collision, obj::HandScanner, event<guard_hand_scanner_collision>},
    {obj::GuardFacingLeft, EventType::Create, 0, event<guard_facing_left_create>},
    {obj::ProGuard, EventType::Create, 0, event<pro_guard_create>},
    {obj::ProGuard167, EventType::Create, 0, event<pro_guard_facing_left_create>},
    {obj::EnforcerGuard, EventType::Create, 0, event<enforcer_guard_create>},
    {obj::EnforcerGuard290, EventType::Create, 0, event<enforcer_guard_facing_left_create>},
    {obj::PoliceSniper, EventType::Create, 0, event<police_sniper_create>},
    {obj::PoliceSniper, EventType::Step, EventSub::NormalStep, event<police_sniper_step>},
    {obj::GuardBody, EventType::Create, 0, event<guard_body_create>},
    {obj::GuardBody, EventType::Step, EventSub::NormalStep, event<guard_body_step>},
    {obj::GuardBody, EventType::Draw, 0, event<guard_body_draw>},
    {obj::GuardBodyEnforcer, EventType::Create, 0, event<guard_body_create>},
    {obj::GuardBodyEnforcer, EventType::Step, EventSub::NormalStep, event<guard_body_step>},
    {obj::GuardBodyEnforcer, EventType::Draw, 0, event<guard_body_draw>},
    {obj::GuardBodyPro, EventType::Create, 0, event<guard_body_create>},
    {obj::GuardBodyPro, EventType::Step, EventSub::NormalStep, event<guard_body_step>},
    {obj::GuardBodyPro, EventType::Draw, 0, event<guard_body_draw>},
    {obj::GuardBodyBoss, EventType::Create, 0, event<guard_body_create>},
    {obj::GuardBodyBoss, EventType::Step, EventSub::NormalStep, event<guard_body_step>},
    {obj::GuardBodyBoss, EventType::Draw, 0, event<guard_body_draw>},
    {obj::PatrolMarker, EventType::Step, EventSub::NormalStep, event<patrol_marker_step>},
    {obj::HostileSightMarker, EventType::Create, 0, event<hostile_sight_marker_create>},
    {obj::HostileSightMarker, EventType::Step, EventSub::NormalStep, event<hostile_sight_marker_step>},
    {obj::PlayerFollower, EventType::Create, 0, event<player_follower_create>},
    {obj::PlayerFollower, EventType::Step, EventSub::BeginStep, event<player_follower_begin_step>},
    {obj::PlayerFollower, EventType::Step, EventSub::NormalStep, event<player_follower_step>},
};

// Writes five function pointers into the caller's table in place and touches no other row. Code
// within the guards module needs no table: guard_reasoning_alarm, for one, calls guard_panic
// directly.
void fillEntries(Entries& table)
{
    // The instance passed as self differs between these rows. guard_gun_start_fixing must be given
    // the gun, not the guard, since it reads the links and gun_owner from self and then stops that
    // owner; guards_see_player takes no instance at all.
    table.guard_fire_shot = guard_fire_shot;
    table.guard_gun_start_fixing = guard_gun_start_fixing;
    table.guard_panic = guard_panic;
    table.guards_face_noise = guards_face_noise;
    table.guards_see_player = guards_see_player;
}

} // namespace

// Gathers the module's parts into one record returned by value. The event tables it names are
// constants at namespace scope, so they last as long as the program.
GameModule guardsModule()
{
    // The events come as two lists because the SoundEvent rows are local to hearing.cpp and can be
    // reached only through soundEventEvents(). fillEntries is handed over as a pointer and not run
    // here, so building the record fills no table. Designated initialisers must keep the order in
    // which GameModule declares its fields.
    return {.name = "guards", .rank = Rank::Guards, .events = {kGuardEvents, soundEventEvents()}, .roomCodes = {}, .fillEntries = fillEntries};
}

} // namespace game
