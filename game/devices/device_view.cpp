// The Dedazirav view as every device draws it: there is no controller, each device handles the
// mouse in its own draw, and the one whose companion is nearest the mouse reacts.
//   hover       what the hovered device (or the dragged link) will activate, in its circuit's colour
//   reach       circuit_list (ending in -1), circuit_count; symbol_colour white when a circuit of
//               the device has a live box that is tapped or under the mouse, else black
//   drag        left press on the hovered device of a tapped circuit (a gun only with the Dezedavi)
//   drop        on the source: disconnect; on a device of a shared circuit: connect (a gun costs
//               dezedavi_cost); across circuits with the Didudevora: connect at
//               cross_circuit_link_cost; every drop ends the drag
//   lines       the drag line while held, else the link line stretched from the 256 px sprites
//   symbol      one circuit: its frame; more: the first two cross-fade on the circuit-0 box's clock
#include <string>

#include "app/builtins.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "gml/globals.h"

namespace game {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;
namespace colours = gml::GMLColourConstants;

constexpr double kViewDepth = -3000;
constexpr int32_t kTextSteps = 60;
constexpr int32_t kTextPriority = 90;
constexpr int32_t kWaitingPriority = 2;
constexpr int32_t kUndoSteps = 300;
constexpr int32_t kUndoPriority = 3;
constexpr double kLineLength = 256;
constexpr double kDragAlpha = 0.5;
constexpr double kDragWidth = 2;
constexpr int32_t kListEnd = -1;
constexpr int32_t kCycleAlarm = 0;
constexpr char16_t kNothing[] = u" nothing";
constexpr char16_t kWaiting[] = u"...";
constexpr char16_t kUndoText[] = u"You can press U to undo the last connection, and its cost.";
constexpr char16_t kDoorOpener[] = u"This door will open when ";
constexpr char16_t kDoorOpenerEnd[] = u" is activated.";
constexpr char16_t kDoorUnopened[] = u"This door has no incoming connection, so nothing will open it.";
constexpr int32_t kDoors[] = {obj::Door, obj::DoorC, obj::DoorA, obj::DoorB};

bool live(const Var& value)
{
    return gml::instance_exists(value.value());
}

Self dragSource()
{
    const Var source = global(glb::dedazirav_drag_device);
    return live(source) ? source.instance() : Self();
}

bool hovered(Self self)
{
    const Var nearest = global(glb::hovered_companion);
    return live(nearest) && equal(nearest.value(), self[var::companion].value());
}

bool isGun(Self device)
{
    return device.object() == obj::GuardGun;
}

bool isDoor(Self device)
{
    for (int32_t door : kDoors)
        if (device.object() == door)
            return true;
    return false;
}

double charge()
{
    return global(glb::gadget_charge).real();
}

bool dezedavi()
{
    return global(glb::dezedavi_owned).real() == 1;
}

// The message box takes the colour first; the text then shows in it.
void colourMessages(const Var& box)
{
    setEach(obj::MessageBox, var::message_color, box.instance()[var::circuit_colour].value());
}

void show(const std::u16string& text, int32_t steps, int32_t priority)
{
    entries().message_box_show(Value::from_string(text), Value::from_int(steps), Value::from_int(priority));
}

std::u16string sentence(Self device, const Var& target)
{
    return device.text(var::device_sentence) + u" " + target.instance().text(var::device_noun);
}

void hoverTexts(Self self)
{
    const Self source = dragSource();
    if (gml::mouse_check_button(mouse::Left) && source) {
        if (hovered(self)) {
            if (devices_share_circuit(self, source.handle()) == 1) {
                colourMessages(self[var::colour_box]);
                if (source == self)
                    show(self.text(var::device_sentence) + kNothing, kTextSteps, kTextPriority);
                else
                    show(sentence(source, Var(self.handle())), kTextSteps, kTextPriority);
            }
        } else if (source == self &&
                   equal(first(obj::MessageBox)[var::message_color].value(), colours::c_white)) {
            colourMessages(self[var::colour_box]);
            show(self.text(var::device_sentence) + kWaiting, kTextSteps, kWaitingPriority);
        }
        return;
    }
    if (!hovered(self) || mouse_in_bbox(self, self[var::companion].value()) != 1)
        return;
    colourMessages(self[var::colour_box]);
    if (isDoor(self)) {
        const Var opener = self[var::link_source];
        show(is_linked_device(self, opener.value()) == 1
                 ? kDoorOpener + opener.instance().text(var::device_noun) + kDoorOpenerEnd
                 : std::u16string(kDoorUnopened),
             kTextSteps, kTextPriority);
        return;
    }
    const Var target = self[var::link_target];
    show(is_linked_device(self, target.value()) == 1 ? sentence(self, target)
                                                      : self.text(var::device_sentence) + kNothing,
         kTextSteps, kTextPriority);
}

void reachability(Self self)
{
    self[var::symbol_colour] = colours::c_black;
    self[var::circuit_count] = 0;
    for (int32_t circuit = 0; circuit < kCircuitCount; ++circuit) {
        if (self[var::circuits][uint32_t(circuit)].real() != 1)
            continue;
        self[var::circuit_list][uint32_t(self.integer(var::circuit_count))] = circuit;
        self[var::circuit_count] += 1;
        const Var box = global(glb::circuit_boxes)[uint32_t(circuit)];
        if (live(box) && (box.instance().real(var::tapped) == 1 || box.instance().real(var::mouse_over) == 1))
            self[var::symbol_colour] = colours::c_white;
    }
    self[var::circuit_list][uint32_t(self.integer(var::circuit_count))] = kListEnd;
}

void dragStart(Self self)
{
    if (gml::mouse_check_button_pressed(mouse::Left) && hovered(self) &&
        device_on_tapped_circuit(self, self.handle()) == 1 && (!isGun(self) || dezedavi())) {
        global(glb::dedazirav_drag_device) = self.id();
        gml::sound_loop(sound(snd::LinkDragLoop));
    }
}

// The undo record of a connection about to change the source's link.
void recordUndo(Self source)
{
    global(glb::link_undo_device) = source.id();
    global(glb::link_undo_previous) = source[var::link_target];
    global(glb::link_undo_cost) = 0;
}

// The source's former target forgets it as its opener.
void releaseFormerTarget(Self self, Self source)
{
    const Var former = source[var::link_target];
    if (is_linked_device(self, former.value()) == 1)
        former.instance()[var::link_source] = former.instance()[var::circuit_box];
}

void connect(Self self, Self source)
{
    source[var::link_target] = self.id();
    self[var::link_source] = source.id();
    gml::sound_play(sound(snd::Sound22));
}

void spend(int32_t cost)
{
    global(glb::gadget_charge) -= global(cost);
    global(glb::link_undo_cost) += global(cost);
}

void dropOnShared(Self self, Self source)
{
    if (source == self) {
        recordUndo(source);
        releaseFormerTarget(self, self);
        self[var::link_target] = self[var::circuit_box];
        gml::sound_play(sound(snd::LinkLost));
        return;
    }
    const bool gun = isGun(source) || isGun(self);
    if (gun && !(charge() >= global(glb::dezedavi_cost).real() && dezedavi()))
        return;
    recordUndo(source);
    releaseFormerTarget(self, source);
    connect(self, source);
    if (gun) {
        spend(glb::dezedavi_cost);
        show(kUndoText, kUndoSteps, kUndoPriority);
    }
}

// Across circuits the former target is released as on a shared circuit: otherwise a door would
// name a wrong opener and a gun's fixing would clear an unrelated link.
void dropAcross(Self self, Self source)
{
    const double cost = global(glb::cross_circuit_link_cost).real();
    const bool gun = isGun(source) || isGun(self);
    if (device_on_tapped_circuit(self, self.handle()) != 1 || global(glb::didudevora_owned).real() <= 0 ||
        charge() < cost || first_circuit_tapped(self, self.handle()) != 1 ||
        first_circuit_tapped(self, source.handle()) != 1)
        return;
    if (gun && !(charge() >= cost + global(glb::dezedavi_cost).real() && dezedavi()))
        return;
    recordUndo(source);
    releaseFormerTarget(self, source);
    connect(self, source);
    spend(glb::cross_circuit_link_cost);
    show(kUndoText, kUndoSteps, kUndoPriority);
    if (gun)
        spend(glb::dezedavi_cost);
}

void endDrag()
{
    global(glb::dedazirav_drag_device) = Value::none();
    gml::sound_stop(sound(snd::LinkDragLoop));
}

void drop(Self self)
{
    if (!gml::mouse_check_button_released(mouse::Left).is_true())
        return;
    const Var dragged = global(glb::dedazirav_drag_device);
    // A source destroyed while dragged (a gun whose guard died) is handled by no device's
    // release: without this the drag, and its looping sound, would last the level.
    if (!live(dragged)) {
        if (dragged.kind() != GMLVarKind::None)
            endDrag();
        return;
    }
    if (!hovered(self))
        return;
    const Self source = dragged.instance();
    if (devices_share_circuit(self, source.handle()) == 1)
        dropOnShared(self, source);
    else
        dropAcross(self, source);
    endDrag();
}

void drawLine(Self self, const Var& box, int32_t sprite, const gml::GMLColor& colour, const Self& target)
{
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    const double tx = target.real(builtin::x);
    const double ty = target.real(builtin::y);
    const Self phaseBox = first(obj::CircuitBox);
    if (!live(box))
        return;
    draw_sprite_ext(box.instance()[sprite].value().as_sprite(), int32_t(phaseBox.real(var::link_phase)), x, y,
                    gml::point_distance(x, y, tx, ty) / kLineLength, 1, gml::point_direction(x, y, tx, ty), colour, 1);
}

void lines(Self self)
{
    if (dragSource() == self && gml::mouse_check_button(mouse::Left)) {
        draw_set_alpha(kDragAlpha);
        const gml::GMLColor white = colour_of(Var(colours::c_white));
        draw_line_width_color(self.real(builtin::x), self.real(builtin::y), BuiltinGlobals::mouse_x.to_real(),
                              BuiltinGlobals::mouse_y.to_real(), kDragWidth, white, white);
        return;
    }
    const Var target = self[var::link_target];
    if (is_linked_device(self, target.value()) != 1)
        return;
    const gml::GMLColor tint = colour_of(self[var::symbol_colour]);
    if (devices_share_circuit(self, target.value()) == 0) {
        self[var::line_box_to] = circuit_box_of(self, target.value());
        drawLine(self, self[var::colour_box], var::link_sprite_from,
                 colour_of(Var(colours::c_white)), target.instance());
        drawLine(self, self[var::line_box_to], var::link_sprite_to, tint, target.instance());
    } else {
        self[var::line_box_shared] = shared_circuit_box(self, target.value());
        drawLine(self, self[var::line_box_shared], var::link_sprite, tint, target.instance());
    }
}

void companionVisibility(Self self)
{
    const bool shown = (hovered(self) && mouse_in_bbox(self, self[var::companion].value()) == 1) ||
                       global(glb::option_colour_blind).real() == 1;
    self[var::companion].instance()[builtin::visible] = shown;
}

void drawSymbol(Self self, const Value& symbol, int32_t frame, double alpha)
{
    draw_sprite_ext(symbol.as_sprite(), frame, self.real(builtin::x), self.real(builtin::y),
                    self.real(builtin::image_xscale), self.real(builtin::image_yscale), self.real(var::draw_angle),
                    colour_of(self[var::symbol_colour]), alpha);
}

void drawRing(Self self, int32_t frame, double alpha)
{
    if (self[var::companion].instance().real(builtin::visible) == 1)
        draw_sprite_ext(sprite(spr::CircuitRing).as_sprite(), frame, self.real(builtin::x), self.real(builtin::y), 1,
                        1, 0, colour_of(Var(colours::c_white)), alpha);
}

// Two circuits: A holds, fades into B, B holds, fades back, on the circuit-0 box's 62-step clock.
void symbol(Self self, const Value& sprite)
{
    const int32_t a = self[var::circuit_list][0].integer();
    if (self[var::circuit_list][1].integer() == kListEnd) {
        drawSymbol(self, sprite, a, 1);
        return;
    }
    const int32_t b = self[var::circuit_list][1].integer();
    const Self box = first(obj::CircuitBox);
    const double fade = box.real(var::fade_steps);
    self[var::fade_clock] = box.alarm(kCycleAlarm);
    self[var::fade_hold] = box[var::hold_steps];
    self[var::fade_end_a] = self.real(var::fade_hold) + fade;
    self[var::fade_end_b] = self.real(var::fade_end_a) + self.real(var::fade_hold);
    const double clock = self.real(var::fade_clock);
    int32_t from = a, to = b;
    double mix = 0;
    if (clock < self.real(var::fade_hold)) {
        mix = 0;
    } else if (clock < self.real(var::fade_end_a)) {
        self[var::fade_amount] = (clock - self.real(var::fade_hold)) / fade;
        mix = self.real(var::fade_amount);
    } else if (clock < self.real(var::fade_end_b)) {
        from = b;
    } else {
        self[var::fade_amount] = (clock - self.real(var::fade_end_b)) / fade;
        from = b, to = a;
        mix = self.real(var::fade_amount);
    }
    drawSymbol(self, sprite, from, 1 - mix);
    if (mix > 0)
        drawSymbol(self, sprite, to, mix);
    drawRing(self, from, 1 - mix);
    if (mix > 0)
        drawRing(self, to, mix);
    self[var::companion].instance()[builtin::visible] = 0;
}

} // namespace

gml::GMLColor colour_of(const Var& colour)
{
    if (colour.kind() == GMLVarKind::Color)
        return *colour.value().as_color();
    return gml::GMLColor::fromInteger(colour.integer());
}

void device_dedazirav_view(Self self, const Value& sprite)
{
    if (self.real(builtin::depth) != kViewDepth)
        self[var::saved_depth] = self[builtin::depth];
    self[builtin::depth] = kViewDepth;
    global(glb::hovered_companion) = gml::instance_nearest(BuiltinGlobals::mouse_x.to_real(),
                                                           BuiltinGlobals::mouse_y.to_real(),
                                                           object(obj::DeviceCompanion).as_object());
    hoverTexts(self);
    reachability(self);
    dragStart(self);
    drop(self);
    lines(self);
    companionVisibility(self);
    symbol(self, sprite);
}

} // namespace game
