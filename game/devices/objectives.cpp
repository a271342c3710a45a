// A mission level's objectives: the terminals the player must hack, the optional laptop, the
// document the player reads, and the level exit that lets the player leave once the main
// objectives are done.
//   ObjectiveTerminal   72 and its kinds 535 and 594, each with its own unhacked, hacked and
//                       symbol pictures; hacked exactly while it shows the hacked one. Used: leaves
//                       the Dedazirav view (sound 62); unhacked, the Player freezes at it in the
//                       hacking animation (0.3 a step) for image_number / 0.3 - 1 steps, held on
//                       its last frame, sound 15 once past frame 9. Alarm 1: hacked, the Player
//                       back, and the main objectives complete when no terminal is unhacked
//                       (420 steps of "Main objectives complete. ...")
//   ObjectiveLaptop     used: completed at once, or with an e-mail the pause menu shows it and
//                       completes it when closed; counted once in MissionResults' laptops;
//                       alarm 1 (room_speed x 0.4 after completion) shows it hacked
//   ReadableDocument    used within 20 pixels: starts the SceneConversation; while it exists the
//                       Player is held "Reading" with no actions
//   LevelExit           215 and 74: a marker in play; with the Player less than 200 pixels left
//                       of it, recounts the main objectives (terminals, the item to retrieve,
//                       the boss unattacked; an AnimatedProp decides alone), holds the Player
//                       20 pixels short of the exit line while they are not done (moved back
//                       no further than a solid, the room's left side or his min_x lets him), else
//                       lets it leave (moving past the line, or wholly past it while "None");
//                       nothing while the level is edited. A loaded game's exits the room places
//                       stand where the room has them
#include <algorithm>

#include "app/builtins.h"
#include "app/rooms/room_manager.h"
#include "assets/asset_records.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "gml/globals.h"

