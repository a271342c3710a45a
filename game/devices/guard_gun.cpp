// The guard's gun as a device: its guard's trigger becomes a link end on the circuits it stands on.
// Its step (firing, jamming and the fixing) belongs to the guards.
#include "game/devices/devices.h"

namespace game {
namespace {

constexpr char16_t kGunNoun[] = u"a gun";
constexpr char16_t kGunSentence[] = u"When trigger is pulled, this gun will activate";

void guard_gun_create(Self self)
{
    DeviceInit(self);
    self[var::device_noun] = kGunNoun;
    self[var::device_sentence] = kGunSentence;
    JoinCircuits(self);
}

constexpr ObjectEvent kGuardGunEvents[] = {
    {obj::GuardGun, EventType::Create, 0, event<guard_gun_create>},
};

} // namespace

ObjectEventList guardGunEvents()
{
    return kGuardGunEvents;
}

} // namespace game
