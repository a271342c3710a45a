// The alarm and the vault door with its slab.
//   Alarm          activated: rings (sprite 84, sound 28 from the start) with one SoundEvent,
//                  the last one replaced; switched off by a guard (switch_off_request): silent,
//                  its event gone, the activation passes on, ringing or not
//   VaultDoor      "Closed" -> activated: "Opening" at 0.4, sound 33 -> frame 12: "Open", the
//                  activation passes on -> open_seconds after the last activation: "Closing",
//                  sound 88 -> past its last frame but one: "Closed" at frame 0. The timer acts
//                  only on an open door: a door that closed meanwhile stays closed and harmless.
//                  In play it keeps a geometry piece across its doorway while "Closed" (by id;
//                  one found standing there is taken for its own), which a guard's eye and shot
//                  and the Player's aim meet.
//   VaultDoorSlab  follows the door's frame: rises 44 px while it opens, drops while it closes;
//                  while closing it catches a character (sound 89 once a closing): the player is
//                  knocked down once, lying on the floor under him however far down, a guard dies
//                  facing its way
#include "app/builtins.h"
#include "gml/globals.h"
#include "game/devices/devices.h"
#include "game/player/character.h"

namespace game {
namespace {

constexpr char16_t kAlarmNoun[] = u"an alarm";
constexpr char16_t kAlarmSentence[] = u"This alarm will activate";
constexpr char16_t kAlarmDescription[] = u"An alarm. When it goes off, the nearest guard comes to deactivate it.";
constexpr char16_t kAlarmStepText[] =
    u"An alarm. Guards within one floor will hear it, and the nearest will come running.";
constexpr double kAlarmImageSpeed = 0.3;
constexpr int32_t kSilenceAlarm = 0;
constexpr int32_t kUnusedAlarm = 1;

constexpr char16_t kVaultNoun[] = u"a vault door";
constexpr char16_t kVaultSentence[] = u"This vault door will activate";
constexpr char16_t kVaultDescriptionHead[] = u"A vault door. Opens when activated, closes ";
constexpr char16_t kVaultDescriptionTail[] = u" seconds later.";
constexpr char16_t kVaultStepText[] = u"A vault door that closes shortly after opening.";
constexpr double kVaultImageSpeed = 0.4;
constexpr int32_t kOpenSeconds = 3;
constexpr double kOpenFrame = 12;
// The closing ends once it is past the sprite's last frame but one.
constexpr double kClosedFromEnd = 2;
constexpr int32_t kCloseAlarm = 0;
namespace vault {
inline constexpr char16_t Closed[] = u"Closed";
inline constexpr char16_t Opening[] = u"Opening";
inline constexpr char16_t Open[] = u"Open";
inline constexpr char16_t Closing[] = u"Closing";
} // namespace vault

// The numbers the vault door and its slab share with other objects' meanings: the Player's walk
// speed is the door's animation speed, a device's companion the slab's raised y.
constexpr int32_t kAnimationSpeed = var::walk_speed;
constexpr int32_t kRaisedY = var::companion;
constexpr double kSlabRise = 44;
constexpr double kSlabDropPerFrame = 11;
constexpr double kSlabDropFrames = 4;

void alarm_create(Self self)
{
    DeviceInit(self);
    self[var::device_noun] = kAlarmNoun;
    self[var::device_sentence] = kAlarmSentence;
    self[builtin::image_speed] = kAlarmImageSpeed;
    bbox_remember(self);
    description_hotspot_create(self, Value::from_cstring(kAlarmDescription));
    self[var::switch_off_request] = 0;
    self[var::alarm_sound_event] = Value::none();
}

void dropSoundEvent(Self self)
{
    if (const Self event = self[var::alarm_sound_event].instance())
        gml::instance_destroy(event.instance(), self.instance());
}

void alarm_step(Self self)
{
    if (self.real(var::activate_request) == 1) {
        self[builtin::sprite_index] = sprite(spr::AlarmRinging);
        gml::sound_stop(sound(snd::AlarmRing));
        gml::sound_play(sound(snd::AlarmRing));
        dropSoundEvent(self);
        self[var::alarm_sound_event] =
            Self::of(gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                                          object(obj::SoundEvent).as_object()))
                .id();
        self[var::activate_request] = 0;
    }
    if (self.real(var::switch_off_request) == 1) {
        self[builtin::sprite_index] = sprite(spr::Sprite279);
        gml::sound_stop(sound(snd::AlarmRing));
        dropSoundEvent(self);
        self[var::switch_off_request] = 0;
        ActivateLinkedDevice(self);
    }
    description_step_noop(self, Value::from_cstring(kAlarmStepText), Value::none());
}

void alarm_silence_alarm(Self self)
{
    if (self.integer(builtin::sprite_index) != spr::AlarmRinging)
        return;
    self[builtin::sprite_index] = sprite(spr::Sprite279);
    gml::sound_stop(sound(snd::AlarmRing));
}

void alarm_draw(Self self)
{
    device_draw_dedazirav(self, sprite(spr::Sprite280));
}

bool stateIs(Self self, const char16_t* state)
{
    return self.text(var::state) == state;
}

// The door's own box spans its whole picture in every frame, and a guard's sight lines test boxes:
// the block, the shut leaf's box, stands across the doorway only while the door is shut, and the
// door keeps it by id. A save from a build that kept no id holds the block the door made at its
// create whatever its state: the door takes a block standing at its doorway's foot for its own,
// so that an open door is left passable and a shut one never gets a second block.
void shutBlockKeep(Self self)
{
    if (global(glb::editor_mode).real() != 0)
        return;
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    // A block destroyed in this step is still listed until the step ends: only a live one counts.
    if (!gml::instance_exists(self[var::vault_block].value()))
        self[var::vault_block] = gml::instance_position(x, y - 1, object(obj::VaultDoorGeometry));
    const bool held = gml::instance_exists(self[var::vault_block].value());
    const bool shut = stateIs(self, vault::Closed);
    if (shut && !held)
        self[var::vault_block] = gml::instance_create(x, y, object(obj::VaultDoorGeometry).as_object());
    else if (!shut && held)
        gml::instance_destroy(self[var::vault_block].instance().instance(), self.instance());
}

void vault_door_create(Self self)
{
    DeviceInit(self);
    self[var::device_noun] = kVaultNoun;
    self[var::device_sentence] = kVaultSentence;
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    if (global(glb::editor_mode).real() == 0) {
        const Self slab = Self::of(gml::instance_create(x, y, object(obj::VaultDoorSlab).as_object()));
        self[var::vault_slab] = slab.id();
        slab[var::slab_door] = self.id();
    }
    self[kAnimationSpeed] = kVaultImageSpeed;
    self[builtin::image_speed] = 0;
    self[var::open_seconds] = kOpenSeconds;
    self[var::state] = vault::Closed;
    shutBlockKeep(self);
    bbox_remember(self);
    description_hotspot_create(self, Value::from_string(kVaultDescriptionHead + gml::string(self[var::open_seconds].value()).as_string() +
                                                        kVaultDescriptionTail));
}

void vault_door_step(Self self)
{
    if (self.real(var::activate_request) == 1) {
        if (stateIs(self, vault::Closed)) {
            self[builtin::image_speed] = self[kAnimationSpeed];
            gml::sound_play(sound(snd::VaultDoorOpen));
            self[var::state] = vault::Opening;
        }
        self.alarm(kCloseAlarm) = self.real(var::open_seconds) * gml::BuiltinGlobals::room_speed.to_real();
        self[var::activate_request] = 0;
    }
    if (self.real(builtin::image_index) >= kOpenFrame && stateIs(self, vault::Opening)) {
        ActivateLinkedDevice(self);
        self[builtin::image_speed] = 0;
        self[builtin::image_index] = kOpenFrame;
        self[var::state] = vault::Open;
    } else if (self.real(builtin::image_index) > self.real(builtin::image_number) - kClosedFromEnd &&
               stateIs(self, vault::Closing)) {
        self[builtin::image_speed] = 0;
        self[builtin::image_index] = 0;
        self[var::state] = vault::Closed;
    }
    shutBlockKeep(self);
    description_step_noop(self, Value::from_cstring(kVaultStepText), Value::none());
}

// The timer counts from the last activation; a door activated while closing has closed by then,
// and starting the closing again would run its whole animation with the slab lethal.
void vault_door_close_alarm(Self self)
{
    if (!stateIs(self, vault::Open))
        return;
    self[builtin::image_speed] = self[kAnimationSpeed];
    gml::sound_play(sound(snd::VaultDoorClose));
    self[var::state] = vault::Closing;
}

void vault_door_draw(Self self)
{
    draw_sprite(sprite(spr::Sprite774).as_sprite(), 0, self.real(builtin::x), self.real(builtin::y));
    device_draw_dedazirav(self, sprite(spr::Sprite285));
}

void vault_slab_create(Self self)
{
    self[kRaisedY] = self.real(builtin::y) - kSlabRise;
    self[var::slab_catch_sounded] = 0;
}

// Caught, he lies on the floor under him, whatever pose he was in and however high he leapt: the
// slab pressing on him has often pushed him out to cling to its side in the step before, his origin
// then at his box's middle.
void catchPlayer(Self player)
{
    // The slab catches whatever it overlaps on every step it closes, the hidden Player of a body it
    // (or a shot) already laid down among them: measured again from the pose it pressed him into,
    // the body would sink into the floor.
    if (count(obj::PlayerBody) > 0)
        return;
    player_knock_down(player);
    const double facing = player.real(var::facing);
    with(obj::PlayerBody, [facing](Self body) {
        body[var::body_active] = 0;
        body[builtin::sprite_index] = sprite(spr::Sprite206);
        body[builtin::vspeed] = 0;
        body[builtin::hspeed] = 0;
        body[builtin::image_xscale] = facing;
    });
    // Frozen, the body never moves again: it lies on the floor however far under him it is.
    player_body_lie_on_floor(player, gml::BuiltinGlobals::room_height.to_real());
}

void catchGuard(Self self, Self guard)
{
    if (gml::GMLObject* bodyObject = named_object(guard.integer(var::shot_effect_object))) {
        const Self body = Self::of(gml::instance_create(guard.real(builtin::x), guard.real(builtin::y), bodyObject));
        self[var::slab_body] = body.id();
        const bool facingRight = guard.real(builtin::image_xscale) == 1;
        body[builtin::image_xscale] = guard[builtin::image_xscale];
        body[builtin::sprite_index] = guard[facingRight ? var::spr_shot_behind : var::spr_shot_front];
    }
    character_kill_by_door_edge(self, guard.handle());
    gml::instance_destroy(guard.instance(), self.instance());
}

void vault_slab_step(Self self)
{
    const Self door = self[var::slab_door].instance();
    if (!door)
        return;
    self[var::slab_frame] = door.real(builtin::image_index) - kOpenFrame;
    const double frame = self.real(var::slab_frame);
    const double raised = self.real(kRaisedY);
    self[builtin::y] = frame <= 0 ? raised - frame * kSlabRise / kOpenFrame
                                  : raised + (kSlabDropFrames - frame) * kSlabDropPerFrame;
    if (!stateIs(door, vault::Closing)) {
        self[var::slab_catch_sounded] = 0;
        return;
    }
    self[var::slab_caught] =
        gml::instance_place(self.handle(), self.real(builtin::x), self.real(builtin::y), object(obj::CharacterParent));
    const Self caught = self[var::slab_caught].instance();
    if (!caught)
        return;
    if (self.real(var::slab_catch_sounded) == 0) {
        gml::sound_play(sound(snd::VaultDoorCatch));
        self[var::slab_catch_sounded] = 1;
    }
    if (caught.object() == obj::Player)
        catchPlayer(caught);
    else
        catchGuard(self, caught);
}

constexpr ObjectEvent kAlarmVaultEvents[] = {
    {obj::Alarm, EventType::Create, 0, event<alarm_create>},
    {obj::Alarm, EventType::Step, EventSub::NormalStep, event<alarm_step>},
    {obj::Alarm, EventType::Step, EventSub::BeginStep, event<no_action>},
    {obj::Alarm, EventType::Alarm, kSilenceAlarm, event<alarm_silence_alarm>},
    {obj::Alarm, EventType::Alarm, kUnusedAlarm, event<no_action>},
    {obj::Alarm, EventType::Draw, 0, event<alarm_draw>},
    {obj::VaultDoor, EventType::Create, 0, event<vault_door_create>},
    {obj::VaultDoor, EventType::Step, EventSub::NormalStep, event<vault_door_step>},
    {obj::VaultDoor, EventType::Alarm, kCloseAlarm, event<vault_door_close_alarm>},
    {obj::VaultDoor, EventType::Draw, 0, event<vault_door_draw>},
    {obj::VaultDoor, EventType::Collision, obj::Player, event<no_action>},
    {obj::VaultDoorSlab, EventType::Create, 0, event<vault_slab_create>},
    {obj::VaultDoorSlab, EventType::Step, EventSub::NormalStep, event<vault_slab_step>},
};

} // namespace

ObjectEventList alarmVaultEvents()
{
    return kAlarmVaultEvents;
}

} // namespace game