namespace game {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

// A terminal keeps its two pictures where a light keeps its on and off pictures.
constexpr int32_t kUnhackedSprite = var::sprite_on;
constexpr int32_t kHackedSprite = var::sprite_off;
constexpr int32_t kEmptyAlarm = 0;
constexpr int32_t kFinishAlarm = 1;
constexpr double kAlarmOff = -1;
constexpr double kHotspotRaise = 3;
constexpr double kHackImageSpeed = 0.3;
constexpr double kHackOffsetX = -1;
constexpr double kHackOffsetY = 6;
constexpr double kHackSoundFrame = 9;
constexpr double kFacingRight = 1;
constexpr double kDoneSteps = 420;
constexpr double kNotDoneSteps = 120;
constexpr double kObjectiveMessageKind = 5;
constexpr double kLaptopImageSpeed = 0.2;
constexpr double kLaptopFinishSeconds = 0.4;
constexpr double kReadReach = 20;
constexpr double kExitReach = 200;
constexpr double kExitHold = 20;

constexpr char16_t kHackPrompt[] = u": Hack";
constexpr char16_t kReadPrompt[] = u": Read";
constexpr char16_t kTerminalDescription[] = u"This is your objective: a secure terminal with sensitive information.";
constexpr char16_t kTerminalDone[] = u"You've got what you need from this terminal.";
constexpr char16_t kObjectivesDone[] = u"Main objectives complete. Head to the subway on the right when you're ready.";
constexpr char16_t kObjectivesNotDone[] = u"Main objectives not complete.";
constexpr char16_t kLaptopDescription[] = u"This is an optional objective: a laptop with private data you can steal.";
constexpr char16_t kDocumentDescription[] = u"A shipping receipt for a pair of Rorurirovaziv.";
constexpr char16_t kReading[] = u"Reading";
constexpr char16_t kExitDescription[] = u"The subway - head over here when you're done with the level.";
constexpr char16_t kNoState[] = u"None";

struct TerminalKind
{
    int32_t object;
    int32_t unhacked, hacked, symbol;
};

constexpr TerminalKind kTerminalKinds[] = {
    {obj::ObjectiveTerminal, spr::Sprite61, spr::Sprite62, spr::Sprite227},
    {obj::ObjectiveTerminal535, spr::Sprite626, spr::Sprite627, spr::Sprite628},
    {obj::ObjectiveTerminal594, spr::Sprite697, spr::Sprite698, spr::Sprite703},
};

// A descendant with no row of its own runs the terminal's create unchanged.
const TerminalKind& terminalKind(int32_t object)
{
    for (const TerminalKind& kind : kTerminalKinds)
        if (kind.object == object)
            return kind;
    return kTerminalKinds[0];
}

std::u16string usePrompt(const char16_t* action)
{
    return gml::keyboard_key_name(global(glb::key_up).integer()) + action;
}

bool showing(Self self, int32_t picture)
{
    return equal(self[builtin::sprite_index].value(), self[picture].value());
}

void showMessage(const char16_t* text, double steps)
{
    entries().message_box_show(Value::from_cstring(text), Value::from_real(steps),
                               Value::from_real(kObjectiveMessageKind));
}

void describe(Self self, const char16_t* text)
{
    bbox_remember(self);
    description_hotspot_create(self, Value::from_cstring(text));
}

// Clears the main objectives when any terminal is still unhacked.
void unhacked_terminals_count(Self self)
{
    self[var::loop_i] = 0;
    while (self.real(var::loop_i) < count(obj::ObjectiveTerminal)) {
        self[var::found_terminal] = nth(obj::ObjectiveTerminal, self.integer(var::loop_i));
        if (showing(self[var::found_terminal].instance(), kUnhackedSprite))
            global(glb::main_objectives_complete) = 0;
        self[var::loop_i] += 1;
    }
}

void terminal_create(Self self)
{
    self[var::activate_request] = 0;
    self[var::objective_reached] = 0;
    bbox_remember(self);
    self[var::remembered_bbox_bottom] = self.real(builtin::bbox_bottom) - kHotspotRaise;
    description_hotspot_create(self, Value::from_cstring(kTerminalDescription));
    self[var::hack_sound_played] = 0;
    const TerminalKind& kind = terminalKind(self.object());
    self[kUnhackedSprite] = sprite(kind.unhacked);
    self[kHackedSprite] = sprite(kind.hacked);
    self[var::terminal_symbol] = sprite(kind.symbol);
    self[var::objective_pointer] = Value::none();
}

// The Player who used the terminal freezes at it in the hacking animation until alarm 1.
void hack_start(Self self)
{
    const Self player = first(obj::Player);
    // Only the Player's use starts a hack; without one its length would be 0 / 0.
    if (!player)
        return;
    const double x = self.real(builtin::x) + kHackOffsetX;
    const double y = self.real(builtin::y) + kHackOffsetY;
    with(obj::Player, [](Self each) {
        each[builtin::sprite_index] = sprite(spr::LaptopHacking);
        each[builtin::image_speed] = kHackImageSpeed;
        each[builtin::image_index] = 0;
    });
    self.alarm(kFinishAlarm) = player.real(builtin::image_number) / player.real(builtin::image_speed) - 1;
    with(obj::Player, [x, y](Self each) {
        each[builtin::speed] = 0;
        each[var::facing] = kFacingRight;
        each[builtin::gravity] = 0;
        each[builtin::x] = x;
        each[builtin::y] = y;
    });
    global(glb::player_can_move) = 0;
    global(glb::player_can_act) = 0;
}

void terminal_step(Self self)
{
    objective_pointer_update(self);
    if (showing(self, kHackedSprite)) {
        self[var::hotspot].instance()[var::description_text] = kTerminalDone;
        interaction_target_claim(self, u"");
    } else {
        interaction_target_claim(self, usePrompt(kHackPrompt));
    }
    if (self.real(var::activate_request) == 1) {
        self[var::activate_request] = 0;
        if (dedazirav_view_on()) {
            setViewMode(view_look::Normal);
            gml::sound_play(sound(snd::DedaziravLeave));
        }
        if (showing(self, kUnhackedSprite))
            hack_start(self);
    }
    const Self player = first(obj::Player);
    const bool hacking = player.integer(builtin::sprite_index) == spr::LaptopHacking;
    const double lastFrame = player.real(builtin::image_number) - 1;
    if (hacking && player.real(builtin::image_index) >= lastFrame)
        with(obj::Player, [lastFrame](Self each) {
            each[builtin::image_index] = lastFrame;
            each[builtin::image_speed] = 0;
        });
    if (hacking && player.real(builtin::image_index) > kHackSoundFrame && self.real(var::hack_sound_played) == 0 &&
        self.alarm(kFinishAlarm).real() > kAlarmOff) {
        gml::sound_play(sound(snd::TerminalBeep));
        self[var::hack_sound_played] = 1;
    }
}

void terminal_hacked_alarm(Self self)
{
    self[builtin::sprite_index] = self[kHackedSprite];
    with(obj::Player, [](Self each) {
        each[builtin::sprite_index] = sprite(spr::PlayerStand);
        each[builtin::image_speed] = 0;
    });
    global(glb::player_can_move) = 1;
    global(glb::player_can_act) = 1;
    global(glb::main_objectives_complete) = 1;
    unhacked_terminals_count(self);
    if (global(glb::main_objectives_complete).real() == 1)
        showMessage(kObjectivesDone, kDoneSteps);
}

void terminal_draw(Self self)
{
    if (showing(self, kUnhackedSprite)) {
        draw_self_dedazirav_sprite(self, self[var::terminal_symbol].value());
        objective_highlight_draw(self, self.handle());
    } else {
        draw_self_dedazirav_tint(self);
    }
}

void laptop_create(Self self)
{
    self[builtin::image_speed] = kLaptopImageSpeed;
    describe(self, kLaptopDescription);
    self[var::activate_request] = 0;
    self[var::laptop_counted] = 0;
    self[var::laptop_email] = u"";
}

void laptop_step(Self self, Self other)
{
    if (self.integer(builtin::sprite_index) == spr::LaptopNotHacked && self.alarm(kFinishAlarm).real() == kAlarmOff) {
        interaction_target_claim(self, usePrompt(kHackPrompt));
        if (self.real(var::activate_request) == 1) {
            self[var::activate_request] = 0;
            if (equal(self[var::laptop_email].value(), Value::from_cstring(u""))) {
                laptop_objective_complete();
            } else {
                setEach(obj::MenuController, var::laptop_email, self[var::laptop_email].value());
                entries().game_pause(self, other);
            }
        }
    } else {
        interaction_target_claim(self, u"");
    }
    if (self.real(var::laptop_counted) == 0) {
        with(obj::MissionResults, [](Self results) { results[var::laptop_count] += 1; });
        self[var::laptop_counted] = 1;
    }
    if (self.integer(builtin::sprite_index) == spr::Sprite373)
        self[var::hotspot].instance()[var::description_text] = u"";
}

void laptop_finished_alarm(Self self)
{
    self[builtin::sprite_index] = sprite(spr::Sprite373);
    setEach(obj::MenuController, var::laptop_email, Value::from_cstring(u""));
}

void laptop_draw(Self self)
{
    draw_self_dedazirav_sprite(self, sprite(spr::Sprite234));
}

void document_create(Self self)
{
    describe(self, kDocumentDescription);
    self[var::offers_read] = 1;
    self[var::activate_request] = 0;
    self[var::document_done] = 0;
}

void document_step(Self self)
{
    if (self.real(var::offers_read) == 1) {
        interaction_target_claim(self, usePrompt(kReadPrompt));
        if (self.real(var::activate_request) == 1) {
            const Self player = first(obj::Player);
            if (gml::point_distance(self.real(builtin::x), self.real(builtin::y), player.real(builtin::x),
                                    player.real(builtin::y)) < kReadReach) {
                with(obj::Player, [](Self each) { each[var::interaction_target] = Value::none(); });
                setEach(obj::SceneConversation644, var::conversation_start, Value::from_int(1));
            }
            self[var::activate_request] = 0;
        }
    }
    if (self.real(var::document_done) == 0) {
        global(glb::player_can_act) = 0;
        global(glb::player_state) = kReading;
    }
}

void document_draw(Self self)
{
    draw_self_dedazirav_sprite(self, sprite(spr::Sprite760));
}

void level_exit_create(Self self)
{
    if (global(glb::editor_mode).real() != 1)
        gml::instance_create(self.real(builtin::x), self.real(builtin::y), object(obj::LevelExitMarker).as_object());
}

// The main objectives as the exit reads them; an AnimatedProp decides alone.
void main_objectives_recount(Self self)
{
    Var complete = global(glb::main_objectives_complete);
    complete = 1;
    unhacked_terminals_count(self);
    if (count(obj::MainObjectiveMarker) > 0)
        complete = 0;
    if (count(obj::BossCharacter) > 0 && first(obj::BossCharacter).real(var::boss_attacked) == 0)
        complete = 0;
    if (count(obj::AnimatedProp) > 0) {
        complete = 0;
        if (first(obj::AnimatedProp).integer(builtin::sprite_index) != spr::Sprite546)
            complete = 1;
    }
}

} // namespace

