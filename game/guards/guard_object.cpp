// Guard: the parent of every armed opponent; its kinds change the kind string, a few numbers and
// the sprite set after running its create.
//   create       the variables below in their order (alarms 0 and 11 := 5 after panic_turns);
//                outside the editor a GuardGun owned by the guard and the drop onto the floor
//                below; then the remembered box and the hover description
//   kinds        76 and the facing-left kinds 290, 167: spr_stand, image_xscale -1; 169
//                (Enforcer) and 166 (Pro): kind, their sprites and body objects, the Enforcer's
//                walk_frame_px 5, their own text in the one hotspot (none in the editor)
//   begin step   cursor_sprite := the plain cursor
//   step         nothing in the editor; the punch remarks (the hotspot follows); animation; a
//                dead guard stops there; movement; the seen-spot cursor; the noise followed;
//                facing; the pin prompt; the Dedazirav depth; the stall
//   alarms 7, 11 the shared alarm body
#include <span>
#include <variant>

#include "app/objects/instance_builtins.h"
#include "game/devices/devices.h"
#include "game/guards/guards.h"
#include "gml/globals.h"

namespace game {
namespace {

struct Empty
{
};
struct SpriteOf
{
    int32_t index;
};
struct ObjectOf
{
    int32_t index;
};
// The guard's own built-in at creation (its depth, x or y).
struct Own
{
    int32_t builtin;
};
using First = std::variant<double, const char16_t*, Empty, SpriteOf, ObjectOf, Own>;

struct FirstValue
{
    int32_t variable;
    First value;
};

// Between panic_turns and near_door the create arms alarms 0 and 11.
constexpr FirstValue kBeforeAlarms[] = {
    {var::shot_target_y, 0.0},
    {var::shot_target_x, 0.0},
    {var::state, guard_state::Guarding},
    {var::kind, guard_kind::Guard},
    {var::accuracy, 85.0},
    {var::punch_count, 0.0},
    {var::stall_x, -1.0},
    {var::fatal_fall, 0.0},
    {var::remote_fire, 0.0},
    {var::sight_range, 512.0},
    {var::hold_fire, 0.0},
    {var::saved_depth, Own{builtin::depth}},
    {var::stun_timer, 0.0},
    {var::knockdown_counted, 0.0},
    {var::area_flag, 0.0},
    {var::decel, 0.5},
    {var::resume_patrol_delay, 300.0},
    {var::walk_frame_px, 3.0},
    {var::run_frame_px, 21.0},
    {var::in_stairwell, 0.0},
    {var::spr_stand, SpriteOf{spr::GuardStand}},
    {var::spr_walk, SpriteOf{spr::GuardWalk}},
    {var::spr_run, SpriteOf{spr::GuardRun}},
    {var::spr_aim, SpriteOf{spr::GuardAim}},
    {var::spr_fall, SpriteOf{spr::GuardFall}},
    {var::spr_pinned, SpriteOf{spr::GuardPinned}},
    {var::spr_knocked, SpriteOf{spr::GuardKnocked}},
    {var::spr_after_stun, SpriteOf{spr::GuardStand}},
    {var::spr_switch, SpriteOf{spr::GuardSwitch}},
    {var::spr_scan, SpriteOf{spr::GuardScan}},
    {var::spr_fix_gun, SpriteOf{spr::GuardFixGun}},
    {var::spr_fix_gun_alt, SpriteOf{spr::GuardFixGunAlt}},
    {var::spr_stair_enter, SpriteOf{spr::GuardStairEnter}},
    {var::spr_stair_exit, SpriteOf{spr::GuardStairExit}},
    {var::spr_electrocuted, SpriteOf{spr::GuardElectrocuted}},
    {var::shot_effect_object, ObjectOf{obj::GuardBody}},
    {var::knockout_effect_object, ObjectOf{obj::GuardBody}},
    {var::max_speed, 4.0},
    {var::on_feet, 1.0},
    {var::gun_state, u"Uncocked"},
    {var::reaction, u"No"},
    {var::noise_area_found, Empty{}},
    {var::aimed_at, 0.0},
    {var::switch_presses_left, 3.0},
    {var::followed_sound, Empty{}},
    {var::floor_y, Own{builtin::y}},
    {var::panic_turns, 0.0},
};

constexpr FirstValue kAfterAlarms[] = {
    {var::near_door, Empty{}},
    {var::route_x, 0.0},
    {var::target_y, Own{builtin::y}},
    {var::switch_distance, 500.0},
    {var::noise_area, Empty{}},
    {var::target_x, Own{builtin::x}},
    {var::light_level, 2.0},
    {var::pressed_switch, Empty{}},
    {var::target_kind, u"None"},
    {var::light_target, Empty{}},
    {var::last_light, Empty{}},
    {var::light_switch, Empty{}},
    {var::stair_turn_done, 0.0},
};

constexpr int32_t kFirstReasoningSteps = 5;

// What a kind sets after the Guard create; the Enforcer keeps the Guard's knocked and after-stun
// sprites.
constexpr FirstValue kEnforcer[] = {
    {var::kind, guard_kind::Enforcer},
    {var::walk_frame_px, 5.0},
    {var::spr_stand, SpriteOf{spr::EnforcerStand}},
    {var::spr_walk, SpriteOf{spr::EnforcerWalk}},
    {var::spr_run, SpriteOf{spr::EnforcerRun}},
    {var::spr_aim, SpriteOf{spr::EnforcerAim}},
    {var::spr_fall, SpriteOf{spr::EnforcerFall}},
    {var::spr_pinned, SpriteOf{spr::EnforcerPinned}},
    {var::spr_switch, SpriteOf{spr::EnforcerSwitch}},
    {var::spr_scan, SpriteOf{spr::EnforcerScan}},
    {var::spr_fix_gun, SpriteOf{spr::EnforcerFixGun}},
    {var::spr_fix_gun_alt, SpriteOf{spr::EnforcerFixGunAlt}},
    {var::spr_stair_enter, SpriteOf{spr::EnforcerStairEnter}},
    {var::spr_stair_exit, SpriteOf{spr::EnforcerStairExit}},
    {var::spr_electrocuted, SpriteOf{spr::EnforcerElectrocuted}},
    {var::shot_effect_object, ObjectOf{obj::GuardBodyEnforcer}},
    {var::knockout_effect_object, ObjectOf{obj::GuardBodyEnforcer}},
};

constexpr FirstValue kPro[] = {
    {var::kind, guard_kind::Pro},
    {var::spr_stand, SpriteOf{spr::ProStand}},
    {var::spr_walk, SpriteOf{spr::ProWalk}},
    {var::spr_run, SpriteOf{spr::ProRun}},
    {var::spr_aim, SpriteOf{spr::ProAim}},
    {var::spr_fall, SpriteOf{spr::ProFall}},
    {var::spr_pinned, SpriteOf{spr::ProPinned}},
    {var::spr_knocked, SpriteOf{spr::ProKnocked}},
    {var::spr_switch, SpriteOf{spr::ProSwitch}},
    {var::spr_scan, SpriteOf{spr::ProSwitch}},
    {var::spr_fix_gun, SpriteOf{spr::ProFixGun}},
    {var::spr_fix_gun_alt, SpriteOf{spr::ProFixGunAlt}},
    {var::spr_stair_enter, SpriteOf{spr::ProStairEnter}},
    {var::spr_stair_exit, SpriteOf{spr::ProStairExit}},
    {var::spr_electrocuted, SpriteOf{spr::ProElectrocuted}},
    {var::shot_effect_object, ObjectOf{obj::GuardBodyPro}},
    {var::knockout_effect_object, ObjectOf{obj::GuardBodyPro}},
};

constexpr char16_t kGuardText[] = u"A guard. Shoots on sight, but can be pounced on from above or behind.";
constexpr char16_t kEnforcerText[] = u"An Enforcer. Can't be pinned down, but a strong jump will stagger him.";
constexpr char16_t kProText[] = u"A Professional. Can see in the dark, and shoots even with a gun pointed at him.";

constexpr double kDown = 270;
constexpr double kAnyDistance = -1;
constexpr double kFacingLeft = -1;

bool editing()
{
    return global(glb::editor_mode).real() == 1;
}

void assign(Self self, Var target, const First& value)
{
    struct Assign
    {
        Self self;
        Var& target;
        void operator()(double number) { target = number; }
        void operator()(const char16_t* text) { target = text; }
        void operator()(Empty) { target = Value::none(); }
        void operator()(SpriteOf of) { target = sprite(of.index); }
        void operator()(ObjectOf of) { target = object(of.index); }
        void operator()(Own own) { target = self[own.builtin]; }
    };
    std::visit(Assign{self, target}, value);
}

void assignAll(Self self, std::span<const FirstValue> values)
{
    for (const FirstValue& first : values)
        assign(self, self[first.variable], first.value);
}

// The gun, the drop onto the floor and the description; in the editor the guard stays where it
// was placed, without gun or hotspot.
void describe(Self self)
{
    if (editing()) {
        self[var::gun] = Value::none();
    } else {
        self[var::gun] = gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                                              gml::ObjectPointerTable[obj::GuardGun]);
        self[var::gun].instance()[var::gun_owner] = self.id();
        // The runtime bounds a negative distance, so a guard over nothing ends below, not lost.
        gml::move_contact_solid(self.instance(), kDown, kAnyDistance);
    }
    bbox_remember(self);
    description_hotspot_create(self, Value::from_cstring(kGuardText));
}

void inherit(Self self, Self other, int32_t kind)
{
    gml::event_inherited(self.instance(), other.instance(), kind, EventType::Create, 0);
}

// A kind's text goes into the hotspot the Guard create made; there is none in the editor.
void redescribe(Self self, const char16_t* text)
{
    if (!editing())
        self[var::hotspot].instance()[var::description_text] = text;
}

void faceLeftStanding(Self self)
{
    self[builtin::sprite_index] = self[var::spr_stand];
    self[builtin::image_xscale] = kFacingLeft;
}

} // namespace

