// The boss encounter: the unarmed boss by his light switch, his armed form, the two trigger areas
// and the standoff over the armed form's head.
//   BossCharacter        faces left with a gun wired like a device and his objective marks; finds
//                        his door a step after creation; after the switch flip walks left and, at
//                        door x + 80, draws with a 120-step hold and cocks; a player level with or
//                        above him in clear sight provokes a draw at once; a blocked line pauses
//                        the standoff
//   BossGunman           a guard of the boss's kind holding the boss's gun; the player's aim starts
//                        (or re-activates) the standoff; the draw ends aimed; surrendered, it
//                        stands still and ends on its last pose
//   BossSceneHelper      touched: the boss flips the nearest switch once; the gatecrash pose draws
//                        the gun; gone once a gunman exists, or after 180 steps with the door at 1
//   BossTrigger          touched while the boss stands unarmed: he draws, and it goes
//   StandoffConversation five lines (six for a player who has killed); Space pressed on the order
//                        to drop the gun makes the gunman surrender; with the gunman out of action
//                        and the boss hidden the queue empties for the player's closing remark
#include "app/builtins.h"
#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/devices/devices.h"
#include "game/frontend/frontend_module.h"
#include "game/guards/guards.h"
#include "game/player/character.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/tables/texts/story_texts.h"
#include "gml/globals.h"

#include <span>

