#include "tools/data_kit/hidden_characters.h"

#include <algorithm>
#include <optional>
#include <set>

#include "names/objects.h"
#include "tools/data_kit/lesson_road.h"

namespace Vellmark::DataKit {

namespace {

// People besides the guards: the commentary figures, the boss, the tackler and the character the
// Player overhears stand on the floors as the guards do; none is a prop to another.
constexpr int32_t kPeople[] = {obj::CharacterParent, obj::CommentaryCharacter, obj::BossCharacter, obj::Tackler,
                               obj::EavesdropController};

// Kinds the game draws at another depth than their record's, or not at all in play: a tutorial
// hint at its own depth over everything, a camera at -128, a circuit placer hidden once placed.
constexpr int32_t kDrawnElsewhere[] = {obj::TutorialHint, obj::SecurityCamera, obj::CircuitPlacer};

bool isPerson(const MapSource& source, int32_t object)
{
    return std::any_of(std::begin(kPeople), std::end(kPeople),
                       [&](int32_t kind) { return descends(source, object, kind); });
}

// The pixels an instance's picture can cover: its sprite's box from its origin; none for an object
// the game does not show or a picture the source lacks.
std::optional<MaskBox> pictureBox(const MapSource& source, const PlacedInstance& instance)
{
    const auto object = source.m_objects.find(instance.m_object);
    if (object == source.m_objects.end() || !object->second.m_visible)
        return std::nullopt;
    const auto sprite = source.m_sprites.find(object->second.m_sprite);
    if (sprite == source.m_sprites.end())
        return std::nullopt;
    const Sprite& picture = sprite->second;
    const int64_t left = int64_t(instance.m_x) - picture.m_xOrigin, top = int64_t(instance.m_y) - picture.m_yOrigin;
    return MaskBox{left + picture.m_boxLeft, top + picture.m_boxTop, left + picture.m_boxRight,
                   top + picture.m_boxBottom};
}

// Whether a character of that height, standing on a solid top anywhere under the prop's columns,
// has his box meet the prop's picture: some solid's top lies below the picture's top and no more
// than his height below its bottom, with the rows over it free for him.
bool standsAt(const std::vector<MaskBox>& solids, const MaskBox& prop, int64_t height)
{
    for (int64_t x = prop.m_left; x <= prop.m_right; ++x) {
        for (const MaskBox& floor : solids) {
            const int64_t top = floor.m_top;
            if (x < floor.m_left || x > floor.m_right || top <= prop.m_top || top - height > prop.m_bottom)
                continue;
            const bool free = std::none_of(solids.begin(), solids.end(), [&](const MaskBox& solid) {
                return x >= solid.m_left && x <= solid.m_right && solid.m_top < top && solid.m_bottom >= top - height;
            });
            if (free)
                return true;
        }
    }
    return false;
}

const char* kindWord(const MapSource& source, int32_t object)
{
    struct Word
    {
        int32_t m_object;
        const char* m_word;
    };
    static constexpr Word kWords[] = {
        {obj::ObjectiveTerminal, "terminal"}, {obj::ObjectiveLaptop, "laptop"},   {obj::LightSwitch, "switch"},
        {obj::LevelExit, "exit"},
        {obj::Guard, "guard"},                {obj::CharacterParent, "character"},  {obj::CommentaryCharacter, "figure"},
    };
    for (const Word& word : kWords)
        if (descends(source, object, word.m_object))
            return word.m_word;
    return "prop";
}

} // namespace

std::vector<HiddenCharacter> hiddenCharacters(const MapSource& source)
{
    std::vector<HiddenCharacter> pairs;
    for (const Room& room : source.m_rooms.m_rooms) {
        std::vector<MaskBox> solids;
        for (const PlacedInstance& instance : room.m_instances)
            if (descends(source, instance.m_object, obj::SolidParent))
                if (const std::optional<MaskBox> box = maskBox(source, instance))
                    solids.push_back(*box);
        for (const PlacedInstance& character : room.m_instances) {
            // The Player's look draws him at its own depth, in front of every placed prop.
            if (!isPerson(source, character.m_object) || descends(source, character.m_object, obj::Player))
                continue;
            const std::optional<MaskBox> body = maskBox(source, character);
            if (!body)
                continue;
            const int32_t depth = source.m_objects.at(character.m_object).m_depth;
            for (const PlacedInstance& prop : room.m_instances) {
                const auto record = source.m_objects.find(prop.m_object);
                if (prop.m_id <= character.m_id || record == source.m_objects.end() || record->second.m_depth != depth ||
                    isPerson(source, prop.m_object) || descends(source, prop.m_object, obj::SolidParent) ||
                    std::any_of(std::begin(kDrawnElsewhere), std::end(kDrawnElsewhere),
                                [&](int32_t kind) { return descends(source, prop.m_object, kind); }))
                    continue;
                const std::optional<MaskBox> picture = pictureBox(source, prop);
                if (picture && standsAt(solids, *picture, body->m_bottom - body->m_top + 1))
                    pairs.push_back({room.m_index, character.m_id, character.m_object, prop.m_id, prop.m_object,
                                     prop.m_x, prop.m_y, depth});
            }
        }
    }
    return pairs;
}

bool hiddenCharacterReport(const MapSource& source, const std::vector<HiddenCharacter>& pairs, std::string& report)
{
    std::set<int32_t> kinds;
    for (const HiddenCharacter& pair : pairs) {
        report += "room " + std::to_string(pair.m_room) + ": " + kindWord(source, pair.m_characterObject) + " " +
                  std::to_string(pair.m_character) + " stands hidden behind " + kindWord(source, pair.m_propObject) +
                  " " + std::to_string(pair.m_prop) + " (object " + std::to_string(pair.m_propObject) + ", x " +
                  std::to_string(pair.m_propX) + ", y " + std::to_string(pair.m_propY) +
                  ") on its floor: both at depth " + std::to_string(pair.m_depth) +
                  ", the prop placed after him is drawn over him\n";
        kinds.insert(pair.m_propObject);
    }
    for (int32_t kind : kinds)
        report += "object " + std::to_string(kind) + ": drawn over characters of its depth; draw it behind them\n";
    size_t rooms = 0;
    for (const Room& room : source.m_rooms.m_rooms)
        rooms += std::any_of(room.m_instances.begin(), room.m_instances.end(), [&](const PlacedInstance& instance) {
            return isPerson(source, instance.m_object) && !descends(source, instance.m_object, obj::Player);
        });
    report += std::to_string(rooms) + " rooms with characters, " + std::to_string(pairs.size()) +
              " hidden behind a prop\n";
    return pairs.empty();
}

} // namespace Vellmark::DataKit