// The Player leaves by the exit; a lent gadget's visit ends in the hub.
void level_leave(Self self)
{
    const Self player = first(obj::Player);
    const bool lent = player.real(var::trial_run) == 1;
    if (lent || BuiltinGlobals::room.to_int() == rm::Editor)
        entries().player_equipment_to_globals(self);
    if (lent) {
        global(glb::returned_from_trial) = 1;
        setEach(obj::MenuController, var::next_room, room(rm::Hub));
    }
    setEach(obj::Player, var::trial_run, Value::from_int(0));
    entries().mission_complete_leave(self);
}

namespace {

// The hold moves the Player back to the line a pixel at a time and stops short of a solid: set
// there at once, a Player falling by a floor's or a wall's end was put into it, and sank. It moves
// him left only, so of the room's edges only its left side lies in the way: an exit's line may lie
// left of the room (an editor's level), and he is held no further left than where his box meets
// that side or his bounds' min_x, which the bounds pass keeps him to. So the hold never takes him
// out of the room, and its walk costs no more tests than the room is wide.
void holdBack(Self player, double to)
{
    const double x = player.real(builtin::x), y = player.real(builtin::y);
    const double leftSide = x - player.real(builtin::bbox_left);
    const double stop = std::max({to, player.real(var::min_x), leftSide});
    double at = x;
    while (at > stop &&
           !gml::place_meeting(player.handle(), std::max(stop, at - 1), y, object(obj::SolidParent)))
        at = std::max(stop, at - 1);
    player[builtin::x] = at;
}

// The editor's hidden Player stands at the room's corner: an exit held or dropped left of him
// would find the objectives done and end the editor as a mission.
void level_exit_step(Self self)
{
    if (global(glb::controls_locked).real() == 1 || global(glb::editor_mode).real() == 1)
        return;
    const Self player = first(obj::Player);
    if (self.real(builtin::x) - player.real(builtin::x) < kExitReach) {
        main_objectives_recount(self);
        const bool complete = global(glb::main_objectives_complete).real() != 0;
        if (!complete)
            showMessage(kObjectivesNotDone, kNotDoneSteps);
        const double line = BuiltinGlobals::room.to_int() == rm::Editor ? self.real(builtin::bbox_right)
                                                                         : BuiltinGlobals::room_width.to_real();
        if (player.real(builtin::x) > line - kExitHold) {
            if (!complete) {
                with(obj::Player, [line](Self each) {
                    holdBack(each, line - kExitHold);
                    each[builtin::hspeed] = 0;
                    each[var::wanted_hspeed] = 0;
                });
            } else if (global(glb::player_state).text() != kNoState || player.real(builtin::bbox_left) > line) {
                level_leave(self);
            }
        }
    }
    description_step_noop(self, Value::from_cstring(kExitDescription), Value::none());
}

} // namespace

