// The Player's timed saves and its stairwell exit.
//   alarm 6   every 300 steps (first 10 after creation); the step's end then saves: the level's
//             start once, outside the editor's levels, as "Restart.vmk" and "Latest.vmk"; a
//             numbered autosave unless the controls are off, a police sniper is about, the
//             police countdown runs or the editor shows the level. Nothing while the Player is
//             down, dead, in a struggle or seen by a guard (the next pass saves), nor after a
//             quit ended the game
//   alarm 7   every 30 steps, only while replay_recording is 1: with the counter file the next
//             snapshot "Replay\Save<n>" is written and counted; without it the next one is loaded
//             (each loaded snapshot carries its own number)
//   alarm 8   autosave_age counts seconds
//   alarm 11  out of the stairwell at the exit place; unless the controls are off the exit door
//             plays, which shows the player again, and guards see the player again
#include "app/objects/instance_builtins.h"
#include "app/save/game_save.h"
#include "game/player/player.h"
#include "gml/arithmetic.h"
#include "gml/crt.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"
#include "gml/string_builtins.h"

namespace game {
namespace {

constexpr char16_t kRestartSave[] = u"Savegames\\Restart.vmk";
constexpr char16_t kLatestSave[] = u"Savegames\\Latest.vmk";
constexpr char16_t kReplayCount[] = u"Replay\\SaveCount.vmn";
constexpr char16_t kReplaySnapshot[] = u"Replay\\Save";
constexpr int32_t kSnapshotSteps = 30;
constexpr int32_t kPoliceCountdownAlarm = 1;
constexpr double kAlarmOff = -1;
constexpr double kExitDoorImageSpeed = 0.3;

bool policeAbout()
{
    return count(obj::PoliceSniper) > 0 || first(obj::MessageBox).alarm(kPoliceCountdownAlarm).real() != kAlarmOff;
}

// A save must never hold a Player that a shot, a door or the Tackler has down (loading it would
// bring back the death or the lost struggle): the body of a knock-down or a death, the door's
// knock-down and getting up, the Tackler's struggle and the recovery after it; nor one a guard
// sees, its gun cocked or not yet drawn: loaded, the guard draws and fires before he can get away.
bool playerHeld()
{
    if (count(obj::PlayerBody) > 0 || entries().guards_see_player())
        return true;
    for (const char16_t* held : {state::Unconscious, state::PickingSelfUp, state::Tackled, state::Struggling,
                                 state::RamsdenRecovery})
        if (global(glb::player_state).text() == held)
            return true;
    return false;
}

double autosaveSteps(Self self)
{
    return self.real(var::autosave_interval) / global(glb::step_time).real();
}

void player_autosave_alarm(Self self, Self)
{
    self.alarm(player_alarm::Autosave) = autosaveSteps(self);
}

// Alarm 6 runs in the Player's begin step, before the alarms of the instances after it: a guard's
// shot can come later in the same step. So the saves wait for the step's end, when the step has
// happened whole; the alarm, just re-armed, still holds its full count then (alarms count down
// only in begin steps). A pause holds the alarm at that count, so the pass after it saves too; but
// not once a quit has asked the game to end in this step: the quit wrote its own autosave.
void player_autosave_end_step(Self self, Self)
{
    if (self.alarm(player_alarm::Autosave).integer() != gml::truncateToInt(autosaveSteps(self)) || playerHeld() ||
        gml::BuiltinGlobals::game_end_request.to_int() != 0)
        return;
    const bool editing = global(glb::editor_mode).real() != 0;
    if (self.real(var::restart_saved) == 0 && !editing) {
        self[var::restart_saved] = 1;
        entries().game_state_save(self, Value::from_string(kRestartSave));
        entries().game_state_save(self, Value::from_string(kLatestSave));
    }
    if (global(glb::controls_locked).real() == 0 && !policeAbout() && !editing)
        entries().autosave_numbered(self);
}

std::u16string snapshotName(double number)
{
    return kReplaySnapshot + gml::string(Value::from_real(number)).as_string();
}

// The counter is written whole beside the old one and renamed over it: a write cut short keeps
// the old count. File values are not copied: the open file is held here, its variable keeps a note.
void writeCount(Self self)
{
    const Value file = gml::file_text_open_replacing(kReplayCount);
    self[var::replay_count_file] = file;
    gml::file_text_write_string(file, gml::string(global(glb::replay_save_count).value()).as_string());
    gml::file_text_close_replacing(file, kReplayCount, "The replay snapshot counter");
}

void player_replay_snapshot_alarm(Self self, Self)
{
    self.alarm(player_alarm::ReplaySnapshot) = kSnapshotSteps;
    if (global(glb::replay_recording).real() != 1)
        return;
    Var counter = global(glb::replay_save_count);
    if (gml::file_exists(kReplayCount)) {
        const Value file = gml::file_text_open_read(kReplayCount);
        self[var::replay_count_file] = file;
        counter = gml::file_text_read_string(file);
        counter = gml::real(counter.value()) + 1;
        gml::game_save(snapshotName(counter.real()));
        gml::file_text_close(file);
        writeCount(self);
    } else {
        gml::game_load(snapshotName(counter.real() + 1));
    }
}

void player_seconds_alarm(Self self, Self)
{
    self[var::autosave_age] += 1;
    self.alarm(player_alarm::Seconds) = gml::BuiltinGlobals::room_speed.to_int();
}

void player_stairwell_exit_alarm(Self self, Self)
{
    self[builtin::x] = self[var::stair_exit_x];
    self[builtin::y] = self[var::stair_exit_y];
    if (global(glb::controls_locked).real() == 1)
        return;
    const Self door = Self::of(gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                                                    gml::ObjectPointerTable[obj::StairwellArrival]));
    self[var::stair_exit_effect] = door;
    door[builtin::sprite_index] = self[var::spr_stair_exit];
    door[var::effect_owner] = self.id();
    door[builtin::image_speed] = kExitDoorImageSpeed;
    global(glb::player_present) = 1;
}

constexpr ObjectEvent kSaveAlarmEvents[] = {
    {obj::Player, EventType::Alarm, player_alarm::Autosave, event<player_autosave_alarm>},
    {obj::Player, EventType::Step, EventSub::EndStep, event<player_autosave_end_step>},
    {obj::Player, EventType::Alarm, player_alarm::ReplaySnapshot, event<player_replay_snapshot_alarm>},
    {obj::Player, EventType::Alarm, player_alarm::Seconds, event<player_seconds_alarm>},
    {obj::Player, EventType::Alarm, player_alarm::StairwellExit, event<player_stairwell_exit_alarm>},
};

} // namespace

ObjectEventList playerSaveAlarmEvents()
{
    return kSaveAlarmEvents;
}

} // namespace game
