// Circuits: five of them, each with its box (a child of CircuitBoxParent) and its placer (a child
// of CircuitPlacer); circuit_boxes[c] is circuit c's box, written by the box every step (with two
// boxes of a circuit the later stepper wins).
//   JoinCircuits      once, in play: circuit 0, then each placer under the device's origin in
//                     the order 1, 2, 3, 4 (the later wins circuit_box and the companion's
//                     frame); without a circuit-0 placer a device on another circuit leaves 0
//   placer create     circuits := its box object; invisible in play; its box made at (-50, -50)
//                     when the level has none
//   box create        secure, frame held; invisible inside level geometry in play; its box
//                     remembered and described by a hotspot; circuit colour, number and link
//                     sprites; circuit 0 open, with
//                     the link animation's timing and alarm 0 (62 steps)
//   box step          the Darodire prompt while secure and owned; a request taps it (sound 87,
//                     frame 1) once the Darodire is owned; mouse_over; circuit_boxes entry
//   circuit-0 step    link_phase + 1/3 a step, back to 0 at 20; alarm 0 re-arms itself
//   box draw          circuit_box_draw_self(403); the ring (580) in the view in colour-blind mode;
//                     a secure box not yet tapped framed in its circuit's colour outside the view
#include <array>

#include "app/builtins.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "gml/globals.h"