// A save keeps the room's exits where they stood when it was made, and the game's rooms have moved
// some since (an exit stands where the Player it holds stands on the floor): loaded, a save of an
// older build would hold the Player at the old exit and draw him down stairs that are no longer
// there. Each exit the room places (its id and object) goes back where the room has it, with the
// marker its creation left at its place.
void level_exits_as_placed()
{
    const RoomRecord* record = shell::RoomManager::GetRecord(BuiltinGlobals::room.to_int());
    if (!record)
        return;
    for (const RoomPlacedInstance& placed : record->instances) {
        if (placed.object != obj::LevelExit && placed.object != obj::LevelExit215)
            continue;
        const Self exit = Self::of(Value::from_int(placed.id));
        if (!exit || exit.object() != placed.object)
            continue;
        const double x = exit.real(builtin::x), y = exit.real(builtin::y);
        with(obj::LevelExitMarker, [&](Self marker) {
            if (marker.real(builtin::x) == x && marker.real(builtin::y) == y) {
                marker[builtin::x] = placed.x;
                marker[builtin::y] = placed.y;
            }
        });
        exit[builtin::x] = placed.x;
        exit[builtin::y] = placed.y;
    }
}

namespace {

constexpr ObjectEvent kObjectiveEvents[] = {
    {obj::ObjectiveTerminal, EventType::Create, 0, event<terminal_create>},
    {obj::ObjectiveTerminal, EventType::Step, EventSub::NormalStep, event<terminal_step>},
    {obj::ObjectiveTerminal, EventType::Alarm, kEmptyAlarm, event<no_action>},
    {obj::ObjectiveTerminal, EventType::Alarm, kFinishAlarm, event<terminal_hacked_alarm>},
    {obj::ObjectiveTerminal, EventType::Draw, 0, event<terminal_draw>},
    {obj::ObjectiveLaptop, EventType::Create, 0, event<laptop_create>},
    {obj::ObjectiveLaptop, EventType::Step, EventSub::NormalStep, event<laptop_step>},
    {obj::ObjectiveLaptop, EventType::Alarm, kFinishAlarm, event<laptop_finished_alarm>},
    {obj::ObjectiveLaptop, EventType::Draw, 0, event<laptop_draw>},
    {obj::ReadableDocument, EventType::Create, 0, event<document_create>},
    {obj::ReadableDocument, EventType::Step, EventSub::NormalStep, event<document_step>},
    {obj::ReadableDocument, EventType::Draw, 0, event<document_draw>},
    {obj::LevelExit, EventType::Create, 0, event<level_exit_create>},
    {obj::LevelExit, EventType::Step, EventSub::NormalStep, event<level_exit_step>},
    {obj::LevelExit215, EventType::Create, 0, event<level_exit_create>},
    {obj::LevelExit215, EventType::Step, EventSub::NormalStep, event<level_exit_step>},
};

} // namespace

void laptop_objective_complete()
{
    if (count(obj::ObjectiveLaptop) > 0)
        first(obj::ObjectiveLaptop).alarm(kFinishAlarm) = BuiltinGlobals::room_speed.to_real() * kLaptopFinishSeconds;
    gml::sound_play(sound(snd::Sound79));
    if (count(obj::MissionResults) > 0)
        with(obj::MissionResults, [](Self results) { results[var::laptops_hacked] += 1; });
}

ObjectEventList objectiveEvents()
{
    return kObjectiveEvents;
}

} // namespace game
