#include "tools/data_kit/meetings.h"

#include <algorithm>
#include <set>

#include "names/objects.h"
#include "names/sprites.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/dump.h"

namespace Vellmark::DataKit {

namespace {

// The objects the game's code tests by collision (a line, a point, a place or a distance), each
// with what the test is for; the events table adds the others each row names.
struct CodeTest
{
    int32_t m_object;
    const char* m_what;
};
constexpr CodeTest kCodeTests[] = {
    {obj::AimBlocker, "the aim line"},
    {obj::LevelGeometry, "sight lines, shots, the jump preview and door panels"},
    {obj::PathBlocker, "a guard's way to a noise or a light switch"},
    {obj::SolidParent, "every move"},
    {obj::GlassParent, "glass on a leap's path"},
    {obj::WindowParent, "a window to leap at"},
    {obj::CharacterParent, "shots and knock-downs"},
    {obj::SizedMarker, "a zone's size"},
    {obj::NoiseArea, "the floor a noise is made on"},
    {obj::ElevatorCar, "a lift's car"},
    {obj::ElevatorDoors, "a lift's doors"},
    {obj::Ground, "a tackle's landing"},
    {obj::MotionLinkBlocker, "a motion detector's link"},
    {obj::LightingZone, "the light a character stands in"},
    {obj::LightingZone57, "the light a character stands in"},
};

// What the game makes while a level runs rather than a room placing it: the lighting zones their
// markers make, the lift's car, noises, a broken window's glass and its shards.
constexpr int32_t kMadeByTheGame[] = {
    obj::LightingZone, obj::LightingZone57, obj::ElevatorCar,       obj::SoundEvent,
    obj::GlassShard,   obj::BreakableWindow, obj::BreakableWindow122,
};

// The pictures the game's code gives a family's instances besides its record's: a kind's poses
// and the commentators' talking figure. A sprite that serves one of these serves that family.
struct CodeSprite
{
    int32_t m_sprite;
    int32_t m_family;
};
constexpr CodeSprite kCodeSprites[] = {
    {spr::Sprite806, obj::CommentaryCharacter}, {spr::BossStand, obj::BossCharacter},
    {spr::Sprite730, obj::BossCharacter},       {spr::FlipSwitch, obj::BossCharacter},
    {spr::Sprite781, obj::Guard},               {spr::BossAim, obj::Guard},
    {spr::BossKnocked, obj::Guard},             {spr::Sprite800, obj::Guard},
};

// The effects a kind leaves when it falls, each drawn with its record's sprite: the dying body
// every killed character leaves. What such an effect draws is no other family's picture, though
// one table gives it: a figure of another kind standing over every body reads as that kind.
constexpr int32_t kKindEffects[] = {obj::OneShotEffect554};

constexpr int kMaxDepth = 64; // a parent chain longer than this is a cycle

const Object* objectOf(const MeetingSource& source, int32_t index)
{
    const auto found = source.m_objects.find(index);
    return found == source.m_objects.end() ? nullptr : &found->second;
}

// The object's ancestors, nearest first.
std::vector<int32_t> ancestors(const MeetingSource& source, int32_t index)
{
    std::vector<int32_t> chain;
    for (const Object* at = objectOf(source, index); at && at->m_parent >= 0 && int(chain.size()) < kMaxDepth;
         at = objectOf(source, at->m_parent))
        chain.push_back(at->m_parent);
    return chain;
}

bool hasDescendants(const MeetingSource& source, int32_t index)
{
    return std::any_of(source.m_objects.begin(), source.m_objects.end(),
                       [&](const auto& entry) { return entry.second.m_parent == index; });
}

int32_t rootOf(const MeetingSource& source, int32_t index)
{
    const std::vector<int32_t> chain = ancestors(source, index);
    return chain.empty() ? index : chain.back();
}

std::string joined(const std::set<int32_t>& numbers)
{
    std::string text;
    for (int32_t number : numbers)
        text += (text.empty() ? "" : ", ") + std::to_string(number);
    return text;
}

// The rooms that place each object.
std::map<int32_t, std::set<int32_t>> placingRooms(const MeetingSource& source)
{
    std::map<int32_t, std::set<int32_t>> rooms;
    for (const Room& room : source.m_rooms.m_rooms)
        for (const PlacedInstance& instance : room.m_instances)
            rooms[instance.m_object].insert(room.m_index);
    return rooms;
}

// Who tests each object by collision: the code's purposes and the objects whose rows name it.
struct Testers
{
    std::vector<std::string> m_purposes{};
    std::set<int32_t> m_rows{};
};

std::string testersText(const Testers& testers)
{
    std::string text;
    for (const std::string& purpose : testers.m_purposes)
        text += (text.empty() ? "" : "; ") + purpose;
    if (!testers.m_rows.empty())
        text += (text.empty() ? "" : "; ") + std::string("the collision events of ") + joined(testers.m_rows);
    return text;
}

void reportTargets(const MeetingSource& source, std::string& report)
{
    std::map<int32_t, Testers> targets;
    for (const CodeTest& test : kCodeTests)
        targets[test.m_object].m_purposes.push_back(test.m_what);
    for (const CollisionEventList& list : source.m_events)
        for (int32_t other : list.m_others)
            targets[other].m_rows.insert(list.m_object);
    const auto placed = placingRooms(source);
    const std::set<int32_t> made(std::begin(kMadeByTheGame), std::end(kMadeByTheGame));
    for (const auto& [target, testers] : targets) {
        std::set<int32_t> bodiless;
        bool met = false;
        for (const auto& [index, object] : source.m_objects) {
            if (!descendsFrom(source, index, target))
                continue;
            const bool there = placed.contains(index) || made.contains(index);
            met = met || (there && hasBody(object));
            // A kind no room places yet is still one a level may place (the editor's among them);
            // a parent without a picture of its own is met only through its children.
            const bool drawn = object.m_sprite >= 0 || object.m_mask >= 0;
            if (!hasBody(object) && (there || drawn || !hasDescendants(source, index)))
                bodiless.insert(index);
        }
        const std::string who = " (tested by " + testersText(testers) + ")";
        if (!met)
            report += "object " + std::to_string(target) + ": no object a room places or the game makes can meet it" +
                      who + "\n";
        for (int32_t index : bodiless)
            report += "object " + std::to_string(index) + ": " +
                      (placed.contains(index) ? "placed in rooms " + joined(placed.at(index))
                       : made.contains(index) ? std::string("made")
                                              : std::string("placed in no room")) +
                      " under " + std::to_string(target) + " with no body" + who + "\n";
    }
}

void reportEventRows(const MeetingSource& source, std::string& report)
{
    std::map<int32_t, const CollisionEventList*> rows;
    for (const CollisionEventList& list : source.m_events)
        rows[list.m_object] = &list;
    for (const auto& [index, list] : rows) {
        const Object* object = objectOf(source, index);
        if (!list->m_others.empty() && (!object || !hasBody(*object)))
            report += "object " + std::to_string(index) +
                      ": has collision events but no body: no sprite or mask, or collision=0\n";
    }
    // The runtime runs collision events by the object's own row: a child with a body whose
    // ancestor meets things has none unless it has its own.
    for (const auto& [index, object] : source.m_objects) {
        if (!hasBody(object) || rows.contains(index))
            continue;
        for (int32_t ancestor : ancestors(source, index)) {
            const auto row = rows.find(ancestor);
            if (row != rows.end() && !row->second->m_others.empty()) {
                report += "object " + std::to_string(index) + ": inherits the collision events of " +
                          std::to_string(ancestor) + " but has no row of its own\n";
                break;
            }
        }
    }
}

void reportSprites(const MeetingSource& source, const std::vector<SpritePicture>& pictures, std::string& report)
{
    std::map<int32_t, std::map<std::string, std::string>> names; // sprite -> name -> table
    for (const SpritePicture& picture : pictures)
        names[picture.m_index].emplace(picture.m_name, picture.m_table);
    std::map<int32_t, std::set<int32_t>> owners;
    for (const auto& [index, object] : source.m_objects)
        if (object.m_sprite >= 0)
            owners[object.m_sprite].insert(index);
    for (const CodeSprite& code : kCodeSprites)
        owners[code.m_sprite].insert(code.m_family);
    for (int32_t effect : kKindEffects) {
        const Object* object = objectOf(source, effect);
        if (!object || object->m_sprite < 0)
            continue;
        std::set<int32_t> others;
        for (int32_t owner : owners[object->m_sprite])
            if (rootOf(source, owner) != rootOf(source, effect))
                others.insert(owner);
        if (!others.empty())
            report += "sprite " + std::to_string(object->m_sprite) + ": the effect object " + std::to_string(effect) +
                      " draws it, a picture objects " + joined(others) + " show\n";
    }
    for (const auto& [sprite, given] : names) {
        std::set<int32_t> families;
        for (int32_t owner : owners[sprite])
            families.insert(rootOf(source, owner));
        if (given.size() < 2 || families.size() < 2)
            continue;
        std::string pictureText;
        for (const auto& [name, table] : given)
            pictureText += (pictureText.empty() ? "" : ", ") + name + " (" + table + ")";
        report += "sprite " + std::to_string(sprite) + ": serves two kinds: given as " + pictureText +
                  ", owned by objects " + joined(owners[sprite]) + "\n";
    }
}

} // namespace

bool hasBody(const Object& object)
{
    return (object.m_sprite >= 0 || object.m_mask >= 0) && object.m_collision == 1;
}

bool descendsFrom(const MeetingSource& source, int32_t index, int32_t ancestor)
{
    const std::vector<int32_t> chain = ancestors(source, index);
    return index == ancestor || std::find(chain.begin(), chain.end(), ancestor) != chain.end();
}

PResult readMeetingSource(const Bytes& archive, MeetingSource& source)
{
    Bytes rooms, objects, events;
    for (const auto& [file, bytes] : {std::pair{kRoomsFile, &rooms}, std::pair{kObjectsFile, &objects},
                                      std::pair{kCollisionEventsFile, &events}}) {
        const PResult result = readArchiveEntry(archive, tableEntryName(file), *bytes);
        if (result)
            return result == Vudad::Result::NotFound ? result : Vudad::Result::CorruptData;
    }
    std::vector<Object> objectList;
    if (readRoomTable(rooms, source.m_rooms) || readObjectTable(objects, objectList) ||
        readCollisionEvents(events, source.m_events))
        return Vudad::Result::CorruptData;
    for (const Object& object : objectList)
        source.m_objects[object.m_index] = object;
    return Vudad::Result::Ok;
}

std::vector<SpritePicture> spritePictures(const std::string& text, const std::string& table)
{
    std::vector<SpritePicture> pictures;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t index = line.find(" index="), name = line.find(" name=");
        if (!line.starts_with("sprite ") || index == std::string::npos || name == std::string::npos)
            continue;
        const std::string number = line.substr(index + 7, line.find(' ', index + 1) - index - 7);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9)
            continue;
        pictures.push_back({std::stoi(number), line.substr(name + 6, line.find(' ', name + 1) - name - 6), table});
    }
    return pictures;
}

std::string meetingFaults(const MeetingSource& source, const std::vector<SpritePicture>& pictures)
{
    std::string report;
    reportTargets(source, report);
    reportEventRows(source, report);
    reportSprites(source, pictures, report);
    return report;
}

} // namespace Vellmark::DataKit
