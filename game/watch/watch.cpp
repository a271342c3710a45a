// The watch over the game's characters, bodies and flying objects (watch.h). Each step, for each
// watched instance with a collision body:
//   room        past its left or right side or its top (as meets_solid counts them): a breach
//   solid       its body meets a SolidParent where it stands: counted; past kSolidStepsAllowed
//               steps in a row, a breach (once a stretch)
//   move        its box of the last step carried to this step's, edge by edge in whole pixels:
//               a box between the two that meets a solid neither end meets is a breach
// Exempt, with nothing checked: a step that enters a room or loads a game, an instance made this
// step (nothing to compare), every step while the editor edits, and the moves the rules make on
// purpose (kExemptions).
#include "game/watch/watch.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "app/objects/instance_builtins.h"
#include "assets/asset_records.h"
#include "assets/gmk_data_manager.h"
#include "game/player/player.h"
#include "game/tables/game.h"
#include "gml/globals.h"
#include "gml/services.h"

namespace game {
namespace {

using Seen = Watch::Seen;

// The families watched, by the object whose instances and descendants make them.
struct Family
{
    int32_t object;
    const char* name;
};

constexpr Family kFamilies[] = {
    {obj::Player, "Player"},
    {obj::Guard, "Guard"}, // every kind: the pros, the enforcers, the police sniper, the boss's gunman
    {obj::Tackler, "Tackler"},
    {obj::BossCharacter, "BossCharacter"},
    {obj::DoorSceneController, "DoorSceneController"}, // thrown out of a window by the animated prop
    {obj::AnimatedProp, "AnimatedProp"},
    {obj::OpeningSequence, "OpeningSequence"}, // the Player's double that enters the first level in flight
    {obj::PlayerBody, "PlayerBody"},
    {obj::GuardBody, "GuardBody"},
    {obj::GuardBodyEnforcer, "GuardBodyEnforcer"},
    {obj::GuardBodyPro, "GuardBodyPro"},
    {obj::GuardBodyBoss, "GuardBodyBoss"},
    {obj::ScriptedDoorScene, "door panel"}, // the panel that flies off a kicked-in door
    {obj::GlassShard, "GlassShard"},
};

// The Tackler's poses (tackler.cpp) that the exemptions read.
constexpr int32_t kTacklerLeaping = spr::Sprite742;

bool isPlayer(const Seen& seen)
{
    return seen.object == obj::Player;
}

// The rules' own moves, each exempt on a step whose start (before) or end (now) it names.
struct Exemption
{
    const char* what;
    bool (*applies)(const Seen& before, const Seen& now);
};

constexpr Exemption kExemptions[] = {
    // A hidden character is not in the room's play: in a stairwell's passage (moved to the far
    // door by the passage's end), the Player carried with his knocked-down body or on the
    // opening's flying double.
    {"hidden", [](const Seen& before, const Seen& now) { return !before.visible || !now.visible; }},
    // The lift carries its rider with the car through the floors of its shaft.
    {"the lift's ride",
     [](const Seen& before, const Seen& now) {
         return isPlayer(now) && (before.state == state::Elevator || now.state == state::Elevator);
     }},
    // A Player the Tackler's leap crossed rides with him through the window and is pinned to him
    // where he lands.
    {"the Tackler's carry",
     [](const Seen& before, const Seen& now) { return isPlayer(now) && before.state == state::Tackled; }},
    // The leap goes through the Player and the floor's window by design.
    {"the Tackler's leap",
     [](const Seen& before, const Seen& now) {
         return now.object == obj::Tackler && (before.sprite == kTacklerLeaping || now.sprite == kTacklerLeaping);
     }},
};

const char* exemptionOf(const Seen& before, const Seen& now)
{
    for (const Exemption& exemption : kExemptions) {
        if (exemption.applies(before, now))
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
    return text;
}

} // namespace

void Watch::reset()
{
    m_seen.clear();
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
    m_solidsRead = false;
    const int32_t room = gml::BuiltinGlobals::room.to_int();
    // The editor parks and drags its pieces where it likes while it edits.
    if (step.roomEntered || step.gameLoaded || room != m_room || global(glb::editor_mode).real() == 1)
        m_seen.clear();
    m_room = room;
    if (global(glb::editor_mode).real() != 1) {
        for (const Family& family : kFamilies) {
            with(family.object, [&](Self each) { watchInstance(step, each, family.name); });
        }
    }
    std::sort(m_next.begin(), m_next.end(), [](const Seen& a, const Seen& b) { return a.id < b.id; });
    m_seen.swap(m_next);
    return std::span<const WatchBreach>(m_breaches).subspan(m_firstOfStep);
}

void Watch::watchInstance(const WatchStep& step, Self self, const char* family)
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
    if (isPlayer(now))
        now.state = global(glb::player_state).text();
    const Seen* last = before(now.id);
    const bool exempt = !last || exemptionOf(*last, now);
    const Seen& from = last ? *last : now;
    if (!exempt) {
        if (const char* edge = pastRoomEdge(now.box))
            report(step, BreachKind::OutOfRoom, from, now, family, -1, -1, edge);
        const Self solid =
            Var(gml::instance_place(self.handle(), now.x, now.y, object(obj::SolidParent))).instance();
        now.stepsInSolid = solid ? from.stepsInSolid + 1 : 0;
        if (now.stepsInSolid == kSolidStepsAllowed + 1)
            report(step, BreachKind::StaysInSolid, from, now, family, solid.object(), solid.id(), nullptr);
        passedThrough(step, from, now, family);
    }
    m_next.push_back(std::move(now));
}

// The box is carried from the last step's to this one's, each edge moved by its share of the
// step's largest edge move, rounded to whole pixels.
void Watch::passedThrough(const WatchStep& step, const Seen& from, const Seen& to, const char* family)
{
    int32_t steps = 0;
    int32_t swept[4];
    for (int edge = 0; edge < 4; ++edge)
        steps = std::max(steps, std::abs(to.box[edge] - from.box[edge]));
    if (steps < 2)
        return; // no box lies between the two
    for (int edge = 0; edge < 2; ++edge) {
        swept[edge] = std::min(from.box[edge], to.box[edge]);
        swept[edge + 2] = std::max(from.box[edge + 2], to.box[edge + 2]);
    }
    if (!m_solidsRead) {
        m_solidsRead = true;
        with(obj::SolidParent, [&](Self solid) {
            SolidBox read{solid.id(), solid.object(), {}};
            if (solid.instance()->worldBox(read.box))
                m_solids.push_back(read);
        });
    }
    for (const SolidBox& solid : m_solids) {
        if (!meets(solid.box, swept) || meets(solid.box, from.box) || meets(solid.box, to.box))
            continue;
        for (int32_t at = 1; at < steps; ++at) {
            int32_t box[4];
            for (int edge = 0; edge < 4; ++edge)
                box[edge] = from.box[edge] +
                            int32_t(std::lround(double(to.box[edge] - from.box[edge]) * at / steps));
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
