// The scenario probe: placed first in the game's test levels, it stands in for the boot room and
// drives and reads a level by a table per test room. At given frames of the room it sets a
// global or a variable of the n-th instance of an object, creates an instance or calls a
// script, and logs what it reads as "PROBE <frame> <object>[<n>] <name>=<value> ..." (values as
// `string` gives them), instance counts and place_meeting checks. Expected lines live beside the
// level's data (data/<area>/expected/) and are matched in order among debug.log's lines.
#include <array>
#include <initializer_list>
#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <utility>

#include "app/application.h"
#include "app/input/window_builtins.h"
#include "app/objects/instance_builtins.h"
#include "app/save/game_save.h"
#include "app/sound/sound_builtins.h"
#include "engine/core/log.h"
#include "engine/platform/steam/steam_stand_in.h"
#include "game/demo/demo_module.h"
#include "game/demo/demo_trace.h"
#include "game/devices/devices.h"
#include "game/frontend/frontend.h"
#include "game/guards/guards.h"
#include "game/player/player.h"
#include "game/tables/game.h"
#include "gml/crt.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"
#include "gml/steam_statistics.h"
#include "gml/string_builtins.h"
#include "gml/value_builtins.h"

namespace demo {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

using game::Self;
using game::Value;
using game::Var;
namespace builtin = gml::builtin;

// What a probe line names: an instance variable (built-in or the game's) or an element of one, a
// global, or an element of a built-in global array (element -1: the variable itself).
enum class Builtin
{
    ViewX,
    ViewY,
    BackgroundX,
    BackgroundY,
    CursorSprite
};

struct Field
{
    enum class Scope
    {
        Instance,
        Global,
        BuiltinGlobal
    };
    const char* name;
    Scope scope;
    int32_t index;
    int32_t element = -1;
};

constexpr Field instanceField(const char* name, int32_t variable, int32_t element = -1)
{
    return {name, Field::Scope::Instance, variable, element};
}

constexpr Field globalField(const char* name, int32_t global)
{
    return {name, Field::Scope::Global, global};
}

constexpr Field builtinField(const char* name, Builtin which, int32_t element = -1)
{
    return {name, Field::Scope::BuiltinGlobal, int32_t(which), element};
}

const Value& builtinGlobal(int32_t which)
{
    switch (Builtin(which)) {
    case Builtin::ViewX:
        return BuiltinGlobals::view_xview;
    case Builtin::ViewY:
        return BuiltinGlobals::view_yview;
    case Builtin::BackgroundX:
        return BuiltinGlobals::background_x;
    case Builtin::BackgroundY:
        return BuiltinGlobals::background_y;
    case Builtin::CursorSprite:
        break;
    }
    return BuiltinGlobals::cursor_sprite;
}

// As `string` gives it; a resource (sprite, sound, room ...) as its index, as the game's numbers
// name them.
std::string text(const Value& value)
{
    switch (value.type()) {
    case game::GMLVarKind::Object:
    case game::GMLVarKind::Sprite:
    case game::GMLVarKind::Background:
    case game::GMLVarKind::Room:
    case game::GMLVarKind::Sound:
    case game::GMLVarKind::Font:
        return std::to_string(value.to_int());
    default:
        break;
    }
    const std::u16string wide = gml::string(value).as_string();
    return std::string(wide.begin(), wide.end());
}

Var read(const Field& field, Self instance)
{
    switch (field.scope) {
    case Field::Scope::Instance:
        return field.element < 0 ? instance[field.index] : instance[field.index][uint32_t(field.element)];
    case Field::Scope::Global:
        return game::global(field.index);
    case Field::Scope::BuiltinGlobal:
        break;
    }
    const Var whole(builtinGlobal(field.index));
    return field.element < 0 ? whole : whole[uint32_t(field.element)];
}

// The n-th instance of an object, or the globals (object -1).
struct Target
{
    const char* name;
    int32_t object;
    int32_t n = 0;
};

constexpr Target kGlobals{"global", -1};

enum class Op
{
    Log,    // the fields of the target
    Count,  // the target object's instance_number
    Meets,  // place_meeting(x + value, y + other, object) of the target instance
    Set,    // the first field of the target := value
    Create, // an instance of the target object at (value, other)
    Call,   // a script run by the target instance
};

// One thing the probe does in the frames from..to of its room (to 0: frame from alone), every
// every-th frame counted from `from`.
struct Row
{
    int from;
    int to;
    int every;
    Op op;
    Target target;
    std::span<const Field> fields = {};
    double value = 0;
    double other = 0;
    int32_t object = -1;
    void (*script)(Self instance) = nullptr;
};

std::string head(const Target& target)
{
    std::string line = "PROBE " + std::to_string(roomFrame()) + " " + target.name;
    if (target.object >= 0)
        line += "[" + std::to_string(target.n) + "]";
    return line;
}

void logText(const std::string& line)
{
    Vudad::printMessage(Vudad::MessageTrace, "%s\n", line.c_str());
}

void act(const Row& row, Self instance);

// What the probe writes or makes is placed by its hand: a watch over the run (-watch=1) takes
// whatever it moved as placed there, not carried there by play.
void run(const Row& row)
{
    const Self instance = row.target.object >= 0 ? game::nth(row.target.object, row.target.n) : Self();
    const shell::Application* application = shell::Application::GetInstance();
    shell::IStepCheck* check =
        application && (row.op == Op::Set || row.op == Op::Call) ? application->GetStepCheck() : nullptr;
    if (check)
        check->placingBegins();
    act(row, instance);
    if (check)
        check->placingEnds();
}

void act(const Row& row, Self instance)
{
    switch (row.op) {
    case Op::Log: {
        std::string line = head(row.target);
        for (const Field& field : row.fields)
            line += std::string(" ") + field.name + "=" + text(read(field, instance).value());
        logText(line);
        break;
    }
    case Op::Count:
        logText("PROBE " + std::to_string(roomFrame()) + " " + row.target.name +
                " instance_number=" + std::to_string(game::count(row.target.object)));
        break;
    case Op::Meets: {
        const bool meets = gml::place_meeting(instance.handle(), instance.real(builtin::x) + row.value,
                                              instance.real(builtin::y) + row.other, game::object(row.object));
        logText(head(row.target) + " place_meeting(x+" + text(Value::from_real(row.value)) + ",y+" +
                text(Value::from_real(row.other)) + ")=" + std::to_string(int(meets)));
        break;
    }
    case Op::Set:
        read(row.fields.front(), instance) = row.value;
        break;
    case Op::Create:
        gml::instance_create(row.value, row.other, gml::ObjectPointerTable[row.target.object]);
        break;
    case Op::Call:
        row.script(instance);
        break;
    }
}

bool due(const Row& row, int frame)
{
    const int last = row.to == 0 ? row.from : row.to;
    return frame >= row.from && frame <= last && (frame - row.from) % row.every == 0;
}

// Room P1: the Player placed 200 pixels above the floor stands on it from the first frame and
// stays; the objects its create makes; at frame 30 it is put at x 1000, and the camera follows it
// to the room's right edge, the parallax layers following the camera. At frame 50 a sound, for
// the sound log.
constexpr Target kPlayer{"Player", obj::Player};
constexpr Field kPlayerFields[] = {globalField("player_state", glb::player_state),
                                   instanceField("hspeed", builtin::hspeed),
                                   instanceField("bbox_bottom", builtin::bbox_bottom)};
constexpr Field kPlayerX[] = {instanceField("x", builtin::x)};
constexpr Field kCursor[] = {builtinField("cursor_sprite", Builtin::CursorSprite)};
constexpr Field kCamera[] = {builtinField("view_xview[0]", Builtin::ViewX, 0),
                             builtinField("background_x[0]", Builtin::BackgroundX, 0),
                             builtinField("background_x[1]", Builtin::BackgroundX, 1),
                             builtinField("background_x[2]", Builtin::BackgroundX, 2),
                             builtinField("background_x[3]", Builtin::BackgroundX, 3)};
void playLanding(Self)
{
    gml::sound_play(game::sound(snd::Landing));
}

constexpr Row kRoomP1[] = {
    {1, 120, 1, Op::Log, kPlayer, kPlayerFields},
    {1, 0, 1, Op::Meets, kPlayer, {}, 0, 1, obj::SolidParent},
    {1, 0, 1, Op::Meets, kPlayer, {}, 0, 0, obj::SolidParent},
    {29, 31, 1, Op::Log, kPlayer, kPlayerX},
    {1, 0, 1, Op::Count, {"DebugOverlay", obj::DebugOverlay}},
    {1, 0, 1, Op::Count, {"MissionResults", obj::MissionResults}},
    {1, 0, 1, Op::Count, {"MessageBox", obj::MessageBox}},
    {1, 0, 1, Op::Count, {"DrawHelper", obj::DrawHelper}},
    {1, 0, 1, Op::Count, {"MenuController", obj::MenuController}},
    {1, 0, 1, Op::Count, {"CircuitBox", obj::CircuitBox}},
    {1, 0, 1, Op::Log, kGlobals, kCursor},
    {1, 40, 1, Op::Log, kGlobals, kCamera},
    {30, 0, 1, Op::Set, kPlayer, kPlayerX, 1000},
    {50, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, playLanding},
};

// Room P3: the Player runs along the top of a floating block, climbs down its right face, along
// its underside, up its left face and back onto its top, driven by the keys of the room's input
// log. Every frame: its place, state, sprite and speeds, and the camera; at the end the number of
// frames on which it overlapped a solid.
constexpr int kP3Frames = 520;
constexpr Field kPlayerPose[] = {instanceField("x", builtin::x), instanceField("y", builtin::y),
                                 globalField("player_state", glb::player_state),
                                 instanceField("sprite_index", builtin::sprite_index)};
constexpr Field kPlayerSpeeds[] = {instanceField("hspeed", builtin::hspeed), instanceField("vspeed", builtin::vspeed)};
constexpr Field kView[] = {builtinField("view_xview[0]", Builtin::ViewX, 0),
                           builtinField("view_yview[0]", Builtin::ViewY, 0)};

// The frames on which the Player overlapped a solid, and the frames looked at: the probe's own
// bookkeeping, not the game's state.
int g_overlapFrames = 0;
int g_framesLooked = 0;
int g_lastFrameLooked = 0;

void countOverlap(Self player)
{
    // The screenshot's frame runs its probe twice; it counts once.
    if (std::exchange(g_lastFrameLooked, roomFrame()) == roomFrame())
        return;
    ++g_framesLooked;
    if (gml::place_meeting(player.handle(), player.real(builtin::x), player.real(builtin::y),
                           game::object(obj::SolidParent)))
        ++g_overlapFrames;
}

void logOverlaps(Self)
{
    logText(head(kPlayer) + " frames=" + std::to_string(g_framesLooked) +
            " overlapping_solid=" + std::to_string(g_overlapFrames));
}

constexpr Row kRoomP3[] = {
    {1, kP3Frames, 1, Op::Log, kPlayer, kPlayerPose},
    {1, kP3Frames, 1, Op::Log, kPlayer, kPlayerSpeeds},
    {1, kP3Frames, 1, Op::Call, kPlayer, {}, 0, 0, -1, countOverlap},
    {kP3Frames, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, logOverlaps},
    {1, kP3Frames, 1, Op::Log, kGlobals, kView},
};

// Room P6: stairwell A on the floor linked to B on the floor above, a locked door, open floor.
// What the level's set-up would give (the normal view, the door burst, noise makers at 0.25 of a
// full charge, a gun, the save root ".\"), then, driven by the room's input log: aiming with
// shift and walking while aiming, a noise maker placed with S, the passage from A to B with W,
// the door burst open with D; the level-start saves and the numbered autosaves; quick saves with
// Q, one refused for a save root outside the working folder, one while F has locked the controls;
// the numbered autosaves held while the controls are off and while a police countdown runs.
constexpr char16_t kSaveRoot[] = u".\\";
constexpr char16_t kOutsideSaveRoot[] = u"..\\";
constexpr char16_t kSavegames[] = u"Savegames\\";
constexpr char16_t kManualSave[] = u"Savegames\\Manual save.vmk";
constexpr const char* kSaveMarkers[] = {"__VELLMARK__182__SAVE__BEGIN__", "__VELLMARK__182__SAVE__END__"};
constexpr int kNumberedSavesLooked = 8;
constexpr int32_t kStairwellBId = 107051;
constexpr int32_t kCountdownSteps = 1000;

constexpr Field kPlayerPoseP6[] = {instanceField("x", builtin::x),
                                   instanceField("bbox_bottom", builtin::bbox_bottom),
                                   instanceField("sprite_index", builtin::sprite_index),
                                   instanceField("visible", builtin::visible),
                                   instanceField("hspeed", builtin::hspeed),
                                   globalField("player_state", glb::player_state),
                                   globalField("player_can_move", glb::player_can_move)};
constexpr Field kViewMode[] = {instanceField("view_mode", var::view_mode)};
constexpr Field kCharge[] = {globalField("gadget_charge", glb::gadget_charge)};
constexpr Field kPlayerY[] = {instanceField("y", builtin::y)};
constexpr Field kPlace[] = {instanceField("x", builtin::x), instanceField("y", builtin::y)};
constexpr Field kStairwellPlace[] = {instanceField("x", builtin::x), instanceField("bbox_bottom", builtin::bbox_bottom)};
constexpr Field kDebugKeys[] = {globalField("debug_keys_enabled", glb::debug_keys_enabled)};
constexpr Target kMenuController{"MenuController", obj::MenuController};
constexpr Target kNoiseMaker{"NoiseMaker", obj::NoiseMaker};
constexpr Target kFlyingDoor{"FlyingDoor", obj::ScriptedDoorScene};
constexpr Target kStairwellB{"StairwellB", obj::StairwellFloor2};
constexpr Target kStairwellA{"StairwellA", obj::StairwellFloor1};
constexpr Field kLinkTarget[] = {instanceField("link_target", var::link_target)};

void setUpP6(Self player)
{
    using game::global;
    game::with(obj::MenuController, [](Self controller) {
        controller[var::view_mode] = 1;
        controller[var::applied_view_mode] = 1;
    });
    global(glb::devedidaviza_owned) = 1;
    global(glb::ruduzezer_owned) = 1;
    global(glb::noise_maker_cost) = 0.25;
    global(glb::gadget_charge) = 1;
    global(glb::handgun_owned) = 1;
    // The level set-up of frame 1 (alarm 1) took the gun before it was given.
    player[var::can_aim] = 1;
    global(glb::save_root) = kSaveRoot;
}

std::string fileState(const std::u16string& name)
{
    std::string bytes;
    if (!gml::readWholeFile(name, bytes))
        return "0";
    bool marked = true;
    for (const char* marker : kSaveMarkers)
        marked = marked && bytes.find(marker) != std::string::npos;
    return marked ? "marked" : "unmarked";
}

void logSaves(const char* what, std::initializer_list<std::u16string> names)
{
    std::string line = "PROBE " + std::to_string(roomFrame()) + " " + what;
    for (const std::u16string& name : names)
        line += " " + std::string(name.begin(), name.end()) + "=" + fileState(kSavegames + name);
    logText(line);
}

void logLevelStartSaves(Self)
{
    logSaves("saves", {u"Restart.vmk", u"Latest.vmk"});
}

void logNumberedSaves(Self)
{
    std::string line = "PROBE " + std::to_string(roomFrame()) + " numbered saves";
    for (int n = 1; n <= kNumberedSavesLooked; ++n) {
        const std::u16string name = u"Save " + gml::string(Value::from_int(n)).as_string() + u".vmk";
        line += " " + std::to_string(n) + "=" + fileState(kSavegames + name);
    }
    logText(line);
}

void logManualSave(Self)
{
    logSaves("saves", {u"Manual save.vmk"});
}

void saveRootOutside(Self)
{
    gml::file_delete(kManualSave);
    game::global(glb::save_root) = kOutsideSaveRoot;
}

// An undo record as a link from A to B would leave it: B was A's target before, for 0.25.
void linkUndoRecord(Self)
{
    using game::global;
    global(glb::link_undo_device) = game::first(obj::StairwellFloor1).id();
    global(glb::link_undo_previous) = kStairwellBId;
    global(glb::link_undo_cost) = 0.25;
}

// The police countdown is the MessageBox's alarm 1.
void controlsBackInACountdown(Self)
{
    game::global(glb::controls_locked) = 0;
    game::with(obj::MessageBox, [](Self box) { box.alarm(1) = kCountdownSteps; });
}

void countdownOver(Self)
{
    game::with(obj::MessageBox, [](Self box) { box.alarm(1) = -1; });
}

void saveRootBackAndDebugKeysOn(Self)
{
    game::global(glb::save_root) = kSaveRoot;
    gml::file_delete(kManualSave);
    game::global(glb::debug_keys_enabled) = 1;
}

constexpr int kP6Frames = 2415;

constexpr Row kRoomP6[] = {
    {1, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, setUpP6},
    {1, 0, 1, Op::Log, kStairwellB, kStairwellPlace},
    {20, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, logLevelStartSaves},
    // Aiming, walking while aiming, the aim let go.
    {18, 80, 1, Op::Log, kPlayer, kPlayerPoseP6},
    {18, 80, 1, Op::Log, kMenuController, kViewMode},
    // A noise maker placed after 31 steps of S, and one still 60 frames on.
    {118, 124, 1, Op::Count, kNoiseMaker},
    {118, 124, 1, Op::Log, kNoiseMaker, kPlace},
    {118, 124, 1, Op::Log, kPlayer, kStairwellPlace},
    {118, 124, 1, Op::Log, kGlobals, kCharge},
    {184, 0, 1, Op::Count, kNoiseMaker},
    // The passage from A up to B.
    {200, 0, 1, Op::Set, kPlayer, kPlayerX, 300},
    {200, 300, 1, Op::Log, kPlayer, kPlayerPoseP6},
    // The door burst.
    {310, 0, 1, Op::Set, kPlayer, kPlayerX, 885},
    {310, 0, 1, Op::Set, kPlayer, kPlayerY, 599},
    {311, 350, 1, Op::Log, kPlayer, kPlayerPoseP6},
    {311, 350, 1, Op::Count, {"LockedDoor", obj::LockedDoor}},
    {311, 350, 1, Op::Log, kFlyingDoor, kPlayerX},
    // U twice: the link undone and its cost refunded once.
    {1600, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, linkUndoRecord},
    {1600, 1618, 1, Op::Log, kGlobals, kCharge},
    {1618, 0, 1, Op::Log, kStairwellA, kLinkTarget},
    // The numbered autosaves, the quick saves.
    {1605, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, logNumberedSaves},
    {1625, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, logManualSave},
    {1630, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, saveRootOutside},
    {1645, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, logManualSave},
    {1650, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, saveRootBackAndDebugKeysOn},
    {1650, 0, 1, Op::Log, kGlobals, kDebugKeys},
    {1680, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, logManualSave},
    {1680, 0, 1, Op::Count, {"SaveManager", obj::SaveManager}},
    // No numbered autosave while the controls are off (step 1810) or in a police countdown
    // (2110); the next one after it (2410).
    {1815, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, logNumberedSaves},
    {1816, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, controlsBackInACountdown},
    {2115, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, logNumberedSaves},
    {2116, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, countdownOver},
    {kP6Frames, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, logNumberedSaves},
};

// Room P4: the Player put on each of three ledges in turn (60, 160 and 320 pixels above the
// floor) walks off with D held; the landings stand, crouch or knock it over. Then the 320-pixel
// drop again with the landing upgrade below and at its top (DropShot), and last the 160-pixel
// drop knocked down in the air: the body falls, lands and comes to rest. Every frame: the
// Player's state, sprite and flags, and from the knock-down on the body.
constexpr int kP4Frames = 920;
constexpr int kP4KnockDown = 774;
template <int X, int Y> void putOnLedge(Self player)
{
    game::global(glb::player_state) = u"Down";
    game::global(glb::player_move_state2) = u"None";
    player[builtin::sprite_index] = game::sprite(spr::PlayerStand);
    player[builtin::image_speed] = 0;
    player[builtin::x] = X;
    player[builtin::y] = Y;
    player[builtin::speed] = 0;
    player[builtin::gravity] = 0;
    player[var::wanted_hspeed] = 0;
}
constexpr auto kLedgeA = putOnLedge<170, 819>;
constexpr auto kLedgeB = putOnLedge<490, 719>;
constexpr auto kLedgeC = putOnLedge<810, 559>;

void logDropShot(Self)
{
    const bool unlocked = gml::steam_get_achievement(Value::from_cstring(u"DropShot")).to_int() == 1;
    logText("PROBE " + std::to_string(roomFrame()) + " global DropShot=" + std::to_string(int(unlocked)));
}

// A recorded run and its replay start alike: DropShot locked again, as the Steam stand-in's file
// kept it from the run before.
void lockDropShot(Self)
{
    gml::steam_clear_achievement(Value::from_cstring(u"DropShot"));
}

void knockDown(Self)
{
    game::player_knock_down(Self());
}

constexpr Target kBody{"PlayerBody", obj::PlayerBody};
constexpr Field kP4Player[] = {globalField("player_state", glb::player_state),
                               instanceField("sprite_index", builtin::sprite_index),
                               globalField("player_can_move", glb::player_can_move),
                               instanceField("visible", builtin::visible), instanceField("x", builtin::x),
                               instanceField("y", builtin::y)};
constexpr Field kP4Body[] = {instanceField("sprite_index", builtin::sprite_index), instanceField("x", builtin::x),
                             instanceField("y", builtin::y), instanceField("hspeed", builtin::hspeed),
                             instanceField("vspeed", builtin::vspeed)};
constexpr Field kSafeLanding[] = {globalField("safe_landing_speed", glb::safe_landing_speed)};

constexpr Row kRoomP4[] = {
    {1, kP4Frames, 1, Op::Log, kPlayer, kP4Player},
    {9, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, lockDropShot},
    {10, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, kLedgeA},
    {150, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, kLedgeB},
    {300, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, kLedgeC},
    {440, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, logDropShot},
    {450, 0, 1, Op::Set, kGlobals, kSafeLanding, 17},
    {450, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, kLedgeC},
    {560, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, logDropShot},
    {600, 0, 1, Op::Set, kGlobals, kSafeLanding, 22},
    {600, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, kLedgeC},
    {710, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, logDropShot},
    {750, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, kLedgeB},
    {kP4KnockDown, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, knockDown},
    {kP4KnockDown, kP4Frames, 1, Op::Log, kBody, kP4Body},
    {kP4Frames, 0, 1, Op::Count, {"PlayerBody", obj::PlayerBody}},
};

// Room P4 window: the Player runs at 4; at frame 30 a Window is put 8 pixels ahead of its box and
// the Player knocked down: the body, wider than the Player's box, breaks the window on its first
// step. The windows, glass sounds, SoundEvents and shards are counted.
constexpr int kP4WindowFrames = 60;
constexpr int kP4WindowKnockDown = 30;
constexpr double kWindowAhead = 8;
constexpr double kWindowTop = 816; // 64 high, its bottom row on the floor

void windowAhead(Self player)
{
    gml::instance_create(player.real(builtin::bbox_right) + kWindowAhead, kWindowTop,
                         gml::ObjectPointerTable[obj::Window]);
}

constexpr Field kP4WindowPlayer[] = {instanceField("hspeed", builtin::hspeed),
                                     instanceField("bbox_right", builtin::bbox_right),
                                     instanceField("visible", builtin::visible)};

constexpr Row kRoomP4Window[] = {
    {1, kP4WindowFrames, 1, Op::Log, kPlayer, kP4WindowPlayer},
    {kP4WindowKnockDown, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, windowAhead},
    {kP4WindowKnockDown, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, knockDown},
    {kP4WindowKnockDown, kP4WindowFrames, 1, Op::Log, kBody, kP4Body},
    {kP4WindowKnockDown, kP4WindowFrames, 1, Op::Count, {"Window", obj::Window}},
    {kP4WindowKnockDown, kP4WindowFrames, 1, Op::Count, {"SoundEvent", obj::SoundEvent}},
    {kP4WindowKnockDown, kP4WindowFrames, 1, Op::Count, {"GlassShard", obj::GlassShard}},
};

// Room P5: the Player walks off the ledge (D from frame 5) and falls onto test character A on the
// lower floor: it pins A. At frame 80 the floor's last piece is taken away: with the Player's
// front corner over the floor's end both fall in the next step, onto the bottom floor, where the
// Player runs into test character B: it stops, B panics and the Player is pushed 2 pixels a step
// until it no longer overlaps B.
constexpr int kP5Frames = 200;
constexpr double kP5AX = 462;
constexpr double kP5BX = 560;

void p5Characters(Self)
{
    const double places[][2] = {{kP5AX, 879}, {kP5BX, 943}};
    for (int32_t n = 0; n < 2; ++n) {
        const Self c = game::nth(obj::TestCharacter, n);
        c[builtin::x] = places[n][0];
        c[builtin::y] = places[n][1];
        c[var::state] = u"Guarding";
        c[var::kind] = u"Guard";
        c[var::on_feet] = 1;
        c[var::knockdown_counted] = 0;
        c[var::floor_y] = places[n][1];
        c[var::spr_knocked] = game::sprite(spr::Sprite465);
        c[var::spr_fall] = game::sprite(spr::Sprite464);
        c[var::spr_pinned] = game::sprite(spr::GuardPinned);
        c[var::knockout_effect_object] = obj::OneShotEffect554;
    }
    game::with(obj::MissionResults, [](Self results) { results[var::witness_count] = 0; });
}

void logPunchWindow(Self player)
{
    logText(head(kPlayer) + " alarm[2]=" + text(Value::from_real(player.alarm(2).real())));
}

constexpr int kP5FloorEnds = 80;
constexpr double kP5LastPieceX = 480;
constexpr double kP5LastPieceY = 885;

void p5FloorEnds(Self)
{
    const Value piece = gml::instance_position(kP5LastPieceX, kP5LastPieceY, game::object(obj::NormalFloor));
    game::with(piece, [](Self floor) { gml::instance_destroy(floor.instance(), floor.instance()); });
}

constexpr Target kCharacterA{"TestCharacter", obj::TestCharacter, 0};
constexpr Target kCharacterB{"TestCharacter", obj::TestCharacter, 1};
constexpr Field kP5Player[] = {globalField("player_state", glb::player_state),
                               instanceField("x", builtin::x),
                               instanceField("y", builtin::y),
                               instanceField("hspeed", builtin::hspeed),
                               instanceField("vspeed", builtin::vspeed),
                               instanceField("sprite_index", builtin::sprite_index),
                               instanceField("bbox_right", builtin::bbox_right)};
constexpr Field kP5Character[] = {instanceField("state", var::state), instanceField("x", builtin::x),
                                  instanceField("y", builtin::y), instanceField("hspeed", builtin::hspeed),
                                  instanceField("sprite_index", builtin::sprite_index)};
constexpr Field kP5Bumped[] = {instanceField("state", var::state), instanceField("x", builtin::x)};
constexpr Field kWitnesses[] = {instanceField("witness_count", var::witness_count)};

constexpr Row kRoomP5[] = {
    {1, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, p5Characters},
    {1, kP5Frames, 1, Op::Log, kPlayer, kP5Player},
    {1, kP5Frames, 1, Op::Call, kPlayer, {}, 0, 0, -1, logPunchWindow},
    {1, kP5Frames, 1, Op::Log, kCharacterA, kP5Character},
    {1, kP5Frames, 1, Op::Log, kCharacterB, kP5Bumped},
    {1, kP5Frames, 1, Op::Log, {"MissionResults", obj::MissionResults}, kWitnesses},
    {kP5FloorEnds, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, p5FloorEnds},
};

// Room P7: the left button end to end. With shift held the Player shoots test character B through
// a window (then, with no bullets left, is told so) and aims at the wall piece over the gap; it
// leaps from the left platform to the right one (the left button held 60 frames), then onto test
// character A, and punches it ten times, one click each. Every frame the Player's place,
// pose, speeds, the leap's speed and lift, the mouse and the view; the characters, the preview
// dots, the shot's marks.
constexpr int kP7Frames = 540;
constexpr int kP7NoBullets = 60;
constexpr Target kCharacterAP7{"TestCharacter", obj::TestCharacter, 0};
constexpr Field kP7Player[] = {globalField("player_state", glb::player_state),
                               instanceField("x", builtin::x),
                               instanceField("y", builtin::y),
                               instanceField("sprite_index", builtin::sprite_index),
                               instanceField("image_index", builtin::image_index),
                               instanceField("hspeed", builtin::hspeed),
                               instanceField("vspeed", builtin::vspeed),
                               instanceField("jump_speed", var::jump_speed),
                               instanceField("jump_lift", var::jump_lift),
                               instanceField("aim_end_x", var::aim_end_x),
                               instanceField("aim_end_y", var::aim_end_y)};
constexpr Field kP7View[] = {builtinField("view_xview[0]", Builtin::ViewX, 0),
                             builtinField("view_yview[0]", Builtin::ViewY, 0),
                             globalField("bullets", glb::bullets), globalField("kill_count", glb::kill_count)};
constexpr Field kP7Character[] = {instanceField("state", var::state), instanceField("x", builtin::x), instanceField("on_feet", var::on_feet),
                                  instanceField("punch_count", var::punch_count)};
constexpr Field kP7MessageBox[] = {instanceField("message_text", var::message_text)};
constexpr Field kP7Violence[] = {instanceField("violence", var::violence)};
constexpr Field kBullets[] = {globalField("bullets", glb::bullets)};

void setUpP7(Self player)
{
    using game::global;
    global(glb::handgun_owned) = 1;
    global(glb::bullets) = 2;
    global(glb::jump_charge_time) = 1;
    // The Player's level set-up (its alarm 1) ran before the probe's first step.
    player[var::can_aim] = 1;
    game::with(obj::MissionResults, [](Self results) {
        results[var::police_response_time] = 30;
        results[var::punch_limit] = 10;
        results[var::knockout_violence] = 0.05;
    });
    game::with(obj::TestCharacter, [](Self c) {
        c[var::state] = u"Guarding";
        c[var::kind] = u"Guard";
        c[var::on_feet] = 1;
        c[var::knockdown_counted] = 0;
        c[var::punch_count] = 0;
        c[var::floor_y] = c[builtin::y];
        c[var::spr_knocked] = game::sprite(spr::Sprite465);
        c[var::spr_fall] = game::sprite(spr::Sprite464);
        c[var::spr_pinned] = game::sprite(spr::GuardPinned);
        c[var::knockout_effect_object] = obj::OneShotEffect554;
        c[var::shot_effect_object] = obj::OneShotEffect554;
    });
}

void logPoliceCountdown(Self)
{
    logText("PROBE " + std::to_string(roomFrame()) + " MessageBox alarm[1]=" +
            text(Value::from_real(game::first(obj::MessageBox).alarm(1).real())));
}

void logMouse(Self)
{
    logText("PROBE " + std::to_string(roomFrame()) + " mouse=" +
            text(Value::from_real(BuiltinGlobals::mouse_x.to_real())) + "," +
            text(Value::from_real(BuiltinGlobals::mouse_y.to_real())));
}

constexpr Row kRoomP7[] = {
    {1, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, setUpP7},
    {1, kP7Frames, 1, Op::Log, kPlayer, kP7Player},
    {1, kP7Frames, 1, Op::Log, kGlobals, kP7View},
    {1, kP7Frames, 1, Op::Call, kPlayer, {}, 0, 0, -1, logMouse},
    {1, kP7Frames, 1, Op::Count, {"DrawHelper10", obj::DrawHelper10}},
    {1, kP7Frames, 1, Op::Count, {"Window", obj::Window}},
    {1, kP7Frames, 1, Op::Count, {"TestCharacter", obj::TestCharacter}},
    {1, kP7Frames, 1, Op::Count, {"OneShotEffect554", obj::OneShotEffect554}},
    {1, kP7Frames, 1, Op::Log, kCharacterAP7, kP7Character},
    {1, kP7Frames, 1, Op::Log, {"MessageBox", obj::MessageBox}, kP7MessageBox},
    {1, kP7Frames, 1, Op::Log, {"MissionResults", obj::MissionResults}, kP7Violence},
    {1, kP7Frames, 1, Op::Call, kPlayer, {}, 0, 0, -1, logPunchWindow},
    {1, kP7Frames, 1, Op::Call, kPlayer, {}, 0, 0, -1, logPoliceCountdown},
    {1, kP7Frames, 1, Op::Log, {"OneShotEffect554", obj::OneShotEffect554, 1}, kPlace},
    {kP7NoBullets, 0, 1, Op::Set, kGlobals, kBullets, 0},
};

// Room "patrol": guard A dropped onto the floor and sent on patrol by the marker walks between
// the wall and the floor's end; the Enforcer and the Pro stand guard facing left. Every frame A's
// place, speed, facing and state, and at the end the least and greatest x it stood at.
constexpr int kPatrolFrames = 2000;
constexpr Target kGuardA{"Guard", obj::Guard};
constexpr Target kEnforcer{"EnforcerGuard290", obj::EnforcerGuard290};
constexpr Target kPro{"ProGuard167", obj::ProGuard167};
constexpr Field kGuardWalk[] = {instanceField("x", builtin::x), instanceField("hspeed", builtin::hspeed),
                                instanceField("image_xscale", builtin::image_xscale), instanceField("state", var::state)};
constexpr Field kGuardPlaced[] = {instanceField("y", builtin::y), instanceField("gun", var::gun),
                                  instanceField("hotspot", var::hotspot)};
constexpr Field kGuardStanding[] = {instanceField("state", var::state),
                                    instanceField("image_xscale", builtin::image_xscale),
                                    instanceField("sprite_index", builtin::sprite_index)};
// The probe's own bookkeeping of A's walk, not the game's state.
double g_leastX = 1e9;
double g_greatestX = -1e9;
int g_lastFrameWalked = 0;
void trackWalk(Self guard)
{
    if (std::exchange(g_lastFrameWalked, roomFrame()) == roomFrame())
        return;
    g_leastX = std::min(g_leastX, guard.real(builtin::x));
    g_greatestX = std::max(g_greatestX, guard.real(builtin::x));
}
void logWalk(Self)
{
    logText(head(kGuardA) + " least_x=" + std::to_string(int(g_leastX)) + " greatest_x=" +
            std::to_string(int(g_greatestX)));
}
constexpr Row kRoomPatrol[] = {
    {1, 0, 1, Op::Log, kGuardA, kGuardPlaced},
    {1, 0, 1, Op::Count, {"GuardGun", obj::GuardGun}},
    {1, 0, 1, Op::Count, {"DescriptionHotspot", obj::DescriptionHotspot}},
    {1, 0, 1, Op::Count, {"PatrolMarker", obj::PatrolMarker}},
    {1, kPatrolFrames, 1, Op::Log, kGuardA, kGuardWalk},
    {1, kPatrolFrames, 1, Op::Call, kGuardA, {}, 0, 0, -1, trackWalk},
    {kPatrolFrames, 0, 1, Op::Call, kGuardA, {}, 0, 0, -1, logWalk},
    {1, kPatrolFrames, 100, Op::Log, kEnforcer, kGuardStanding},
    {1, kPatrolFrames, 100, Op::Log, kPro, kGuardStanding},
};
// Room "sight": the Player walks toward guard A, which sees him once he comes within 512 pixels,
// cocks its gun and shoots. A's accuracy is -100 at first (each shot misses and sharpens its aim by
// 5) and 200 from kSightSureFrame on (the next shot knocks the Player down). Every frame: A's
// state, gun and accuracy, the Player's x, the witnesses, the lock and the bodies; A's alarm 0.
constexpr int kSightFrames = 400;
constexpr int kSightSureFrame = 220;
constexpr Field kAccuracy[] = {instanceField("accuracy", var::accuracy)};
constexpr Field kGuardSight[] = {instanceField("state", var::state), instanceField("gun_state", var::gun_state),
                                 instanceField("accuracy", var::accuracy)};
constexpr Field kLocked[] = {globalField("controls_locked", glb::controls_locked)};
void logReasoningAlarm(Self guard)
{
    logText(head(kGuardA) + " alarm[0]=" + text(Value::from_real(guard.alarm(0).real())));
}
constexpr Row kRoomSight[] = {
    {1, 0, 1, Op::Set, kGuardA, kAccuracy, -100},
    {kSightSureFrame, 0, 1, Op::Set, kGuardA, kAccuracy, 200},
    {1, kSightFrames, 1, Op::Log, kGuardA, kGuardSight},
    {1, kSightFrames, 1, Op::Call, kGuardA, {}, 0, 0, -1, logReasoningAlarm},
    {1, kSightFrames, 1, Op::Log, kPlayer, kPlayerX},
    {1, kSightFrames, 1, Op::Log, {"MissionResults", obj::MissionResults}, kWitnesses},
    {1, kSightFrames, 1, Op::Log, kGlobals, kLocked},
    {1, kSightFrames, 1, Op::Count, {"PlayerBody", obj::PlayerBody}},
    {1, kSightFrames, 1, Op::Log, kGlobals, kCursor},
};
// Rooms "hearing" and "stairs": a noise made at (240, 380) in frame 30. Every frame the guards'
// state, place, facing, reaction and target, the noises left and the mission's noise count; in
// "stairs" G3's visibility and stairwell passage too.
constexpr int kHearingNoiseFrame = 30;
constexpr int kHearingFrames = 300;
constexpr Target kSoundEvent{"SoundEvent", obj::SoundEvent};
constexpr Field kHeard[] = {instanceField("state", var::state), instanceField("x", builtin::x),
                            instanceField("image_xscale", builtin::image_xscale),
                            instanceField("reaction", var::reaction), instanceField("target_kind", var::target_kind)};
constexpr Field kPassage[] = {instanceField("y", builtin::y), instanceField("visible", builtin::visible),
                              instanceField("on_feet", var::on_feet), instanceField("in_stairwell", var::in_stairwell),
                              instanceField("floor_y", var::floor_y)};
constexpr Field kNoiseCount[] = {instanceField("noise_count", var::noise_count)};
constexpr Row kRoomHearing[] = {
    {kHearingNoiseFrame, 0, 1, Op::Create, kSoundEvent, {}, 240, 380},
    {kHearingNoiseFrame - 1, kHearingFrames, 1, Op::Log, {"Guard", obj::Guard, 0}, kHeard},
    {kHearingNoiseFrame - 1, kHearingFrames, 1, Op::Log, {"Guard", obj::Guard, 1}, kHeard},
    {kHearingNoiseFrame - 1, kHearingFrames, 1, Op::Log, {"Guard", obj::Guard, 2}, kHeard},
    {kHearingNoiseFrame - 1, kHearingFrames, 1, Op::Count, kSoundEvent},
    {kHearingNoiseFrame - 1, kHearingFrames, 10, Op::Log, {"MissionResults", obj::MissionResults}, kNoiseCount},
};
constexpr Row kRoomStairs[] = {
    {kHearingNoiseFrame, 0, 1, Op::Create, kSoundEvent, {}, 240, 380},
    {kHearingNoiseFrame - 1, kHearingFrames, 1, Op::Log, {"Guard", obj::Guard, 0}, kHeard},
    {kHearingNoiseFrame - 1, kHearingFrames, 1, Op::Log, {"Guard", obj::Guard, 0}, kPassage},
    {kHearingNoiseFrame - 1, kHearingFrames, 1, Op::Count, kSoundEvent},
    {kHearingNoiseFrame - 1, kHearingFrames, 1, Op::Count, {"StairwellArrival", obj::StairwellArrival}},
};
// Room "lights" of the guards: guards A (150) and B (300) in a dark zone over x 0-383 with switches
// S1 (60) and S2 (380). Every frame both guards' state, place, speed and presses and the zone's
// claimer; from kLightsViewFrame the gun upgrade owned and the Dedazirav view on, for the
// screenshot of the marks and guns.
constexpr int kLightsFrames = 330;
constexpr int kLightsViewFrame = 300;
constexpr Target kLightsGuardB{"Guard", obj::Guard, 1};
constexpr Field kGuardAtSwitch[] = {instanceField("state", var::state), instanceField("x", builtin::x),
                                    instanceField("hspeed", builtin::hspeed),
                                    instanceField("switch_presses_left", var::switch_presses_left),
                                    instanceField("max_speed", var::max_speed)};
constexpr Field kClaimer[] = {instanceField("zone_claimer", var::zone_claimer)};
constexpr Field kGunsLinkable[] = {globalField("dezedavi_owned", glb::dezedavi_owned)};
constexpr Row kRoomGuardsLights[] = {
    {1, kLightsFrames, 1, Op::Log, kGuardA, kGuardAtSwitch},
    {1, kLightsFrames, 1, Op::Log, kLightsGuardB, kGuardAtSwitch},
    {1, kLightsFrames, 1, Op::Log, {"LightingZone", obj::LightingZone}, kClaimer},
    {kLightsViewFrame, 0, 1, Op::Set, kGlobals, kGunsLinkable, 1},
    {kLightsViewFrame, 0, 1, Op::Set, kMenuController, kViewMode, 2},
};
// Room "sniper": the MessageBox's police alarm set to 2 steps in frame 10 brings the sniper 20 px
// right of and 5 px above the LevelExit at (560, 399). Every frame from 10 its place, state and
// pose.
constexpr int kSniperAlarmFrame = 10;
constexpr int kSniperFrames = 60;
constexpr int32_t kPoliceAlarm = 1;
constexpr Field kSniperWalk[] = {instanceField("x", builtin::x), instanceField("y", builtin::y),
                                 instanceField("state", var::state), instanceField("hspeed", builtin::hspeed),
                                 instanceField("sprite_index", builtin::sprite_index),
                                 instanceField("image_index", builtin::image_index)};
void policeInTwoSteps(Self box)
{
    box.alarm(kPoliceAlarm) = 2;
}
constexpr Row kRoomGuardsSniper[] = {
    {kSniperAlarmFrame, 0, 1, Op::Call, {"MessageBox", obj::MessageBox}, {}, 0, 0, -1, policeInTwoSteps},
    {kSniperAlarmFrame, kSniperFrames, 1, Op::Count, {"PoliceSniper", obj::PoliceSniper}},
    {kSniperAlarmFrame, kSniperFrames, 1, Op::Log, {"PoliceSniper", obj::PoliceSniper}, kSniperWalk},
};
// Room F1: the front end's overlay over a floor, the Player, a test block and a LevelExit at
// (900, 500). The probe makes the block's description hotspot (the devices' scripts) at frame 1,
// puts "Hello" up for 60 steps at frame 10 and starts the police countdown (150 steps) at frame
// 100; the input log moves the mouse onto the block and away. Every frame: the message; around
// 250: the police sniper.
constexpr Target kMessageBox{"MessageBox", obj::MessageBox};
constexpr Target kSniper{"PoliceSniper", obj::PoliceSniper};
constexpr Field kMessage[] = {instanceField("message_text", var::message_text),
                              instanceField("message_style", var::message_style)};
void makeTestSign(Self block)
{
    game::bbox_remember(block);
    game::description_hotspot_create(block, Value::from_cstring(u"A test sign."));
}
void showHello(Self)
{
    frontend::message_box_show(Value::from_cstring(u"Hello"), Value::from_int(60), Value::from_int(2));
}
void startPoliceCountdown(Self box)
{
    box.alarm(1) = 150;
}

constexpr int kF1Frames = 260;
constexpr Row kRoomF1[] = {
    {1, 0, 1, Op::Call, {"Wall", obj::Wall}, {}, 0, 0, -1, makeTestSign},
    {10, 0, 1, Op::Call, kGlobals, {}, 0, 0, -1, showHello},
    {1, kF1Frames, 1, Op::Log, kMessageBox, kMessage},
    {100, 0, 1, Op::Call, kMessageBox, {}, 0, 0, -1, startPoliceCountdown},
    {248, 252, 1, Op::Count, kSniper},
    {250, 0, 1, Op::Log, kSniper, kPlace},
};

// Room H1: the hints, prompts and signs. Every frame: the Player's place, state and prompt, how
// many move and climb prompts, jump and falls hints and ScreenTimers there are, the falls hint's
// show and fade, the jump hint's alarm and the climb prompt's show; the input log walks the
// Player over the falls hint and leaps it at the wall.
constexpr int kH1Frames = 480;
constexpr Field kH1Player[] = {instanceField("x", builtin::x), instanceField("y", builtin::y),
                               globalField("player_state", glb::player_state),
                               instanceField("interaction_prompt", var::interaction_prompt)};
constexpr Field kShownAndFading[] = {instanceField("visible", builtin::visible),
                                     instanceField("fade_alpha", var::fade_alpha)};
constexpr Field kVisible[] = {instanceField("visible", builtin::visible)};
constexpr Target kFallsHint{"TutorialHintFalls", obj::TutorialHintFalls};
constexpr Target kJumpHint{"TutorialHint91", obj::TutorialHint91};
constexpr Target kClimbPrompt{"ControlPrompt468", obj::ControlPrompt468};
template <const Target& Hint> void logFadeAlarm(Self hint)
{
    if (hint)
        logText(head(Hint) + " alarm[0]=" + text(Value::from_real(hint.alarm(0).real())));
}
constexpr Row kRoomH1[] = {
    {1, kH1Frames, 1, Op::Log, kPlayer, kH1Player},
    {1, kH1Frames, 1, Op::Count, {"ControlPrompt", obj::ControlPrompt}},
    {1, kH1Frames, 1, Op::Count, kClimbPrompt},
    {1, kH1Frames, 1, Op::Count, kJumpHint},
    {1, kH1Frames, 1, Op::Count, kFallsHint},
    {1, kH1Frames, 1, Op::Count, {"ScreenTimer", obj::ScreenTimer}},
    {1, kH1Frames, 1, Op::Log, kFallsHint, kShownAndFading},
    {1, kH1Frames, 1, Op::Log, kJumpHint, kShownAndFading},
    {1, kH1Frames, 1, Op::Call, kFallsHint, {}, 0, 0, -1, logFadeAlarm<kFallsHint>},
    {1, kH1Frames, 1, Op::Call, kJumpHint, {}, 0, 0, -1, logFadeAlarm<kJumpHint>},
    {1, kH1Frames, 1, Op::Log, kClimbPrompt, kVisible},
};

// Room M1: the music. At frame 1 the settings the boot would have made (music volume 0.4, the
// state file); at frame 5 the ambience loops and track Zevizedur; the Dedazirav view from frame
// 60 to 120; the state file's lines at frames 10 and 202 (the input log's M restarts the sound
// at frame 200).
constexpr Target kMenu{"MenuController", obj::MenuController};
void musicSettings(Self)
{
    game::global(glb::music_volume) = 0.4;
    game::global(glb::music_state_file_path) = u"Settings\\Music.vmk";
}
void startMusic(Self)
{
    frontend::ambience_loops_start();
    frontend::music_set_track(game::sound(snd::TrackZevizedur));
}
void logMusicState(Self)
{
    std::string lines;
    const Value file = gml::file_text_open_read(game::global(glb::music_state_file_path).text());
    while (!gml::file_text_eof(file)) {
        const std::u16string line = gml::file_text_read_string(file);
        lines += (lines.empty() ? "" : "|") + std::string(line.begin(), line.end());
        gml::file_text_readln(file);
    }
    gml::file_text_close(file);
    logText("PROBE " + std::to_string(roomFrame()) + " music_state=" + lines);
}
constexpr Row kRoomM1[] = {
    {1, 0, 1, Op::Call, kGlobals, {}, 0, 0, -1, musicSettings},
    {5, 0, 1, Op::Call, kGlobals, {}, 0, 0, -1, startMusic},
    {10, 0, 1, Op::Call, kGlobals, {}, 0, 0, -1, logMusicState},
    {60, 0, 1, Op::Set, kMenu, kViewMode, 2},
    {120, 0, 1, Op::Set, kMenu, kViewMode, 1},
    {202, 0, 1, Op::Call, kGlobals, {}, 0, 0, -1, logMusicState},
};

// Room F3: the menu controller. At frame 1 the Dedazirav ability; the input log's wheel opens
// the view (82 = 2, the pan hint), the mouse at the view's left edge pans it to the room's left,
// the wheel closes it again. At frame 180 a laptop's e-mail pauses the game; the input log clicks
// its button, then holds Alt and taps Enter twice (full screen and back). At frame 220 the
// soundtrack is asked for, and the input log's Shift+Delete quits.
constexpr Field kMenuState[] = {instanceField("view_mode", var::view_mode), instanceField("menu_open", var::menu_open),
                                instanceField("laptop_email", var::laptop_email)};
constexpr Field kDedaziravOwned[] = {globalField("dedazirav_owned", glb::dedazirav_owned)};
constexpr Field kSoundtrackAsked[] = {globalField("extras_soundtrack_request", glb::extras_soundtrack_request)};
constexpr Field kViewX[] = {builtinField("view_xview[0]", Builtin::ViewX, 0)};
constexpr char16_t kTestMail[] = u"Test mail";
void openTestMail(Self)
{
    game::setEach(obj::MenuController, var::laptop_email, kTestMail);
    frontend::game_pause(game::first(obj::MenuController), game::first(obj::MenuController));
}
void logFullScreen(Self)
{
    logText("PROBE " + std::to_string(roomFrame()) + " full_screen=" + text(game::global(glb::full_screen).value()) +
            " window_fullscreen=" + std::to_string(int(gml::window_get_fullscreen())));
}
constexpr Row kRoomF3[] = {
    {1, 0, 1, Op::Set, kGlobals, kDedaziravOwned, 1},
    {205, 225, 1, Op::Call, kGlobals, {}, 0, 0, -1, logFullScreen},
    {15, 175, 1, Op::Log, kMenuController, kMenuState},
    {15, 175, 1, Op::Log, kGlobals, kViewX},
    {20, 30, 1, Op::Log, kMessageBox, kMessage},
    {180, 0, 1, Op::Call, kGlobals, {}, 0, 0, -1, openTestMail},
    {180, 240, 1, Op::Log, kMenuController, kMenuState},
    {220, 0, 1, Op::Set, kGlobals, kSoundtrackAsked, 1},
};

// Room F5 (no hub in the area): the first visit opens the resolution page as F1 does from a
// level's pause menu, on a 1920 x 1080 display, windowed at 1024 x 600, with this room to come
// back to; back from the chooser, the level's results are set (two guards, one killed, 125 s of
// a 25 s par, a first play paying 500 on 1000) and the results room entered.
void onF5FirstStep(Self)
{
    using game::global;
    constexpr int kDisplayWidth = 1920, kDisplayHeight = 1080, kChosenWidth = 1024, kChosenHeight = 600;
    constexpr int kGuards = 2, kSeconds = 125, kPar = 25, kPay = 500, kCash = 1000;
    if (!global(glb::frontend5_road).truthy()) {
        global(glb::frontend5_road) = 1;
        global(glb::display_width) = kDisplayWidth;
        global(glb::display_height) = kDisplayHeight;
        global(glb::chosen_width) = kChosenWidth;
        global(glb::chosen_height) = kChosenHeight;
        global(glb::full_screen) = 0;
        global(glb::vertical_sync) = 0;
        global(glb::chooser_exit_room) = game::room(rm::FrontendF5);
        global(glb::menu_page) = u"Resolution";
        frontend::display_settings_backup();
        game::entries().room_goto_scaled(game::room(rm::ResolutionChooser));
        return;
    }
    global(glb::frontend5_road) = 2;
    game::with(obj::MissionResults, [&](Self results) {
        results[var::violence_guards] = kGuards;
        results[var::witness_guards] = kGuards;
        results[var::violence] = 1;
        results[var::mission_seconds] = kSeconds;
        results[var::police_response_time] = kPar;
        results[var::optional_objective] = u"None";
        results.alarm(1) = -1; // the clock stops here: the fade must not add a second
    });
    game::setEach(obj::MenuController, var::first_play, 1);
    game::setEach(obj::MenuController, var::results_to_record, 1);
    global(glb::mission_pay) = kPay;
    global(glb::cash) = kCash;
    global(glb::mission_list_current) = 0;
    global(glb::mission_list_count) = 0;
    game::entries().room_goto_scaled(game::room(rm::Results));
}
// Room F4: the pause menu's pages driven by the input log. The probe is deactivated while the
// game is paused, so its lines tell the state each time the game resumes: the keys after the
// rebinding on the "Controls" page, then the music volume the slider left.
constexpr Field kF4Keys[] = {globalField("key_right", glb::key_right), globalField("key_left", glb::key_left),
                             globalField("music_volume", glb::music_volume)};
constexpr Field kF4Menu[] = {instanceField("menu_open", var::menu_open)};
constexpr Row kRoomF4[] = {
    {10, 190, 1, Op::Log, kGlobals, kF4Keys},
    {10, 190, 1, Op::Log, kMenuController, kF4Menu},
};

// The story's hub, entered from the boot room: the campaign the progress file brought.
constexpr Field kCampaign[] = {globalField("cash", glb::cash), globalField("mission_list_count", glb::mission_list_count),
                               globalField("vodivarudo_owned", glb::vodivarudo_owned),
                               globalField("cold_call_level", glb::cold_call_level)};

// Later, a snapshot the probe saves with a music volume of its own (0.6) and loads over another
// (0.9): the snapshot holds the music controller's restart flag, so the controller's next step
// puts the settings file's volume back.
constexpr int kVolumeChanged = 60;
constexpr int kSnapshotSaved = 61;
constexpr int kSnapshotLoaded = 62;
constexpr char16_t kSnapshot[] = u".\\Savegames\\Probe.vmk";
constexpr Target kProbe{"probe", obj::ScenarioProbe};
constexpr Field kMusicVolume[] = {globalField("music_volume", glb::music_volume)};
void saveSnapshot(Self probe)
{
    game::entries().game_state_save(probe, Value::from_string(kSnapshot));
}
void loadSnapshot(Self)
{
    gml::game_load(kSnapshot);
}

// The mission road from a new game (the story area's "mission" run): the hub's one offer, the
// briefing with the entry the Accept wrote, the mission room marking its offer taken, the
// results (the results screen records the rating, the upgrade point and the entry on its first
// drawn frame and offers Continue), the debriefing, and the hub again.
// A room entered through the fade runs its first step some frames after it was entered, so each
// visit's reading and its move to the next room happen at the probe's first step there, once:
// the probe's own variable 59 counts its steps.
constexpr int kRoadWindow = 120;
constexpr int kMostListEntry = 1000;
constexpr Field kClickLatch[] = {instanceField("click_latch", var::click_latch)};

void logFields(const Target& target, std::initializer_list<Field> fields)
{
    const Self instance = target.object >= 0 ? game::nth(target.object, target.n) : Self();
    std::string line = head(target);
    for (const Field& field : fields)
        line += std::string(" ") + field.name + "=" + text(read(field, instance).value());
    logText(line);
}

// The list's first entry and the entry count.
void logFirstEntry()
{
    using game::global;
    logText("PROBE " + std::to_string(roomFrame()) + " global mission_list_count=" +
            text(global(glb::mission_list_count).value()) + " room[0]=" +
            text(global(glb::mission_list_room)[0].value()) + " name[0]=" +
            text(global(glb::mission_list_name)[0].value()) + " rating[0]=" +
            text(global(glb::mission_list_rating)[0].value()));
}

// The offers the hub's layout kept.
void onHubStep()
{
    logText("PROBE " + std::to_string(roomFrame()) + " MissionOffer instance_number=" +
            std::to_string(game::count(obj::MissionOffer)));
    logFields({"MissionOffer", obj::MissionOffer},
              {instanceField("object_index", builtin::object_index), instanceField("y", builtin::y)});
}

// The entry the Accept (or the list's Play) wrote; then on to the mission.
void onBriefingStep()
{
    logFirstEntry();
    logFields(kGlobals, {globalField("mission_list_current", glb::mission_list_current),
                         globalField("mission_pay", glb::mission_pay)});
    logFields(kMenu, {instanceField("results_to_record", var::results_to_record)});
    game::entries().room_goto_scaled(game::room(rm::ActOne1));
}

void onMissionStep(Self probe)
{
    logFields(kGlobals, {globalField("level_state_act_one_1", glb::level_state_act_one_1),
                         globalField("level_state_act_one_2", glb::level_state_act_one_2)});
    game::entries().mission_complete_leave(probe);
}

// The entry once the results screen has recorded it (its first drawn frame, after the fade).
void onResultsRecorded(Self probe)
{
    if (probe.integer(var::loop_i) != 0 || !game::equal(game::first(obj::MenuController)[var::results_to_record].value(), Value::from_int(0)))
        return;
    probe[var::loop_i] = 1;
    logFirstEntry();
    using game::global;
    const uint32_t entry = uint32_t(std::clamp(global(glb::mission_list_current).integer(), 0, kMostListEntry));
    logText("PROBE " + std::to_string(roomFrame()) + " global cash=" + text(global(glb::cash).value()) +
            " mission_list_time[current]=" + text(global(glb::mission_list_time)[entry].value()));
}

void onDebriefingStep()
{
    game::entries().room_goto_scaled(game::room(rm::Hub));
}

// The action at the probe's first step in the room, then nothing.
template <auto Action> void onFirstStep(Self probe)
{
    probe[var::loop_i] += 1;
    if (probe.integer(var::loop_i) != 1)
        return;
    if constexpr (requires { Action(probe); })
        Action(probe);
    else
        Action();
}

constexpr Row kRoomF5[] = {
    {1, kRoadWindow, 1, Op::Call, kProbe, {}, 0, 0, -1, onFirstStep<onF5FirstStep>},
};

// The shop's road (the story area's "shop" run): the cash, the points, two gadgets, the jump
// strength, the RESOLVER's price label and the try-out mark, logged whenever one of them changed
// (the last line kept in the probe's variable 77), so that the lines do not hang on frame counts.
// The try-out room is left at the probe's first step there, as its menu would leave it.
constexpr int kShopWindow = 600;
void logShopWhenChanged(Self probe)
{
    using game::global;
    const std::string line =
        "SHOP cash=" + text(global(glb::cash).value()) + " upgrade_points=" + text(global(glb::upgrade_points).value()) +
        " dedazirav_owned=" + text(global(glb::dedazirav_owned).value()) +
        " zozezazedez_owned=" + text(global(glb::zozezazedez_owned).value()) +
        " leap_speed_per_second=" + text(global(glb::leap_speed_per_second).value()) +
        " resolver_label=" + text(game::first(obj::ShopItemResolver)[var::price_label].value()) +
        " trial_run=" + text(game::first(obj::Player)[var::trial_run].value());
    if (text(probe[var::message_text].value()) == line)
        return;
    probe[var::message_text] = gml::widenLatin1(line);
    logText(line);
}

void leaveTrial(Self probe)
{
    game::entries().missions_hub_return(probe);
}

constexpr Row kRoomTrial[] = {
    {1, kRoadWindow, 1, Op::Call, kProbe, {}, 0, 0, -1, logShopWhenChanged},
    {1, kRoadWindow, 1, Op::Call, kProbe, {}, 0, 0, -1, onFirstStep<leaveTrial>},
};

// The story's scenes (rooms "opening" and "eavesdrop"): each watch logged as "SCENE <name>
// <value>" whenever its value changed (the last kept in the probe's variable 77, one element per
// watch), so that the lines do not hang on frame counts.
struct Watch
{
    const char* name;
    std::string (*read)();
};

// The newest conversation: the lines of a later one also land in the earlier ones' queues.
std::string shownConversation()
{
    const Self conversation = game::nth(obj::SceneConversation, game::count(obj::SceneConversation) - 1);
    if (!conversation)
        return "none";
    return std::to_string(conversation.object()) + " " + text(conversation[var::script_lines][0].value());
}

std::string fieldsOf(int32_t object, std::initializer_list<std::pair<const char*, int32_t>> fields)
{
    const Self instance = game::first(object);
    if (!instance)
        return "none";
    std::string line;
    for (const auto& [name, variable] : fields)
        line += std::string(line.empty() ? "" : " ") + name + "=" + text(instance[variable].value());
    return line;
}

std::string playerWatch()
{
    return "state=" + text(game::global(glb::player_state).value()) + " " +
           fieldsOf(obj::Player, {{"visible", builtin::visible}, {"sprite", builtin::sprite_index}});
}

constexpr Watch kSceneWatches[] = {
    {"line", shownConversation},
    {"player", playerWatch},
    {"prompts", [] { return std::to_string(game::count(obj::ControlPrompt)); }},
    {"trigger", [] { return fieldsOf(obj::MissionStartTrigger, {{"sprite", builtin::sprite_index},
                                                                 {"image_speed", builtin::image_speed}}); }},
    {"double", [] { return fieldsOf(obj::OpeningSequence, {{"sprite", builtin::sprite_index},
                                                           {"hspeed", builtin::hspeed},
                                                           {"gravity", builtin::gravity}}); }},
    {"controller", [] { return fieldsOf(obj::DoorSceneController, {{"sprite", builtin::sprite_index},
                                                                   {"hspeed", builtin::hspeed},
                                                                   {"xscale", builtin::image_xscale}}); }},
    {"prop", [] { return fieldsOf(obj::StaticProp, {{"sprite", builtin::sprite_index}}); }},
    {"door", [] { return fieldsOf(obj::DoorA, {{"open", var::door_open}}); }},
    {"windows", [] { return std::to_string(game::count(obj::Window)); }},
    {"animated", [] { return fieldsOf(obj::AnimatedProp, {{"sprite", builtin::sprite_index},
                                                          {"hspeed", builtin::hspeed}}); }},
    {"listener", [] { return fieldsOf(obj::EavesdropController, {{"sprite", builtin::sprite_index},
                                                                 {"seen", var::conversation_seen}}); }},
    {"zones", [] { return std::to_string(game::count(obj::EavesdropZone)); }},
};

void logWhenChanged(Self probe, const char* prefix, std::span<const Watch> watches)
{
    for (uint32_t n = 0; n < watches.size(); ++n) {
        const std::string line = std::string(prefix) + " " + watches[n].name + " " + watches[n].read();
        if (text(probe[var::message_text][n].value()) == line)
            continue;
        probe[var::message_text][n] = gml::widenLatin1(line);
        logText(line);
    }
}

void logScenesWhenChanged(Self probe)
{
    logWhenChanged(probe, "SCENE", kSceneWatches);
}

// Room "opening": the Player put on the door trigger once the door scene has played, then on the
// time-skip card once the animated prop has left.
constexpr int kSceneWindow = 2400;
constexpr int kOnDoorTrigger = 900;
constexpr int kOnCard = 1900;
constexpr Field kPlayerPlace[] = {instanceField("x", builtin::x)};
// The opening level's time the card shows, as a completed opening level leaves it.
constexpr Field kIntroSeconds[] = {globalField("intro_seconds", glb::intro_seconds)};
constexpr double kIntroTime = 45;
constexpr double kDoorTriggerX = 200;
constexpr double kCardX = 100;
constexpr Row kRoomOpening[] = {
    {1, 0, 1, Op::Set, kGlobals, kIntroSeconds, kIntroTime},
    {1, kSceneWindow, 1, Op::Call, kProbe, {}, 0, 0, -1, logScenesWhenChanged},
    {kOnDoorTrigger, 0, 1, Op::Set, kPlayer, kPlayerPlace, kDoorTriggerX},
    {kOnCard, 0, 1, Op::Set, kPlayer, kPlayerPlace, kCardX},
};
// Room "eavesdrop": the Player put on the zone.
constexpr int kOnZone = 30;
constexpr double kZoneX = 300;
constexpr Row kRoomEavesdrop[] = {
    {1, kSceneWindow, 1, Op::Call, kProbe, {}, 0, 0, -1, logScenesWhenChanged},
    {kOnZone, 0, 1, Op::Set, kPlayer, kPlayerPlace, kZoneX},
};

// The story levels' objects (rooms "tackler", "pickups" and "commentary"), watched as the scenes
// are.
std::string counts(std::initializer_list<int32_t> objects)
{
    std::string line;
    for (int32_t object : objects)
        line += (line.empty() ? "" : " ") + std::to_string(object) + "=" + std::to_string(game::count(object));
    return line;
}

constexpr Watch kLevelObjectWatches[] = {
    {"player", playerWatch},
    {"tackler", [] { return fieldsOf(obj::Tackler, {{"sprite", builtin::sprite_index}, {"hits", var::tackle_hits}}); }},
    {"tackler_speed", [] { return fieldsOf(obj::Tackler, {{"hspeed", builtin::hspeed}}); }},
    {"body", [] { return counts({obj::PlayerBody}) + " " + fieldsOf(obj::PlayerBody, {{"sprite", builtin::sprite_index}}); }},
    {"prompt", [] { return fieldsOf(obj::Player, {{"text", var::interaction_prompt}}); }},
    {"pickups", [] { return counts({obj::ObjectivePickup, obj::ObjectivePickup669, obj::ObjectiveCamera,
                                    obj::MainObjectiveMarker}); }},
    {"camera", [] { return fieldsOf(obj::ObjectiveCamera, {{"retrieved", var::offers_read}}); }},
    {"commentary", [] {
         return "playing=" + text(game::global(glb::commentary_playing).value()) +
                " speaker=" + text(game::global(glb::commentary_character).value());
     }},
    {"markers", [] { return fieldsOf(obj::MainObjectiveMarker, {{"first_x", builtin::x}}); }},
    {"commentator_a", [] { return fieldsOf(obj::CommentatorA, {{"sprite", builtin::sprite_index}}); }},
    {"commentator_b", [] { return fieldsOf(obj::CommentatorB, {{"sprite", builtin::sprite_index}}); }},
};

void logLevelObjectsWhenChanged(Self probe)
{
    logWhenChanged(probe, "SCENE", kLevelObjectWatches);
}

// What the story's choices would have set before these levels: the tackler's attack chosen, the
// commentary on.
void chooseTheStorysLevelObjects()
{
    game::global(glb::act_three_choice) = 1;
    game::global(glb::commentary_on) = 1;
}

// Room "tackler": no input; the knock-down comes some 400 frames in.
constexpr int kTacklerFrames = 560;
constexpr Row kRoomTackler[] = {
    {1, kTacklerFrames, 1, Op::Call, kProbe, {}, 0, 0, -1, logLevelObjectsWhenChanged},
};

// Room "pickups": the Player put on each pickup before its W press (the input log's), then on the
// camera for three more: the nearer marker, the other, none.
constexpr int kPickupsFrames = 240;
constexpr Row kRoomPickups[] = {
    {1, kPickupsFrames, 1, Op::Call, kProbe, {}, 0, 0, -1, logLevelObjectsWhenChanged},
    {20, 0, 1, Op::Set, kPlayer, kPlayerPlace, 216},
    {60, 0, 1, Op::Set, kPlayer, kPlayerPlace, 416},
    {100, 0, 1, Op::Set, kPlayer, kPlayerPlace, 632},
};

// Room "commentary": the Player put beside the first commentator, then, while the first talks, the
// second (the talks and the stop are the input log's W presses); whether a recording still plays
// a second and a half after the first talk.
constexpr int kCommentaryFrames = 300;
constexpr int kFirstTalkOver = 110;
constexpr Field kCommentaryPlaying[] = {globalField("commentary_playing", glb::commentary_playing)};
constexpr Row kRoomCommentary[] = {
    {1, kCommentaryFrames, 1, Op::Call, kProbe, {}, 0, 0, -1, logLevelObjectsWhenChanged},
    {5, 0, 1, Op::Set, kPlayer, kPlayerPlace, 300},
    {kFirstTalkOver, 0, 1, Op::Log, kGlobals, kCommentaryPlaying},
    {205, 0, 1, Op::Set, kPlayer, kPlayerPlace, 600},
};

// The timed screens' chain (room "timed": 152, the stills 154 to 156, 109) and the credits roll
// (room "roll": 152): each room's entry logged with the number of game steps the probes have
// seen (a room change's fade shows frames in which nothing steps), so that the stills' 120 steps
// show; the screens watched as the scenes are; the roll's offset at frames 10 and 20. The steps
// are the probe's own bookkeeping, not the game's state.
int g_stepsSeen = 0;
int g_lastFrameStepped = -1;

void countStep()
{
    const int frame = shell::Application::GetInstance()->getFrameCount();
    if (std::exchange(g_lastFrameStepped, frame) != frame)
        ++g_stepsSeen;
}

void logEntry(Self)
{
    logText("PROBE " + std::to_string(roomFrame()) + " entered room " +
            std::to_string(gml::BuiltinGlobals::room.to_int()) + " at game step " + std::to_string(g_stepsSeen));
}

void logRoll(Self)
{
    logText("PROBE " + std::to_string(roomFrame()) + " roll " +
            fieldsOf(obj::CreditsRoll, {{"offset", var::roll_offset}, {"speed", var::max_speed}}));
}

constexpr Watch kScreenWatches[] = {
    {"screens", [] { return counts({obj::TimedTransition, obj::TimedTransition648, obj::CreditsRoll}); }},
};

void logScreensWhenChanged(Self probe)
{
    logWhenChanged(probe, "SCENE", kScreenWatches);
}

// What the story's progress would leave before the chain: the final mission not yet entered.
void enterTheChainUnplayed()
{
    constexpr double kNotEntered = -1;
    game::global(glb::level_state_act_three_2) = kNotEntered;
}

constexpr int kScreenFrames = 700;
constexpr Row kRoomScreen[] = {
    {1, 0, 1, Op::Call, kProbe, {}, 0, 0, -1, logEntry},
    {1, kScreenFrames, 1, Op::Call, kProbe, {}, 0, 0, -1, logScreensWhenChanged},
    {10, 20, 10, Op::Call, kProbe, {}, 0, 0, -1, logRoll},
};
constexpr Row kRoomStill[] = {
    {1, 0, 1, Op::Call, kProbe, {}, 0, 0, -1, logEntry},
};

// Room "boss": the boss's encounter logged as "BOSS <name> <value>" whenever a value changed. The
// Player has killed twice; the wall between them is taken away while the boss walks to his door,
// so that his armed form sees the Player, and the Player's aim at the gunman (what the Player's
// draw sets while aiming) starts the standoff.
std::string standoffLine()
{
    const Self standoff = game::first(obj::StandoffConversation);
    if (!standoff)
        return "none";
    return "active=" + text(standoff[var::conversation_start].value()) + " " +
           text(standoff[var::script_lines][0].value());
}

constexpr Watch kBossWatches[] = {
    {"boss", [] { return fieldsOf(obj::BossCharacter, {{"sprite", builtin::sprite_index},
                                                       {"hspeed", builtin::hspeed},
                                                       {"visible", builtin::visible},
                                                       {"hold", var::hold_fire_order}}); }},
    {"gunman", [] { return fieldsOf(obj::BossGunman, {{"state", var::state},
                                                      {"gun", var::gun_state},
                                                      {"surrendered", var::surrendered}}); }},
    {"pose", [] { return fieldsOf(obj::BossGunman, {{"sprite", builtin::sprite_index}}); }},
    {"helpers", [] { return std::to_string(game::count(obj::BossSceneHelper)); }},
    {"standoff", standoffLine},
    {"player", [] { return "state=" + text(game::global(glb::player_state).value()); }},
};

void logBossWhenChanged(Self probe)
{
    logWhenChanged(probe, "BOSS", kBossWatches);
}

constexpr int kWallAway = 200;
constexpr int kAimFrom = 270;
constexpr int kAimTo = 275;
constexpr double kAway = 2000;
constexpr Target kSightBlocker{"LevelGeometry", obj::LevelGeometry};
constexpr Target kBossGunman{"BossGunman", obj::BossGunman};
constexpr Field kKillCount[] = {globalField("kill_count", glb::kill_count)};
constexpr Field kAimedAt[] = {instanceField("aimed_at", var::aimed_at)};
constexpr Field kPlaceX[] = {instanceField("x", builtin::x)};
constexpr double kKillsBefore = 2;
constexpr Row kRoomBoss[] = {
    {1, 0, 1, Op::Set, kGlobals, kKillCount, kKillsBefore},
    {1, kSceneWindow, 1, Op::Call, kProbe, {}, 0, 0, -1, logBossWhenChanged},
    {kWallAway, 0, 1, Op::Set, kSightBlocker, kPlaceX, kAway},
    {kAimFrom, kAimTo, 1, Op::Set, kBossGunman, kAimedAt, 1},
};

constexpr Row kRoomFirstBriefing[] = {
    {1, kRoadWindow, 1, Op::Call, kProbe, {}, 0, 0, -1, onFirstStep<onBriefingStep>},
};
constexpr Row kRoomFirstMission[] = {
    {1, kRoadWindow, 1, Op::Call, kProbe, {}, 0, 0, -1, onFirstStep<onMissionStep>},
};
constexpr Row kRoomFirstResults[] = {
    {1, kRoadWindow * 4, 1, Op::Call, kProbe, {}, 0, 0, -1, onResultsRecorded},
};
constexpr Row kRoomFirstDebriefing[] = {
    {1, kRoadWindow, 1, Op::Call, kProbe, {}, 0, 0, -1, onFirstStep<onDebriefingStep>},
};

constexpr Row kRoomHub[] = {
    {1, 0, 1, Op::Log, kGlobals, kCampaign},
    {1, kRoadWindow, 1, Op::Call, kProbe, {}, 0, 0, -1, onFirstStep<onHubStep>},
    {1, kShopWindow, 1, Op::Call, kProbe, {}, 0, 0, -1, logShopWhenChanged},
    // The menu controller's begin step frees the click every step; without one, the probe does.
    {1, kRoadWindow, 1, Op::Set, kMenu, kClickLatch, 0},
    {kVolumeChanged, 0, 1, Op::Set, kGlobals, kMusicVolume, 0.6},
    {kSnapshotSaved, 0, 1, Op::Call, kProbe, {}, 0, 0, -1, saveSnapshot},
    {kSnapshotLoaded, 0, 1, Op::Set, kGlobals, kMusicVolume, 0.9},
    {kSnapshotLoaded, 0, 1, Op::Call, kProbe, {}, 0, 0, -1, loadSnapshot},
    {kVolumeChanged, kSnapshotLoaded + 3, 1, Op::Log, kGlobals, kMusicVolume},
};

// The story's call runs: room 127 (the second police debriefing) for a player no camera saw, and
// the epilogue 105 after 3 kills and 1 knock-out, each first in its archive. The globals are set
// when the probe stands in for the boot room, before the room's code opens the call. Every line
// the chat says is logged once, as it joins the log: its speaker and text (the probe's own
// variable 300 counts those logged).
constexpr int kCallWindow = 1200;
void enterTheUnseenDebriefing()
{
    game::global(glb::story_camera_saw_player_53) = 0;
}
void enterTheEpilogue()
{
    constexpr int32_t kKills = 3, kKnockOuts = 1;
    game::global(glb::kill_count) = kKills;
    game::global(glb::knockout_count) = kKnockOuts;
}
void logNewChatLines(Self probe)
{
    const Self screen = game::first(obj::PhoneCallScreen);
    for (int32_t i = probe.integer(var::chat_next) + 1; i < screen.integer(var::chat_next); ++i) {
        logText("PROBE " + std::to_string(roomFrame()) + " PhoneCallScreen[0] speaker=" +
                text(screen[var::chat_speakers][uint32_t(i)].value()) +
                " text=" + text(screen[var::chat_texts][uint32_t(i)].value()));
        probe[var::chat_next] = i;
    }
}
constexpr Row kRoomCall[] = {
    {1, kCallWindow, 1, Op::Call, kProbe, {}, 0, 0, -1, logNewChatLines},
};

// Room "wiring": test devices A, B and C (on circuits 0 and 1, 0, and 2 and 4), an attacher pair
// linking A to B, the Player. By frame 3 A links to B; the companions show their circuits. At
// frame 150 B is linked to C and A asked to act: all three act in that frame. At frame 170 B is
// linked back to A and A asked again: the two pass the request round until A's loop guard cuts
// its links in the fifth frame, with sound 31 and the "DedaziravLoop" achievement. At frame 5
// the landing dot is made opaque and the wide floor piece three times as wide: the screenshot
// shows the one in its colour and the other at its natural size. The room's in-process tests
// have run their course by frame 150. At frame 190 the Dedazirav view opens in colour-blind mode:
// circuit 0's box (no sprite of its own) shows its symbol with its ring over it.
constexpr Target kDeviceA{"TestDevice", obj::TestDevice, 0};
constexpr Target kDeviceB{"TestDevice", obj::TestDevice, 1};
constexpr Field kLinks[] = {instanceField("link_target", var::link_target),
                            instanceField("link_source", var::link_source),
                            instanceField("circuit_box", var::circuit_box)};
constexpr Field kRequest[] = {instanceField("activate_request", var::activate_request)};
constexpr Field kFrame[] = {instanceField("image_index", builtin::image_index)};
constexpr Field kDotAlpha[] = {instanceField("dot_alpha", var::dot_alpha)};
constexpr Field kXScale[] = {instanceField("image_xscale", builtin::image_xscale)};
constexpr Field kColourBlind[] = {globalField("option_colour_blind", glb::option_colour_blind)};
constexpr Field kBoxDepth[] = {instanceField("depth", builtin::depth), instanceField("saved_depth", var::saved_depth)};
constexpr int32_t kDeviceAId = 350027;
constexpr int32_t kDeviceCId = 350029;

// Links hold instance ids as integers: a real is no instance to the runtime.
template <int32_t Target> void linkTo(Self device)
{
    device[var::link_target] = Target;
}

void logLoopAchievement(Self)
{
    const Value unlocked = gml::steam_get_achievement(Value::from_cstring(u"DedaziravLoop"));
    logText("PROBE " + std::to_string(roomFrame()) + " global DedaziravLoop=" + text(unlocked));
}

constexpr Row kRoomWiring[] = {
    {1, 3, 1, Op::Log, kDeviceA, kLinkTarget},
    {1, 0, 1, Op::Log, {"DeviceCompanion", obj::DeviceCompanion, 0}, kFrame},
    {1, 0, 1, Op::Log, {"DeviceCompanion", obj::DeviceCompanion, 1}, kFrame},
    {1, 0, 1, Op::Log, {"DeviceCompanion", obj::DeviceCompanion, 2}, kFrame},
    {5, 0, 1, Op::Set, {"DrawHelper10", obj::DrawHelper10}, kDotAlpha, 1},
    {5, 0, 1, Op::Set, {"WideFloor", obj::WideFloor}, kXScale, 3},
    {150, 0, 1, Op::Call, kDeviceB, {}, 0, 0, -1, linkTo<kDeviceCId>},
    {150, 0, 1, Op::Set, kDeviceA, kRequest, 1},
    {170, 0, 1, Op::Call, kDeviceB, {}, 0, 0, -1, linkTo<kDeviceAId>},
    {170, 0, 1, Op::Set, kDeviceA, kRequest, 1},
    {170, 176, 1, Op::Log, kDeviceA, kLinks},
    {176, 0, 1, Op::Call, kDeviceA, {}, 0, 0, -1, logLoopAchievement},
    {190, 0, 1, Op::Set, kMenu, kViewMode, 2},
    {190, 0, 1, Op::Set, kGlobals, kColourBlind, 1},
    {192, 0, 1, Op::Log, {"CircuitBox", obj::CircuitBox}, kBoxDepth},
};

// Room "lights": switch S1 outside a dark zone that holds light L1, light L2 (374) on secure
// circuit 1 in a lit zone. In the Dedazirav view without the Didudevora the input log drags a
// link from S1 to L1 (frames 21 to 41) and then one from S1 to L2 (61 to 81), which makes none;
// back in the normal view at frame 100 the Player's use key at S1 (frame 111) switches L1 on: the
// dark zone gives way to a lit one.
constexpr Target kSwitchS1{"LightSwitch", obj::LightSwitch};
constexpr Target kLightL1{"Light", obj::Light};
constexpr Target kLightL2{"Light374", obj::Light374};
constexpr Field kDidudevora[] = {globalField("didudevora_owned", glb::didudevora_owned)};
constexpr Field kDragged[] = {globalField("dedazirav_drag_device", glb::dedazirav_drag_device)};
constexpr Field kLightState[] = {instanceField("light_on", var::light_on),
                                 instanceField("sprite_index", builtin::sprite_index)};
constexpr Field kUseTarget[] = {instanceField("interaction_target", var::interaction_target),
                                instanceField("interaction_prompt", var::interaction_prompt)};
constexpr Field kLinkEnds[] = {instanceField("link_target", var::link_target),
                               instanceField("link_source", var::link_source)};

constexpr Field kCanAct[] = {globalField("player_can_act", glb::player_can_act)};

// The Dedazirav view is set without its look: the Player is kept from acting as the look would
// (a release would leap otherwise), and acts again in the normal view.
constexpr Row kRoomLights[] = {
    {1, 0, 1, Op::Set, kMenu, kViewMode, 2},
    {1, 0, 1, Op::Set, kGlobals, kCanAct, 0},
    {1, 0, 1, Op::Set, kGlobals, kDidudevora, -1},
    {5, 0, 1, Op::Log, kLightL1, kLightState},
    {5, 0, 1, Op::Log, kSwitchS1, kLinkEnds},
    {30, 0, 1, Op::Log, kGlobals, kDragged},
    {45, 0, 1, Op::Log, kSwitchS1, kLinkEnds},
    {45, 0, 1, Op::Log, kLightL1, kLinkEnds},
    {70, 0, 1, Op::Log, kGlobals, kDragged},
    {85, 0, 1, Op::Log, kGlobals, kDragged},
    {85, 0, 1, Op::Log, kSwitchS1, kLinkEnds},
    {85, 0, 1, Op::Log, kLightL2, kLinkEnds},
    {100, 0, 1, Op::Set, kMenu, kViewMode, 1},
    {100, 0, 1, Op::Set, kGlobals, kCanAct, 1},
    {105, 0, 1, Op::Log, kPlayer, kUseTarget},
    {130, 0, 1, Op::Log, kLightL1, kLightState},
    {130, 0, 1, Op::Count, {"LightingZone", obj::LightingZone}},
    {130, 0, 1, Op::Count, {"LightingZone57", obj::LightingZone57}},
};

// Room "doors": the probe asks hand scanner H to act at frame 5; its door D opens 30 steps on.
// Alarm A, linked to vault door V by the probe, rings from frame 60 and is switched off at frame
// 80: V opens, and closes 180 steps after the activation on the guard standing under it, whom the
// probe places in the open doorway at frame 115 (the shut door is solid where he stands).
constexpr Target kScanner{"HandScanner", obj::HandScanner};
constexpr Target kAlarmA{"Alarm", obj::Alarm};
constexpr Target kVault{"VaultDoor", obj::VaultDoor};
constexpr Target kGuard{"Guard", obj::Guard};
constexpr Field kSwitchOff[] = {instanceField("switch_off_request", var::switch_off_request)};
constexpr Field kSpriteShown[] = {instanceField("sprite_index", builtin::sprite_index)};
constexpr Field kVaultState[] = {instanceField("state", var::state), instanceField("image_index", builtin::image_index)};
constexpr int32_t kVaultId = 92024;
constexpr int kVaultGuardPlaced = 115;
constexpr double kVaultX = 760, kDoorwayY = 399;

constexpr Row kRoomDoors[] = {
    {2, 0, 1, Op::Call, kAlarmA, {}, 0, 0, -1, linkTo<kVaultId>},
    {2, 0, 1, Op::Log, kAlarmA, kLinkTarget},
    {5, 0, 1, Op::Set, kScanner, kRequest, 1},
    {34, 38, 1, Op::Count, {"LockedDoor", obj::LockedDoor}},
    {38, 0, 1, Op::Log, {"Door", obj::Door}, kSpriteShown},
    {60, 0, 1, Op::Set, kAlarmA, kRequest, 1},
    {62, 0, 1, Op::Count, {"SoundEvent", obj::SoundEvent}},
    {80, 0, 1, Op::Set, kAlarmA, kSwitchOff, 1},
    {82, 0, 1, Op::Count, {"SoundEvent", obj::SoundEvent}},
    {82, 0, 1, Op::Log, kVault, kVaultState},
    {110, 114, 1, Op::Log, kVault, kVaultState},
    {kVaultGuardPlaced, 0, 1, Op::Create, kGuard, {}, kVaultX, kDoorwayY},
    {258, 266, 1, Op::Log, kVault, kVaultState},
    {258, 266, 1, Op::Count, kGuard},
    {300, 0, 1, Op::Log, kVault, kVaultState},
    {300, 0, 1, Op::Count, {"GuardBody", obj::GuardBody}},
};

// Room "lift": the first doors' set-up makes the car at the shaft on floor 1, where the Player
// stands: its prompt is the car's "W: Get in". The input log lets W go (the Player boards in
// frame 23), presses it again (floor 2 called in frame 41: the doors close, the car travels 130
// pixels up, opens and carries the rider there) and holds D (the rider steps out in frame 241).
// The placeholder has become tiles and the column spawner its column.
constexpr Target kCar{"ElevatorCar", obj::ElevatorCar};
constexpr Target kFloor2Area{"NoiseArea", obj::NoiseArea, 1};
constexpr Field kCarState[] = {instanceField("car_state", var::car_state), instanceField("car_floor", var::car_floor),
                               instanceField("x", builtin::x), instanceField("y", builtin::y),
                               instanceField("visible", builtin::visible)};
constexpr Field kFloorNumber[] = {instanceField("floor_number", var::floor_number),
                                  instanceField("image_index", builtin::image_index)};
constexpr Field kPrompt[] = {instanceField("interaction_prompt", var::interaction_prompt)};
constexpr Field kRider[] = {globalField("player_state", glb::player_state), instanceField("x", builtin::x),
                            instanceField("y", builtin::y), instanceField("depth", builtin::depth),
                            instanceField("sprite_index", builtin::sprite_index),
                            instanceField("visible", builtin::visible),
                            globalField("player_can_move", glb::player_can_move)};
constexpr Field kAreaHeard[] = {instanceField("reaction", var::reaction), instanceField("area_noise_x", var::area_noise_x),
                                instanceField("area_noise_y", var::area_noise_y)};
constexpr Field kColumnY[] = {instanceField("y", builtin::y)};

constexpr Row kRoomLift[] = {
    {2, 0, 1, Op::Count, {"Object230", obj::Object230}},
    {2, 0, 1, Op::Count, {"ColumnSpawner", obj::ColumnSpawner}},
    {2, 0, 1, Op::Log, {"AnimatedScenery244", obj::AnimatedScenery244}, kColumnY},
    {2, 0, 1, Op::Log, {"AnimatedScenery244", obj::AnimatedScenery244, 1}, kColumnY},
    {3, 0, 1, Op::Log, {"ElevatorDoors36", obj::ElevatorDoors36}, kFloorNumber},
    {3, 0, 1, Op::Log, {"ElevatorDoors48", obj::ElevatorDoors48}, kFloorNumber},
    {3, 0, 1, Op::Log, {"ElevatorDoors47", obj::ElevatorDoors47}, kFloorNumber},
    {3, 0, 1, Op::Log, kCar, kCarState},
    {10, 0, 1, Op::Log, kPlayer, kPrompt},
    {23, 24, 1, Op::Log, kPlayer, kRider},
    {41, 42, 1, Op::Log, kCar, kCarState},
    {69, 70, 1, Op::Log, kCar, kCarState},
    {70, 0, 1, Op::Log, kPlayer, kRider},
    {193, 194, 1, Op::Log, kCar, kCarState},
    {193, 194, 1, Op::Log, kFloor2Area, kAreaHeard},
    {194, 0, 1, Op::Log, kPlayer, kRider},
    {221, 222, 1, Op::Log, kCar, kCarState},
    {222, 0, 1, Op::Log, kPlayer, kRider},
    {224, 0, 1, Op::Log, kPlayer, kPrompt},
    {241, 242, 1, Op::Log, kPlayer, kRider},
};

// Room "mission": a battery, terminals T1 and T2, the level exit. The probe turns the objectives'
// marks on, gives the Player 0.9 of a charge of 1 and the outline its margin; the input log walks
// the Player over the battery to T1 and hacks it while T2's arrow stands at the view's right edge;
// in the Dedazirav view from frame 120 to 123 the hacked T1 is drawn black; put at x 1380 the
// Player walks into the exit's line, which holds it while T2 is unhacked; put beside T2 it hacks
// it and then walks out by the exit.
constexpr Target kBattery{"BatteryPickup513", obj::BatteryPickup513};
constexpr Target kTerminalT1{"ObjectiveTerminal", obj::ObjectiveTerminal};
constexpr Target kTerminalT2{"ObjectiveTerminal", obj::ObjectiveTerminal, 1};
constexpr Target kPointerT2{"ObjectivePointer", obj::ObjectivePointer, 1};
constexpr Field kHighlight[] = {globalField("option_highlight_objectives", glb::option_highlight_objectives)};
constexpr Field kCapacity[] = {globalField("charge_capacity", glb::charge_capacity)};
constexpr Field kMargin[] = {instanceField("outline_margin", var::outline_margin)};
constexpr Field kBatteryLeft[] = {instanceField("battery_charge", var::battery_charge)};
constexpr Field kObjectives[] = {globalField("gadget_charge", glb::gadget_charge),
                                 globalField("main_objectives_complete", glb::main_objectives_complete)};
constexpr Field kShown[] = {instanceField("sprite_index", builtin::sprite_index)};
constexpr Field kArrow[] = {instanceField("visible", builtin::visible), instanceField("direction", var::stair_direction),
                            instanceField("x", builtin::x), instanceField("y", builtin::y)};
constexpr Field kPlayerPicture[] = {instanceField("x", builtin::x), instanceField("sprite_index", builtin::sprite_index)};

constexpr Row kRoomMission[] = {
    {1, 0, 1, Op::Set, kGlobals, kHighlight, 1},
    {1, 0, 1, Op::Set, kGlobals, kCharge, 0.9},
    {1, 0, 1, Op::Set, kGlobals, kCapacity, 1},
    {1, 0, 1, Op::Set, kMessageBox, kMargin, 3},
    {1, 0, 1, Op::Count, {"LevelExitMarker", obj::LevelExitMarker}},
    {45, 0, 1, Op::Set, kGlobals, kHighlight, 0},
    {120, 0, 1, Op::Set, kMenu, kViewMode, 2},
    {123, 0, 1, Op::Set, kMenu, kViewMode, 1},
    {125, 0, 1, Op::Set, kPlayer, kPlayerX, 1380},
    {210, 0, 1, Op::Set, kPlayer, kPlayerX, 1110},
    {270, 0, 1, Op::Set, kPlayer, kPlayerX, 1400},
    {1, 350, 1, Op::Log, kPlayer, kPlayerPicture},
    {1, 350, 1, Op::Log, kGlobals, kObjectives},
    {1, 350, 1, Op::Log, kBattery, kBatteryLeft},
    {1, 350, 1, Op::Log, kTerminalT1, kShown},
    {1, 350, 1, Op::Log, kTerminalT2, kShown},
    {1, 350, 1, Op::Log, kPointerT2, kArrow},
    {1, 350, 1, Op::Log, kMessageBox, kMessage},
};

// Room "sensors": guard G patrols past motion detector M, which links itself to door D (the
// locked door's owner) and, the step after G crosses its x, fires and toggles D. The input log holds
// S down 50 steps: the Player places a noise maker and lets S go standing at it, which leaves it
// waiting. The probe starts silent alarm SA's countdown (MessageBox 729 = 1200), then puts the
// Player in camera C's field: C rings alarm A, whose noise sets off sound detector S, which opens
// trapdoor T. A is switched off, and last power socket P, linked to the noise maker, sets it off:
// its noise opens T again.
constexpr Target kMotionM{"MotionDetector", obj::MotionDetector};
constexpr Target kDoorD{"Door", obj::Door};
constexpr Target kCameraC{"SecurityCamera", obj::SecurityCamera};
constexpr Target kSoundS{"SoundDetector", obj::SoundDetector};
constexpr Target kSilentSA{"SilentAlarm", obj::SilentAlarm};
constexpr Target kSocketP{"PowerSocket", obj::PowerSocket};
constexpr Target kShock{"ShockEffect", obj::ShockEffect};
constexpr Field kOwner[] = {instanceField("owner", var::owner)};
constexpr Field kPlayerPrompt[] = {instanceField("interaction_prompt", var::interaction_prompt)};
constexpr Field kCrossing[] = {instanceField("x", builtin::x), instanceField("hspeed", builtin::hspeed)};
constexpr Field kDoorState[] = {instanceField("door_open", var::door_open)};
constexpr Field kResponse[] = {instanceField("police_response_steps", var::police_response_steps)};
constexpr int32_t kTrapdoorId = 83050;
constexpr double kResponseSteps = 1200;
constexpr double kPatrolSpeed = 1;

void setUpSensors(Self)
{
    using game::global;
    global(glb::ruduzezer_owned) = 1;
    global(glb::noise_maker_cost) = 0.5;
    global(glb::gadget_charge) = 1;
    global(glb::charge_capacity) = 1;
    global(glb::zevizovore_owned) = -1;
}

// What a PatrolMarker beside it would do (the editor's palette holds the marker's record).
void sendOnPatrol(Self guard)
{
    guard[var::state] = game::guard_state::Patrol;
    guard[builtin::hspeed] = kPatrolSpeed;
}

void linkToNoiseMaker(Self device)
{
    device[var::link_target] = game::first(obj::NoiseMaker).id();
}

constexpr Row kRoomSensors[] = {
    {1, 0, 1, Op::Call, kPlayer, {}, 0, 0, -1, setUpSensors},
    {1, 0, 1, Op::Call, kGuard, {}, 0, 0, -1, sendOnPatrol},
    {1, 0, 1, Op::Call, kSoundS, {}, 0, 0, -1, linkTo<kTrapdoorId>},
    {1, 0, 1, Op::Log, {"LockedDoor", obj::LockedDoor}, kOwner},
    {4, 5, 1, Op::Log, kMotionM, kLinkTarget},
    // G crosses M's x going right, and back going left.
    {21, 24, 1, Op::Log, kGuard, kCrossing},
    {21, 24, 1, Op::Log, kMotionM, kFrame},
    {21, 24, 1, Op::Log, kDoorD, kDoorState},
    {304, 308, 1, Op::Log, kGuard, kCrossing},
    {304, 308, 1, Op::Log, kMotionM, kFrame},
    {304, 308, 1, Op::Log, kDoorD, kDoorState},
    // The silent alarm's countdown.
    {9, 0, 1, Op::Call, kMessageBox, {}, 0, 0, -1, logPoliceCountdown},
    {10, 0, 1, Op::Set, kMessageBox, kResponse, kResponseSteps},
    {10, 0, 1, Op::Set, kSilentSA, kRequest, 1},
    {11, 0, 1, Op::Call, kMessageBox, {}, 0, 0, -1, logPoliceCountdown},
    {11, 0, 1, Op::Log, kSilentSA, kSpriteShown},
    // The noise maker placed, and still there after S is let go.
    {60, 61, 1, Op::Count, kNoiseMaker},
    {61, 0, 1, Op::Log, kGlobals, kCharge},
    {100, 0, 1, Op::Count, kNoiseMaker},
    {100, 0, 1, Op::Log, kPlayer, kPlayerPrompt},
    // Seen by C: A rings, its noise sets S off, S opens T; out of sight again.
    {300, 0, 1, Op::Set, kPlayer, kPlayerX, 1000},
    {300, 302, 1, Op::Log, kCameraC, kFrame},
    {300, 302, 1, Op::Log, kSoundS, kFrame},
    {300, 302, 1, Op::Count, {"SoundEvent", obj::SoundEvent}},
    {300, 302, 1, Op::Count, {"TrapdoorFloor", obj::TrapdoorFloor}},
    {320, 0, 1, Op::Set, kPlayer, kPlayerX, 1200},
    {321, 0, 1, Op::Log, kCameraC, kFrame},
    {400, 0, 1, Op::Set, kAlarmA, kSwitchOff, 1},
    {402, 0, 1, Op::Count, {"SoundEvent", obj::SoundEvent}},
    {481, 483, 1, Op::Count, {"TrapdoorFloor", obj::TrapdoorFloor}},
    // P sets the noise maker off.
    {500, 0, 1, Op::Call, kSocketP, {}, 0, 0, -1, linkToNoiseMaker},
    {500, 0, 1, Op::Set, kSocketP, kRequest, 1},
    {501, 0, 1, Op::Count, kNoiseMaker},
    {501, 0, 1, Op::Count, {"NoiseMakerRemains", obj::NoiseMakerRemains}},
    {501, 0, 1, Op::Count, {"GlassShard", obj::GlassShard}},
    {501, 0, 1, Op::Count, {"SoundEvent", obj::SoundEvent}},
    {501, 0, 1, Op::Log, kShock, kPlace},
    {503, 0, 1, Op::Count, {"TrapdoorFloor", obj::TrapdoorFloor}},
    {505, 506, 1, Op::Count, kShock},
    {700, 0, 1, Op::Call, kMessageBox, {}, 0, 0, -1, logPoliceCountdown},
};

// The editor room: a new level from the template, F5, test play with Enter (the level played in
// the room: the player at the marker, the zone and elevator items made into their play pieces, no
// editor), Enter on the player back to the editor from its snapshot. Then the mouse: a normal floor
// taken from the palette and dropped, picked and moved, deleted with the right button, the
// template's floor dragged onto the palette; two undos; the name typed with a refused "/" and
// saved with the Save button. Last a damaged level "Lab", which opens empty.
constexpr Target kEditor{"LevelEditor", obj::LevelEditor};
constexpr Field kEditorLevel[] = {instanceField("level_name", var::level_name),
                                  instanceField("item_count", var::item_count),
                                  globalField("editor_mode", glb::editor_mode),
                                  globalField("editor_snapshot_counter", glb::editor_snapshot_counter)};
constexpr Field kEditorMode[] = {globalField("editor_mode", glb::editor_mode)};
constexpr Field kPlayerShown[] = {instanceField("visible", builtin::visible), instanceField("x", builtin::x),
                                  instanceField("y", builtin::y), instanceField("gravity", builtin::gravity)};
// The hidden Player's place while the level is edited is the player module's own business.
constexpr Field kPlayerHidden[] = {instanceField("visible", builtin::visible)};
constexpr int32_t kTakenSlot = 5;
constexpr int32_t kTemplateFloorSlot = 2;
constexpr Field kTakenItem[] = {instanceField("item_object[5]", var::item_object, kTakenSlot),
                                instanceField("item_x[5]", var::item_x, kTakenSlot),
                                instanceField("item_y[5]", var::item_y, kTakenSlot),
                                globalField("editor_snapshot_counter", glb::editor_snapshot_counter)};
constexpr Field kTemplateFloor[] = {instanceField("item_object[2]", var::item_object, kTemplateFloorSlot),
                                    instanceField("last_dropped", var::last_dropped),
                                    globalField("editor_snapshot_counter", glb::editor_snapshot_counter)};
constexpr Field kPalette[] = {instanceField("palette_group_2", var::palette_group_2),
                              instanceField("palette_group_3", var::palette_group_3),
                              instanceField("palette_group_4", var::palette_group_4),
                              instanceField("palette_group_5", var::palette_group_5),
                              instanceField("palette_group_6", var::palette_group_6),
                              instanceField("palette_group_7", var::palette_group_7),
                              instanceField("palette_group_8", var::palette_group_8),
                              instanceField("palette_group_9", var::palette_group_9),
                              instanceField("palette_group_10", var::palette_group_10),
                              instanceField("palette_group_11", var::palette_group_11),
                              instanceField("palette_group_12", var::palette_group_12),
                              instanceField("palette_object[5]", var::palette_object, 5)};
// The palette entries whose icons have rules of their own: the normal floor (2), the door frame
// (6), the glass ceiling (15), the elevator doors (19), the mirrored camera (31), the vault door
// (34), the guard facing left (48).
constexpr int32_t kIconEntries[] = {2, 6, 15, 19, 31, 34, 48};
constexpr std::array<std::array<Field, 4>, std::size(kIconEntries)> iconFields()
{
    std::array<std::array<Field, 4>, std::size(kIconEntries)> fields{};
    for (size_t i = 0; i < std::size(kIconEntries); ++i)
        fields[i] = {instanceField("palette_sprite", var::palette_sprite, kIconEntries[i]),
                     instanceField("palette_scale", var::palette_scale, kIconEntries[i]),
                     instanceField("palette_offset_x", var::palette_offset_x, kIconEntries[i]),
                     instanceField("palette_offset_y", var::palette_offset_y, kIconEntries[i])};
    return fields;
}
constexpr auto kIconFields = iconFields();
constexpr Field kNaming[] = {instanceField("level_name", var::level_name), instanceField("name_valid", var::name_valid),
                             instanceField("name_typing", var::name_typing),
                             globalField("debug_allowed", glb::debug_allowed)};
constexpr int kEditorPlayStarts = 44;
constexpr int kEditorPlayLooked = 95;
constexpr int kEditorBackLooked = 110;
constexpr int kEditorReopens = 440;
constexpr int kEditorLabLooked = 490;
constexpr char16_t kLabLevel[] = u"Lab";

// What the menu sets when it opens a new level.
void enterTheEditorWithANewLevel()
{
    using game::global;
    global(glb::editor_mode) = 1;
    global(glb::editor_level_name) = u"";
    global(glb::undo_level_name) = u"";
    global(glb::workshop_item_id) = u"0";
    global(glb::editor_snapshot_counter) = 0;
}

void openLab(Self)
{
    using game::global;
    global(glb::editor_mode) = 1;
    global(glb::editor_level_name) = kLabLevel;
    game::entries().room_goto_scaled(game::room(rm::Editor));
}

// The Workshop after the editor's publish: the item the level became, the publish in progress and
// whether the Workshop service took the request.
constexpr Field kPublish[] = {globalField("workshop_item_id", glb::workshop_item_id),
                              globalField("workshop_publish_busy", glb::workshop_publish_busy),
                              globalField("workshop_publish_result", glb::workshop_publish_result)};
constexpr Field kLevelChanged[] = {instanceField("level_changed", var::level_changed)};
constexpr int kEditorChanged = 495;
constexpr int kEditorPublished = 510;
constexpr int kEditorWriteFails = 512;
constexpr int kEditorPublishFailed = 525;
constexpr int kEditorFailureClicked = 540;

// A stand-in action: the next remote file write of the Steam client fails.
void failTheNextRemoteWrite(Self)
{
    Vudad::Platform::steamStandInInjectFailure("FileWrite");
}

// The probe's one line per palette entry of kIconEntries.
void logIcons(Self editor)
{
    for (size_t i = 0; i < std::size(kIconEntries); ++i) {
        std::string line = head(kEditor) + " entry " + std::to_string(kIconEntries[i]);
        for (const Field& field : kIconFields[i])
            line += std::string(" ") + field.name + "=" + text(read(field, editor).value());
        logText(line);
    }
}

constexpr Row kRoomEditor[] = {
    {1, 0, 1, Op::Log, kEditor, kEditorLevel},
    {1, 0, 1, Op::Count, {"EditorIndoorsArea", obj::EditorIndoorsArea}},
    {1, 0, 1, Op::Log, kPlayer, kPlayerHidden},
    {1, 0, 1, Op::Log, kEditor, kPalette},
    {1, 0, 1, Op::Call, kEditor, {}, 0, 0, -1, logIcons},
    {kEditorPlayStarts, 0, 1, Op::Log, kPlayer, kPlayerShown},
    {kEditorPlayLooked, 0, 1, Op::Log, kGlobals, kEditorMode},
    {kEditorPlayLooked, 0, 1, Op::Count, {"LightingZone57", obj::LightingZone57}},
    {kEditorPlayLooked, 0, 1, Op::Log, {"NoiseArea", obj::NoiseArea}, kPlace},
    {kEditorPlayLooked, 0, 1, Op::Count, {"EditorIndoorsArea", obj::EditorIndoorsArea}},
    {kEditorPlayLooked, 0, 1, Op::Log, {"ElevatorShaft", obj::ElevatorShaft}, kPlace},
    {kEditorPlayLooked, 0, 1, Op::Count, {"LevelEditor", obj::LevelEditor}},
    {kEditorPlayLooked, 0, 1, Op::Count, {"PlayerStartMarker", obj::PlayerStartMarker}},
    {kEditorBackLooked, 0, 1, Op::Log, kEditor, kEditorLevel},
    {kEditorBackLooked, 0, 1, Op::Log, kPlayer, kPlayerHidden},
    {193, 0, 1, Op::Log, kEditor, kEditorLevel},
    {202, 0, 1, Op::Log, kEditor, kTakenItem},
    {222, 0, 1, Op::Log, kEditor, kTakenItem},
    {232, 0, 1, Op::Log, kEditor, kTakenItem},
    {252, 0, 1, Op::Log, kEditor, kTemplateFloor},
    {266, 0, 1, Op::Log, kEditor, kNaming},
    {285, 0, 1, Op::Log, kEditor, kNaming},
    {295, 0, 1, Op::Log, kEditor, kNaming},
    {308, 0, 1, Op::Log, kEditor, kNaming},
    {375, 0, 1, Op::Log, kEditor, kEditorLevel},
    {435, 0, 1, Op::Log, kEditor, kEditorLevel},
    {kEditorReopens, 0, 1, Op::Call, kEditor, {}, 0, 0, -1, openLab},
    {kEditorLabLooked, 0, 1, Op::Log, kEditor, kEditorLevel},
    {kEditorLabLooked, 0, 1, Op::Count, {"Ground", obj::Ground}},
    {kEditorChanged, 0, 1, Op::Set, kEditor, kLevelChanged, 1},
    {kEditorPublished, 0, 1, Op::Log, kGlobals, kPublish},
    {kEditorWriteFails, 0, 1, Op::Call, kEditor, {}, 0, 0, -1, failTheNextRemoteWrite},
    {kEditorWriteFails, 0, 1, Op::Set, kEditor, kLevelChanged, 1},
    {kEditorPublishFailed, 0, 1, Op::Log, kGlobals, kPublish},
    {kEditorFailureClicked, 0, 1, Op::Log, kGlobals, kPublish},
};

struct ProbeRoom
{
    int32_t room;
    std::span<const Row> rows;
    // Run once, when the probe stands in for the boot room on the game's first room.
    void (*entered)() = nullptr;
};

constexpr ProbeRoom kProbeRooms[] = {
    {rm::PlayerP1, kRoomP1},
    {rm::GuardsPatrol, kRoomPatrol},
    {rm::GuardsSight, kRoomSight},
    {rm::GuardsHearing, kRoomHearing},
    {rm::GuardsStairs, kRoomStairs},
    {rm::GuardsLights, kRoomGuardsLights},
    {rm::GuardsSniper, kRoomGuardsSniper},
    {rm::FrontendM1, kRoomM1},
    {rm::PlayerP3, kRoomP3},
    {rm::PlayerP6, kRoomP6},
    {rm::PlayerP4, kRoomP4},
    {rm::PlayerP4Window, kRoomP4Window},
    {rm::PlayerP5, kRoomP5},
    {rm::PlayerP7, kRoomP7},
    {rm::Hub, kRoomHub},
    {rm::TrialZozezazedezLaptop, kRoomTrial},
    {rm::ActOne1Brief, kRoomFirstBriefing},
    {rm::ActOne1, kRoomFirstMission},
    {rm::Results, kRoomFirstResults},
    {rm::ActOne1Debrief, kRoomFirstDebriefing},
    {rm::DevicesWiring, kRoomWiring},
    {rm::DevicesLights, kRoomLights},
    {rm::DevicesDoors, kRoomDoors},
    {rm::DevicesMission, kRoomMission},
    {rm::DevicesSensors, kRoomSensors},
    {rm::StoryOpening, kRoomOpening},
    {rm::StoryEavesdrop, kRoomEavesdrop},
    {rm::StoryTackler, kRoomTackler, chooseTheStorysLevelObjects},
    {rm::StoryPickups, kRoomPickups, chooseTheStorysLevelObjects},
    {rm::StoryCommentary, kRoomCommentary, chooseTheStorysLevelObjects},
    {rm::StoryScene, kRoomScreen, enterTheChainUnplayed},
    {rm::PictureScreen1, kRoomStill},
    {rm::PictureScreen2, kRoomStill},
    {rm::PictureScreen3, kRoomStill},
    {rm::IntroDebrief, kRoomStill},
    {rm::StoryBoss, kRoomBoss},
    {rm::DevicesLift, kRoomLift},
    {rm::FrontendF1, kRoomF1},
    {rm::FrontendF3, kRoomF3},
    {rm::FrontendH1, kRoomH1},
    {rm::FrontendF5, kRoomF5},
    {rm::FrontendF4, kRoomF4},
    {rm::Editor, kRoomEditor, enterTheEditorWithANewLevel},
    {rm::ActPolice2Debrief, kRoomCall, enterTheUnseenDebriefing},
    {rm::Epilogue, kRoomCall, enterTheEpilogue},
    {rm::GameSweep, {}, startRoomSweep},
};

// What the boot room would have set before any level: the level globals, Steam present and the
// default keys. Only while no boot room ran (debug_allowed unset).
void standInForTheBootRoom()
{
    using game::global;
    if (global(glb::debug_allowed).kind() != game::GMLVarKind::None)
        return;
    global(glb::debug_allowed) = 1;
    global(glb::debug_keys_enabled) = 0;
    global(glb::replay_recording) = 0;
    global(glb::normal_background_color) = gml::make_color_rgb(32, 32, 48);
    global(glb::leap_speed_per_second) = 540;
    global(glb::glass_sound) = game::sound(snd::GlassBreak);
    global(glb::base_landing_speed) = 12;
    global(glb::max_landing_speed) = 22;
    global(glb::safe_landing_speed) = global(glb::base_landing_speed);
    const int32_t punches[] = {snd::Punch1, snd::Punch2, snd::Punch3, snd::Punch4};
    for (uint32_t i = 0; i < std::size(punches); ++i)
        global(glb::punch_sounds)[i] = game::sound(punches[i]);
    global(glb::last_achievement_shown) = u"";
    global(glb::steam_available) = 1;
    global(glb::editor_mode) = 0;
    global(glb::device_overlay_on) = 1;
    // The save root, the volumes, the options the overlay reads and the display of a first start.
    global(glb::save_root) = u".\\";
    global(glb::music_state_file_path) = u".\\\\Settings\\Music.vmk";
    global(glb::music_volume) = 0.4;
    global(glb::sound_volume) = 1;
    for (int32_t option : {glb::option_tutorial_boxes, glb::option_control_tips, glb::option_mouse_over_descriptions})
        global(option) = 1;
    constexpr int32_t kDisplayWidth = 1024, kDisplayHeight = 600;
    global(glb::chosen_width) = kDisplayWidth;
    global(glb::chosen_height) = kDisplayHeight;
    global(glb::display_width) = kDisplayWidth;
    global(glb::display_height) = kDisplayHeight;
    global(glb::full_screen) = 0;
    struct Key
    {
        int32_t global;
        int32_t code;
    };
    constexpr int32_t kShift = 16, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
    for (const Key& key : {Key{glb::key_left, 'A'}, Key{glb::key_right, 'D'}, Key{glb::key_up, 'W'},
                           Key{glb::key_down, 'S'}, Key{glb::key_pan_left, kLeft}, Key{glb::key_pan_right, kRight},
                           Key{glb::key_pan_up, kUp}, Key{glb::key_pan_down, kDown}, Key{glb::key_aim, kShift}})
        global(key.global) = key.code;
    for (const ProbeRoom& room : kProbeRooms)
        if (room.entered && inRoom(room.room))
            room.entered();
}

void probeCreate(Self)
{
    standInForTheBootRoom();
}

// The boot room places the MenuController before any level, so the Player's create finds it and
// unlocks its camera. Where the Player made the controller itself (later than itself), the lock
// goes before the controller's first step, as if the boot's controller had been there.
void probeBeginStep(Self probe)
{
    // Counted before the alarms too, whose room change ends the step events of the room it leaves;
    // a room's first frame runs no begin step of the instances it places.
    countStep();
    if (sweeping(probe))
        return;
    const Self player = game::first(obj::Player), controller = game::first(obj::MenuController);
    if (roomFrame() == 1 && player && controller && controller.id() > player.id())
        game::setEach(obj::MenuController, var::menu_room, 0);
}

void probeStep(Self probe)
{
    countStep();
    if (sweeping(probe))
        return;
    const int frame = roomFrame();
    for (const ProbeRoom& room : kProbeRooms)
        if (inRoom(room.room))
            for (const Row& row : room.rows)
                if (due(row, frame))
                    run(row);
}

constexpr ObjectEvent kProbeEvents[] = {
    {obj::ScenarioProbe, EventType::Create, 0, game::event<probeCreate>},
    {obj::ScenarioProbe, EventType::Step, EventSub::BeginStep, game::event<probeBeginStep>},
    {obj::ScenarioProbe, EventType::Step, EventSub::NormalStep, game::event<probeStep>},
};

} // namespace

ObjectEventList scenarioProbeEvents()
{
    return kProbeEvents;
}

game::GameModule scenarioProbeModule()
{
    return {.name = "scenario probe",
            .rank = game::Rank::Demo,
            .events = {scenarioProbeEvents(), testDeviceEvents(), roomSweepEvents()},
            .roomCodes = {}};
}

void installSoundLog()
{
    gml::installSoundObserver([](const std::string& line) {
        Vudad::printMessage(Vudad::MessageTrace, "SND %d %s\n", roomFrame(), line.c_str());
    });
}

} // namespace demo
