#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/data_kit/room_map.h"

// The campaign's lessons along its road: each tutorial hint kind and each help sign, the room
// where a player first meets one of its kind and the room where the road first needs it (what the
// room holds, and the gadgets owned there), so that a lesson never comes after the level that asks
// for it; and the lessons the briefings tell, whose devices no hint kind or sign covers. The maps
// mark the hints' and signs' kinds.
namespace Vellmark::DataKit {

// Whether the object is the ancestor or descends from it in the source's objects (a parent cycle
// ends the walk).
bool descends(const MapSource& source, int32_t index, int32_t ancestor);

// A placed instance's collision box in room pixels, its last row and column included: its
// object's mask, else its sprite's box, stretched from its origin by the scales an instance was
// given after its room placed it (a sized area's); none for an object or picture the source lacks.
struct MaskBox
{
    int64_t m_left, m_top, m_right, m_bottom;
};
std::optional<MaskBox> maskBox(const MapSource& source, const PlacedInstance& instance, double xScale = 1,
                               double yScale = 1);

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
// one of them) and the first that needs it, a trial's only where the road itself has none; -1 for
// none. A trial's own lesson counts only in that trial.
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

// A lesson no hint kind or sign carries, told in a briefing's (or an offer's) words: the device
// that needs it, what it is, the text that tells it (a conversation script or a line of the
// story's texts, by name), the mission room that text leads into, and the words it must hold.
struct ToldLesson
{
    int32_t m_object;
    const char* m_name;
    const char* m_source;
    int32_t m_toldFor;
    const char* m_words;
};

// One told lesson on the road: the first room that holds its device (-1 for none), whether its
// text holds its words, and whether the road needs it before that text is told or untold.
struct ToldOnRoad
{
    const ToldLesson* m_lesson;
    int32_t m_firstNeeded;
    bool m_told;
    bool m_late;
};

// A text by its name, or none where no script or line has that name.
using TextOf = std::function<std::optional<std::string>(const std::string& name)>;

// Every told lesson along the road, its texts read through textOf.
std::vector<ToldOnRoad> toldOnRoad(const MapSource& source, const TextOf& textOf);

// The lines a check prints: one per kind and per told lesson, "LATE" on those needed first; and
// whether none is late.
bool lessonRoadReport(const std::vector<LessonOnRoad>& lessons, const std::vector<ToldOnRoad>& toldLessons,
                      std::string& report);

} // namespace Vellmark::DataKit
