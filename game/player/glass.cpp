// Breaking glass: a window or a glass ceiling shattered by whoever breaks it, and the checks
// through which the player's speed turns a window into its breakable glass and breaks the glass
// on the player's path. The scripts run as the glass.
//   every break     glass_sound swapped first (29 and 97 by turns); loud unless the
//                   Zozezazedez pose pays its cost, in which case sound 65 plays instead; with
//                   too little charge the message names the cost in percent of the capacity
//   window          one SoundEvent 15 pixels to its noise side at bbox_bottom - 4; shards down
//                   it with the breaker's hspeed; in the air the breaker keeps 0.6 of its hspeed
//                   and a Player breaker is thrown (sprite 200)
//   ceiling         two SoundEvents 35 pixels above and below; shards across it with the
//                   Player's vspeed, whoever broke it; the Player keeps 0.6 of its vspeed
//   break check     a window turns into its glass while the Player runs at the break speed
//   path            the first glass on the segment the player travelled is broken
#include <cmath>
#include <initializer_list>
#include <string>

#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"
#include "gml/maths.h"
#include "gml/string_builtins.h"

namespace game {
namespace {

using namespace movement;

constexpr double kNoiseSide = 5;
constexpr double kNoiseReach = 3;     // times noise_side: 15 pixels
constexpr double kNoiseAboveFloor = 4;
constexpr double kCeilingNoiseReach = 35;
constexpr double kFirstWindowShard = 10;
constexpr double kFirstCeilingShard = 5;
constexpr double kShardGap = 5;
constexpr double kShardSpread = 5;
constexpr double kShardSpeedSpread = 1;
constexpr double kKeptSpeed = 0.6;
constexpr double kMessageSteps = 60;
constexpr double kMessageStyle = 2;
constexpr double kPercent = 100;

// Right-facing windows are heard on their left.
constexpr int32_t kRightFacingWindows[] = {obj::BreakableWindow, obj::Window};

void swapGlassSound()
{
    const bool first = global(glb::glass_sound).integer() == snd::GlassBreak;
    global(glb::glass_sound) = sound(first ? snd::GlassBreak2 : snd::GlassBreak);
}

struct Spot
{
    double x;
    double y;
};

// The noise guards hear: SoundEvents at the spots, then the glass sound.
void makeNoise(std::initializer_list<Spot> spots)
{
    for (const Spot& spot : spots)
        gml::instance_create(spot.x, spot.y, gml::ObjectPointerTable[obj::SoundEvent]);
    gml::sound_play(global(glb::glass_sound).value());
}

// A silent break costs charge; true when it was paid. With too little charge the message says
// what the Zozezazedez needs and the break is loud.
bool paidSilently()
{
    Var charge = global(glb::gadget_charge);
    const double cost = global(glb::zozezazedez_cost).real();
    if (charge.real() >= cost) {
        gml::sound_play(sound(snd::SilentGlassBreak));
        charge -= cost;
        return true;
    }
    const double share = cost / global(glb::charge_capacity).real() * kPercent;
    const std::u16string percent = gml::string(Value::from_int(gml::round(share))).as_string();
    entries().message_box_show(Value::from_string(u"The Zozezazedez needs " + percent + u"% of your gadget charge."),
                               Value::from_real(kMessageSteps), Value::from_real(kMessageStyle));
    return false;
}

// A shard's speed from the breaker's: faster by up to double, over the break speed. Without a
// break speed (no Player's create set it) the shards do not move.
double shardSpeed(double speed)
{
    const double spread = 1 + gml::random(kShardSpeedSpread);
    const double breakSpeed = global(glb::window_break_speed).real();
    return breakSpeed == 0 ? 0 : speed * spread / breakSpeed;
}

// Shards 5 to 10 pixels apart along the glass from a first offset; at least one.
template <class Place> void scatterShards(Self glass, double firstOffset, double length, Place place)
{
    glass[var::loop_i] = firstOffset + gml::random(kShardSpread);
    do {
        const Self shard = place(glass.real(var::loop_i));
        glass[var::last_shard] = shard;
        glass[var::loop_i] += kShardGap + gml::random(kShardSpread);
    } while (glass.real(var::loop_i) <= length);
}

Self createShard(double x, double y)
{
    return Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[obj::GlassShard]));
}

