// The watch over the game's characters, bodies and flying objects (watch.h). Each step, for each
// watched instance with a collision body:
//   room        past its left or right side or its top (as meets_solid counts them): a breach
//   solid       its body meets a SolidParent's where it stands (the boxes, then the bodies):
//               counted; past kSolidStepsAllowed steps in a row, a breach (once a stretch)
//   move        the part of the box the last step's and this step's poses share, carried in
//               whole pixels from the last box's centre to this one's: one that meets a solid
//               neither the last box nor this one meets is a breach
// Exempt, with nothing checked: a step that enters a room or loads a game, an instance made this
// step (nothing to compare), every step while the editor edits, and the moves the rules make on
// purpose (kExemptions, which also names the holds in which a box may stay in a solid).
// Boxes and bodies are read without a collision query: a query brings the collision grid up to
// date at another moment than the game's own would, which reorders the grid's lists and with them
// which instance the game's later queries meet first, and so the game's play.
#include "game/watch/watch.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "app/objects/instance_builtins.h"
#include "assets/asset_records.h"
#include "assets/gmk_data_manager.h"
#include "game/player/character.h"
#include "game/player/player.h"
#include "game/tables/game.h"
#include "gml/globals.h"
#include "gml/services.h"

namespace game {
namespace {

using Seen = Watch::Seen;

// The families watched, by the object whose instances and descendants make them, and what stops
// them by their rules: SolidParent's family stops the characters, the bodies and the door's panel;
// a glass shard falls until it meets the level's geometry, through a closed door or a pane.
struct Family
{
    int32_t object;
    const char* name;
    int32_t solid;
};

constexpr Family kFamilies[] = {
    {obj::Player, "Player", obj::SolidParent},
    // every kind: the pros, the enforcers, the police sniper, the boss's gunman
    {obj::Guard, "Guard", obj::SolidParent},
    {obj::Tackler, "Tackler", obj::SolidParent},
    {obj::BossCharacter, "BossCharacter", obj::SolidParent},
    // thrown out of a window by the animated prop
    {obj::DoorSceneController, "DoorSceneController", obj::SolidParent},
    {obj::AnimatedProp, "AnimatedProp", obj::SolidParent},
    // the Player's double that enters the first level in flight
    {obj::OpeningSequence, "OpeningSequence", obj::SolidParent},
    {obj::PlayerBody, "PlayerBody", obj::SolidParent},
    {obj::GuardBody, "GuardBody", obj::SolidParent},
    {obj::GuardBodyEnforcer, "GuardBodyEnforcer", obj::SolidParent},
    {obj::GuardBodyPro, "GuardBodyPro", obj::SolidParent},
    {obj::GuardBodyBoss, "GuardBodyBoss", obj::SolidParent},
    {obj::ScriptedDoorScene, "door panel", obj::SolidParent}, // the panel that flies off a kicked-in door
    {obj::GlassShard, "GlassShard", obj::LevelGeometry},
};

// The Tackler's poses (tackler.cpp) that the exemptions read.
constexpr int32_t kTacklerLeaping = spr::Sprite742;
// The opening's double thrown back by the scene wall (opening_sequence.cpp).
constexpr int32_t kDoubleBounced = spr::Sprite764;
// The door scene's second character walking (animated_prop.cpp).
constexpr int32_t kPropWalking = spr::Sprite545;

// The pixel a box carried along a move may stand off the move's line.
constexpr int32_t kRounding = 1;

bool isPlayer(const Seen& seen)
{
    return seen.object == obj::Player;
}

// What an exemption spares: the whole step, or only the count of steps in a solid (a state in
// which the rules hold a box where it overlaps one).
enum class Spared
{
    Step,
    Overlap,
};

// The rules' own moves and holds, each exempt on a step whose start (before) or end (now) it names.
struct Exemption
{
    const char* what;
    Spared spared;
    bool (*applies)(const Seen& before, const Seen& now);
};

bool playerIn(const Seen& seen, const char16_t* state)
{
    return isPlayer(seen) && seen.state == state;
}

bool climbing(const Seen& seen)
{
    return seen.state == state::ClimbingUp || seen.state == state::ClimbingDown;
}

// On a wall, or in a corner climb whose animation's end may put him on one before the next step.
bool onAWall(const Seen& seen)
{
    return seen.state == state::Left || seen.state == state::Right || climbing(seen);
}

// Every corner climb sets its target anew, whether it is made or refused.
bool climbedThisStep(const Seen& before, const Seen& now)
{
    return now.climbTarget[0] != before.climbTarget[0] || now.climbTarget[1] != before.climbTarget[1];
}

constexpr Exemption kExemptions[] = {
    // A hidden character is not in the room's play: in a stairwell's passage (moved to the far
    // door by the passage's end), the Player carried with his knocked-down body or on the
    // opening's flying double.
    {"hidden", Spared::Step, [](const Seen& before, const Seen& now) { return !before.visible || !now.visible; }},
    // The lift carries its rider with the car through the floors of its shaft.
    {"the lift's ride", Spared::Step,
     [](const Seen& before, const Seen& now) {
         return playerIn(before, state::Elevator) || playerIn(now, state::Elevator);
     }},
    // A Player the Tackler's leap crossed rides with him through the window and is pinned to him
    // where he lands.
    {"the Tackler's carry", Spared::Step,
     [](const Seen& before, const Seen& now) { return isPlayer(now) && before.state == state::Tackled; }},
    // A corner climb moves the Player one box around a block's corner in one step, along the path
    // its probes tested (the row or the column first), not straight across the corner.
    {"a corner climb", Spared::Step,
     [](const Seen& before, const Seen& now) { return isPlayer(now) && climbing(now) && !climbing(before); }},
    // The wall's tests push off after they climb: a climb from the wall, whose second movement
    // string ("None", "NoDown") drops the lock on the key away from the wall, with that key held
    // is pushed off its target at once, the Player falling from where it put him. The step is the
    // climb's move; a refused climb leaves him by the wall, where the push-off moves him a pixel.
    {"a corner climb pushed off at once", Spared::Step,
     [](const Seen& before, const Seen& now) {
         return playerIn(now, state::None) && now.sprite == spr::PlayerFall && onAWall(before) &&
                climbedThisStep(before, now);
     }},
    // The leap goes through the Player and the floor's window by design.
    {"the Tackler's leap", Spared::Step,
     [](const Seen& before, const Seen& now) {
         return now.object == obj::Tackler && (before.sprite == kTacklerLeaping || now.sprite == kTacklerLeaping);
     }},
    // A pinned pair whose floor ends under its front corner is lowered a row and pushed out past
    // the floor's end in one step, the Player and the guard alike, and falls from there.
    {"the pinned pair's fall off a floor's end", Spared::Step,
     [](const Seen& before, const Seen& now) {
         return before.state == character::Pinned && (now.state == state::None || now.state == character::Falling);
     }},
    // The struggle holds the Player on the Tackler, who lies partly in the ground, every step, and
    // the recovery after it runs no un-sticking until it ends.
    {"the struggle with the Tackler", Spared::Overlap,
     [](const Seen&, const Seen& now) {
         return playerIn(now, state::Struggling) || playerIn(now, state::RamsdenRecovery);
     }},
    // The door scene's second character walks right through the scene's wall and on until it has
    // left the room, where it goes: the scene's exit, not a move of play.
    {"the door scene's walk out", Spared::Step,
     [](const Seen&, const Seen& now) { return now.object == obj::AnimatedProp && now.sprite == kPropWalking; }},
    // The opening's double flies into the scene's wall at its launch speed and is turned back at
    // a third of it: it stays in the wall for the steps it takes to come out.
    {"the opening's bounce", Spared::Overlap,
     [](const Seen& before, const Seen& now) {
         return now.object == obj::OpeningSequence && (before.sprite == kDoubleBounced || now.sprite == kDoubleBounced);
     }},
};

// The first exemption of the scope that applies to the step; null for none.
const char* exemptionOf(Spared spared, const Seen& before, const Seen& now)
{
    for (const Exemption& exemption : kExemptions) {
        if (exemption.spared == spared && exemption.applies(before, now))
            return exemption.what;
    }
    return nullptr;
}

bool meets(const int32_t a[4], const int32_t b[4])
{
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

// Past the room's sides and top as meets_solid counts them: bbox_right is the box's last pixel.
const char* pastRoomEdge(const int32_t box[4])
{
    if (box[0] < 0)
        return "the room's left side";
    if (box[2] >= gml::BuiltinGlobals::room_width.to_int())
        return "the room's right side";
    if (box[1] < 0)
        return "the room's top";
    return nullptr;
}

// The instance's variables are read without making one where none was ever set: a slot made
// changes the state a save and a replay's hash hold.
double madeReal(Self self, int32_t variable)
{
    const gml::GMLVarHandle* value = self.instance()->madeInstanceVar(variable);
    return value ? value->to_real() : 0;
}

std::u16string guardState(Self guard)
{
    const gml::GMLVarHandle* state = guard.instance()->madeInstanceVar(var::state);
    return state && state->type() == gml::GMLVarKind::String ? state->as_string() : std::u16string();
}

std::string spriteText(int32_t sprite)
{
    const GMKDataManager* tables = gml::shellServices().assetTables;
    const SpriteRecord* record = tables && sprite >= 0 ? tables->GetSprite(sprite) : nullptr;
    char text[96];
    std::snprintf(text, sizeof(text), record && record->name[0] ? "sprite %" PRId32 " %s" : "sprite %" PRId32,
                  sprite, record ? record->name : "");
    return text;
}

std::string placeText(const Seen& seen)
{
    char text[160];
    std::snprintf(text, sizeof(text), "(%g, %g) %s box %" PRId32 ",%" PRId32 "-%" PRId32 ",%" PRId32, seen.x, seen.y,
                  spriteText(seen.sprite).c_str(), seen.box[0], seen.box[1], seen.box[2], seen.box[3]);
    if (seen.state.empty())
        return text;
    // The Player's movement state tells which of his rules made the step.
    return std::string(text) + " \"" + std::string(seen.state.begin(), seen.state.end()) + "\"";
}

} // namespace

const std::vector<Watch::SolidBox>& Watch::solids(int32_t object)
{
    for (const SolidList& list : m_solids) {
        if (list.object == object)
            return list.boxes;
    }
    SolidList& read = m_solids.emplace_back(SolidList{object, {}});
    with(object, [&](Self solid) {
        SolidBox box{solid.id(), solid.object(), {}, solid.instance()};
        if (solid.instance()->worldBox(box.box))
            read.boxes.push_back(box);
    });
    return read.boxes;
}

// The boxes first, then the bodies, which a mask may make smaller than their box (the vault door
// is solid only where its leaf stands).
const Watch::SolidBox* Watch::solidMeeting(Self self, int32_t object, const int32_t box[4])
{
    for (const SolidBox& solid : solids(object)) {
        if (meets(solid.box, box) && gml::bodies_meet(self.instance(), solid.instance))
            return &solid;
    }
    return nullptr;
}

void Watch::reset()
{
    m_seen.clear();
}

void Watch::placingBegins()
{
    m_hand.clear();
    for (const Family& family : kFamilies) {
        with(family.object, [&](Self each) {
            m_hand.push_back({each.id(), each.real(builtin::x), each.real(builtin::y)});
        });
    }
}

void Watch::placingEnds()
{
    std::vector<int32_t> placed;
    for (const Family& family : kFamilies) {
        with(family.object, [&](Self each) {
            const auto was = std::find_if(m_hand.begin(), m_hand.end(), [&](const Hand& hand) { return hand.id == each.id(); });
            if (was == m_hand.end() || was->x != each.real(builtin::x) || was->y != each.real(builtin::y))
                placed.push_back(each.id());
        });
    }
    std::erase_if(m_seen, [&](const Seen& seen) { return std::find(placed.begin(), placed.end(), seen.id) != placed.end(); });
    m_hand.clear();
}

const Seen* Watch::before(int32_t id) const
{
    const auto found =
        std::lower_bound(m_seen.begin(), m_seen.end(), id, [](const Seen& seen, int32_t wanted) { return seen.id < wanted; });
    return found != m_seen.end() && found->id == id ? &*found : nullptr;
}

std::span<const WatchBreach> Watch::check(const WatchStep& step)
{
    m_firstOfStep = m_breaches.size();
    m_next.clear();
    m_solids.clear();
    const int32_t room = gml::BuiltinGlobals::room.to_int();
    // The editor parks and drags its pieces where it likes while it edits.
    if (step.roomEntered || step.gameLoaded || room != m_room || global(glb::editor_mode).real() == 1)
        m_seen.clear();
    m_room = room;
    if (global(glb::editor_mode).real() != 1) {
        for (const Family& family : kFamilies) {
            with(family.object, [&](Self each) { watchInstance(step, each, family.object, family.name, family.solid); });
        }
    }
    std::sort(m_next.begin(), m_next.end(), [](const Seen& a, const Seen& b) { return a.id < b.id; });
    m_seen.swap(m_next);
    return std::span<const WatchBreach>(m_breaches).subspan(m_firstOfStep);
}

void Watch::watchInstance(const WatchStep& step, Self self, int32_t familyObject, const char* family,
                          int32_t solidObject)
{
    Seen now;
    // An instance without a body meets nothing, as place_meeting says.
    if (!self.instance()->worldBox(now.box))
        return;
    now.id = self.id();
    now.object = self.object();
    now.x = self.real(builtin::x);
    now.y = self.real(builtin::y);
    now.sprite = self.integer(builtin::sprite_index);
    now.visible = self.truthy(builtin::visible);
    if (isPlayer(now)) {
        now.state = global(glb::player_state).text();
        now.climbTarget[0] = madeReal(self, var::climb_target_x);
        now.climbTarget[1] = madeReal(self, var::climb_target_y);
    } else if (familyObject == obj::Guard) {
        now.state = guardState(self);
    }
    const Seen* last = before(now.id);
    const bool exempt = !last || exemptionOf(Spared::Step, *last, now);
    const Seen& from = last ? *last : now;
    if (!exempt) {
        if (const char* edge = pastRoomEdge(now.box))
            report(step, BreachKind::OutOfRoom, from, now, family, -1, -1, edge);
        const SolidBox* solid = solidMeeting(self, solidObject, now.box);
        now.stepsInSolid = solid && !exemptionOf(Spared::Overlap, from, now) ? from.stepsInSolid + 1 : 0;
        if (now.stepsInSolid == kSolidStepsAllowed + 1)
            report(step, BreachKind::StaysInSolid, from, now, family, solid->object, solid->id, nullptr);
        passedThrough(step, from, now, family, solidObject);
    }
    m_next.push_back(std::move(now));
}

// The move is the box's centre's, from the last step's box to this one's, in whole pixels. What
// is carried along it is the part the two poses share, as wide and as tall as the narrower and the
// lower of the two boxes: a pose change reshapes the box about a kept edge (a hang's box turned
// into a fall's), which moves no body through anything by itself, while a body that crosses a
// solid carries at least that part across it. A solid it meets on the way that neither the last
// box nor this one meets was passed through.
void Watch::passedThrough(const WatchStep& step, const Seen& from, const Seen& to, const char* family,
                          int32_t solidObject)
{
    const auto centre = [](const Seen& seen, int axis) { return (seen.box[axis] + seen.box[axis + 2]) / 2.0; };
    const double fromX = centre(from, 0), fromY = centre(from, 1);
    const double dx = centre(to, 0) - fromX, dy = centre(to, 1) - fromY;
    const int32_t steps = int32_t(std::max(std::lround(std::abs(dx)), std::lround(std::abs(dy))));
    if (steps < 2)
        return; // no box lies between the two
    const int32_t width = std::min(from.box[2] - from.box[0], to.box[2] - to.box[0]);
    const int32_t height = std::min(from.box[3] - from.box[1], to.box[3] - to.box[1]);
    // Carried in whole pixels, the box stands up to a pixel off the line at each place; the rules'
    // motion is the same whole steps, and a body moving on a slant past a solid's corner grazes its
    // outer pixel on the line without crossing it. So the carried box is one pixel narrower on
    // each side: what it meets, it went into by more than the rounding.
    const auto carried = [&](int32_t at, int32_t box[4]) {
        box[0] = int32_t(std::lround(fromX + dx * at / steps - width / 2.0)) + kRounding;
        box[1] = int32_t(std::lround(fromY + dy * at / steps - height / 2.0)) + kRounding;
        box[2] = box[0] + width - 2 * kRounding;
        box[3] = box[1] + height - 2 * kRounding;
    };
    int32_t swept[4];
    for (int edge = 0; edge < 2; ++edge) {
        swept[edge] = std::min(from.box[edge], to.box[edge]);
        swept[edge + 2] = std::max(from.box[edge + 2], to.box[edge + 2]);
    }
    for (const SolidBox& solid : solids(solidObject)) {
        if (!meets(solid.box, swept) || meets(solid.box, from.box) || meets(solid.box, to.box))
            continue;
        for (int32_t at = 1; at < steps; ++at) {
            int32_t box[4];
            carried(at, box);
            if (meets(solid.box, box)) {
                report(step, BreachKind::PassedThrough, from, to, family, solid.object, solid.id, nullptr);
                return;
            }
        }
    }
}

void Watch::report(const WatchStep& step, BreachKind kind, const Seen& from, const Seen& to, const char* family,
                   int32_t solid, int32_t solidId, const char* edge)
{
    char what[160];
    switch (kind) {
    case BreachKind::OutOfRoom:
        std::snprintf(what, sizeof(what), "stands past %s", edge);
        break;
    case BreachKind::StaysInSolid:
        std::snprintf(what, sizeof(what), "stays in the solid %" PRId32 " id %" PRId32 " for %d steps (%d allowed)",
                      solid, solidId, kSolidStepsAllowed + 1, kSolidStepsAllowed);
        break;
    case BreachKind::PassedThrough:
        std::snprintf(what, sizeof(what), "passed through the solid %" PRId32 " id %" PRId32, solid, solidId);
        break;
    }
    std::string line = "Watch: frame " + std::to_string(step.frame) + ": " + family + " (object " +
                       std::to_string(to.object) + ") id " + std::to_string(to.id) + " " + what + ": from " +
                       placeText(from) + " to " + placeText(to);
    if (!step.where.empty())
        line += "; the step: " + step.where;
    m_breaches.push_back({step.frame, kind, to.object, to.id, solid, solidId, std::move(line)});
}

} // namespace game