namespace story {
namespace {

namespace builtin = game::builtin;
using frontend::key::Space;

constexpr double kFacingLeft = -1;
constexpr double kAnimation = 0.3;
constexpr double kWalkSpeed = -1;
constexpr double kPastDoor = 80;
constexpr double kLevelBelow = 10;
constexpr double kBossAccuracy = 1000;
constexpr int32_t kGunCompanionFrame = 3;
constexpr uint32_t kBossCircuit = 3;
constexpr uint32_t kOpenCircuit = 0;
constexpr double kDrawAtOnce = 1;
constexpr double kHoldAfterWalk = 120;
constexpr int32_t kDoorGetUpAlarm = 1;
constexpr int32_t kDoorHeldSteps = 30;

// The boss's alarms.
constexpr int32_t kWalkAlarm = 2;
constexpr int32_t kHoldOffAlarm = 3;
constexpr int32_t kFindDoorAlarm = 6;
// The helper's alarms.
constexpr int32_t kFindSwitchAlarm = 0;
constexpr int32_t kHelperLifeAlarm = 1;
constexpr int32_t kHelperLifeSteps = 180;
// The standoff's alarms and its waits.
constexpr int32_t kRemarkAlarm = 5;
constexpr int32_t kCloseAlarm = 6;
constexpr int32_t kRemarkSteps = 90;
constexpr int32_t kCloseSteps = 120;

constexpr char16_t kSilence[] = u"...";
constexpr char16_t kPinned[] = u"Pinned";
constexpr char16_t kSurrendered[] = u"Surrendered";
constexpr char16_t kContinueTip[] = u"Space: Continue";
constexpr char16_t kSurrenderAchievement[] = u"BossSurrender";

// The guard model both forms carry: sprites by pose, then the body objects.
struct ModelSprite
{
    int32_t variable;
    int32_t sprite;
};
constexpr ModelSprite kModelSprites[] = {
    {var::spr_stair_exit, spr::EnforcerStairExit}, {var::spr_walk, spr::BossWalk},
    {var::spr_run, spr::BossWalk},                 {var::spr_switch, spr::BossStand},
    {var::spr_stand, spr::BossStand},              {var::spr_electrocuted, spr::BossStand},
    {var::spr_scan, spr::BossStand},               {var::spr_aim, spr::BossAim},
    {var::spr_knocked, spr::BossKnocked},          {var::spr_stair_enter, spr::EnforcerStairEnter},
    {var::spr_fix_gun, spr::BossFixGun},           {var::spr_fix_gun_alt, spr::BossFixGunAlt},
    {var::spr_pinned, spr::BossPinned},            {var::spr_fall, spr::BossFall},
};

void setBossModel(Self self)
{
    self[var::kind] = game::character::Boss;
    self[var::accuracy] = kBossAccuracy;
    self[var::sight_range] = gml::BuiltinGlobals::room_width.to_real();
    for (const ModelSprite& model : kModelSprites)
        self[model.variable] = game::sprite(model.sprite);
    self[var::shot_effect_object] = game::object(obj::GuardBodyBoss);
    self[var::knockout_effect_object] = game::object(obj::GuardBodyBoss);
}

Value bossDescription()
{
    return Value::from_cstring(game::storyText(txt::BossDescription));
}

bool gunmanExists()
{
    return count(obj::BossGunman) > 0;
}

// Whether something that blocks sight (object 0 or a kind) lies between the boss and the player.
bool sightBlocked(Self boss, Self player)
{
    constexpr bool kNotPrecise = false;
    constexpr bool kNotMe = true;
    return gml::collision_line(boss.instance(), boss.real(builtin::x), boss.real(builtin::y), player.real(builtin::x),
                               player.real(builtin::y), game::object(obj::LevelGeometry).as_object(), kNotPrecise,
                               kNotMe) != nullptr;
}

void boss_create(Self self)
{
    self[var::boss_door] = Value::none();
    self[var::gun] = gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                                          game::object(obj::GuardGun).as_object());
    const Self gun = self[var::gun].instance();
    gun[var::gun_owner] = self.id();
    gun[var::circuits][kBossCircuit] = 1;
    gun[var::circuits][kOpenCircuit] = 0;
    gun[var::circuit_box] = game::object(obj::CircuitBox283);
    gun[var::companion].instance()[builtin::image_index] = kGunCompanionFrame;
    game::bbox_remember(self);
    game::description_hotspot_create(self, bossDescription());
    self[builtin::image_xscale] = kFacingLeft;
    self[var::remark] = Value::from_cstring(game::storyText(txt::BossRemark));
    self.alarm(kFindDoorAlarm) = 1;
    self[var::boss_attacked] = 0;
    self[var::hold_fire_order] = 0;
    self[var::objective_reached] = 0;
    self[var::objective_pointer] = Value::none();
    setBossModel(self);
}

void boss_find_door(Self self)
{
    self[var::boss_door] = gml::instance_nearest(self.real(builtin::x), self.real(builtin::y),
                                                 game::object(obj::DoorA).as_object());
}

void boss_start_walk(Self self)
{
    self[builtin::sprite_index] = game::sprite(spr::Sprite730);
    self[builtin::hspeed] = kWalkSpeed;
    self[builtin::image_xscale] = kFacingLeft;
    self[builtin::image_speed] = kAnimation;
    game::with(self[var::hotspot].value(), [](Self hotspot) { gml::instance_destroy(hotspot.instance(), nullptr); });
}

void boss_end_hold_off(Self self)
{
    self[var::hold_fire_order] = 0;
}

// The walk to the door; the door is kept from getting a knocked-down player up while the boss
// stands unarmed, and his walk ends past it with the gun drawn and cocked.
void walkToDoor(Self self)
{
    const Self door = self[var::boss_door].instance();
    if (!door || !equals(self[var::hold_fire_order], 1))
        return;
    self[var::walk_stop_x] = door.real(builtin::x) + kPastDoor;
    if (!equals(self[builtin::visible], 1))
        return;
    door.alarm(kDoorGetUpAlarm) = kDoorHeldSteps;
    if (self.real(builtin::hspeed) != 0 && self.real(builtin::x) < self.real(var::walk_stop_x)) {
        self[builtin::hspeed] = 0;
        game::boss_draw_gun(self, kHoldAfterWalk);
        gml::sound_play(game::sound(snd::GunCock));
        setEach(obj::BossGunman, var::gun_state, game::gun_state::Cocked);
    }
}

void boss_step(Self self)
{
    game::objective_pointer_update(self);
    walkToDoor(self);
    const Self player = first(obj::Player);
    if (player) {
        if (player.real(builtin::y) < self.real(builtin::y) + kLevelBelow && !gunmanExists() &&
            equals(self[var::boss_attacked], 0) && equals(self[var::hold_fire_order], 0) && !sightBlocked(self, player))
            game::boss_draw_gun(self, kDrawAtOnce);
        const Self standoff = first(obj::StandoffConversation);
        if (standoff && equals(standoff[kActive], 1) && sightBlocked(self, player))
            setEach(obj::StandoffConversation, kActive, 0);
    }
    if (showsSprite(self, spr::FlipSwitch) && animationPlayed(self))
        self[builtin::sprite_index] = game::sprite(spr::BossStand);
}

void boss_draw(Self self)
{
    game::draw_self_dedazirav_tint(self);
    game::with(self[var::gun].value(), [](Self gun) { game::device_draw_dedazirav(gun, game::sprite(spr::Sprite481)); });
    if (equals(self[var::boss_attacked], 0))
        game::objective_highlight_draw(self, self.handle());
}

void gunman_create(Self self, Self other)
{
    gml::event_inherited(self.instance(), other.instance(), obj::BossGunman, EventType::Create, 0);
    self[var::surrendered] = 0;
    setBossModel(self);
    game::with(self[var::gun].value(), [&](Self own) { gml::instance_destroy(own.instance(), self.instance()); });
    self[var::gun] = first(obj::BossCharacter)[var::gun];
    self[var::gun].instance()[var::gun_owner] = self.id();
    game::bbox_remember(self);
    self[var::hotspot].instance()[var::description_text] = bossDescription();
}

// The player's aim starts the standoff; a standoff paused by a blocked line starts again here.
void startStandoff(Self self)
{
    if (!equals(self[var::aimed_at], 1))
        return;
    const Value shown = self[builtin::sprite_index].value();
    if (!game::equal(shown, self[var::spr_walk].value()) && !game::equal(shown, self[var::spr_aim].value()))
        return;
    if (count(obj::StandoffConversation) == 0)
        gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                             game::object(obj::StandoffConversation).as_object());
    setEach(obj::StandoffConversation, kActive, 1);
}