bool stateIs(Self guard, const char16_t* state)
{
    return guard.text(var::state) == state;
}

bool kindIs(Self guard, const char16_t* kind)
{
    return guard.text(var::kind) == kind;
}

void turnAbout(Self guard)
{
    guard[builtin::image_xscale] = guard.real(builtin::image_xscale) == 1 ? -1.0 : 1.0;
}

Self lineHit(Self guard, double x1, double y1, double x2, double y2, int32_t object, bool precise)
{
    constexpr bool kNotMe = true;
    return Self(gml::collision_line(guard.instance(), x1, y1, x2, y2, gml::ObjectPointerTable[object], precise, kNotMe));
}

void guard_create(Self self, Self)
{
    assignAll(self, kBeforeAlarms);
    self.alarm(guard_alarm::Reasoning) = kFirstReasoningSteps;
    self.alarm(guard_alarm::Countdown) = kFirstReasoningSteps;
    assignAll(self, kAfterAlarms);
    describe(self);
}

void guard_facing_left_create(Self self, Self other)
{
    inherit(self, other, obj::GuardFacingLeft);
    self[builtin::sprite_index] = sprite(spr::GuardStand);
    self[builtin::image_xscale] = kFacingLeft;
}

void enforcer_guard_create(Self self, Self other)
{
    inherit(self, other, obj::EnforcerGuard);
    assignAll(self, kEnforcer);
    redescribe(self, kEnforcerText);
}

