// What becomes of a character the player or a guard beats, and the score the mission keeps of it.
//   kill          "Dead" where it stands (the caller removes it when a body replaces it); one
//                 kill counted, violence + 1, the boss flags for the boss kind; a dying effect in
//                 its place facing its way; a pinned witness is no witness any more. A character
//                 already dead is not killed again.
//   knock-out     violence + knockout_violence, one knock-out counted (while the mission keeps a
//                 score); its body in its place on the last frame of its pinned sprite; the
//                 character destroyed. A character already gone: nothing.
//   police        a gunshot starts the MessageBox's countdown to the police sniper, once
#include "app/objects/instance_builtins.h"
#include "game/player/character.h"
#include "gml/globals.h"

namespace game {
namespace {

constexpr double kKillViolence = 1;
constexpr double kHalf = 0.5;
constexpr int32_t kPoliceAlarm = 1;

// The boss was attacked, whatever the way.
void bossAttacked()
{
    with(obj::BossCharacter, [](Self boss) { boss[var::boss_attacked] = 1; });
}

void addToScore(int32_t variable, double amount)
{
    with(obj::MissionResults, [&](Self results) { results[variable] += amount; });
}

} // namespace

gml::GMLObject* named_object(int32_t index)
{
    if (index < 0 || index >= gml::GMLObject::kObjectCount)
        return nullptr;
    return gml::ObjectPointerTable[index];
}

bool character_is(Self character, const char16_t* value)
{
    return character.text(var::state) == value;
}

bool character_kind_is(Self character, const char16_t* kind)
{
    return character.text(var::kind) == kind;
}

void character_kill(Self self, const Value& victimValue)
{
    const Self victim = Self::of(victimValue);
    // A dead character stays a CharacterParent, so a later shot can reach it again: it died once.
    if (character_is(victim, character::Dead))
        return;
    victim[var::state] = character::Dead;
    global(glb::kill_count) += 1;
    global(glb::has_killed) = 1;
    addToScore(var::violence, kKillViolence);
    if (character_kind_is(victim, character::Boss)) {
        global(glb::boss_killed) = 1;
        bossAttacked();
    }
    const Self effect = Self::of(gml::instance_create(victim.real(builtin::x), victim.real(builtin::y),
                                                      gml::ObjectPointerTable[obj::OneShotEffect554]));
    self[var::death_effect] = effect;
    effect[builtin::image_xscale] = victim[builtin::image_xscale];
    if (victim.real(var::knockdown_counted) == 1)
        with(obj::MissionResults, [](Self results) { results[var::witness_count] -= 1; });
}

void character_kill_by_door_edge(Self self, const Value& victim)
{
    character_kill(self, victim);
}

void character_knock_out(Self self, const Value& victimValue)
{
    // Its step reads the victim unguarded: one already gone has no body to leave.
    if (!gml::instance_exists(victimValue))
        return;
    const Self victim = Self::of(victimValue);
    if (count(obj::MissionResults) > 0) {
        with(obj::MissionResults,
             [](Self results) { results[var::violence] += results[var::knockout_violence]; });
        global(glb::knockout_count) += 1;
        if (character_kind_is(victim, character::Boss))
            bossAttacked();
    }
    // A character whose body object names nothing leaves no body.
    if (gml::GMLObject* bodyObject = named_object(victim.integer(var::knockout_effect_object))) {
        const Self body =
            Self::of(gml::instance_create(victim.real(builtin::x), victim.real(builtin::y), bodyObject));
        self[var::knockout_body] = body;
        body[builtin::image_xscale] = victim[builtin::image_xscale];
        body[builtin::sprite_index] = victim[var::spr_pinned];
        body[builtin::image_index] = victim.real(builtin::image_number) - 1;
        body[builtin::image_speed] = 0;
    }
    with(victimValue, [self](Self dying) { gml::instance_destroy(dying.instance(), self.instance()); });
}

void police_countdown_start(Self)
{
    const Self box = first(obj::MessageBox);
    if (box.alarm(kPoliceAlarm).real() != -1 || count(obj::PoliceSniper) > 0)
        return;
    const double seconds = first(obj::MissionResults).real(var::police_response_time);
    box.alarm(kPoliceAlarm) = seconds * kHalf * gml::BuiltinGlobals::room_speed.to_real();
}

} // namespace game