void gunman_step(Self self, Self other)
{
    gml::event_inherited(self.instance(), other.instance(), obj::BossGunman, EventType::Step, EventSub::NormalStep);
    startStandoff(self);
    if (showsSprite(self, spr::Sprite781) && animationPlayed(self)) {
        self[builtin::sprite_index] = game::sprite(spr::BossAim);
        self[builtin::image_speed] = 0;
        self[builtin::image_index] = 0;
    }
    if (!equals(self[var::surrendered], 1))
        return;
    if (!game::equal(self[builtin::sprite_index].value(), self[var::spr_fall].value()))
        self[builtin::speed] = 0;
    self[var::spr_stand] = game::sprite(spr::Sprite800);
    self[var::spr_aim] = game::sprite(spr::Sprite800);
    if (showsSprite(self, spr::BossSurrender) && animationPlayed(self)) {
        self[builtin::sprite_index] = game::sprite(spr::Sprite800);
        self[builtin::image_index] = 0;
    }
}

void helper_create(Self self)
{
    self.alarm(kFindSwitchAlarm) = 1;
    self.alarm(kHelperLifeAlarm) = kHelperLifeSteps;
}

void helper_find_switch(Self self)
{
    self[var::boss_switch] = gml::instance_nearest(first(obj::BossCharacter).real(builtin::x), self.real(builtin::y),
                                                   game::object(obj::LightSwitch).as_object());
}

void helper_life_over(Self self)
{
    self[var::shared_alarm_mark] = 1;
}

// Once its time has run, the scene goes when the boss's door is closed: he has no way out to walk
// to. A door placed open (door_open 1, as every door starts) keeps the scene for the Player.
void helper_step(Self self)
{
    self[var::helper_door] = first(obj::BossCharacter)[var::boss_door];
    const Self door = self[var::helper_door].instance();
    if (door && equals(self.alarm(kHelperLifeAlarm), -1) && equals(door[var::door_open], 0))
        gml::instance_destroy(self.instance(), nullptr);
}

