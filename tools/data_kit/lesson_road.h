#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/data_kit/room_map.h"

// The campaign's lessons along its road: each tutorial hint kind and each help sign, the room
// where a player first meets one of its kind and the room where the road first needs it (what the
// room holds, and the gadgets owned there), so that a lesson never comes after the level that asks
// for it. The maps mark the same kinds.
namespace Vellmark::DataKit {

// Whether the object is the ancestor or descends from it in the source's objects (a parent cycle
// ends the walk).
bool descends(const MapSource& source, int32_t index, int32_t ancestor);

// A placed instance's collision box in room pixels, its last row and column included: its
// object's mask, else its sprite's box; none for an object or picture the source lacks.
struct MaskBox
{
    int64_t m_left, m_top, m_right, m_bottom;
};
std::optional<MaskBox> maskBox(const MapSource& source, const PlacedInstance& instance);

// A lesson's kind: its object, its marker on a map ("?472" a hint, "!301" a sign) and what it
// teaches, as the maps' legend reads.
struct LessonKind
{
    int32_t m_object;
    const char* m_marker;
    const char* m_name;
};

// Every hint kind, the two hint triggers and every help sign, in the legend's order.
const std::vector<LessonKind>& lessonKinds();

// The kind the object is or descends from (in the source's objects), or null.
const LessonKind* lessonKindOf(const MapSource& source, int32_t object);

// One kind on the road: the first room that holds it (or, for a kind whose texts others teach,
// one of them) and the first that needs it; -1 for none.
struct LessonOnRoad
{
    const LessonKind* m_kind;
    int32_t m_firstHeld;
    int32_t m_firstNeeded;
    std::string m_need; // what the need is, for the report
    bool m_late;        // needed before it is held (or needed and held nowhere)
};

// Whether the road's player owns, or is lent, the Zozezazedez, which breaks windows and glass
// ceilings, when he plays the room (false for a room off the road).
bool glassBreakerOwned(int32_t room);

// Every checked kind along the road, read from the source's rooms and objects.
std::vector<LessonOnRoad> lessonsOnRoad(const MapSource& source);

// The lines a check prints: one per kind, "LATE" on those needed first; and whether none is late.
bool lessonRoadReport(const std::vector<LessonOnRoad>& lessons, std::string& report);

} // namespace Vellmark::DataKit
