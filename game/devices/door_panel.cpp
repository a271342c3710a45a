// The door panel that flies off a kicked-in door (ScriptedDoorScene).
//   create   animates at 0.3, not at rest, no gravity
//   step     until at rest it knocks out the first guard it meets (the boss has a word about
//            the bill); its last frame is the resting pose and stops it; on a floor it slides
//            to a halt without turning back, in the air it falls in its sliding pose; the level's
//            geometry stops it dead, and so does a room's side its next move would carry it past
//            (the room's edges are solid to it as to a character; it never rises to the top); a
//            window it meets shatters with it as the breaker
#include "app/builtins.h"
#include "game/devices/devices.h"
#include "game/player/character.h"
#include "game/player/player.h"

namespace game {
namespace {

constexpr double kSlideImageSpeed = 0.3;
constexpr double kFriction = 10;
constexpr double kDown = 270;
constexpr int32_t kRestingFrameFromEnd = 1;
constexpr int32_t kSlidingFrameFromEnd = 2;
constexpr char16_t kBossRemark[] = u"You can bill me for the door.";

void door_panel_create(Self self)
{
    self[builtin::image_speed] = kSlideImageSpeed;
    self[var::panel_at_rest] = 0;
    self[builtin::gravity] = 0;
}

void frameFromEnd(Self self, int32_t fromEnd)
{
    self[builtin::image_index] = self.real(builtin::image_number) - fromEnd;
    self[builtin::image_speed] = 0;
}

void knockOutGuard(Self self, Self guard)
{
    achievement_award(self, Value::from_cstring(u"DevedidavizaGuard"));
    gml::sound_play(sound(snd::DoorBashGuard));
    global(glb::pinned_guard) = guard.id();
    if (gml::GMLObject* bodyObject = named_object(guard.integer(var::knockout_effect_object))) {
        const Self body = Self::of(gml::instance_create(guard.real(builtin::x), guard.real(builtin::y), bodyObject));
        self[var::knockout_body] = body.id();
        body[builtin::sprite_index] = guard[var::spr_pinned];
        body[builtin::image_xscale] = self.real(builtin::image_xscale) == 1 ? -1 : 1;
    }
    if (character_kind_is(guard, character::Boss)) {
        with(obj::BossCharacter, [](Self boss) {
            boss[var::remark] = kBossRemark;
            boss[var::boss_attacked] = 1;
        });
        achievement_award(self, Value::from_cstring(u"BrannockDoorbash"));
    }
    gml::instance_destroy(guard.instance(), self.instance());
}

// The slide loses a tenth of the facing each step and stops at 0 rather than turn back.
void slide(Self self)
{
    const double facing = self.real(builtin::image_xscale);
    double hspeed = self.real(builtin::hspeed) - facing / kFriction;
    if ((facing > 0 && hspeed < 0) || (facing < 0 && hspeed > 0))
        hspeed = 0;
    self[builtin::hspeed] = hspeed;
}

void door_panel_step(Self self)
{
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    const Self guard = Self::of(gml::instance_place(self.handle(), x, y, object(obj::Guard)));
    if (guard && self.real(var::panel_at_rest) == 0)
        knockOutGuard(self, guard);
    if (self.real(builtin::image_index) >= self.real(builtin::image_number) - kRestingFrameFromEnd) {
        frameFromEnd(self, kRestingFrameFromEnd);
        self[var::panel_at_rest] = 1;
    }
    if (gml::place_meeting(self.handle(), x, y + 1 + self.real(builtin::vspeed), object(obj::SolidParent))) {
        slide(self);
        if (self.real(builtin::gravity) != 0) {
            self[builtin::vspeed] = 0;
            self[builtin::gravity] = 0;
            frameFromEnd(self, kSlidingFrameFromEnd);
            gml::move_contact_solid(self.instance(), kDown, -1);
        }
    } else {
        self[builtin::gravity] = global(glb::gravity_step);
        frameFromEnd(self, kSlidingFrameFromEnd);
    }
    if (gml::place_meeting(self.handle(), x, y, object(obj::LevelGeometry)) ||
        box_past_room_edge(self, x + self.real(builtin::hspeed), y)) {
        self[builtin::hspeed] = 0;
        frameFromEnd(self, kRestingFrameFromEnd);
    }
    self[var::panel_window] = gml::instance_place(self.handle(), x, y, object(obj::Window));
    if (!gml::instance_exists(self[var::panel_window].value()))
        self[var::panel_window] = gml::instance_place(self.handle(), x, y, object(obj::Window123));
    const Self window = self[var::panel_window].instance();
    if (!window)
        return;
    window[var::window_breaker] = self.id();
    window_shatter(window, self, self.handle());
    achievement_award(self, Value::from_cstring(u"DevedidavizaWindow"));
}

constexpr ObjectEvent kDoorPanelEvents[] = {
    {obj::ScriptedDoorScene, EventType::Create, 0, event<door_panel_create>},
    {obj::ScriptedDoorScene, EventType::Step, EventSub::NormalStep, event<door_panel_step>},
};

} // namespace

ObjectEventList doorPanelEvents()
{
    return kDoorPanelEvents;
}

} // namespace game
