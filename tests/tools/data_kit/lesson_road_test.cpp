// The lessons along the campaign's road: a kind needed in a room before any room holds it is late,
// read from a small set of rooms as the game's own tables give them.
#include <gtest/gtest.h>

#include <algorithm>

#include "names/objects.h"
#include "names/rooms.h"
#include "tools/data_kit/lesson_road.h"

namespace DataKitTest {
namespace {

using namespace Vellmark::DataKit;

// The objects the cases place, under their parents as the game's tables have them.
MapSource sourceWith(const std::vector<Room>& rooms)
{
    MapSource source;
    // Each pair is an object and its parent's index, -1 for no parent. The parents matter:
    // GuardFacingLeft, a child of Guard, is expected to call for a guards' lesson just as Guard
    // does. An object that a new case places needs its pair here, or the source has no entry for
    // it.
    const std::pair<int32_t, int32_t> objects[] = {
        {obj::TutorialHint, -1},
        {obj::TutorialHint472, obj::TutorialHint},
        {obj::TutorialHint416, obj::TutorialHint},
        {obj::TutorialHint469, obj::TutorialHint},
        {obj::TutorialHint478, obj::TutorialHint},
        {obj::TutorialHintGun, obj::TutorialHint},
        {obj::HelpScreenShooting, -1},
        {obj::MotionDetector, -1},
        {obj::LightSwitch, -1},
        {obj::Guard, -1},
        {obj::GuardFacingLeft, obj::Guard},
        {obj::HandScanner, -1},
        {obj::CircuitPlacer, -1},
        {obj::CircuitPlacer384, obj::CircuitPlacer},
        {obj::CircuitPlacer112, obj::CircuitPlacer},
        {obj::CircuitPlacer113, obj::CircuitPlacer},
    };
    for (const auto& [index, parent] : objects)
        source.m_objects[index] = Object{index, -1, 0, parent};
    // m_order is left empty, so the order of the road cannot come from the source's own room order
    // in these cases.
    source.m_rooms.m_rooms = rooms;
    return source;
}

// Builds a room from pairs of an object and its x. Everything stands at y 500, so two things with
// the same x share one spot.
Room room(int32_t index, std::vector<std::pair<int32_t, int32_t>> placed)
{
    Room made;
    made.m_index = index;
    // Ids start from the room's index times 1000: room 79's first two are 79001 and 79002, and
    // rooms do not share an id while each holds fewer than 1000 instances.
    int32_t id = index * 1000;
    for (const auto& [object, x] : placed)
        made.m_instances.push_back({++id, object, x, 500});
    return made;
}

// Finds a lesson by its kind's hint object. The result refers into the caller's vector, which must
// outlive it.
const LessonOnRoad& lessonOf(const std::vector<LessonOnRoad>& lessons, int32_t kind)
{
    for (const LessonOnRoad& lesson : lessons) {
        if (lesson.m_kind->m_object == kind)
            return lesson;
    }
    // ADD_FAILURE marks the test as failed but lets it run on, so a reference must still be
    // returned. The static one outlives the call, and the caller's comparisons go on against its
    // default values.
    static const LessonOnRoad none{};
    ADD_FAILURE() << "no lesson of kind " << kind;
    return none;
}

struct RoadCase
{
    const char* m_name;
    std::vector<Room> m_rooms;
    int32_t m_kind;
    // Room indices, -1 where no room holds or needs the kind.
    int32_t m_firstHeld, m_firstNeeded;
    bool m_late;
};

TEST(LessonRoadTest, AKindNeededBeforeItIsHeldIsLate)
{
    // One x for everything, so in the circuit cases the placers stand exactly on the scanner.
    const int32_t kAt = 300;
    // Holding the lesson in the very room that needs it is in time. Order is the road's, not the
    // indices': ActOne3 is room 92 and ActOne4 room 79, as the report test below shows, so a
    // lesson needed in 92 and held in 79 is late. A hint held only in the handgun trial is still
    // given as first held, yet the lesson stays late; once a sign stands in ActPolice2, that room
    // is first held instead.
    const RoadCase cases[] = {
        {"the Dedazirav view where the Dedazirav is first owned",
         {room(rm::ActOne3, {{obj::LightSwitch, kAt}, {obj::TutorialHint472, kAt}})}, obj::TutorialHint472,
         rm::ActOne3, rm::ActOne3, false},
        {"a switch before the Dedazirav is owned needs no lesson",
         {room(rm::ActOne1, {{obj::LightSwitch, kAt}}), room(rm::ActOne3, {{obj::TutorialHint472, kAt}})},
         obj::TutorialHint472, rm::ActOne3, -1, false},
        {"the lesson a level after the one that needs it",
         {room(rm::ActOne3, {{obj::LightSwitch, kAt}}), room(rm::ActOne4, {{obj::TutorialHint472, kAt}})},
         obj::TutorialHint472, rm::ActOne4, rm::ActOne3, true},
        {"needed and held nowhere", {room(rm::ActOne3, {{obj::LightSwitch, kAt}})}, obj::TutorialHint472, -1,
         rm::ActOne3, true},
        {"a device on two circuits, the lesson in the level before",
         {room(rm::ActPolice4, {{obj::TutorialHint416, kAt}}),
          room(rm::ActPolice5, {{obj::HandScanner, kAt}, {obj::CircuitPlacer112, kAt}, {obj::CircuitPlacer384, kAt}})},
         obj::TutorialHint416, rm::ActPolice4, rm::ActPolice5, false},
        {"a device on one circuit only needs no lesson",
         {room(rm::ActPolice5, {{obj::HandScanner, kAt}, {obj::CircuitPlacer112, kAt}, {obj::CircuitPlacer112, kAt}})},
         obj::TutorialHint416, -1, -1, false},
        {"two circuits' placers on one device, the lesson held nowhere",
         {room(rm::ActPolice5, {{obj::HandScanner, kAt}, {obj::CircuitPlacer113, kAt}, {obj::CircuitPlacer112, kAt}})},
         obj::TutorialHint416, -1, rm::ActPolice5, true},
        {"the guards by their count, taught by the guards' hint",
         {room(rm::ActOne1, {{obj::GuardFacingLeft, kAt}, {obj::TutorialHint469, kAt}})}, obj::TutorialHint478,
         rm::ActOne1, rm::ActOne1, false},
        {"the gun's hint in its trial only: the road's first armed room lacks it",
         {room(rm::TrialHandgun, {{obj::Guard, kAt}, {obj::TutorialHintGun, kAt}}),
          room(rm::ActPolice5, {{obj::Guard, kAt}})},
         obj::TutorialHintGun, rm::TrialHandgun, rm::ActPolice5, true},
        {"the shooting sign on the road before the first armed room teaches the gun",
         {room(rm::TrialHandgun, {{obj::Guard, kAt}, {obj::TutorialHintGun, kAt}}),
          room(rm::ActPolice2, {{obj::HelpScreenShooting, kAt}}), room(rm::ActPolice5, {{obj::Guard, kAt}})},
         obj::TutorialHintGun, rm::ActPolice2, rm::ActPolice5, false},
        {"a room off the road holds no lesson",
         {room(rm::TrialRuduzezer, {{obj::TutorialHint469, kAt}}), room(rm::ActOne1, {{obj::Guard, kAt}})},
         obj::TutorialHint469, -1, rm::ActOne1, true},
    };
    for (const RoadCase& road : cases) {
        // The source is a temporary gone at the end of this statement, while m_kind is read
        // through afterwards, so that pointer must not lead into the source. The vector needs a
        // name because lesson refers into it.
        const std::vector<LessonOnRoad> lessons = lessonsOnRoad(sourceWith(road.m_rooms));
        const LessonOnRoad& lesson = lessonOf(lessons, road.m_kind);
        EXPECT_EQ(lesson.m_firstHeld, road.m_firstHeld) << road.m_name;
        EXPECT_EQ(lesson.m_firstNeeded, road.m_firstNeeded) << road.m_name;
        EXPECT_EQ(lesson.m_late, road.m_late) << road.m_name;
    }
}

TEST(LessonRoadTest, TheReportNamesEachKindAndItsRooms)
{
    const std::vector<LessonOnRoad> lessons = lessonsOnRoad(
        sourceWith({room(rm::ActOne3, {{obj::LightSwitch, 300}}), room(rm::ActOne4, {{obj::TutorialHint472, 300}})}));
    std::string report;
    // One late lesson is enough to make the report return false. The empty second argument leaves
    // the told lessons out.
    EXPECT_FALSE(lessonRoadReport(lessons, {}, report));
    EXPECT_NE(report.find("LATE ?472 HINT: THE DEDAZIRAV VIEW: first held room 79, first needed room 92 (a switch, the "
                          "Dedazirav owned)\n"),
              std::string::npos)
        << report;
    // With no guard and no hint placed, the kind is neither held nor needed. That counts as ok,
    // and the absent rooms are written as none, not as -1.
    EXPECT_NE(report.find("ok   ?469 HINT: GUARDS SHOOT ON SIGHT: first held none, first needed none"), std::string::npos)
        << report;
}

struct ToldCase
{
    const char* m_name;
    std::vector<Room> m_rooms;
    const char* m_offer; // the motion detector's room's offer, or null for none
    int32_t m_firstNeeded;
    // Checked apart, since an offer can say the words and still come too late, when a detector
    // already stands in the room before.
    bool m_told, m_late;
};

TEST(LessonRoadTest, ALessonABriefingTellsIsToldBeforeItsDevice)
{
    // The words are matched whatever their case: both "Motion Detector" and "motion detector"
    // count as told.
    const ToldCase cases[] = {
        {"told in the offer of the detector's room", {room(rm::ActOne4, {{obj::MotionDetector, 300}})},
         "#Wipe the backup. A Motion Detector watches the corridor.", rm::ActOne4, true, false},
        {"the offer silent about it", {room(rm::ActOne4, {{obj::MotionDetector, 300}})}, "#Wipe the backup.",
         rm::ActOne4, false, true},
        {"no such offer", {room(rm::ActOne4, {{obj::MotionDetector, 300}})}, nullptr, rm::ActOne4, false, true},
        {"a detector a room before the one the offer leads into",
         {room(rm::ActOne3, {{obj::MotionDetector, 300}}), room(rm::ActOne4, {})}, "A motion detector.",
         rm::ActOne3, true, true},
        {"no detector: nothing to tell", {room(rm::ActOne4, {})}, nullptr, -1, false, false},
    };
    for (const ToldCase& told : cases) {
        const TextOf textOf = [&](const std::string& name) -> std::optional<std::string> {
            // The null check comes first, as a std::string cannot be made from a null pointer.
            if (told.m_offer && name == "OfferActOne4Message")
                return told.m_offer;
            return std::nullopt;
        };
        const std::vector<ToldOnRoad> lessons = toldOnRoad(sourceWith(told.m_rooms), textOf);
        const auto detector = std::find_if(lessons.begin(), lessons.end(), [](const ToldOnRoad& lesson) {
            return lesson.m_lesson->m_object == obj::MotionDetector;
        });
        // Stops the test before detector is dereferenced at the end of the vector.
        ASSERT_NE(detector, lessons.end()) << told.m_name;
        EXPECT_EQ(detector->m_firstNeeded, told.m_firstNeeded) << told.m_name;
        EXPECT_EQ(detector->m_told, told.m_told) << told.m_name;
        EXPECT_EQ(detector->m_late, told.m_late) << told.m_name;
    }
    std::string report;
    const TextOf silent = [](const std::string&) { return std::optional<std::string>(); };
    // The first list is empty, so the false result can only come from the told lessons.
    EXPECT_FALSE(lessonRoadReport({}, toldOnRoad(sourceWith({room(rm::ActOne4, {{obj::MotionDetector, 300}})}), silent),
                                  report));
    EXPECT_NE(report.find("LATE =TOLD BRIEFING: THE MOTION DETECTOR: OfferActOne4Message does not say \"motion "
                          "detector\" before room 79, first needed room 79\n"),
              std::string::npos)
        << report;
}

} // namespace
} // namespace DataKitTest