// The boss flips the switch once (the flip's length is the wait before his walk); a player in the
// gatecrash pose provokes the draw on any touch.
void helper_touched(Self self)
{
    const Self boss = first(obj::BossCharacter);
    if (const Self lightSwitch = self[var::boss_switch].instance()) {
        lightSwitch[var::activate_request] = 1;
        boss[builtin::sprite_index] = game::sprite(spr::FlipSwitch);
        boss[builtin::image_index] = 0;
        boss[builtin::image_speed] = kAnimation;
        boss.alarm(kWalkAlarm) = boss.real(builtin::image_number) / kAnimation;
        boss[var::hold_fire_order] = 1;
        self[var::boss_switch] = Value::none();
    }
    if (showsSprite(first(obj::Player), spr::PlayerGatecrash) && !gunmanExists() &&
        equals(boss[var::boss_attacked], 0))
        game::boss_draw_gun(self, kDrawAtOnce);
    if (gunmanExists())
        gml::instance_destroy(self.instance(), nullptr);
}

void trigger_touched(Self self)
{
    if (gunmanExists() || !equals(first(obj::BossCharacter)[builtin::visible], 1))
        return;
    game::boss_draw_gun(self, kDrawAtOnce);
    gml::instance_destroy(self.instance(), nullptr);
}

// The standoff's lines, the gunman first, then the player, alternating; the last line of either
// branch is the one kept in its variable. A silent turn is "...".
constexpr int32_t kSilentTurn = -1;
constexpr int32_t kOpening[] = {txt::StandoffHatTaunt, txt::StandoffHatWarning};
constexpr int32_t kKilledBefore[] = {kSilentTurn, kSilentTurn, txt::StandoffKnowsRecord};
constexpr int32_t kNeverKilled[] = {txt::StandoffNoKillRecord, txt::StandoffFirstKill};
constexpr int32_t kSpeakers[] = {obj::BossGunman, obj::Player};

void sayInTurn(std::span<const int32_t> keys, size_t& turn)
{
    for (int32_t key : keys) {
        const Value line = Value::from_cstring(key == kSilentTurn ? kSilence : game::storyText(key));
        scene_say(line, game::object(kSpeakers[turn++ % std::size(kSpeakers)]));
    }
}

void standoff_create(Self self)
{
    scene_conversation_create(self);
    self[var::surrender_line] = Value::from_cstring(game::storyText(txt::StandoffDropGun));
    self[var::refusal_line] = Value::from_cstring(game::storyText(txt::StandoffRefusal));
    setEach(obj::BossCharacter, var::remark, Value::from_cstring(game::storyText(txt::StandoffRemark)));
    size_t turn = 0;
    sayInTurn(kOpening, turn);
    const bool killed = global(glb::kill_count).real() > 0;
    sayInTurn(killed ? std::span<const int32_t>(kKilledBefore) : std::span<const int32_t>(kNeverKilled), turn);
    const int32_t last = killed ? var::surrender_line : var::refusal_line;
    scene_say(self[last].value(), game::object(kSpeakers[turn % std::size(kSpeakers)]));
    self[var::epilogue_started] = 0;
}

bool outOfAction(Self gunman)
{
    return !gunman || game::stateIs(gunman, game::guard_state::Unconscious) ||
           game::stateIs(gunman, game::guard_state::Dead);
}

// With the gunman out of action and the boss hidden, the queue gives way to the player's closing
// remark, once; a surrendered gunman is not out of action.
void startEpilogue(Self self)
{
    const Self boss = first(obj::BossCharacter);
    if (!equals(self[var::gunman_active], 0) || !boss || !equals(boss[builtin::visible], 0) ||
        shownLine(self) == boss.text(var::remark) || !equals(self[var::epilogue_started], 0) ||
        global(glb::player_state).text() == kPinned)
        return;
    while (!shownLine(self).empty())
        scene_advance(self);
    self[kActive] = 1;
    self[var::epilogue_started] = 1;
    self.alarm(kRemarkAlarm) = kRemarkSteps;
}

