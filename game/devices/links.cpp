// Device links: link_target points at the device this one activates, link_source at the one that
// activates it; circuit_box in either means none. A request (activate_request 1) is consumed by
// the device's own step, which then passes it on.
//   is_linked_device      0 for self's marker or a value designating no live instance
//   ActivateLinkedDevice  a live link: last_activator_x := x, the target's request 1, and the undo
//                         record forgotten when the target or self is its source or former target;
//                         an unlinked device (its marker, or nothing) passes nothing on
//   incoming-link repair  a live target without a live source, or with its marker, learns self
//   loop guard            a request found at draw time came after the device's step: counted
//                         (record forgotten when it names the device, alarm 9 := 5, loop_guard
//                         - 1); below 1 both links are cut, sound 31, "DedaziravLoop"
#include "app/builtins.h"
#include "game/devices/devices.h"
#include "game/player/player.h"

namespace game {
namespace {

constexpr int32_t kQuietLoopGuard = 5;
constexpr int32_t kLoopGuardAlarm = 9;
constexpr int32_t kLoopGuardSteps = 5;
constexpr char16_t kLoopAchievement[] = u"DedaziravLoop";

bool same(const Value& a, const Value& b)
{
    return Value::compare_equal(a, b);
}

// The undo record names this value as the rewired device or as its former target.
bool inUndoRecord(const Value& value)
{
    return same(value, global(glb::link_undo_device).value()) ||
           same(value, global(glb::link_undo_previous).value());
}

} // namespace

int32_t is_linked_device(Self self, const Value& value)
{
    if (same(value, self[var::circuit_box].value()) || !gml::instance_exists(value))
        return 0;
    return 1;
}

void link_undo_forget()
{
    global(glb::link_undo_device) = Value::none();
    global(glb::link_undo_previous) = Value::none();
    global(glb::link_undo_cost) = 0;
}

// An unlinked device's link_target holds its circuit box's object, which exists whenever any box
// of that object does: passing the request through it would tap every such box. The hover text
// says an unlinked device activates nothing, so nothing is what it passes on.
void ActivateLinkedDevice(Self self)
{
    const Value target = self[var::link_target].value();
    if (is_linked_device(self, target)) {
        global(glb::last_activator_x) = self[builtin::x];
        with(target, [](Self linked) { linked[var::activate_request] = 1; });
        if (inUndoRecord(target))
            link_undo_forget();
    }
    if (inUndoRecord(self.handle()))
        link_undo_forget();
}

void link_incoming_repair(Self self)
{
    const Value target = self[var::link_target].value();
    if (!gml::instance_exists(target) || same(target, self[var::circuit_box].value()))
        return;
    with(target, [&](Self linked) {
        const Value source = linked[var::link_source].value();
        if (!gml::instance_exists(source) || same(source, linked[var::circuit_box].value()))
            linked[var::link_source] = self;
    });
}

void link_loop_guard(Self self)
{
    if (self.real(var::activate_request) == 1) {
        if (inUndoRecord(self.handle()))
            link_undo_forget();
        self.alarm(kLoopGuardAlarm) = kLoopGuardSteps;
        self[var::loop_guard] -= 1;
    }
    if (self.real(var::loop_guard) < 1) {
        self[var::link_target] = self[var::circuit_box];
        self[var::link_source] = self[var::circuit_box];
        gml::sound_play(sound(snd::LinkLost));
        self[var::loop_guard] = kQuietLoopGuard;
        achievement_award(self, Value::from_cstring(kLoopAchievement));
    }
}

} // namespace game