namespace game {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

struct Circuit
{
    int32_t box;
    int32_t placer;
    uint8_t red, green, blue;
    int32_t lineFrom, lineTo, line;
};

constexpr std::array<Circuit, kCircuitCount> kCircuits = {{
    {obj::CircuitBox, obj::CircuitPlacer384, 240, 70, 70, spr::Sprite356, spr::Sprite357, spr::Sprite327},
    {obj::CircuitBox110, obj::CircuitPlacer113, 45, 255, 70, spr::Sprite354, spr::Sprite355, spr::Sprite328},
    {obj::CircuitBox111, obj::CircuitPlacer112, 255, 220, 40, spr::Sprite360, spr::Sprite361, spr::Sprite329},
    {obj::CircuitBox283, obj::CircuitPlacer284, 236, 40, 255, spr::Sprite363, spr::Sprite362, spr::Sprite330},
    {obj::CircuitBox107, obj::CircuitPlacer104, 123, 213, 255, spr::Sprite358, spr::Sprite359, spr::Sprite331},
}};

constexpr int32_t kOpenCircuit = 0;
constexpr double kDedaziravDepth = -3000;
constexpr double kOutOfReach = -50;
constexpr int32_t kTappedFrame = 1;
constexpr double kSecureFrameWidth = 2;
constexpr double kLinkCycleSeconds = 1;
constexpr double kLinkPhaseEnd = 20;
constexpr double kFadeSteps = 1;
constexpr double kHoldSteps = 30;
constexpr int32_t kCycleAlarm = 0;
constexpr char16_t kDarodirePrompt[] = u": Darodire";
constexpr char16_t kBoxDescription[] = u"A circuit box. Using it lets you Dedazirav things on this circuit.";

// The circuit whose box (or placer) is that object; null for any other object.
const Circuit* circuitOf(int32_t Circuit::*role, int32_t object)
{
    for (const Circuit& circuit : kCircuits)
        if (circuit.*role == object)
            return &circuit;
    return nullptr;
}

bool inPlay()
{
    return global(glb::editor_mode).real() == 0;
}

// Element c of a device's circuit flags; a device that is none, or flags that are no array (a
// damaged save), is on no circuit.
bool onCircuit(const Var& device, int32_t circuit)
{
    const Var flags = device.instance()[var::circuits];
    return flags.kind() == GMLVarKind::Array && flags[uint32_t(circuit)].truthy();
}

Var boxOf(int32_t circuit)
{
    return global(glb::circuit_boxes)[uint32_t(circuit)];
}

int32_t cycleSteps(Self box)
{
    return int32_t(2 * (box.real(var::hold_steps) + box.real(var::fade_steps)));
}

void circuit_placer_create(Self self)
{
    const Circuit* circuit = circuitOf(&Circuit::placer, self.object());
    if (circuit)
        self[var::circuits] = object(circuit->box);
    if (inPlay())
        self[builtin::visible] = 0;
    const Value box = self[var::circuits].value();
    if (circuit && !gml::instance_exists(box))
        gml::instance_create(kOutOfReach, kOutOfReach, box.as_object());
}

void circuit_box_create(Self self)
{
    self[var::tapped] = 0;
    self[builtin::image_speed] = 0;
    if (gml::place_meeting(self.handle(), self.real(builtin::x), self.real(builtin::y), object(obj::LevelGeometry)) &&
        inPlay())
        self[builtin::visible] = 0;
    self[var::saved_depth] = self[builtin::depth];
    self[var::mouse_over] = 0;
    bbox_remember(self);
    description_hotspot_create(self, Value::from_cstring(kBoxDescription));
    self[var::activate_request] = 0;
    const Circuit* circuit = circuitOf(&Circuit::box, self.object());
    if (!circuit)
        return;
    self[var::circuit_colour] = gml::make_color_rgb(circuit->red, circuit->green, circuit->blue);
    self[var::circuit_number] = int32_t(circuit - kCircuits.data());
    self[var::link_sprite_from] = sprite(circuit->lineFrom);
    self[var::link_sprite_to] = sprite(circuit->lineTo);
    self[var::link_sprite] = sprite(circuit->line);
    if (circuit->box != obj::CircuitBox)
        return;
    self[var::tapped] = 1;
    self[var::link_cycle_seconds] = kLinkCycleSeconds;
    self[var::link_phase] = 0;
    self[var::fade_steps] = kFadeSteps;
    self[var::hold_steps] = kHoldSteps;
    self.alarm(kCycleAlarm) = cycleSteps(self);
}

void circuit_box_step(Self self)
{
    const bool darodire = global(glb::darodire_owned).real() == 1;
    const bool secure = self.real(var::tapped) == 0;
    if (darodire && secure)
        interaction_target_claim(self, gml::keyboard_key_name(global(glb::key_up).integer()) + kDarodirePrompt);
    else
        interaction_target_claim(self, u"");
    if (self.real(var::activate_request) == 1 && darodire && secure) {
        gml::sound_play(sound(snd::CircuitBoxTap));
        self[var::tapped] = 1;
        self[builtin::image_index] = kTappedFrame;
        self[var::activate_request] = 0;
    }
    self[var::mouse_over] = gml::position_meeting(BuiltinGlobals::mouse_x.to_real(), BuiltinGlobals::mouse_y.to_real(),
                                                  self.handle()) &&
                            self.real(builtin::visible) == 1;
    boxOf(self.integer(var::circuit_number)) = self;
}

// The link lines' phase runs from 0 up to 20 once a cycle; a third of a step at 60 steps a second
// adds up to 19.99... after 60 steps, so the reset falls on the 61st.
void open_circuit_box_step(Self self)
{
    circuit_box_step(self);
    self[var::link_cycle_seconds] = kLinkCycleSeconds;
    self[var::link_phase] += kLinkPhaseEnd / (self.real(var::link_cycle_seconds) * BuiltinGlobals::room_speed.to_real());
    if (self.real(var::link_phase) >= kLinkPhaseEnd)
        self[var::link_phase] = 0;
}

void open_circuit_box_alarm(Self self)
{
    self.alarm(kCycleAlarm) = cycleSteps(self);
}

// A secure box, until tapped, stands in a frame of its circuit's colour outside the Dedazirav view:
// the box a player is sent to find reads apart from circuit 0's open box beside every start.
void secure_box_frame_draw(Self self)
{
    if (dedazirav_view_on() || self.real(var::tapped) != 0)
        return;
    draw_set_color(*self[var::circuit_colour].value().as_color());
    for (double reach = 1; reach <= kSecureFrameWidth; ++reach)
        draw_rectangle(self.real(builtin::bbox_left) - reach, self.real(builtin::bbox_top) - reach,
                       self.real(builtin::bbox_right) + reach, self.real(builtin::bbox_bottom) + reach, true);
    draw_set_color(*gml::GMLColourConstants::c_white.as_color());
}

void circuit_box_draw(Self self)
{
    circuit_box_draw_self(self, sprite(spr::CircuitBoxSymbol));
    secure_box_frame_draw(self);
    if (dedazirav_view_on() && global(glb::option_colour_blind).real() == 1)
        draw_sprite(sprite(spr::CircuitRing).as_sprite(), self.integer(var::circuit_number), self.real(builtin::x),
                         self.real(builtin::y));
}

constexpr ObjectEvent kCircuitEvents[] = {
    {obj::CircuitPlacer, EventType::Create, 0, event<circuit_placer_create>},
    {obj::CircuitBoxParent, EventType::Create, 0, event<circuit_box_create>},
    {obj::CircuitBoxParent, EventType::Step, EventSub::NormalStep, event<circuit_box_step>},
    {obj::CircuitBoxParent, EventType::Draw, 0, event<circuit_box_draw>},
    {obj::CircuitBox, EventType::Step, EventSub::NormalStep, event<open_circuit_box_step>},
    {obj::CircuitBox, EventType::Alarm, kCycleAlarm, event<open_circuit_box_alarm>},
};

} // namespace

