// Windows, glass ceilings and their shards. Each pane has a solid form and a breakable form that
// replace each other at the same place as the Player's speed crosses the break speed; the
// breakable form shatters when the Player touches it faster than that.
//   form checks     one shape: outside the editor (except the ceiling's restore), the form
//                   remembered in glass_form and, when the Player's speed on the pane's axis
//                   meets the test, that form made here and the pane gone. Breaking tests >=
//                   the break speed (ceilings also while an OpeningSequence exists), restoring <
//   Window          119 and 123: their glass 121 and 122, checked each step; a staggering guard
//                   shatters it ("Enforcer")
//   BreakableWindow 121 and 122: depth -768, turned back while the Player is slow; touched by a
//                   Player faster than the break speed it shatters, else turns back; a staggering
//                   guard shatters it
//   GlassCeiling    211, 397, 437 and their pieces 212, 398, 438: the same on the vertical
//                   speed; 437 shatters while an OpeningSequence lies below it, piece 212 on the
//                   step the sequence crosses it downwards
//   GlassShard      one of five frames, falling; carried by a character running through it,
//                   gone with sound 30 on the level geometry
#include <cmath>

#include "app/builtins.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "gml/globals.h"
#include "gml/maths.h"

namespace game {
namespace {

constexpr double kGlassDepth = -768;
constexpr double kPieceDepth = -2560;
constexpr double kShardFrames = 5;
constexpr double kCarried = 0.7;
constexpr double kKeptFall = 0.3;
constexpr char16_t kStagger[] = u"Stagger";
constexpr char16_t kEnforcer[] = u"Enforcer";
constexpr char16_t kWindowDescription[] = u"A breakable window. Takes a strong jump to smash it.";
constexpr char16_t kWindowNote[] = u"You can break through windows with a fully charged jump.";
constexpr char16_t kCeilingDescription[] = u"A glass ceiling. Shattered by strong impact or progressive thinking.";
constexpr char16_t kCeilingNote[] = u"You can break through glass with enough force.";

// What a form check compares: the Player's speed on one axis against a break speed.
struct FormCheck
{
    int32_t speed;
    int32_t breakSpeed;
    bool skippedInEditor;
    bool breaking;
    bool whileOpening;
};

constexpr FormCheck kWindowRestore = {builtin::hspeed, glb::window_break_speed, true, false, false};
constexpr FormCheck kCeilingBreak = {builtin::vspeed, glb::glass_break_vspeed, true, true, true};
constexpr FormCheck kCeilingRestore = {builtin::vspeed, glb::glass_break_vspeed, false, false, false};

bool fast(const FormCheck& check)
{
    return std::abs(first(obj::Player).real(check.speed)) >= global(check.breakSpeed).real();
}

void form_check(Self self, Self other, const Value& form, const FormCheck& check)
{
    if (check.skippedInEditor && global(glb::editor_mode).real() == 1)
        return;
    self[var::glass_form] = form;
    const bool turns = check.breaking ? fast(check) || (check.whileOpening && count(obj::OpeningSequence) > 0)
                                      : !fast(check);
    if (!turns)
        return;
    gml::instance_create(self.real(builtin::x), self.real(builtin::y), object(self.integer(var::glass_form)).as_object());
    gml::instance_destroy(self.instance(), other.instance());
}

bool staggering(Self guard)
{
    return guard.text(var::state) == kStagger;
}

// The pair a pane belongs to, by either of its forms; a descendant with no row of its own acts as
// the first pair.
template <class Kind, size_t N> const Kind& pairOf(const Kind (&kinds)[N], int32_t object)
{
    for (const Kind& kind : kinds)
        if (kind.solid == object || kind.breakable == object)
            return kind;
    return kinds[0];
}

// A window, its glass and its picture in the Dedazirav view; 119 checks for the glass its
// variable names, 123 for its own glass always.
struct WindowKind
{
    int32_t solid;
    int32_t breakable;
    int32_t symbol;
    bool glassFromVariable;
};

constexpr WindowKind kWindowKinds[] = {
    {obj::Window, obj::BreakableWindow, spr::Sprite258, true},
    {obj::Window123, obj::BreakableWindow122, spr::Sprite558, false},
};

const WindowKind& windowOf(int32_t object)
{
    return pairOf(kWindowKinds, object);
}

void window_create(Self self)
{
    self[var::break_object] = object(windowOf(self.object()).breakable);
    bbox_remember(self);
    description_hotspot_create(self, Value::from_cstring(kWindowDescription));
}

void window_step(Self self, Self other)
{
    description_step_noop(self, Value::from_cstring(kWindowNote), Value::none());
    const WindowKind& kind = windowOf(self.object());
    window_break_check(self, other, kind.glassFromVariable ? self[var::break_object].value() : object(kind.breakable));
}

void window_meets_guard(Self self, Self guard)
{
    if (!staggering(guard))
        return;
    achievement_award(self, Value::from_cstring(kEnforcer));
    window_shatter(self, guard, guard.handle());
}

void window_draw(Self self)
{
    draw_self_dedazirav_sprite(self, sprite(windowOf(self.object()).symbol));
}

void window_glass_step(Self self, Self other)
{
    self[builtin::depth] = kGlassDepth;
    window_restore_check(self, other, object(windowOf(self.object()).solid));
}

void window_glass_meets_player(Self self, Self player)
{
    if (std::abs(player.real(builtin::hspeed)) > global(glb::window_break_speed).real())
        window_shatter_by_player(self, player);
    else
        window_restore_check(self, player, object(windowOf(self.object()).solid));
}

void window_glass_meets_guard(Self self, Self guard)
{
    if (!staggering(guard))
        return;
    window_shatter(self, guard, guard.handle());
    achievement_award(self, Value::from_cstring(kEnforcer));
}

// A glass ceiling, its breakable piece and their depths; 437 shatters while an OpeningSequence
// lies below it, piece 212 on the step the sequence crosses it downwards.
struct CeilingKind
{
    int32_t solid;
    int32_t breakable;
    double ceilingDepth;
    bool ceilingShattersBelow;
    bool pieceShattersCrossed;
};

constexpr CeilingKind kCeilingKinds[] = {
    {obj::GlassCeiling, obj::GlassCeilingBreaker, kGlassDepth, false, true},
    {obj::GlassCeiling397, obj::GlassCeilingPiece, kPieceDepth, false, false},
    {obj::GlassCeiling437, obj::GlassCeilingPiece438, kGlassDepth, true, false},
};

const CeilingKind& ceilingOf(int32_t object)
{
    return pairOf(kCeilingKinds, object);
}

void ceiling_create(Self self)
{
    bbox_remember(self);
    description_hotspot_create(self, Value::from_cstring(kCeilingDescription));
}

void ceiling_step(Self self, Self other)
{
    const CeilingKind& kind = ceilingOf(self.object());
    if (kind.solid == obj::GlassCeiling)
        description_step_noop(self, Value::from_cstring(kCeilingNote), Value::none());
    glass_ceiling_break_check(self, other, object(kind.breakable));
    // The check may already have replaced this ceiling; the sequence below still shatters it.
    const Self opening = first(obj::OpeningSequence);
    if (kind.ceilingShattersBelow && opening && opening.real(builtin::y) > self.real(builtin::y))
        glass_ceiling_shatter(self, other);
    self[builtin::depth] = kind.ceilingDepth;
}

void ceiling_piece_step(Self self, Self other)
{
    self[builtin::depth] = kPieceDepth;
    const CeilingKind& kind = ceilingOf(self.object());
    glass_ceiling_restore_check(self, other, object(kind.solid));
    const Self opening = first(obj::OpeningSequence);
    const double y = self.real(builtin::y);
    if (kind.pieceShattersCrossed && opening && opening.real(builtin::yprevious) < y && opening.real(builtin::y) >= y)
        glass_ceiling_shatter(self, other);
}

void ceiling_piece_meets_player(Self self, Self player)
{
    if (std::abs(player.real(builtin::vspeed)) > global(glb::glass_break_vspeed).real())
        glass_ceiling_shatter(self, player);
    else
        glass_ceiling_restore_check(self, player, object(ceilingOf(self.object()).solid));
}

void shard_create(Self self)
{
    self[builtin::gravity] = global(glb::gravity_step);
    self[builtin::image_speed] = 0;
    self[builtin::image_index] = gml::floor(gml::random(kShardFrames));
}

void shard_meets_character(Self self, Self character)
{
    self[builtin::hspeed] = character.real(builtin::hspeed) * kCarried;
    self[builtin::vspeed] = self.real(builtin::vspeed) * kKeptFall;
}

void shard_lands(Self self, Self other)
{
    gml::sound_play(sound(snd::GlassShardLand));
    gml::instance_destroy(self.instance(), other.instance());
}

#define WINDOW(window, glass)                                                                         \
    {window, EventType::Create, 0, event<window_create>},                                            \
    {window, EventType::Step, EventSub::NormalStep, event<window_step>},                             \
    {window, EventType::Collision, obj::Guard, event<window_meets_guard>},                           \
    {window, EventType::Draw, 0, event<window_draw>},                                                \
    {glass, EventType::Step, EventSub::NormalStep, event<window_glass_step>},                        \
    {glass, EventType::Collision, obj::Player, event<window_glass_meets_player>},                    \
    {glass, EventType::Collision, obj::Guard, event<window_glass_meets_guard>}
#define CEILING(ceiling, piece)                                                                       \
    {ceiling, EventType::Create, 0, event<ceiling_create>},                                          \
    {ceiling, EventType::Step, EventSub::NormalStep, event<ceiling_step>},                           \
    {piece, EventType::Step, EventSub::NormalStep, event<ceiling_piece_step>},                       \
    {piece, EventType::Collision, obj::Player, event<ceiling_piece_meets_player>}

constexpr ObjectEvent kGlassEvents[] = {
    WINDOW(obj::Window, obj::BreakableWindow),
    WINDOW(obj::Window123, obj::BreakableWindow122),
    CEILING(obj::GlassCeiling, obj::GlassCeilingBreaker),
    CEILING(obj::GlassCeiling397, obj::GlassCeilingPiece),
    CEILING(obj::GlassCeiling437, obj::GlassCeilingPiece438),
    {obj::GlassShard, EventType::Create, 0, event<shard_create>},
    {obj::GlassShard, EventType::Collision, obj::CharacterParent, event<shard_meets_character>},
    {obj::GlassShard, EventType::Collision, obj::LevelGeometry, event<shard_lands>},
};

#undef WINDOW
#undef CEILING

} // namespace

void window_restore_check(Self self, Self other, const Value& form)
{
    form_check(self, other, form, kWindowRestore);
}

void glass_ceiling_break_check(Self self, Self other, const Value& form)
{
    form_check(self, other, form, kCeilingBreak);
}

void glass_ceiling_restore_check(Self self, Self other, const Value& form)
{
    form_check(self, other, form, kCeilingRestore);
}

ObjectEventList glassEvents()
{
    return kGlassEvents;
}

} // namespace game
