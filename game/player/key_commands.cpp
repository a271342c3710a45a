// The Player's key commands: fixed keys, each acting once on the step it is let go. Four are the
// player's own (Enter back to the editor, M the sound restart, Q the quick save, U the undo of the
// last Dedazirav link); the rest are debug keys that need the settings' debug switch, and all but
// H also debug_allowed; the numpad speed keys also need shift held.
//   U   relinks the device to its previous target (the back link too when that target still
//       exists and is not the circuit's box), refunds the link's cost, forgets the record
#include <array>
#include <iterator>
#include <utility>

#include "app/input/input_builtins.h"
#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/player/player.h"
#include "gml/globals.h"
#include "gml/steam_statistics.h"

namespace game {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

// Virtual key codes.
namespace key {
enum : int32_t
{
    Enter = 13,
    Shift = 16,
    B = 66,
    C = 67,
    F = 70,
    G = 71,
    H = 72,
    M = 77,
    P = 80,
    Q = 81,
    U = 85,
    NumpadPlus = 107,
    NumpadMinus = 109,
};
} // namespace key

constexpr char16_t kManualSave[] = u"Savegames\\Manual save.vmk";
// A quick save that could not be written says so, as the menu's save does; the manual save there
// stays as it was.
constexpr char16_t kNotSaved[] = u"Not saved";
constexpr double kNotSavedSteps = 120;
constexpr double kNotSavedPriority = 5;
constexpr char16_t kJumpedAchievement[] = u"Jumped";
constexpr double kFastRoomSpeed = 999;
constexpr double kNormalRoomSpeed = 60;

enum class Gate
{
    None,
    Playing,     // controls on, not in the editor
    UndoRecord,  // the undo record's device exists, debug_allowed
    DebugKeys,   // debug_keys_enabled alone
    Debug,       // debug_keys_enabled and debug_allowed
    DebugShift,  // both, and shift held
};

bool is(int32_t globalNumber, double value)
{
    return global(globalNumber).real() == value;
}

bool open(Gate gate)
{
    const bool debug = is(glb::debug_keys_enabled, 1) && is(glb::debug_allowed, 1);
    switch (gate) {
    case Gate::None:
        return true;
    case Gate::Playing:
        return is(glb::controls_locked, 0) && is(glb::editor_mode, 0);
    case Gate::UndoRecord:
        return gml::instance_exists(global(glb::link_undo_device).value()) && is(glb::debug_allowed, 1);
    case Gate::DebugKeys:
        return is(glb::debug_keys_enabled, 1);
    case Gate::Debug:
        return debug;
    case Gate::DebugShift:
        return debug && gml::keyboard_check(key::Shift);
    }
    return false;
}

void returnToEditor(Self self)
{
    entries().editor_return_from_play(self);
}

void restartSound(Self self)
{
    entries().sound_restart(self);
}

void quickSave(Self self)
{
    const Value saved = entries().game_state_save(self, Value::from_string(global(glb::save_root).text() + kManualSave));
    if (!saved.is_true())
        entries().message_box_show(Value::from_string(kNotSaved), Value::from_real(kNotSavedSteps),
                                   Value::from_real(kNotSavedPriority));
}

// A previous target that is the circuit's box, or that is gone, is no device to link back from.
void undoLink(Self)
{
    const Self device = global(glb::link_undo_device).instance();
    const Value previous = global(glb::link_undo_previous).value();
    if (!Value::compare_equal(previous, device[var::circuit_box].value()) && gml::instance_exists(previous))
        Var(previous).instance()[var::link_source] = device;
    device[var::link_target] = previous;
    global(glb::gadget_charge) += global(glb::link_undo_cost);
    entries().link_undo_forget();
}

void skipMission(Self self)
{
    entries().mission_skip(self);
}

void grantGadgets(Self)
{
    global(glb::dedazirav_owned) = 1;
    global(glb::darodire_owned) = 1;
    global(glb::gadget_charge) = 1;
    gml::steam_clear_achievement(Value::from_string(kJumpedAchievement));
}

void lockControls(Self)
{
    global(glb::controls_locked) = 1;
    gml::sound_play(sound(snd::GunShot));
}

void showOverlay(Self self)
{
    if (count(obj::DebugOverlay) == 0)
        gml::instance_create(self.real(builtin::x), self.real(builtin::y), gml::ObjectPointerTable[obj::DebugOverlay]);
}

void resetStatistics(Self)
{
    gml::steam_reset_all_stats_achievements();
}

void noiseAtMouse(Self)
{
    gml::instance_create(BuiltinGlobals::mouse_x.to_real(), BuiltinGlobals::mouse_y.to_real(),
                         gml::ObjectPointerTable[obj::SoundEvent]);
}

void fastSpeed(Self)
{
    BuiltinGlobals::room_speed.assign_real(kFastRoomSpeed);
}

void normalSpeed(Self)
{
    BuiltinGlobals::room_speed.assign_real(kNormalRoomSpeed);
}

struct KeyCommand
{
    int32_t key;
    Gate gate;
    void (*command)(Self self);
};

constexpr KeyCommand kKeyCommands[] = {
    {key::Enter, Gate::None, returnToEditor},
    {key::M, Gate::None, restartSound},
    {key::Q, Gate::Playing, quickSave},
    {key::U, Gate::UndoRecord, undoLink},
    {key::B, Gate::Debug, skipMission},
    {key::C, Gate::Debug, grantGadgets},
    {key::F, Gate::Debug, lockControls},
    {key::G, Gate::Debug, showOverlay},
    {key::H, Gate::DebugKeys, resetStatistics},
    {key::P, Gate::Debug, noiseAtMouse},
    {key::NumpadPlus, Gate::DebugShift, fastSpeed},
    {key::NumpadMinus, Gate::DebugShift, normalSpeed},
};

template <size_t Row> void player_key_released(Self self, Self)
{
    const KeyCommand& command = kKeyCommands[Row];
    if (open(command.gate))
        command.command(self);
}

template <size_t Row> constexpr ObjectEvent keyRow()
{
    return {obj::Player, EventType::KeyRelease, kKeyCommands[Row].key, event<player_key_released<Row>>};
}

template <size_t... Rows> constexpr auto keyRows(std::index_sequence<Rows...>)
{
    return std::array<ObjectEvent, sizeof...(Rows)>{keyRow<Rows>()...};
}

constexpr auto kKeyEvents = keyRows(std::make_index_sequence<std::size(kKeyCommands)>());

} // namespace

ObjectEventList playerKeyEvents()
{
    return kKeyEvents;
}

} // namespace game