void surrender(Self self)
{
    const Self gunman = first(obj::BossGunman);
    if (shownLine(self) != self.text(var::surrender_line) || !gml::keyboard_check_pressed(Space) || !gunman ||
        !equals(gunman[var::surrendered], 0))
        return;
    gunman[builtin::sprite_index] = game::sprite(spr::BossSurrender);
    gunman[var::spr_stand] = game::sprite(spr::BossSurrender);
    gunman[builtin::image_index] = 0;
    gunman[builtin::image_speed] = kAnimation;
    gunman[var::surrendered] = 1;
    gunman[var::state] = kSurrendered;
    gunman[builtin::speed] = 0;
    gunman.alarm(game::guard_alarm::Reasoning) = -1;
    game::achievement_award(self, Value::from_cstring(kSurrenderAchievement));
}

void standoff_draw(Self self)
{
    speech_box_draw(self);
    self[var::gunman_active] = outOfAction(first(obj::BossGunman)) ? 0 : 1;
    startEpilogue(self);
    if (equals(global(glb::controls_locked), 1) || global(glb::player_state).text() == kPinned)
        self[kActive] = 0;
    if (equals(self[kActive], 0))
        return;
    if (!shownLine(self).empty() && equals(self[var::line_advanced], 0))
        frontend::control_tip_draw(self, Value::from_cstring(kContinueTip));
    surrender(self);
}

void standoff_remark(Self self)
{
    scene_say(first(obj::BossCharacter)[var::remark].value(), game::object(obj::Player));
    self.alarm(kCloseAlarm) = kCloseSteps;
}

void standoff_close(Self self)
{
    self[kActive] = 0;
}

} // namespace

const ObjectEvent kBossEncounterEvents[] = {
    {obj::BossCharacter, EventType::Create, 0, game::event<boss_create>},
    {obj::BossCharacter, EventType::Alarm, kFindDoorAlarm, game::event<boss_find_door>},
    {obj::BossCharacter, EventType::Alarm, kWalkAlarm, game::event<boss_start_walk>},
    {obj::BossCharacter, EventType::Alarm, kHoldOffAlarm, game::event<boss_end_hold_off>},
    {obj::BossCharacter, EventType::Step, EventSub::NormalStep, game::event<boss_step>},
    {obj::BossCharacter, EventType::Draw, 0, game::event<boss_draw>},
    {obj::BossGunman, EventType::Create, 0, game::event<gunman_create>},
    {obj::BossGunman, EventType::Step, EventSub::NormalStep, game::event<gunman_step>},
    {obj::BossSceneHelper, EventType::Create, 0, game::event<helper_create>},
    {obj::BossSceneHelper, EventType::Alarm, kFindSwitchAlarm, game::event<helper_find_switch>},
    {obj::BossSceneHelper, EventType::Alarm, kHelperLifeAlarm, game::event<helper_life_over>},
    {obj::BossSceneHelper, EventType::Step, EventSub::NormalStep, game::event<helper_step>},
    {obj::BossSceneHelper, EventType::Collision, obj::Player, game::event<helper_touched>},
    {obj::BossTrigger, EventType::Collision, obj::Player, game::event<trigger_touched>},
    {obj::StandoffConversation, EventType::Create, 0, game::event<standoff_create>},
    {obj::StandoffConversation, EventType::Draw, 0, game::event<standoff_draw>},
    {obj::StandoffConversation, EventType::Alarm, kRemarkAlarm, game::event<standoff_remark>},
    {obj::StandoffConversation, EventType::Alarm, kCloseAlarm, game::event<standoff_close>},
};
const ObjectEventList kBossEncounterEventList = kBossEncounterEvents;

} // namespace story