bool inZozezazedezPose(Self character)
{
    return character.integer(builtin::sprite_index) == spr::PlayerAirHeld;
}

} // namespace

void window_shatter(Self self, Self other, const Value& breaker)
{
    bool rightFacing = false;
    for (int32_t window : kRightFacingWindows)
        rightFacing = rightFacing || self.object() == window;
    self[var::noise_side] = rightFacing ? -kNoiseSide : kNoiseSide;
    swapGlassSound();
    const Self breaking = designated(breaker);
    if (!inZozezazedezPose(breaking) || !paidSilently())
        makeNoise({{self.real(builtin::x) + kNoiseReach * self.real(var::noise_side),
                    self.real(builtin::bbox_bottom) - kNoiseAboveFloor}});
    else
        achievement_award(self, Value::from_string(u"Zozezazedez"));
    const double speed = breaking.real(builtin::hspeed);
    scatterShards(self, kFirstWindowShard, self.real(builtin::sprite_height), [&](double along) {
        const Self shard = createShard(self.real(builtin::x), self.real(builtin::bbox_top) + along);
        shard[builtin::hspeed] = shardSpeed(speed);
        return shard;
    });
    if (stateIs(state::None)) {
        const double kept = breaking.real(builtin::hspeed) * kKeptSpeed;
        with(breaker, [kept](Self breaker) { breaker[builtin::hspeed] = kept; });
        if (breaking.object() == obj::Player)
            with(obj::Player, [](Self player) { player[builtin::sprite_index] = sprite(spr::PlayerPinFall); });
    }
    gml::instance_destroy(self.instance(), other.instance());
}

void window_shatter_by_player(Self self, Self other)
{
    window_shatter(self, other, object(obj::Player));
}

void glass_ceiling_shatter(Self self, Self other)
{
    swapGlassSound();
    const Self player = first(obj::Player);
    const bool owned = global(glb::zozezazedez_owned).real() == 1;
    if (!owned || !inZozezazedezPose(player) || !paidSilently())
        makeNoise({{self.real(builtin::x), self.real(builtin::y) + kCeilingNoiseReach},
                   {self.real(builtin::x), self.real(builtin::y) - kCeilingNoiseReach}});
    const double speed = player.real(builtin::vspeed);
    scatterShards(self, kFirstCeilingShard, self.real(builtin::sprite_width), [&](double along) {
        const Self shard = createShard(self.real(builtin::bbox_left) + along, self.real(builtin::y));
        shard[builtin::vspeed] = shardSpeed(speed);
        return shard;
    });
    with(obj::Player, [](Self player) { player[builtin::vspeed] = player.real(builtin::vspeed) * kKeptSpeed; });
    gml::instance_destroy(self.instance(), other.instance());
}

void window_break_check(Self self, Self other, const Value& glass)
{
    if (global(glb::editor_mode).real() == 1)
        return;
    self[var::glass_form] = glass;
    const int32_t form = glass.to_int();
    // The form comes from the window's own variable; one that names no object makes nothing.
    if (form < 0 || form >= gml::GMLObject::kObjectCount || !gml::ObjectPointerTable[form])
        return;
    if (std::abs(first(obj::Player).real(builtin::hspeed)) < global(glb::window_break_speed).real())
        return;
    gml::instance_create(self.real(builtin::x), self.real(builtin::y), gml::ObjectPointerTable[form]);
    gml::instance_destroy(self.instance(), other.instance());
}

void player_break_glass_on_path(Self self, double x1, double y1, double x2, double y2)
{
    const Self hit(gml::collision_line(self.instance(), x1, y1, x2, y2, gml::ObjectPointerTable[obj::GlassParent],
                                       true, true));
    if (hit)
        self[var::glass_hit] = hit.id();
    else
        self[var::glass_hit] = -1;
    if (gml::instance_exists(self[var::glass_hit].value()))
        with(self[var::glass_hit].value(), [self](Self glass) { window_shatter_by_player(glass, self); });
}

} // namespace game