void enforcer_guard_facing_left_create(Self self, Self other)
{
    inherit(self, other, obj::EnforcerGuard290);
    faceLeftStanding(self);
}

void pro_guard_create(Self self, Self other)
{
    inherit(self, other, obj::ProGuard);
    assignAll(self, kPro);
    redescribe(self, kProText);
}

void pro_guard_facing_left_create(Self self, Self other)
{
    inherit(self, other, obj::ProGuard167);
    faceLeftStanding(self);
}

void guard_begin_step(Self, Self)
{
    gml::BuiltinGlobals::cursor_sprite.assign(sprite(spr::Cursor));
}

// The step's order holds two exits: the editor leaves guards alone, and a dead guard only keeps
// its hotspot, its remarks and its animation.
void guard_step(Self self, Self)
{
    if (editing())
        return;
    guard_punch_remarks(self);
    guard_animation(self);
    if (stateIs(self, guard_state::Dead))
        return;
    guard_movement(self);
    guard_seen_spot_cursor(self);
    guard_follow_sound(self);
    guard_facing(self);
    guard_pinned_prompt(self);
    guard_dedazirav_depth(self);
    guard_stall_check(self);
}

void guard_shared_alarm(Self self, Self)
{
    shared_alarm_body(self);
}

} // namespace game