void JoinCircuits(Self self)
{
    if (self.real(var::circuits_joined) == 1 || !inPlay())
        return;
    const Self companion = self[var::companion].instance();
    companion[builtin::image_index] = kOpenCircuit;
    self[var::circuit_box] = object(obj::CircuitBox);
    for (int32_t circuit = 1; circuit < kCircuitCount; ++circuit) {
        if (!gml::instance_exists(gml::instance_position(self.real(builtin::x), self.real(builtin::y),
                                                         object(kCircuits[circuit].placer))))
            continue;
        self[var::circuits][uint32_t(circuit)] = 1;
        self[var::circuit_box] = object(kCircuits[circuit].box);
        companion[builtin::image_index] = circuit;
    }
    if (!gml::instance_exists(gml::instance_position(self.real(builtin::x), self.real(builtin::y),
                                                     object(kCircuits[kOpenCircuit].placer)))) {
        bool other = false;
        for (int32_t circuit = 1; circuit < kCircuitCount; ++circuit)
            other = other || self[var::circuits][uint32_t(circuit)].truthy();
        self[var::other_circuit] = other;
        if (other)
            self[var::circuits][uint32_t(kOpenCircuit)] = 0;
    }
    self[var::circuits_joined] = 1;
}

int32_t devices_share_circuit(Self self, const Value& other)
{
    self[var::test_result] = 0;
    const Var me(self.handle());
    for (int32_t circuit = 0; circuit < kCircuitCount; ++circuit)
        if (onCircuit(me, circuit) && onCircuit(Var(other), circuit)) {
            self[var::test_result] = 1;
            break;
        }
    return self.integer(var::test_result);
}

int32_t device_on_tapped_circuit(Self self, const Value& device)
{
    self[var::test_result] = 0;
    for (int32_t circuit = 0; circuit < kCircuitCount; ++circuit) {
        self[var::loop_i] = circuit;
        const Var box = boxOf(circuit);
        if (gml::instance_exists(box.value()) && onCircuit(Var(device), circuit) &&
            box.instance().real(var::tapped) == 1)
            self[var::test_result] = 1;
    }
    return self.integer(var::test_result);
}

int32_t first_circuit_tapped(Self self, const Value& device)
{
    self[var::test_result] = 0;
    for (int32_t circuit = 0; circuit < kCircuitCount; ++circuit) {
        if (!onCircuit(Var(device), circuit))
            continue;
        // An entry whose box has not stepped yet is empty: it reads as not tapped.
        if (boxOf(circuit).instance().real(var::tapped) == 1)
            self[var::test_result] = 1;
        break;
    }
    return self.integer(var::test_result);
}

Value circuit_box_of(Self, const Value& device)
{
    for (int32_t circuit = 1; circuit < kCircuitCount; ++circuit)
        if (onCircuit(Var(device), circuit))
            return boxOf(circuit).value();
    return boxOf(kOpenCircuit).value();
}

Value shared_circuit_box(Self self, const Value& other)
{
    const Var me(self.handle());
    for (int32_t circuit = 0; circuit < kCircuitCount; ++circuit)
        if (onCircuit(me, circuit) && onCircuit(Var(other), circuit))
            return boxOf(circuit).value();
    return Value::none();
}

void circuit_box_draw_self(Self self, const Value& symbol)
{
    if (dedazirav_view_on()) {
        if (self.real(var::saved_depth) == self.real(builtin::depth))
            self[builtin::depth] = kDedaziravDepth;
        self[var::shown_sprite] = symbol;
        self[var::shown_frame] = self[var::circuit_number];
    } else {
        self[builtin::depth] = self[var::saved_depth];
        self[var::shown_sprite] = self[builtin::sprite_index];
        self[var::shown_frame] = self[builtin::image_index];
    }
    draw_sprite(self[var::shown_sprite].value().as_sprite(), self.integer(var::shown_frame),
                     self.real(builtin::x), self.real(builtin::y));
}

ObjectEventList circuitEvents()
{
    return kCircuitEvents;
}

} // namespace game
