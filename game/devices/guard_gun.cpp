// The guard's gun as a device: its guard's trigger becomes a link end on the circuits it stands on.
//   step   gone with its guard; asked to act: unlinked, the guard fires along the floor toward the
//          room edge it faces (a remote shot), linked, the linked device is set off instead; either
//          way the gun jams and its guard fixes it. The companion stays on the gun
// Firing and fixing are the guards' scripts, reached through the entry table; the gun has no draw
// of its own: its guard's draw runs the device drawing as the gun.
#include "app/objects/instance_builtins.h"
#include "game/devices/devices.h"
#include "gml/globals.h"

namespace game {
namespace {

constexpr char16_t kGunNoun[] = u"a gun";
constexpr char16_t kGunSentence[] = u"When trigger is pulled, this gun will activate";
constexpr double kShotFrame = 1;
constexpr double kShotAnimation = 0.2;

void guard_gun_create(Self self)
{
    DeviceInit(self);
    self[var::device_noun] = kGunNoun;
    self[var::device_sentence] = kGunSentence;
    JoinCircuits(self);
}

// The owner fires toward the room edge it faces, at its own height, as a shot through a link.
void remoteShot(Self owner)
{
    owner[var::aim_end_x] = owner.real(builtin::image_xscale) == 1 ? gml::BuiltinGlobals::room_width.to_real() : 0.0;
    owner[builtin::sprite_index] = owner[var::spr_aim];
    owner[builtin::image_index] = kShotFrame;
    owner[builtin::image_speed] = kShotAnimation;
    owner[builtin::hspeed] = 0;
    owner[var::remote_fire] = 1;
    entries().guard_fire_shot(owner, owner.real(var::aim_end_x), owner.real(builtin::y));
    owner[var::remote_fire] = 0;
}

void guard_gun_step(Self self, Self other)
{
    const Value owner = self[var::gun_owner].value();
    if (!gml::instance_exists(owner)) {
        gml::instance_destroy(self.instance(), other.instance());
        return;
    }
    if (self.real(var::activate_request) == 1) {
        const Value target = self[var::link_target].value();
        if (target.type() == GMLVarKind::None || equal(target, self[var::circuit_box].value()))
            with(owner, remoteShot);
        else
            ActivateLinkedDevice(self);
        entries().guard_gun_start_fixing(self);
        self[var::activate_request] = 0;
    }
    const Self companion = self[var::companion].instance();
    companion[builtin::x] = self[builtin::x];
    companion[builtin::y] = self[builtin::y];
}

constexpr ObjectEvent kGuardGunEvents[] = {
    {obj::GuardGun, EventType::Create, 0, event<guard_gun_create>},
    {obj::GuardGun, EventType::Step, EventSub::NormalStep, event<guard_gun_step>},
};

} // namespace

ObjectEventList guardGunEvents()
{
    return kGuardGunEvents;
}

} // namespace game
